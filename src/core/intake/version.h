// File: version.h
//
// Files become versions: the immutable record every later stage reads. The pipeline of
// `readVersionFile` is name check → sniff → classify → the family's reader → error wrapping;
// `readVersionPath` reads the bytes first and records where they came from.
//
// The record is a JSON object with the fields in this order: `id`, `name`, `source`, `path`
// (read by path only), `sizeBytes`, `sizeLabel` (core/util/size_label.h: the UI shows it as
// it is), `ext`, `formatLabel`, `family`, then the family's content:
// `lines` (text, word), `headings` (word, only when there is one; line index → level),
// `paragraphs` (word; line index → paragraph number), `sheets` (table), `pages` and `pdfLayout`
// (pdf: a page record and the layout lines of each page, core/pdf/page_model.h), `slides`
// (presentation: slide records, core/slides/read_slides.h), `dataUrl`,
// `width`, `height` (image). The file's bytes are not in the record; the caller keeps them (see
// document_cache.h).
//
// Failures are the user's message: a message that names the file is passed on as it is, any
// other becomes "无法读取「{name}」：{message}".
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/intake/image_decode.h"
#include "core/sheets/sheet.h"
#include "core/util/json.h"
#include "core/util/result.h"

namespace quillo::intake {

struct FileObject {
  std::string name;
  std::string platformType;  // the MIME type a platform attached to it; empty when unknown
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
};

struct ReadVersion {
  Json record;
  FileObject file;
  // A table version's sheets; the record's `sheets` field is null in their place and is written
  // from these (sheets::appendJson). Null for other families.
  std::shared_ptr<const std::vector<sheets::Sheet>> sheets;
  // A picture version's content type and its pixels, decoded once here to check the picture
  // and kept for its comparison; empty and null for other families. The record carries only
  // the picture's size: the page loads the picture itself from the served-image route.
  std::string imageType;
  std::shared_ptr<const Bitmap> picture;
};

// What a long read (a PDF whose pages are recognised) reports and listens to while it runs.
struct ReadHooks {
  // Told the progress text while a page is recognised, and an empty text when it ends.
  std::function<void(const std::string&)> progress;
  // Set by another thread to give the reading up; it then fails with pdf::kReadCancelled.
  const std::atomic<bool>* cancelled = nullptr;
};

Result<ReadVersion> readVersionFile(FileObject file, const ReadHooks& hooks = {});
Result<ReadVersion> readVersionPath(const std::string& path, const ReadHooks& hooks = {});

// `readVersionPath` for a file of the text family, answered exactly alike; nullopt for a file
// whose name or content says another family. It links none of the other families' readers,
// so a program that compares texts alone loads none of their libraries.
Result<std::optional<ReadVersion>> readTextVersionPath(const std::string& path);

// Text pasted for the slot `letter`; "剪贴板里没有可比较的文本或文件" when it is blank.
Result<Json> pastedTextVersion(std::string_view text, std::string_view letter);

// "json", "md" or "txt", judged from the pasted text's shape.
std::string pastedTextExtension(std::string_view text);

// "ver-" + milliseconds since the epoch in base 36 + "-" + a process-wide sequence from 1.
std::string newVersionId();

// "本地文件 · {parent}" from the second-to-last part of the path, "本地文件" without one.
std::string pathSource(std::string_view path);

// A message naming the file unchanged, any other wrapped to name it.
std::string wrapReadError(std::string_view name, const std::string& message);

}  // namespace quillo::intake
