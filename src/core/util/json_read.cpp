/*
 * Implements `JsonReader`: each check tests the held value's type and refuses with `invalidType`
 * wording, prefixed by the reader's place. `member` and `optionalMember` build child readers whose
 * place adds ".name". Required typed member reads go through `member`, then the value read.
 * Optional ones go through `optionalMember` and `readOptional`. A failure is always handed up
 * unchanged through `errorOf` or `QUILLO_TRY`.
 */
#include "core/util/json_read.h"

namespace quillo {

std::string describeJsonValue(const Json& value) {
  // Signed and unsigned integers share the one word "integer", so the largest u64 reads "integer
  // `18446744073709551615`".
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_unsigned:
    case Json::value_t::number_integer:
      return "integer `" + dumpCompact(value) + "`";
    case Json::value_t::number_float:
      return "floating point `" + dumpCompact(value) + "`";
    case Json::value_t::string:
      // The compact writer replaces invalid UTF-8 where a plain dump would throw.
      return "string " + dumpCompact(value);
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    // Any other type the library has.
    default:
      return "unknown value";
  }
}

std::string invalidType(const Json& value, std::string_view expected) {
  return "invalid type: " + describeJsonValue(value) + ", expected " + std::string(expected);
}

// With place "item" the refusal reads "item: missing field `x`"; at the unnamed root only the
// reason is left.
Error JsonReader::refuse(std::string_view reason) const {
  if (place_.empty()) return fail(std::string(reason));
  return fail(place_ + ": " + std::string(reason));
}

// At the root this gives "name: reason", because `memberPlace` drops the dot there.
Error JsonReader::refuseMember(std::string_view name, std::string_view reason) const {
  return fail(memberPlace(name) + ": " + std::string(reason));
}

// "left" and "headings" give "left.headings"; the reserve is the exact length of that result.
std::string JsonReader::memberPlace(std::string_view name) const {
  if (place_.empty()) return std::string(name);
  std::string out;
  out.reserve(place_.size() + 1 + name.size());
  out += place_;
  out += '.';
  out += name;
  return out;
}

namespace {

// Floats are excluded even with no fraction, so 2.0 is refused where an integer is asked for.
bool isInteger(const Json& value) {
  return value.is_number_integer() || value.is_number_unsigned();
}

}  // namespace

Result<std::string> JsonReader::string() const {
  if (!value_->is_string()) return refuse(invalidType(*value_, "a string"));
  return value_->get<std::string>();
}

// A value stored unsigned but within the signed range, such as 5, still passes;
// 18446744073709551615 is refused.
Result<std::int64_t> JsonReader::integer() const {
  // An unsigned value past the signed range is not a value any field here takes.
  if (!isInteger(*value_) ||
      (value_->is_number_unsigned() &&
       value_->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))) {
    return refuse(invalidType(*value_, "an integer"));
  }
  return value_->get<std::int64_t>();
}

// Any unsigned value passes; a signed one must be zero or more, so -1 is refused with "expected
// u64".
Result<std::uint64_t> JsonReader::unsignedInteger() const {
  const bool ok = value_->is_number_unsigned() ||
                  (value_->is_number_integer() && value_->get<std::int64_t>() >= 0);
  if (!ok) return refuse(invalidType(*value_, "u64"));
  return value_->get<std::uint64_t>();
}

// Integers are accepted too and read as double; only non-numbers are refused.
Result<double> JsonReader::number() const {
  if (!value_->is_number()) return refuse(invalidType(*value_, "a number"));
  return value_->get<double>();
}

Result<bool> JsonReader::boolean() const {
  if (!value_->is_boolean()) return refuse(invalidType(*value_, "a boolean"));
  return value_->get<bool>();
}

// Only checks the type; `optionalMember` and `eachMember` use it so that a non-object is refused
// at its own place.
Result<Unit> JsonReader::object() const {
  if (!value_->is_object()) return refuse(invalidType(*value_, "a map"));
  return Unit{};
}

Result<Unit> JsonReader::array() const {
  if (!value_->is_array()) return refuse(invalidType(*value_, "a sequence"));
  return Unit{};
}

// Goes through `eachElement`, so a bad element is refused at its bracketed place, as "lines[1]",
// and the walk stops there.
Result<Unit> JsonReader::stringArray() const {
  return eachElement([](const JsonReader& element) -> Result<Unit> {
    if (!element.json().is_string()) return element.refuse(invalidType(element.json(), "a string"));
    return Unit{};
  });
}

Result<std::vector<std::string>> JsonReader::strings() const {
  if (auto checked = stringArray(); !checked) return errorOf(checked);
  // Runs only after every element is known to be a string, so this conversion never meets any
  // other type.
  return value_->get<std::vector<std::string>>();
}

// The object check comes first: asking for a member of the string "x" refuses at "stub" with
// "expected a map".
Result<std::optional<JsonReader>> JsonReader::optionalMember(std::string_view name) const {
  if (auto checked = object(); !checked) return errorOf(checked);
  const auto found = value_->find(name);
  // A member that is present but null answers the same as one that is absent.
  if (found == value_->end() || found->is_null()) return std::optional<JsonReader>();
  return std::optional<JsonReader>(JsonReader(*found, memberPlace(name)));
}

Result<JsonReader> JsonReader::member(std::string_view name) const {
  QUILLO_TRY(auto found, optionalMember(name));
  // Refused at the object's place, not the member's: "item: missing field `gone`".
  if (!found) return refuse("missing field `" + std::string(name) + "`");
  return std::move(*found);
}

namespace {

// The optional form of a typed read: absent answers nothing, present reads as `read` does.
template <class T, class Read>
Result<std::optional<T>> readOptional(const Result<std::optional<JsonReader>>& found, Read read) {
  // Three outcomes: the lookup's own refusal, nothing when the member is absent or null, or the
  // typed read, whose refusal carries the member's place.
  if (!found) return errorOf(found);
  if (!*found) return std::optional<T>();
  auto value = read(**found);
  if (!value) return errorOf(value);
  return std::optional<T>(std::move(*value));
}

}  // namespace

// A missing member is refused at this reader's place; a wrong type is refused at "place.name",
// from the child reader.
Result<std::string> JsonReader::string(std::string_view name) const {
  QUILLO_TRY(auto found, member(name));
  return found.string();
}

// A member that is present with the wrong type is refused, never treated as absent.
Result<std::optional<std::string>> JsonReader::optionalString(std::string_view name) const {
  return readOptional<std::string>(optionalMember(name),
                                   [](const JsonReader& r) { return r.string(); });
}

Result<std::int64_t> JsonReader::integer(std::string_view name) const {
  QUILLO_TRY(auto found, member(name));
  return found.integer();
}

Result<std::optional<std::int64_t>> JsonReader::optionalInteger(std::string_view name) const {
  return readOptional<std::int64_t>(optionalMember(name),
                                    [](const JsonReader& r) { return r.integer(); });
}

Result<std::uint64_t> JsonReader::unsignedInteger(std::string_view name) const {
  QUILLO_TRY(auto found, member(name));
  return found.unsignedInteger();
}

Result<std::optional<std::uint64_t>> JsonReader::optionalUnsignedInteger(
    std::string_view name) const {
  return readOptional<std::uint64_t>(optionalMember(name),
                                     [](const JsonReader& r) { return r.unsignedInteger(); });
}

Result<bool> JsonReader::boolean(std::string_view name) const {
  QUILLO_TRY(auto found, member(name));
  return found.boolean();
}

Result<std::optional<bool>> JsonReader::optionalBoolean(std::string_view name) const {
  return readOptional<bool>(optionalMember(name), [](const JsonReader& r) { return r.boolean(); });
}

}  // namespace quillo
