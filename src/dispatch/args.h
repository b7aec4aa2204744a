// File: args.h
//
// How commands read nested arguments: with core/util's `JsonReader` rooted at the argument's
// name, so that a refusal names the place inside the argument, wrapped in the dispatcher's
// wording:
//   invalid args `left` for command `build_redline_blocks`: left.headings.0: invalid type:
//   floating point `1.5`, expected an integer
// The dispatcher has already checked the argument's own kind against the command's row; the
// reader checks what lies inside. Readers answer Results, never throw, and refuse an optional
// field of the wrong type instead of ignoring it. A failure with a code (a released version,
// `linesNotHeld`) is handed on unchanged, since the UI acts on the code.
#pragma once

#include <string>
#include <utility>

#include "core/engine/text_rules.h"
#include "core/util/json_read.h"
#include "dispatch/commands.h"

namespace quillo::dispatch {

// The reader of argument `arg` (present in `args`).
inline JsonReader argReader(const Json& args, const std::string& arg) {
  return JsonReader(args.at(arg), arg);
}

// A reader's refusal as the command's answer: in the dispatcher's wording, unless it carries a
// code.
inline Error refusedArg(const std::string& command, const std::string& arg, Error error) {
  if (!error.code.empty()) return error;
  return fail(invalidArgs(command, arg, error.message));
}

// Reads argument `arg` of `command` with `read` (JsonReader → Result<T>), refusals worded as
// the dispatcher's.
template <class Read>
auto readArg(const std::string& command, const Json& args, const std::string& arg, Read&& read)
    -> decltype(read(argReader(args, arg))) {
  auto result = std::forward<Read>(read)(argReader(args, arg));
  if (!result) return refusedArg(command, arg, errorOf(result));
  return result;
}

// Comparison options ({ignoreSpace?, ignoreCase?}), optional as a whole and field by field; a
// field of the wrong type is refused.
inline Result<engine::CompareOptions> readOptions(const JsonReader& value) {
  engine::CompareOptions options;
  QUILLO_TRY(auto ignoreSpace, value.optionalBoolean("ignoreSpace"));
  QUILLO_TRY(auto ignoreCase, value.optionalBoolean("ignoreCase"));
  options.ignoreSpace = ignoreSpace.value_or(false);
  options.ignoreCase = ignoreCase.value_or(false);
  return options;
}

// The `options` argument of `command` when it is given (null counts as not given).
inline Result<engine::CompareOptions> optionsArg(const std::string& command, const Json& args) {
  if (!args.contains("options") || args.at("options").is_null()) return engine::CompareOptions{};
  return readArg(command, args, "options", readOptions);
}

}  // namespace quillo::dispatch
