/*
 * Drives the dispatcher end to end through the real command table, with an executor that runs each
 * job at once on the calling thread, so a call's answer arrives before the call returns. Harness
 * ties a command table built from HostServices to a Dispatcher and counts answers, so each test
 * can compare the exact refusal or result text. Host hooks such as window creation, event emission
 * and external program paths are swapped in through HostServices to observe what commands do.
 * Tests that touch files make a fresh directory with mkdtemp and remove it at the end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "dispatch/commands.h"

namespace quillo::dispatch {
namespace {

namespace fs = std::filesystem;

// Runs worker jobs at once on the calling thread; enough to check what is answered.
class ImmediateExecutor final : public Executor {
 public:
  // The count lets tests tell whether a command reached the worker pool; calls refused by the
  // argument check leave it unchanged.
  void runOnWorker(std::function<void()> job) override {
    ++workerJobs;
    job();
  }
  void runOnMain(std::function<void()> job) override { job(); }
  int workerJobs = 0;
};

struct Harness {
  // Default HostServices leaves every host hook unset; tests that need a hook pass their own
  // services.
  explicit Harness(HostServices services = {})
      : dispatcher(buildCommandTable(services), executor) {}
  // Calls and returns the one answer, failing the test if there is not exactly one.
  Reply call(const std::string& name, const Json& args) {
    // Counting, rather than just keeping the reply, catches a callback that runs zero times or
    // more than once.
    int answers = 0;
    std::optional<Reply> got;
    dispatcher.call(name, args, [&](Reply reply) {
      ++answers;
      got.emplace(std::move(reply));
    });
    EXPECT_EQ(answers, 1);
    // With no answer, a failing Reply is returned so the caller can still read an error, and the
    // test goes on after the EXPECT above has reported the problem.
    return got ? std::move(*got) : Reply(fail("no answer"));
  }
  // Members are built in declaration order, and the dispatcher is constructed with a reference to
  // this executor, so the executor must stay declared first or the dispatcher would get an object
  // not yet built.
  ImmediateExecutor executor;
  Dispatcher dispatcher;
};

// Turns either outcome into one comparable string: "<ok>" on success, otherwise the error text.
std::string errorOf(const Reply& reply) { return reply.ok() ? "<ok>" : reply.error(); }

TEST(Dispatcher, RefusesBadCallsWithExactTexts) {
  Harness h;
  // The texts are compared exactly: an unknown name starts with a capital "Command", while
  // argument problems use lowercase "command" or the "invalid args" form, and nested type words
  // such as "sequence", "map" and "floating point" are part of the expected text.
  const struct {
    const char* reason;
    const char* command;
    Json args;
    std::string error;
  } cases[] = {
      {"unknown name", "read_file", Json::object(), "Command read_file not found"},
      {"name is case-sensitive",
       "Read_Local_File",
       {{"path", "/x"}},
       "Command Read_Local_File not found"},
      {"missing key", "read_local_file", Json::object(),
       "command read_local_file missing required key path"},
      {"args not an object", "inspect_paths", Json::array(),
       "invalid args for command `inspect_paths`: invalid type: sequence, expected a map"},
      {"integer for string",
       "read_local_file",
       {{"path", 5}},
       "invalid args `path` for command `read_local_file`: invalid type: integer `5`, expected a "
       "string"},
      {"null for string",
       "read_local_file",
       {{"path", nullptr}},
       "invalid args `path` for command `read_local_file`: invalid type: null, expected a string"},
      {"string for sequence",
       "inspect_paths",
       {{"paths", "/tmp"}},
       "invalid args `paths` for command `inspect_paths`: invalid type: string \"/tmp\", expected "
       "a sequence"},
      {"bad element",
       "inspect_paths",
       {{"paths", Json::array({"/tmp", true})}},
       "invalid args `paths` for command `inspect_paths`: invalid type: boolean `true`, expected a "
       "string"},
      {"float for string",
       "preview_original",
       {{"path", 1.5}},
       "invalid args `path` for command `preview_original`: invalid type: floating point `1.5`, "
       "expected a string"},
      {"object for string",
       "preview_original",
       {{"path", Json::object()}},
       "invalid args `path` for command `preview_original`: invalid type: map, expected a string"},
  };
  // SCOPED_TRACE labels any failure with the case's reason, so a broken row is easy to find.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(errorOf(h.call(c.command, c.args)), c.error);
  }
  // None of the refused worker commands reached the pool.
  EXPECT_EQ(h.executor.workerJobs, 0);
}

TEST(Dispatcher, MissingKeyRunsNothing) {
  int built = 0;
  HostServices services;
  // Counts window creations to show that neither building the table nor a refused call touches
  // host hooks.
  services.createCompareWindow = [&](const std::string&) -> Result<Unit> {
    ++built;
    return Unit{};
  };
  CommandTable table = buildCommandTable(services);
  int ran = 0;
  // The probe lists "first" before "second", and ArgKind::UInt refuses a negative number with
  // "expected u64".
  table.add({"probe",
             {{"first", ArgKind::String}, {"second", ArgKind::UInt}},
             Runs::Inline,
             [&](const Json&) -> Reply {
               ++ran;
               return Value{Json(nullptr)};
             }});
  ImmediateExecutor executor;
  Dispatcher dispatcher(std::move(table), executor);
  // Arguments are read in their listed order: the first problem named is the first argument's.
  EXPECT_EQ(errorOf(dispatcher.callNow("probe", {{"second", -1}})),
            "command probe missing required key first");
  EXPECT_EQ(errorOf(dispatcher.callNow("probe", {{"first", "x"}, {"second", -1}})),
            "invalid args `second` for command `probe`: invalid type: integer `-1`, expected u64");
  // Neither refused call reached the body; only the fully valid call below runs it.
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(dispatcher.callNow("probe", {{"first", "x"}, {"second", 3}}).ok());
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(built, 0);
}

TEST(Dispatcher, ThrowingCommandsAnswerInWordsWithoutTypeNames) {
  CommandTable table;
  // Each case throws from inside a worker command. A bad_alloc, and the length_error that
  // reserving past max_size throws, must both give the memory message. A JSON conversion error,
  // and a thrown int that is not a std::exception, must give the internal-error message. No
  // exception type name may appear in the text.
  const struct {
    const char* name;
    std::function<void()> raise;
    const char* error;
  } cases[] = {
      {"out_of_memory", [] { throw std::bad_alloc(); }, "命令执行失败：内存不足"},
      {"huge_size", [] { std::vector<int>().reserve(std::vector<int>().max_size() + 1); },
       "命令执行失败：内存不足"},
      {"library_error", [] { (void)Json(1).get<std::string>(); }, "命令执行失败：内部错误"},
      {"not_an_exception", [] { throw 42; }, "命令执行失败：内部错误"},
  };
  for (const auto& c : cases) {
    // Runs::Worker sends these bodies through the executor, so each throw happens inside a worker
    // job and must still come back as exactly one answer.
    table.add({c.name, {}, Runs::Worker, [raise = c.raise](const Json&) -> Reply {
                 raise();
                 return Value{Json(nullptr)};
               }});
  }
  ImmediateExecutor executor;
  Dispatcher dispatcher(std::move(table), executor);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int answers = 0;
    dispatcher.call(c.name, Json::object(), [&](Reply reply) {
      ++answers;
      EXPECT_EQ(errorOf(reply), c.error);
    });
    EXPECT_EQ(answers, 1);
  }
}

TEST(DispatcherDeathTest, DuplicateCommandNamesStopLoudly) {
  CommandTable table = buildCommandTable({});
  // "diff_inline" is already in the built table, so adding it again must abort with this text; the
  // body can be null because it never runs.
  EXPECT_DEATH(table.add({"diff_inline", {}, Runs::Inline, nullptr}), "command names are unique");
}

TEST(Dispatcher, ReadLocalFileAnswersBytes) {
  Harness h;
  char pattern[] = "/tmp/quillo-dispatch-XXXXXX";
  // mkdtemp rewrites the XXXXXX in place, so pattern then holds the created directory's path.
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  // Binary mode keeps "\n" as a single byte, so the answer must be exactly three bytes.
  std::ofstream(root / "a.txt", std::ios::binary) << "hi\n";

  auto reply = h.call("read_local_file", {{"path", (root / "a.txt").string()}});
  ASSERT_TRUE(reply.ok()) << errorOf(reply);
  // A successful read answers raw Bytes, not a Json value.
  const auto& bytes = std::get<Bytes>(reply.value()).data;
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "hi\n");

  // Reading a directory fails with the operating system's error text and number after the fixed
  // prefix.
  EXPECT_EQ(errorOf(h.call("read_local_file", {{"path", root.string()}})),
            "无法读取文件：Is a directory (os error 21)");
  fs::remove_all(root);
}

TEST(Dispatcher, WorkerCommandsRunOnThePool) {
  Harness h;
  // Both calls pass the argument check and fail inside the body, so each still counts as a worker
  // job. A missing path and a directory give different messages.
  EXPECT_EQ(errorOf(h.call("preview_original", {{"path", "/definitely/not/here"}})),
            "原文件已移动或无法读取");
  EXPECT_EQ(errorOf(h.call("preview_original", {{"path", "/tmp"}})), "请选择文件");
  EXPECT_EQ(h.executor.workerJobs, 2);
}

TEST(Dispatcher, ExternalProgramOutcomesMapToMessages) {
  char pattern[] = "/tmp/quillo-dispatch-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  std::ofstream(root / "doc.txt") << "x";
  const std::string doc = (root / "doc.txt").string();

  const struct {
    const char* reason;
    const char* program;
    std::string previewError;
    std::string downloadError;
  } cases[] = {
      {"program succeeds", "/bin/true", "<ok>", "<ok>"},
      {"program fails", "/bin/false", "无法打开系统预览", "无法打开官网下载页"},
      {"program missing", "/no/such/opener", "No such file or directory (os error 2)",
       "No such file or directory (os error 2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    HostServices services;
    services.programs.previewer = c.program;
    services.programs.browserOpener = c.program;
    // With desktop fallbacks off, the outcome follows the configured program alone: exit status
    // zero, non-zero, or a spawn failure whose OS error text is answered as is.
    services.programs.desktopFallbacks = false;
    Harness h(services);
    auto preview = h.call("preview_original", {{"path", doc}});
    EXPECT_EQ(errorOf(preview), c.previewError);
    // A successful preview answers JSON null.
    if (preview.ok()) {
      EXPECT_TRUE(std::get<Json>(preview.value()).is_null());
    }
    EXPECT_EQ(errorOf(h.call("open_download_page", Json::object())), c.downloadError);
  }
  fs::remove_all(root);
}

TEST(Dispatcher, CompareWindowLabelsCountUpAndFailuresConsumeNumbers) {
  std::vector<std::string> labels;
  bool failNext = false;
  HostServices services;
  services.createCompareWindow = [&](const std::string& label) -> Result<Unit> {
    labels.push_back(label);
    // The label is recorded before the failure is returned, so a failed creation still shows which
    // number it took.
    if (failNext) return fail("显示器不可用");
    return Unit{};
  };
  Harness h(services);
  ASSERT_TRUE(h.call("open_new_compare_window", Json::object()).ok());
  failNext = true;
  EXPECT_EQ(errorOf(h.call("open_new_compare_window", Json::object())),
            "无法新建窗口：显示器不可用");
  failNext = false;
  ASSERT_TRUE(h.call("open_new_compare_window", Json::object()).ok());
  ASSERT_EQ(labels.size(), 3u);
  // The counter is process-wide; other tests may have taken numbers, so check the steps.
  auto number = [](const std::string& label) {
    EXPECT_EQ(label.rfind("compare-", 0), 0u);
    // "compare-" is eight characters long, so substr(8) leaves just the number.
    return std::stoull(label.substr(8));
  };
  // Consecutive numbers across the failed call show that a failure still uses up its number.
  EXPECT_EQ(number(labels[1]), number(labels[0]) + 1);
  EXPECT_EQ(number(labels[2]), number(labels[1]) + 1);
}

TEST(Dispatcher, OpenSettingsIsEmittedToTheHost) {
  std::vector<std::string> events;
  HostServices services;
  // Only the event name is kept; the payload is not checked here.
  services.emitEvent = [&](const std::string& name, const Json&) { events.push_back(name); };
  Harness h(services);
  auto reply = h.call("emit_open_settings", Json::object());
  ASSERT_TRUE(reply.ok());
  EXPECT_TRUE(std::get<Json>(reply.value()).is_null());
  EXPECT_EQ(events, std::vector<std::string>{"quillo://open-settings"});
}

TEST(Dispatcher, BytesArgumentsAcceptBase64AndByteArrays) {
  // "$bytes" holds base64 and an array holds byte values. 256 is out of byte range, "a" is not
  // whole base64, and a bare string is neither accepted form.
  EXPECT_EQ(decodeBytes(Json{{"$bytes", "aGk="}}), (std::vector<std::uint8_t>{'h', 'i'}));
  EXPECT_EQ(decodeBytes(Json::array({104, 105})), (std::vector<std::uint8_t>{'h', 'i'}));
  EXPECT_FALSE(decodeBytes(Json::array({256})).has_value());
  EXPECT_FALSE(decodeBytes(Json{{"$bytes", "a"}}).has_value());
  EXPECT_FALSE(decodeBytes(Json("aGk=")).has_value());
}

}  // namespace
}  // namespace quillo::dispatch
