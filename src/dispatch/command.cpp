/*
 * Keeps the command rows by name, checks a call's arguments against its row, and runs it the way
 * its row says, always ending in a single Reply. Inline rows run at once, Worker rows run through
 * the Executor's worker and are answered on its main side, and Deferred rows are started and
 * answer later through an Answer. An Answer's copies share one State that records whether it was
 * delivered, and whichever copy is destroyed last delivers an internal-error failure if none was.
 * Exceptions from a command never escape; they become failure replies.
 */
#include "dispatch/command.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "core/util/base64.h"
#include "core/util/check.h"
#include "core/util/json_read.h"

namespace quillo::dispatch {

void CommandTable::add(Command command) {
  // Two rows under one name is a bug in the table: the later would silently win.
  QUILLO_CHECK(!commands_.contains(command.name) && "command names are unique");
  // The key is copied out before the command is moved into the map, so it never depends on a
  // moved-from value.
  auto name = command.name;
  commands_.emplace(std::move(name), std::move(command));
}

// The pointer stays valid while the table lives, since map nodes never move and nothing is erased;
// worker jobs keep it.
const Command* CommandTable::find(const std::string& name) const {
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

struct Answer::State {
  explicit State(std::function<void(Reply)> d) : deliver(std::move(d)) {}
  // Runs when the last Answer copy is gone; the exchange makes this delivery happen only if no
  // call delivered first.
  ~State() {
    if (!answered.exchange(true)) deliver(fail("命令执行失败：内部错误"));
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  std::function<void(Reply)> deliver;
  std::atomic<bool> answered{false};
};

Answer::Answer(std::function<void(Reply)> deliver)
    : state_(std::make_shared<State>(std::move(deliver))) {}

void Answer::operator()(Reply reply) const {
  // The flag is set before delivering, so the destructor never delivers a second reply after this
  // one.
  QUILLO_CHECK(!state_->answered.exchange(true) && "a call is answered once");
  state_->deliver(std::move(reply));
}

bool Answer::answered() const { return state_->answered.load(); }

// Sorted by name, because the map is ordered.
std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> out;
  out.reserve(commands_.size());
  for (const auto& [name, command] : commands_) out.push_back(name);
  return out;
}

namespace {

// The words after "expected" in a type-mismatch message; the return after the switch covers values
// outside the enumerators.
const char* describeExpected(ArgKind kind) {
  switch (kind) {
    case ArgKind::String:
      return "a string";
    case ArgKind::StringArray:
    case ArgKind::Array:
      return "a sequence";
    case ArgKind::StringMap:
    case ArgKind::Object:
      return "a map";
    case ArgKind::UInt:
      return "u64";
    case ArgKind::Int:
      return "an integer";
    case ArgKind::Number:
      return "a number";
    case ArgKind::Bool:
      return "a boolean";
    case ArgKind::Bytes:
      return "binary data";
    case ArgKind::Any:
      return "any value";
  }
  return "a value";
}

// Only the StringArray and StringMap cases fill elementError, naming the first non-string element:
// ["a", 3] reports the 3 instead of the whole array.
bool matchesKind(const Json& value, ArgKind kind, std::string& elementError) {
  switch (kind) {
    case ArgKind::String:
      return value.is_string();
    case ArgKind::StringArray:
      if (!value.is_array()) return false;
      for (const auto& element : value) {
        if (!element.is_string()) {
          elementError = invalidType(element, "a string");
          return false;
        }
      }
      return true;
    case ArgKind::StringMap:
      if (!value.is_object()) return false;
      for (const auto& [key, element] : value.items()) {
        if (!element.is_string()) {
          elementError = invalidType(element, "a string");
          return false;
        }
      }
      return true;
    case ArgKind::Array:
      return value.is_array();
    case ArgKind::Object:
      return value.is_object();
    case ArgKind::UInt:
      // A signed integer passes only when non-negative: 5 passes, -1 is refused.
      return value.is_number_unsigned() ||
             (value.is_number_integer() && value.get<std::int64_t>() >= 0);
    case ArgKind::Int:
      return value.is_number_integer() || value.is_number_unsigned();
    case ArgKind::Number:
      return value.is_number();
    case ArgKind::Bool:
      return value.is_boolean();
    case ArgKind::Bytes:
      // The bytes are decoded fully just to test them and then discarded; the command decodes them
      // again.
      return decodeBytes(value).has_value();
    case ArgKind::Any:
      return true;
  }
  return false;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decodeBytes(const Json& value) {
  // The object form must hold exactly the one key; {"$bytes": "...", "x": 1} falls through and is
  // refused.
  if (value.is_object() && value.size() == 1 && value.contains("$bytes") &&
      value.at("$bytes").is_string()) {
    return base64Decode(value.at("$bytes").get_ref<const std::string&>());
  }
  if (value.is_array()) {
    std::vector<std::uint8_t> out;
    out.reserve(value.size());
    for (const auto& element : value) {
      // Each array element must be an integer in 0–255: [0, 255] gives two bytes, [256] or [1.5]
      // gives nothing, and [] gives an empty vector.
      if (!element.is_number_integer() && !element.is_number_unsigned()) return std::nullopt;
      const auto n = element.get<std::int64_t>();
      if (n < 0 || n > 255) return std::nullopt;
      out.push_back(static_cast<std::uint8_t>(n));
    }
    return out;
  }
  return std::nullopt;
}

std::string answerText(Value value) {
  if (auto* text = std::get_if<JsonText>(&value)) return std::move(text->text);
  // A Bytes value reaches std::get here, which throws std::bad_variant_access.
  return dumpCompact(std::get<Json>(value));
}

Json answerJson(const Value& value) {
  if (const auto* text = std::get_if<JsonText>(&value)) return Json::parse(text->text);
  return std::get<Json>(value);
}

std::string describeTypeMismatch(const Json& value, ArgKind kind) {
  return invalidType(value, describeExpected(kind));
}

// Keys the row does not list are never looked at, so extra arguments pass; the first failing
// argument in row order decides the message.
std::optional<std::string> checkArguments(const Command& command, const Json& args) {
  // Named arguments come as one object; anything else would leave every optional argument
  // "absent" and run the command on defaults nobody asked for.
  if (!args.is_object()) {
    return "invalid args for command `" + command.name +
           "`: " + describeTypeMismatch(args, ArgKind::Object);
  }
  for (const auto& arg : command.args) {
    const bool present = args.contains(arg.name);
    // A null required argument counts as present and goes on to the kind check, which refuses it
    // unless the kind is Any.
    if (!present || (arg.optional && args.at(arg.name).is_null())) {
      if (arg.optional) continue;
      return "command " + command.name + " missing required key " + arg.name;
    }
    const Json& value = args.at(arg.name);
    std::string elementError;
    if (!matchesKind(value, arg.kind, elementError)) {
      const std::string reason =
          elementError.empty() ? describeTypeMismatch(value, arg.kind) : elementError;
      return "invalid args `" + arg.name + "` for command `" + command.name + "`: " + reason;
    }
  }
  return std::nullopt;
}

Dispatcher::Dispatcher(CommandTable table, Executor& executor)
    : table_(std::move(table)), executor_(executor) {}

namespace {

// A command that throws is a bug in that command, or memory ran out; the caller still gets its
// one answer, in words: an exception's own text names library internals ("std::bad_alloc"),
// so it goes to the log only.
Reply runGuarded(const Command& command, Json& args) {
  // The bad_alloc and length_error handlers must stay above std::exception, which both derive
  // from, or they would get the generic wording.
  try {
    return command.run(args);
  } catch (const std::bad_alloc&) {
    return fail("命令执行失败：内存不足");
  } catch (const std::length_error&) {
    return fail("命令执行失败：内存不足");  // a size past what any container can hold
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quillo: %s: %s\n", command.name.c_str(), e.what());
    return fail("命令执行失败：内部错误");
  } catch (...) {
    std::fprintf(stderr, "quillo: %s: unknown exception\n", command.name.c_str());
    return fail("命令执行失败：内部错误");
  }
}

// The deferred form of runGuarded: a start that throws before answering answers in words.
void startGuarded(const Command& command, Json& args, const Answer& answer) {
  // Answers only if start has not: a start that answered and then threw would otherwise trip the
  // answer-once check.
  auto failure = [&](const char* text) {
    if (!answer.answered()) answer(fail(text));
  };
  try {
    command.start(args, answer);
  } catch (const std::bad_alloc&) {
    failure("命令执行失败：内存不足");
  } catch (const std::length_error&) {
    failure("命令执行失败：内存不足");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quillo: %s: %s\n", command.name.c_str(), e.what());
    failure("命令执行失败：内部错误");
  } catch (...) {
    std::fprintf(stderr, "quillo: %s: unknown exception\n", command.name.c_str());
    failure("命令执行失败：内部错误");
  }
}

}  // namespace

Reply Dispatcher::callNow(const std::string& name, const Json& args) {
  const Command* command = table_.find(name);
  if (command == nullptr) return fail("Command " + name + " not found");
  if (auto refusal = checkArguments(*command, args)) return fail(*refusal);
  // run takes mutable arguments, so it gets a copy and the caller's value stays intact; Inline and
  // Worker rows both run right here.
  Json owned = args;
  if (command->runs != Runs::Deferred) return runGuarded(*command, owned);
  // The answer may come after this returns: it lands in shared state, not in this frame.
  auto got = std::make_shared<std::optional<Reply>>();
  // The temporary Answer is destroyed at the end of this line; if start neither answered nor kept
  // a copy, that destruction stores the internal-error failure before the check below.
  startGuarded(*command, owned, Answer([got](Reply reply) { got->emplace(std::move(reply)); }));
  if (!got->has_value()) return fail("命令 " + name + " 稍后才回答，不能同步调用");
  return std::move(**got);
}

// Unknown names, refused arguments and Inline rows answer before call returns; only Worker and
// Deferred rows may answer after.
void Dispatcher::call(const std::string& name, Json args, std::function<void(Reply)> answer) {
  const Command* command = table_.find(name);
  if (command == nullptr) {
    answer(fail("Command " + name + " not found"));
    return;
  }
  if (auto refusal = checkArguments(*command, args)) {
    answer(fail(*refusal));
    return;
  }
  if (command->runs == Runs::Inline) {
    answer(runGuarded(*command, args));
    return;
  }
  if (command->runs == Runs::Deferred) {
    startGuarded(*command, args, Answer(std::move(answer)));
    return;
  }
  // Worker: the job owns everything it touches (the arguments are moved, not copied).
  auto shared = std::make_shared<std::function<void(Reply)>>(std::move(answer));
  auto ownedArgs = std::make_shared<Json>(std::move(args));
  // Captures the Dispatcher and a row pointer, so both must outlive every job still running.
  executor_.runOnWorker([this, command, ownedArgs, shared]() mutable {
    auto reply = std::make_shared<Reply>(runGuarded(*command, *ownedArgs));
    // The arguments are freed on the worker as soon as the command ends, not kept until the main
    // side runs.
    ownedArgs.reset();
    // The reply is moved out into the callback on the main side, after the worker has finished
    // with it.
    executor_.runOnMain([shared, reply]() { (*shared)(std::move(*reply)); });
  });
}

}  // namespace quillo::dispatch
