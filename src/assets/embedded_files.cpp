/*
 * Serves files built into the program. findEmbedded maps a request path to an entry of the
 * path-sorted table kEmbeddedFiles by binary search, decompress turns that entry's
 * Brotli-compressed bytes back into the file, and contentTypeFor picks the media type from the
 * path's extension. The three functions share no state.
 */
#include "assets/embedded_files.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cstring>

namespace quillo::assets {

const EmbeddedFile* findEmbedded(std::string_view path) {
  // An empty path and "/" both resolve to the start page.
  if (path.empty() || path == "/") path = "/index.html";
  // Browsers ask for the icon here unless a page names one; the page names the same file.
  if (path == "/favicon.ico") path = "/icon.svg";
  const EmbeddedFile* begin = kEmbeddedFiles;
  const EmbeddedFile* end = kEmbeddedFiles + kEmbeddedFileCount;
  // lower_bound needs kEmbeddedFiles sorted by path in plain byte order; a table out of order
  // would make existing files come back as nullptr.
  const auto* it =
      std::lower_bound(begin, end, path, [](const EmbeddedFile& file, std::string_view key) {
        return std::string_view(file.path) < key;
      });
  // Only an exact match counts: for "/a" the search may land on "/a.js", which fails this test and
  // yields nullptr.
  return (it != end && std::string_view(it->path) == path) ? it : nullptr;
}

// Decodes in 64 KiB steps, appending each step's output, and keeps going only while the decoder
// reports it needs more room. Truncated input ends the loop as needing more input and, like any
// decoding error, returns nullopt.
std::optional<std::vector<std::uint8_t>> decompress(const EmbeddedFile& file) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (state == nullptr) return std::nullopt;
  std::vector<std::uint8_t> out;
  std::size_t availableIn = file.size;
  const std::uint8_t* nextIn = file.data;
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  std::uint8_t buffer[1 << 16];
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::size_t availableOut = sizeof buffer;
    std::uint8_t* nextOut = buffer;
    result = BrotliDecoderDecompressStream(state, &availableIn, &nextIn, &availableOut, &nextOut,
                                           nullptr);
    out.insert(out.end(), buffer, nextOut);
  }
  // Destroyed before either return, so the decoder state never outlives the call.
  BrotliDecoderDestroyInstance(state);
  if (result != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
  return out;
}

std::string contentTypeFor(std::string_view path) {
  struct Type {
    const char* extension;
    const char* type;
  };
  static constexpr Type kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json; charset=utf-8"},
      {".map", "application/json; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".wasm", "application/wasm"},
      {".txt", "text/plain; charset=utf-8"},
      {".bcmap", "application/octet-stream"},
      {".traineddata", "application/octet-stream"},
  };
  // The extension counts only when the last dot follows the last slash: "/v1.2/readme" gets the
  // fallback, while "/img/Logo.PNG" is lowered to ".png" and gets "image/png".
  const auto dot = path.rfind('.');
  const auto slash = path.rfind('/');
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    std::string extension(path.substr(dot));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& t : kTypes) {
      if (extension == t.extension) return t.type;
    }
  }
  // Unlisted extensions and paths with none end here.
  return "application/octet-stream";
}

}  // namespace quillo::assets
