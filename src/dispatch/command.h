// File: command.h
//
// The command surface shared by the desktop host and quillo-bridge. A command is a row of a
// declarative table: its exact name, its named arguments in the order they are read, where it
// runs, and the function that does the work. The dispatcher checks every argument against the
// row before anything runs, and answers every call exactly once: a value (JSON or raw bytes)
// or one message string.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/util/json.h"
#include "core/util/result.h"

namespace quillo::dispatch {

// Transports that know which window is calling add its label to the arguments under this key
// (overwriting anything the page sent); commands that keep per-window state read it. It is
// absent where no window calls (quillo-bridge).
inline constexpr const char* kCallerWindowKey = "$window";

// The label of the window that called, empty where no window asked.
inline std::string callerWindow(const Json& args) {
  const auto it = args.find(kCallerWindowKey);
  return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// What an argument must be. The checks mirror what a typed decoder would accept, and the
// failure text names what it expected ("a string", "a sequence", ...).
enum class ArgKind {
  String,       // JSON string
  StringArray,  // array of strings
  StringMap,    // object whose values are strings
  Array,        // any array
  Object,       // any object
  UInt,         // non-negative integer
  Int,          // any integer (no fraction)
  Number,       // any number, fractions included
  Bool,
  Bytes,  // binary data: {"$bytes": "<base64>"} (or an array of numbers 0–255)
  Any,    // any JSON value, null included
};

struct ArgSpec {
  std::string name;
  ArgKind kind;
  bool optional = false;  // absent (or null) is accepted; the command sees it missing
};

// Raw bytes answered by a command (file contents, pictures). Transports carry them as binary
// bodies or base64, never as JSON arrays of numbers.
struct Bytes {
  std::vector<std::uint8_t> data;
  std::string contentType = "application/octet-stream";
};

// A JSON answer already written as compact text, the bytes `dumpCompact` gives for the same
// value. Commands with big answers (a pair diff, a version's lines) write them straight, and
// the transports send the text as it is.
struct JsonText {
  std::string text;
};

using Value = std::variant<Json, Bytes, JsonText>;
using Reply = Result<Value>;

enum class Runs {
  Inline,    // on the thread that delivers the call (the host's main thread)
  Worker,    // on the blocking pool; the answer arrives later
  Deferred,  // started on the calling thread, answered later through its Answer (a dialog
             // answers when it closes)
};

// The one answer of a call that finishes later. Copies share it: the first call delivers, a
// second is a bug and stops loudly. When the last copy goes unanswered (a callback dropped on
// some path), the caller is told "命令执行失败：内部错误" then, so no call waits forever.
class Answer {
 public:
  explicit Answer(std::function<void(Reply)> deliver);
  void operator()(Reply reply) const;
  bool answered() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

struct Command {
  std::string name;
  std::vector<ArgSpec> args;
  Runs runs = Runs::Inline;
  // The arguments are the call's own: a command may move big values (a side's lines) out of
  // them instead of copying. Functions taking `const Json&` fit as well.
  std::function<Reply(Json& args)> run;
  // For Runs::Deferred rows, in place of `run`: starts the work, which answers through `answer`.
  std::function<void(Json& args, Answer answer)> start;
};

class CommandTable {
 public:
  void add(Command command);
  const Command* find(const std::string& name) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, Command> commands_;
};

// Where work runs. The host posts worker jobs to its pool and answers on the GLib main
// context; the bridge answers from the worker thread under its output lock.
class Executor {
 public:
  virtual ~Executor() = default;
  virtual void runOnWorker(std::function<void()> job) = 0;
  virtual void runOnMain(std::function<void()> job) = 0;
};

// Checks `args` against the row's argument list, in order. Answers the dispatcher's text for
// a body that is not an object of named arguments, then for the first missing or ill-typed
// argument, or nothing when every argument is acceptable.
std::optional<std::string> checkArguments(const Command& command, const Json& args);

// The decoding error for a value that is not of `kind`, in the form
// "invalid type: integer `5`, expected a string".
std::string describeTypeMismatch(const Json& value, ArgKind kind);

// The bytes of an argument of kind Bytes. Binary arguments cross every transport as
// {"$bytes": "<base64>"}; a plain array of byte values is accepted too.
std::optional<std::vector<std::uint8_t>> decodeBytes(const Json& value);

// The compact JSON text of a JSON answer (Json or JsonText; not for Bytes). A JsonText's
// text is moved out, not copied.
std::string answerText(Value value);

// A JSON answer as a value, the text parsed back (for tests and in-process callers).
Json answerJson(const Value& value);

class Dispatcher {
 public:
  Dispatcher(CommandTable table, Executor& executor);

  // Answers through `answer` exactly once: at once for inline commands and refused calls,
  // on the main side (`Executor::runOnMain`) when a worker command finishes.
  // `args` is taken by value: transports move their parsed request in, and a worker job keeps
  // it without another copy.
  void call(const std::string& name, Json args, std::function<void(Reply)> answer);

  // Runs the command on the calling thread whatever its `runs`, on a copy of `args`; for tests
  // and the CLI. A deferred command that has not answered when its start returns is answered
  // with a failure here (its later answer is dropped).
  Reply callNow(const std::string& name, const Json& args);

  const CommandTable& table() const { return table_; }

 private:
  CommandTable table_;
  Executor& executor_;
};

}  // namespace quillo::dispatch
