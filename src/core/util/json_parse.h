// File: json_parse.h
//
// Parses JSON text into the project's ordered Json. The library's own parser inserts object
// members one by one through a keyed insert, which searches every earlier key and, whenever
// the member list grows, copies every earlier member deeply: an object of 100,000 keys (a
// line → paragraph map) took 17 s, and a request whose big array precedes other members was
// copied whole several times. This parser gathers an object's members first and builds the
// object once, in order, with duplicate keys resolved as the library does (the first
// position, the last value). It answers a discarded value for text that is not JSON.
#pragma once

#include <string_view>

#include "core/util/json.h"

namespace quillo {

Json parseJson(std::string_view text);

}  // namespace quillo
