// File: json_read.h
//
// Reading nested records out of JSON values (command arguments, records sent back by the UI)
// without exceptions. A `JsonReader` is a value together with its place, written the way a
// reader of the message finds it: members after a dot, array elements in brackets
// ("left.headings.0", "items[2].key"). Every read answers a Result; a refusal is
// "{place}: {reason}" with the decoder's wording for the reason:
//   left.headings.0: invalid type: floating point `1.5`, expected an integer
//   items[0]: missing field `family`
// Integers and numbers are told apart (1.5 is not an integer, -1 is not a u64), a null member
// counts as absent, and an optional member that is present with the wrong type is refused,
// never ignored. The reader holds a pointer to the value: the value must outlive it.
//
// QUILLO_TRY(name, expression) unpacks a Result into `name`, or returns its Error from the
// enclosing function (which answers a Result).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/util/json.h"
#include "core/util/result.h"

namespace quillo {

// What a value is, as decoding messages name it: "null", "boolean `true`", "integer `5`",
// "floating point `1.5`", "string \"a\"", "sequence", "map".
std::string describeJsonValue(const Json& value);

// "invalid type: {describeJsonValue(value)}, expected {expected}".
std::string invalidType(const Json& value, std::string_view expected);

// The failure of a Result, to hand on unchanged (message and code).
template <class T>
Error errorOf(const Result<T>& result) {
  return Error{result.error(), result.errorCode()};
}

class JsonReader {
 public:
  JsonReader(const Json& value, std::string place) : value_(&value), place_(std::move(place)) {}

  const Json& json() const { return *value_; }
  const std::string& place() const { return place_; }

  // "{place}: {reason}" (the bare reason at the unnamed root).
  Error refuse(std::string_view reason) const;
  // "{place}.{name}: {reason}", for a member that may be absent.
  Error refuseMember(std::string_view name, std::string_view reason) const;

  Result<std::string> string() const;
  Result<std::int64_t> integer() const;
  Result<std::uint64_t> unsignedInteger() const;
  Result<double> number() const;
  Result<bool> boolean() const;
  Result<Unit> object() const;
  Result<Unit> array() const;
  Result<std::vector<std::string>> strings() const;
  // Checks that this is an array of strings without copying them (for callers that move them
  // out of a value they own).
  Result<Unit> stringArray() const;

  // A member of this object. `member` refuses a missing or null one ("missing field `name`");
  // `optionalMember` answers nothing for it. Both refuse when this is not an object.
  Result<JsonReader> member(std::string_view name) const;
  Result<std::optional<JsonReader>> optionalMember(std::string_view name) const;

  // Element `index` of this array (the caller checked it is one, of that size).
  JsonReader element(std::size_t index) const {
    return JsonReader((*value_)[index], elementPlace(index));
  }

  // The typed reads of a member, required or optional.
  Result<std::string> string(std::string_view name) const;
  Result<std::optional<std::string>> optionalString(std::string_view name) const;
  Result<std::int64_t> integer(std::string_view name) const;
  Result<std::optional<std::int64_t>> optionalInteger(std::string_view name) const;
  Result<std::uint64_t> unsignedInteger(std::string_view name) const;
  Result<std::optional<std::uint64_t>> optionalUnsignedInteger(std::string_view name) const;
  Result<std::optional<bool>> optionalBoolean(std::string_view name) const;
  Result<bool> boolean(std::string_view name) const;

  // The elements of this array, or the members of this object, each with its place;
  // `visit` answers Result<Unit> and the first refusal stops the walk.
  template <class Visit>
  Result<Unit> eachElement(Visit&& visit) const {
    if (auto checked = array(); !checked) return errorOf(checked);
    std::size_t index = 0;
    for (const auto& element : *value_) {
      if (auto done = visit(JsonReader(element, elementPlace(index))); !done) {
        return errorOf(done);
      }
      ++index;
    }
    return Unit{};
  }
  template <class Visit>
  Result<Unit> eachMember(Visit&& visit) const {
    if (auto checked = object(); !checked) return errorOf(checked);
    for (const auto& [key, element] : value_->items()) {
      if (auto done = visit(key, JsonReader(element, memberPlace(key))); !done) {
        return errorOf(done);
      }
    }
    return Unit{};
  }

 private:
  std::string memberPlace(std::string_view name) const;
  std::string elementPlace(std::size_t index) const {
    return place_ + "[" + std::to_string(index) + "]";
  }

  const Json* value_;
  std::string place_;
};

}  // namespace quillo

// NOLINTBEGIN(bugprone-macro-parentheses): `name` may be a declaration ("auto x").
#define QUILLO_TRY_CONCAT_INNER(a, b) a##b
#define QUILLO_TRY_CONCAT(a, b) QUILLO_TRY_CONCAT_INNER(a, b)
#define QUILLO_TRY_IMPL(result, name, expression) \
  auto result = (expression);                     \
  if (!result) return ::quillo::errorOf(result);  \
  name = std::move(*result)
#define QUILLO_TRY(name, expression) \
  QUILLO_TRY_IMPL(QUILLO_TRY_CONCAT(quilloTry_, __LINE__), name, expression)
// NOLINTEND(bugprone-macro-parentheses)
