// File: json_parse.h
//
// Parses JSON text into the project's ordered Json. The library's own parser inserts object
// members one by one through a keyed insert, which searches every earlier key and, whenever
// the member list grows, copies every earlier member deeply: an object of 100,000 keys (a
// line → paragraph map) took 17 s, and a request whose big array precedes other members was
// copied whole several times. This parser gathers an object's members first and builds the
// object once, in order, with duplicate keys resolved as the library does (the first
// position, the last value).
//
// Nesting is bounded: copying, comparing and writing a value recurse once per level, so a
// request of 50,000 nested arrays would overflow the stack of whoever touches it next. Failures
// are the user's text for a request: "请求不是有效的 JSON 对象" for text that is not JSON, and
// the depth message below for nesting beyond `kMaxJsonDepth`.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/util/json.h"
#include "core/util/result.h"

namespace quillo {

// Arrays and objects inside each other, the outermost counting as 1. Every record the UI sends
// is a few levels deep (a version's line map is 3); 256 leaves room for any JSON a model
// request carries, and stays far below what a worker thread's stack can recurse through, also
// under the address sanitizer.
inline constexpr std::size_t kMaxJsonDepth = 256;

Result<Json> parseJson(std::string_view text);

}  // namespace quillo
