/*
 * Drives the host commands through a Dispatcher built by buildCommandTable, with FakeDesktop
 * standing in for the desktop facilities and counting every call that reaches them. Answers
 * gathers the replies each call delivers, so a test can check that a call is answered exactly once
 * and can read its error. Deferred facilities park their Answer in FakeDesktop::held, and the
 * tests then invoke or destroy it to see when the caller hears back. The cases cover malformed
 * arguments refused before any facility runs, dialogs replying when they close, answers dropped or
 * thrown past, the abort on a second answer, and a table with no facilities.
 */
#include <gtest/gtest.h>

#include <optional>

#include "dispatch/commands.h"
#include "dispatch/identity.h"
#include "dispatch/test_executor.h"

namespace quillo::dispatch {
namespace {

// Facilities that record what reached them. Deferred ones keep their Answer in `held` unless
// told to answer at once.
struct FakeDesktop {
  // Every facility invocation adds one; the refusal test expects it to be zero at the end.
  int calls = 0;
  std::optional<OpenDialogOptions> opened;
  // Answers parked by the deferred facilities; invoking one replies to the caller, and clearing
  // the vector destroys them.
  std::vector<Answer> held;
  // The window labels that openDialog and takeLaunchPaths were given, in call order.
  std::vector<std::string> windows;

  // Each lambda captures `this`, so this FakeDesktop must outlive the dispatcher built from these
  // facilities.
  HostFacilities facilities() {
    HostFacilities host;
    host.openDialog = [this](const std::string& window, const OpenDialogOptions& options,
                             Answer answer) {
      ++calls;
      windows.push_back(window);
      opened = options;
      held.push_back(std::move(answer));
    };
    host.saveDialog = [this](const std::string&, const SaveDialogOptions&, Answer answer) {
      ++calls;
      held.push_back(std::move(answer));
    };
    host.writeTextFile = [this](const std::string&, const std::string&) -> Result<Unit> {
      ++calls;
      return Unit{};
    };
    host.writeClipboard = [this](const std::string&, const std::string&) -> Result<Unit> {
      ++calls;
      return Unit{};
    };
    host.clipboardTypes = [this](const std::string&) {
      ++calls;
      return std::vector<std::string>{"text/plain"};
    };
    host.readClipboard = [this](const std::string&, const std::string&, Answer answer) {
      ++calls;
      held.push_back(std::move(answer));
    };
    host.saveFile = [this](const std::string&, const std::string&,
                           std::shared_ptr<const std::vector<std::uint8_t>>, Answer answer) {
      ++calls;
      held.push_back(std::move(answer));
    };
    host.startWindowDrag = [this](const std::string&, int) { ++calls; };
    host.takeLaunchPaths = [this](const std::string& window) {
      ++calls;
      windows.push_back(window);
      // The same two paths come back on every call; nothing here hands them out only once.
      return std::vector<std::string>{"/home/u/a.md", "/home/u/b.md"};
    };
    return host;
  }
};

struct Answers {
  int count = 0;
  std::optional<Reply> last;
  // The returned function captures `this`, so the Answers must outlive any reply still to come.
  std::function<void(Reply)> sink() {
    return [this](Reply reply) {
      ++count;
      last.emplace(std::move(reply));
    };
  }
  std::string error() const { return !last ? "<none>" : last->ok() ? "<ok>" : last->error(); }
};

Dispatcher desktopDispatcher(FakeDesktop& desktop, Executor& executor) {
  HostServices services;
  services.facilities = desktop.facilities();
  // Only the facilities are set; every other host service keeps its default.
  return Dispatcher(buildCommandTable(services), executor);
}

const char* const kHostCommands[] = {"version",          "open_dialog",       "save_dialog",
                                     "write_text_file",  "write_clipboard",   "clipboard_types",
                                     "read_clipboard",   "save_version_file", "start_window_drag",
                                     "take_launch_paths"};

TEST(HostCommands, HostileRequestsGetOneRefusalAndReachNoFacility) {
  FakeDesktop desktop;
  ImmediateExecutor executor;
  Dispatcher dispatcher = desktopDispatcher(desktop, executor);

  // A body that is not an object of named arguments, for every facility.
  for (const char* name : kHostCommands) {
    // Five bodies that are not objects: an array, an integer, a float, a string and null.
    for (const Json& body : {Json::array({1}), Json(5), Json(1.5), Json("x"), Json(nullptr)}) {
      SCOPED_TRACE(std::string(name) + " " + body.dump());
      Answers answers;
      dispatcher.call(name, body, answers.sink());
      EXPECT_EQ(answers.count, 1);
      // rfind at position 0 is a starts-with test: the refusal must begin with the command's
      // invalid-type prefix, whatever type name follows it.
      EXPECT_EQ(answers.error().rfind(std::string("invalid args for command `") + name +
                                          "`: "
                                          "invalid type: ",
                                      0),
                0u)
          << answers.error();
    }
  }

  // Each case pairs its arguments with the exact refusal; nested filter errors carry a path such
  // as filter.extensions[1], and 4294967297 passes the u64 check only to fail the 1-to-255 range.
  const struct {
    const char* reason;
    const char* command;
    Json args;
    std::string error;
  } cases[] = {
      {"string for a flag",
       "open_dialog",
       {{"directory", "yes"}},
       "invalid args `directory` for command `open_dialog`: invalid type: string \"yes\", expected "
       "a boolean"},
      {"filter not a map",
       "open_dialog",
       {{"filter", Json::array()}},
       "invalid args `filter` for command `open_dialog`: invalid type: sequence, expected a map"},
      {"filter name a number",
       "save_dialog",
       {{"filter", {{"name", 5}}}},
       "invalid args `filter` for command `save_dialog`: filter.name: invalid type: integer `5`, "
       "expected a string"},
      {"extensions a string",
       "open_dialog",
       {{"filter", {{"extensions", "txt"}}}},
       "invalid args `filter` for command `open_dialog`: filter.extensions: invalid type: string "
       "\"txt\", expected a sequence"},
      {"an extension not a string",
       "save_dialog",
       {{"filter", {{"name", "文本"}, {"extensions", Json::array({"txt", 1.5})}}}},
       "invalid args `filter` for command `save_dialog`: filter.extensions[1]: invalid type: "
       "floating point `1.5`, expected a string"},
      {"default name a map",
       "save_dialog",
       {{"defaultName", Json::object()}},
       "invalid args `defaultName` for command `save_dialog`: invalid type: map, expected a "
       "string"},
      {"path a float",
       "write_text_file",
       {{"path", 1.5}, {"contents", ""}},
       "invalid args `path` for command `write_text_file`: invalid type: floating point `1.5`, "
       "expected a string"},
      {"contents missing",
       "write_text_file",
       {{"path", "/tmp/x"}},
       "command write_text_file missing required key contents"},
      {"text null",
       "write_clipboard",
       {{"text", nullptr}},
       "invalid args `text` for command `write_clipboard`: invalid type: null, expected a string"},
      {"type a sequence",
       "read_clipboard",
       {{"type", Json::array()}},
       "invalid args `type` for command `read_clipboard`: invalid type: sequence, expected a "
       "string"},
      {"id a number",
       "save_version_file",
       {{"id", 7}},
       "invalid args `id` for command `save_version_file`: invalid type: integer `7`, expected a "
       "string"},
      {"a version nobody holds",
       "save_version_file",
       {{"id", "v-nope"}},
       "这个版本的内容已释放，请重新导入"},
      {"button a float",
       "start_window_drag",
       {{"button", 1.5}},
       "invalid args `button` for command `start_window_drag`: invalid type: floating point "
       "`1.5`, expected u64"},
      {"button negative",
       "start_window_drag",
       {{"button", -1}},
       "invalid args `button` for command `start_window_drag`: invalid type: integer `-1`, "
       "expected u64"},
      {"button zero",
       "start_window_drag",
       {{"button", 0}},
       "invalid args `button` for command `start_window_drag`: invalid value: integer `0`, "
       "expected a mouse button from 1 to 255"},
      {"button past any mouse",
       "start_window_drag",
       {{"button", 4294967297ULL}},
       "invalid args `button` for command `start_window_drag`: invalid value: integer "
       "`4294967297`, expected a mouse button from 1 to 255"},
  };
  // The unknown id passes both the argument checks and the desktop check, then fails on the bytes
  // lookup before saveFile is called.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    Answers answers;
    dispatcher.call(c.command, c.args, answers.sink());
    EXPECT_EQ(answers.count, 1);
    EXPECT_EQ(answers.error(), c.error);
  }
  // After all cases no facility ran and no Answer was parked: every refusal came before any
  // facility call.
  EXPECT_EQ(desktop.calls, 0);
  EXPECT_TRUE(desktop.held.empty());
}

TEST(HostCommands, DialogsAnswerOnceWhenTheyClose) {
  FakeDesktop desktop;
  ImmediateExecutor executor;
  Dispatcher dispatcher = desktopDispatcher(desktop, executor);

  Answers answers;
  dispatcher.call("open_dialog",
                  {{"multiple", true},
                   {"filter", {{"name", "文档"}, {"extensions", {"docx", "txt"}}}},
                   {kCallerWindowKey, "compare-2"}},
                  answers.sink());
  // The open_dialog facility parked the Answer, so the call has no reply until the dialog closes.
  ASSERT_EQ(desktop.held.size(), 1u);
  EXPECT_EQ(answers.count, 0);  // the dialog is still open
  ASSERT_TRUE(desktop.opened && desktop.opened->filter);
  EXPECT_TRUE(desktop.opened->multiple);
  EXPECT_FALSE(desktop.opened->directory);
  EXPECT_EQ(desktop.opened->filter->extensions, (std::vector<std::string>{"docx", "txt"}));
  // The caller's window reaches the facility from the kCallerWindowKey argument.
  EXPECT_EQ(desktop.windows, std::vector<std::string>{"compare-2"});

  // Closing the dialog: the parked Answer delivers the chosen paths as the only reply.
  desktop.held.front()(Value{Json::array({"/tmp/a.txt"})});
  EXPECT_EQ(answers.count, 1);
  ASSERT_TRUE(answers.last && answers.last->ok());
  EXPECT_EQ(answerJson(answers.last->value()), Json::array({"/tmp/a.txt"}));
  // Destroying Answers that were already used must not reply a second time.
  desktop.held.clear();  // dropping the answered copies answers nothing more
  EXPECT_EQ(answers.count, 1);
}

TEST(HostCommands, AnAnswerDroppedUnansweredStillAnswersOnce) {
  FakeDesktop desktop;
  ImmediateExecutor executor;
  Dispatcher dispatcher = desktopDispatcher(desktop, executor);
  Answers answers;
  dispatcher.call("read_clipboard", {{"type", "text/plain"}}, answers.sink());
  EXPECT_EQ(answers.count, 0);
  // Destroying the unanswered Answer sends the internal-error failure, so a facility that drops
  // its Answer still leaves the caller with one reply.
  desktop.held.clear();
  EXPECT_EQ(answers.count, 1);
  EXPECT_EQ(answers.error(), "命令执行失败：内部错误");
}

// Handlers are added straight to a table, with no desktop, to see how a thrown exception is
// answered.
TEST(HostCommands, ThrowingStartAnswersOnce) {
  CommandTable table;
  // Throwing before answering becomes the internal-error failure.
  table.add({"throws_before", {}, Runs::Deferred, nullptr, [](Json&, Answer) {
               throw std::runtime_error("boom");
             }});
  // Throwing after answering leaves the first reply as the only one; the throw adds nothing.
  table.add({"throws_after", {}, Runs::Deferred, nullptr, [](Json&, Answer answer) {
               answer(Value{Json(1)});
               throw std::runtime_error("boom");
             }});
  ImmediateExecutor executor;
  Dispatcher dispatcher(std::move(table), executor);
  Answers before;
  dispatcher.call("throws_before", Json::object(), before.sink());
  EXPECT_EQ(before.count, 1);
  EXPECT_EQ(before.error(), "命令执行失败：内部错误");
  Answers after;
  dispatcher.call("throws_after", Json::object(), after.sink());
  EXPECT_EQ(after.count, 1);
  EXPECT_EQ(after.error(), "<ok>");
}

TEST(HostCommands, LaunchPathsAreAskedForTheCallingWindow) {
  FakeDesktop desktop;
  ImmediateExecutor executor;
  Dispatcher dispatcher = desktopDispatcher(desktop, executor);
  // callNow returns the reply directly; the window label travels in the arguments under "$window".
  auto paths = dispatcher.callNow("take_launch_paths", {{"$window", "compare-2"}});
  ASSERT_TRUE(paths.ok()) << paths.error();
  EXPECT_EQ(answerJson(paths.value()), Json::array({"/home/u/a.md", "/home/u/b.md"}));
  EXPECT_EQ(desktop.windows, std::vector<std::string>{"compare-2"});
}

TEST(HostCommandsDeathTest, ASecondAnswerStopsLoudly) {
  // An Answer built straight from a callback; the second call must end the process with the
  // message "a call is answered once".
  Answer answer([](Reply) {});
  answer(Value{Json(nullptr)});
  EXPECT_DEATH(answer(Value{Json(nullptr)}), "a call is answered once");
}

TEST(HostCommands, WithoutWindowsOnlyTheVersionIsOffered) {
  ImmediateExecutor executor;
  // Empty host services: no facility is set.
  Dispatcher dispatcher(buildCommandTable({}), executor);
  const struct {
    const char* command;
    Json args;
  } cases[] = {
      {"open_dialog", Json::object()},
      {"save_dialog", {{"defaultName", "报告.md"}}},
      {"write_text_file", {{"path", "/tmp/quillo-never-written"}, {"contents", "x"}}},
      {"write_clipboard", {{"text", "x"}}},
      {"clipboard_types", Json::object()},
      {"read_clipboard", {{"type", "text/plain"}}},
      {"start_window_drag", {{"button", 1}}},
      {"take_launch_paths", Json::object()},
  };
  // Each facility command, given valid arguments, answers once with the desktop-only refusal.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    Answers answers;
    dispatcher.call(c.command, c.args, answers.sink());
    EXPECT_EQ(answers.count, 1);
    EXPECT_EQ(answers.error(), "此功能仅在桌面应用中可用");
  }
  // The version needs no facility, so it still answers identity::kVersion.
  auto version = dispatcher.callNow("version", Json::object());
  ASSERT_TRUE(version.ok());
  EXPECT_EQ(answerJson(version.value()), Json(identity::kVersion));
}

}  // namespace
}  // namespace quillo::dispatch
