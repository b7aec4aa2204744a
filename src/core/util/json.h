// File: json.h
//
// The one JSON type of the project. Objects keep insertion order, so that a record serialised
// with `dumpCompact` has its fields in the order they were set — the same bytes a standard
// compact serialiser (no spaces, non-ASCII left unescaped) writes for the same record. Identity
// keys built from JSON texts depend on that.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

namespace quillo {

using Json = nlohmann::ordered_json;

// Compact JSON text: no whitespace, non-ASCII characters written as UTF-8, invalid UTF-8
// replaced by U+FFFD rather than throwing.
inline std::string dumpCompact(const Json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// An empty object with room for `members` members. An object's members are a vector of
// pairs with a const key, whose move may throw, so when that vector grows it copies every
// earlier member — deeply, arrays of a hundred thousand rows included. Records built member
// by member with `operator[]` into an object with room never grow it.
inline Json objectWithRoom(std::size_t members) {
  Json out = Json::object();
  out.get_ref<Json::object_t&>().reserve(members);
  return out;
}

}  // namespace quillo
