// File: json_write.h
//
// Writing compact JSON text straight into a string, for big answers whose records are known
// (a pair diff, a version's lines): no tree of values is built first. Every function appends
// exactly the bytes `dumpCompact` gives for the same value, so a record written here and the
// same record built as `Json` and dumped are the same text.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/json.h"

namespace quillo {

// A JSON string: quotes, the short escapes, \u00XX for other controls, UTF-8 as is; invalid
// UTF-8 is replaced as `dumpCompact` replaces it.
void appendJsonString(std::string& out, std::string_view text);

// Any value, as `dumpCompact` writes it.
void appendJson(std::string& out, const Json& value);

void appendJsonNumber(std::string& out, std::size_t value);

// A number, or null when absent.
void appendJsonIndex(std::string& out, const std::optional<std::size_t>& value);

// An array of strings.
void appendJsonStrings(std::string& out, std::span<const std::string> items);

// Room in `out` for about `bytes` more bytes, grown by halves so that appends stay linear.
void reserveJson(std::string& out, std::size_t bytes);

}  // namespace quillo
