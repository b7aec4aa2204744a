/*
 * Drives runStdioLoop with whole request scripts held in string streams and checks the JSON lines
 * it writes back. The helper run feeds one script and waits for the loop to return, which happens
 * only after queued worker jobs have answered. It then parses each output line and files it by its
 * dumped id, or under "event:" plus the event name for notifications. Tests look answers up by
 * that key. Tests that need files build them under /tmp and remove them once the loop has
 * returned.
 */
#include "bridge/stdio_loop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <sstream>

namespace quillo::bridge {
namespace {

// Runs the loop over `input` and returns the answers by id (worker answers may come in any
// order), failing if an id is answered twice.
std::map<std::string, Json> run(const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out;
  EXPECT_EQ(runStdioLoop(in, out), 0);
  std::map<std::string, Json> answers;
  std::istringstream lines(out.str());
  std::string line;
  while (std::getline(lines, line)) {
    Json answer = Json::parse(line);
    const std::string id = answer.contains("id") ? answer.at("id").dump() : "<none>";
    // Event lines carry no request id, so they are filed before the duplicate check; a later event
    // with the same name overwrites an earlier one.
    if (answer.contains("event")) {
      answers["event:" + answer.at("event").get<std::string>()] = answer;
      continue;
    }
    EXPECT_EQ(answers.count(id), 0u) << "answered twice: " << id;
    answers[id] = answer;
  }
  return answers;
}

TEST(StdioLoop, AnswersEveryRequestOnceWithOkOrError) {
  // The blank second line is skipped by the loop and produces no answer of its own.
  auto answers =
      run("{\"id\":1,\"cmd\":\"inspect_paths\",\"args\":{\"paths\":[\"/\"]}}\n"
          "\n"
          "{\"id\":\"two\",\"cmd\":\"read_local_file\",\"args\":{}}\n"
          "{\"id\":3,\"cmd\":\"nope\"}\n"
          "{\"id\":4,\"cmd\":\"preview_original\",\"args\":{\"path\":\"/\"}}\n"
          "{\"id\":5,\"cmd\":\"emit_open_settings\"}\n");
  EXPECT_EQ(answers["1"].at("ok"), Json::array({"directory"}));
  EXPECT_EQ(answers["\"two\""].at("error"), "command read_local_file missing required key path");
  EXPECT_EQ(answers["3"].at("error"), "Command nope not found");
  EXPECT_EQ(answers["4"].at("error"), "请选择文件");  // a worker command, answered before exit
  EXPECT_TRUE(answers["5"].at("ok").is_null());
  // emit_open_settings both answers null and writes an event line whose payload is null.
  EXPECT_EQ(answers["event:quillo://open-settings"].at("payload"), Json(nullptr));
}

TEST(StdioLoop, BytesTravelAsBase64AndBadLinesGetAnAnswer) {
  char path[] = "/tmp/quillo-stdio-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "hi", 2), 2);
  ::close(fd);
  // The file holds the two bytes "hi", which base64-encode to "aGk="; the unparseable line and the
  // object without cmd follow in the same run.
  auto answers = run(std::string("{\"id\":1,\"cmd\":\"read_local_file\",\"args\":{\"path\":\"") +
                     path + "\"}}\nnot json\n{\"id\":9}\n");
  ::unlink(path);
  EXPECT_EQ(answers["1"].at("ok"), (Json{{"$bytes", "aGk="}}));
  // "not json" has no id to echo, so its answer is filed under null.
  EXPECT_EQ(answers["null"].at("error"), "请求不是有效的 JSON 对象");
  EXPECT_EQ(answers["9"].at("error"), "请求缺少 cmd");
}

TEST(StdioLoop, DeepOrStructuredIdsGetOneAnswerWithANullId) {
  // 50,000 levels is far past the 256-level limit named in depthError, so parsing fails before the
  // id is examined.
  const std::string deepArrays = std::string(50000, '[') + std::string(50000, ']');
  std::string deepObjects;
  for (int i = 0; i < 50000; ++i) deepObjects += "{\"k\":";
  deepObjects += "1" + std::string(50000, '}');
  const std::string depthError = "请求嵌套过深：数组和对象最多嵌套 256 层";
  const std::string idError = "请求的 id 只能是数字、字符串或 null";
  struct Case {
    const char* why;
    std::string request;
    std::string error;
  };
  const Case cases[] = {
      {"an id of 50,000 nested arrays",
       "{\"id\":" + deepArrays + ",\"cmd\":\"emit_open_settings\"}", depthError},
      {"an id of 50,000 nested objects",
       "{\"id\":" + deepObjects + ",\"cmd\":\"emit_open_settings\"}", depthError},
      {"arguments 50,000 deep", "{\"id\":7,\"cmd\":\"inspect_paths\",\"args\":" + deepArrays + "}",
       depthError},
      {"an array id", "{\"id\":[1],\"cmd\":\"emit_open_settings\"}", idError},
      {"an object id", "{\"id\":{\"a\":1},\"cmd\":\"emit_open_settings\"}", idError},
      {"a boolean id", "{\"id\":true,\"cmd\":\"emit_open_settings\"}", idError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The loop keeps serving: the request after the refused one is answered too.
    auto answers =
        run(c.request + "\n{\"id\":\"next\",\"cmd\":\"inspect_paths\",\"args\":{\"paths\":[]}}\n");
    // Exactly one null-id answer, the refused line; the follow-up request is filed under "next".
    ASSERT_EQ(answers.count("null"), 1u);
    EXPECT_EQ(answers["null"].at("error"), c.error);
    // The missing event proves the refused request never reached the dispatcher.
    EXPECT_EQ(answers.count("event:quillo://open-settings"), 0u);  // nothing ran
    EXPECT_EQ(answers["\"next\""].at("ok"), Json::array());
  }
  // Ids that are echoed: numbers, strings and null.
  auto echoed =
      run("{\"id\":-1.5,\"cmd\":\"nope\"}\n{\"id\":\"s\",\"cmd\":\"nope\"}\n{\"id\":null,\"cmd\":"
          "\"nope\"}\n");
  EXPECT_EQ(echoed["-1.5"].at("error"), "Command nope not found");
  EXPECT_EQ(echoed["\"s\""].at("error"), "Command nope not found");
  EXPECT_EQ(echoed["null"].at("error"), "Command nope not found");
}

TEST(StdioLoop, SpecialFilesAreRefusedWithoutHoldingTheLoopOrTheWorkers) {
  char dir[] = "/tmp/quillo-stdio-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string pipe = std::string(dir) + "/pipe.txt";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // More pipe reads than worker threads, then a worker command: with a pipe read blocking, the
  // loop would never finish.
  std::string input;
  // A fifo with no writer is not a regular file, so each read must be refused before any read is
  // attempted.
  for (int i = 0; i < 4; ++i) {
    input += "{\"id\":" + std::to_string(i) + R"(,"cmd":"read_version","args":{"path":")" + pipe +
             "\"}}\n";
  }
  input += R"({"id":"inline","cmd":"read_local_file","args":{"path":")" + pipe + "\"}}\n";
  input += R"({"id":"zero","cmd":"read_local_file","args":{"path":"/dev/zero"}})"
           "\n";
  input += R"({"id":"zero-version","cmd":"read_version","args":{"path":"/dev/zero"}})"
           "\n";
  input += R"({"id":"after","cmd":"preview_original","args":{"path":"/"}})"
           "\n";
  auto answers = run(input);
  ::unlink(pipe.c_str());
  ::rmdir(dir);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(answers[std::to_string(i)].at("error"), "无法读取文件：「pipe.txt」不是普通文件");
  }
  EXPECT_EQ(answers["\"inline\""].at("error"), "无法读取文件：「pipe.txt」不是普通文件");
  // For /dev/zero the message names only the last path component, "zero".
  EXPECT_EQ(answers["\"zero\""].at("error"), "无法读取文件：「zero」不是普通文件");
  EXPECT_EQ(answers["\"zero-version\""].at("error"), "无法读取文件：「zero」不是普通文件");
  // The last worker request still gets its answer, so no earlier read kept a worker busy.
  EXPECT_EQ(answers["\"after\""].at("error"), "请选择文件");
}

TEST(StdioLoop, ACodedFailureCarriesItsCodeBesideTheMessage) {
  auto answers =
      run("{\"id\":1,\"cmd\":\"align_versions\",\"args\":{\"left\":{\"id\":\"gone\","
          "\"heldLines\":true},\"right\":{\"id\":\"b\",\"lines\":[]}}}\n"
          "{\"id\":2,\"cmd\":\"nope\"}\n");
  // The whole reply is compared, so a coded failure has exactly id, error and code.
  EXPECT_EQ(
      answers["1"],
      (Json{{"id", 1}, {"error", "这个版本的内容已释放，请重新导入"}, {"code", "lines-not-held"}}));
  // An uncoded failure gets no code key.
  EXPECT_FALSE(answers["2"].contains("code"));
}

TEST(StdioLoop, WindowCreationFailsButConsumesItsNumber) {
  auto answers = run("{\"id\":1,\"cmd\":\"open_new_compare_window\"}\n");
  EXPECT_EQ(answers["1"].at("error"), "无法新建窗口：quillo-bridge 不显示窗口");
}

}  // namespace
}  // namespace quillo::bridge
