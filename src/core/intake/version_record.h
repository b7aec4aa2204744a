// File: version_record.h
//
// The parts of a version record that every reader builds alike: the head fields, the text
// family's lines, the path fields of a file read by path, and the read of the file itself. Both
// `readVersionPath` (every family) and `readTextVersionPath` (texts alone) are made of them, so
// that a program comparing texts answers exactly as the app does without linking the document
// libraries the other families' readers need.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/intake/families.h"
#include "core/intake/version.h"
#include "core/util/json.h"
#include "core/util/result.h"

namespace quillo::intake {

// The largest picture file taken: far above any real photo, and its decoded pixels are bounded
// again by `kMaxImagePixels`.
inline constexpr std::size_t kMaxImageSourceBytes = 384u << 20;

// How much of a file read by path its family (judged by the name) may take.
std::uint64_t readLimitFor(std::string_view family);

// The record's head, from `id` to `family` (see version.h for the order).
Json baseRecord(const std::string& id, const std::string& name, const std::string& source,
                const std::string* path, std::uint64_t sizeBytes, const std::string& ext,
                const FamilyRecord& family);

// The lines as a JSON array, each string moved in.
Json stringArray(std::vector<std::string>&& lines);

// A text file's `lines`; the failure is raw (not yet wrapped with the file's name).
Result<Unit> fillTextLines(Json& record, const FileObject& file,
                           const std::optional<std::string>& sniffed);

// The file at `path` with its last part as name: the name checked, the bytes read within the
// bound of the family the name says. Failures are the user's message.
Result<FileObject> readPathFile(const std::string& path);

// The record of a file read by path: `source` says where it came from and `path` follows it.
Json withPathFields(Json record, const std::string& path);

}  // namespace quillo::intake
