// File: embedded_files.h
//
// The UI's files as built into the program: a table sorted by absolute path ("/index.html",
// "/assets/index-….js") to Brotli-compressed bytes, generated at build time. Lookups are by
// exact path; `contentTypeFor` names the type a response must carry for the file's extension.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillo::assets {

struct EmbeddedFile {
  const char* path;  // null in the terminating row
  const unsigned char* data;
  std::size_t size;  // compressed size
};

extern const EmbeddedFile kEmbeddedFiles[];
extern const std::size_t kEmbeddedFileCount;

// The file at `path`, or null. A request for "/" means "/index.html".
const EmbeddedFile* findEmbedded(std::string_view path);

// The decompressed bytes; nothing if the stored data is corrupt.
std::optional<std::vector<std::uint8_t>> decompress(const EmbeddedFile& file);

// Content type by extension, with charset for text types; application/octet-stream otherwise.
std::string contentTypeFor(std::string_view path);

}  // namespace quillo::assets
