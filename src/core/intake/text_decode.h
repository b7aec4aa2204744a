// File: text_decode.h
//
// The plain-text reader: strict decoding of a file's bytes into UTF-8 text, and splitting into
// lines. The encoding is chosen by the first two bytes only (FF FE → UTF-16LE, FE FF →
// UTF-16BE, else UTF-8); there is no guessing of legacy encodings. A leading byte-order mark
// is removed. Text holding C0 controls other than tab…carriage return, DEL or C1 controls is
// refused, since such files are binary or terminal captures and do not compare as prose.
//
// Failures are the user's messages and name the file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/lines.h"
#include "core/util/result.h"

namespace quillo::intake {

// Text as UTF-8, or "「{name}」无法解码为正文。…" / "「{name}」含有二进制控制字符，…".
Result<std::string> decodeTextFile(std::span<const std::uint8_t> bytes, std::string_view name);

// decodeTextFile and splitLines in one: the lines, or the same refusal. UTF-8 text is split
// straight from the bytes, without a copy of the whole text.
Result<std::vector<std::string>> decodeTextLines(std::span<const std::uint8_t> bytes,
                                                 std::string_view name);

}  // namespace quillo::intake
