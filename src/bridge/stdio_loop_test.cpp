#include "bridge/stdio_loop.h"

#include <gtest/gtest.h>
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
  EXPECT_EQ(answers["event:quillo://open-settings"].at("payload"), Json(nullptr));
}

TEST(StdioLoop, BytesTravelAsBase64AndBadLinesGetAnAnswer) {
  char path[] = "/tmp/quillo-stdio-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "hi", 2), 2);
  ::close(fd);
  auto answers = run(std::string("{\"id\":1,\"cmd\":\"read_local_file\",\"args\":{\"path\":\"") +
                     path + "\"}}\nnot json\n{\"id\":9}\n");
  ::unlink(path);
  EXPECT_EQ(answers["1"].at("ok"), (Json{{"$bytes", "aGk="}}));
  EXPECT_EQ(answers["null"].at("error"), "请求不是有效的 JSON 对象");
  EXPECT_EQ(answers["9"].at("error"), "请求缺少 cmd");
}

TEST(StdioLoop, WindowCreationFailsButConsumesItsNumber) {
  auto answers = run("{\"id\":1,\"cmd\":\"open_new_compare_window\"}\n");
  EXPECT_EQ(answers["1"].at("error"), "无法新建窗口：quillo-bridge 不显示窗口");
}

}  // namespace
}  // namespace quillo::bridge
