/*
 * Decides a file's family, label and picture type from its name extension and a MIME type, using
 * small constant tables and checks run in order. sniffFileType recognises a few formats from their
 * leading signature bytes. classifyFile turns a name and a MIME type into a record, and fileStub
 * keeps just the parts the selection checks need. checkFileName, checkSameFamily and
 * pickerExtensions build on those records: they refuse names, refuse mixed selections and choose
 * what a picker offers. Each refusal is a user message that quotes the file name.
 */
#include "core/intake/families.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "core/intake/case_mapping.h"

namespace quillo::intake {
namespace {

// A key and value row for the constant tables, searched by lookup.
struct Pair {
  std::string_view key;
  std::string_view value;
};

// Extension → MIME type of the picture formats we read.
constexpr std::array<Pair, 6> kImageExtensions{{
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"webp", "image/webp"},
    {"gif", "image/gif"},
    {"svg", "image/svg+xml"},
}};

// Source-code extensions and their format labels. Exact keys; several keys may share a label
// (yaml/yml), which is what lets such files be compared with each other.
constexpr std::array<Pair, 20> kCodeLanguages{{
    {"ts", "TypeScript"}, {"tsx", "TSX"},   {"js", "JavaScript"}, {"jsx", "JSX"},
    {"rs", "Rust"},       {"py", "Python"}, {"go", "Go"},         {"java", "Java"},
    {"swift", "Swift"},   {"css", "CSS"},   {"html", "HTML"},     {"json", "JSON"},
    {"yaml", "YAML"},     {"yml", "YAML"},  {"toml", "TOML"},     {"sql", "SQL"},
    {"sh", "Shell"},      {"c", "C"},       {"cpp", "C++"},       {"h", "C/C++ Header"},
}};

// A linear scan with exact comparison where the first matching row wins, so keys must be
// lower-case, as fileExtension makes them.
template <std::size_t N>
std::optional<std::string_view> lookup(const std::array<Pair, N>& table, std::string_view key) {
  for (const auto& row : table) {
    if (row.key == key) return row.value;
  }
  return std::nullopt;
}

// Answers false when the bytes are too short, so a short header is never read past its end. For
// example, the WEBP test at offset 8 needs at least 12 bytes.
bool startsWith(std::span<const std::uint8_t> bytes, std::string_view prefix, std::size_t at = 0) {
  if (bytes.size() < at + prefix.size()) return false;
  return std::memcmp(bytes.data() + at, prefix.data(), prefix.size()) == 0;
}

bool oneOf(std::string_view ext, std::initializer_list<std::string_view> options) {
  return std::find(options.begin(), options.end(), ext) != options.end();
}

}  // namespace

// rfind takes the last dot: "archive.tar.gz" gives "gz", ".env" gives "env", and "notes." gives an
// empty extension, as a name without a dot does.
std::string fileExtension(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  return toLowerText(name.substr(dot + 1));
}

std::optional<std::string> sniffFileType(std::span<const std::uint8_t> head) {
  // At most kSniffBytes (12) bytes are looked at, so "WEBP" at offsets 8 to 11 is the furthest
  // signature that fits. A shorter head is used as it is.
  const auto bytes = head.first(std::min(head.size(), kSniffBytes));
  if (startsWith(bytes, "\x89PNG\r\n\x1a\n")) return "image/png";
  if (startsWith(bytes, "\xff\xd8\xff")) return "image/jpeg";
  if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a")) return "image/gif";
  if (startsWith(bytes, "RIFF") && startsWith(bytes, "WEBP", 8)) return "image/webp";
  if (startsWith(bytes, "%PDF-")) return "application/pdf";
  // Only this ZIP signature is accepted, so an archive that starts with another record answers
  // nothing.
  if (startsWith(bytes, std::string_view("PK\x03\x04", 4))) return "application/zip";
  return std::nullopt;
}

// An image MIME type beats the name, so "clip.txt" with image/png becomes an image labelled "TXT
// 图片". Otherwise the extension decides, and anything unmatched falls to text with the upper-cased
// extension in its label.
FamilyRecord classifyFile(std::string_view name, std::string_view mime) {
  const std::string ext = fileExtension(name);
  const std::string upper = toUpperText(ext);
  const bool imageMime = mime.starts_with("image/");
  const auto mappedImage = lookup(kImageExtensions, ext);

  if (imageMime || mappedImage) {
    // imageMime prefers the given type, which keeps types the table lacks, such as image/bmp. With
    // no extension the label is the bare word.
    return {std::string(kFamilyImage), ext.empty() ? "图片" : upper + " 图片",
            std::string(imageMime ? mime : *mappedImage)};
  }
  // A sniffed PDF beats the extension, so "scan.docx" is pdf. A sniffed ZIP matches no MIME test
  // here, so the extension still decides.
  if (mime == "application/pdf" || ext == "pdf") return {std::string(kFamilyPdf), "PDF 正文", {}};
  // Legacy doc, xls and ppt names get the same family as their newer forms; checkFileName refuses
  // doc and ppt separately.
  if (oneOf(ext, {"docx", "doc"})) return {std::string(kFamilyWord), "Word 正文", {}};
  if (oneOf(ext, {"xlsx", "xls"})) return {std::string(kFamilyTable), "Excel 表格", {}};
  if (oneOf(ext, {"pptx", "ppt"})) return {std::string(kFamilyPresentation), "PPT 正文", {}};
  // CSV and TSV join the table family, but their label is only the upper-cased extension.
  if (oneOf(ext, {"csv", "tsv"})) return {std::string(kFamilyTable), upper, {}};
  if (oneOf(ext, {"md", "mdx", "markdown"})) return {std::string(kFamilyText), "Markdown", {}};
  if (auto language = lookup(kCodeLanguages, ext)) {
    return {std::string(kFamilyText), std::string(*language), {}};
  }
  // The empty extension is listed, so a name without a dot is plain text and its label gets no
  // empty prefix.
  if (oneOf(ext, {"", "txt", "text", "log"})) return {std::string(kFamilyText), "纯文本", {}};
  // For example, "feed.xml" gives "XML 文本".
  return {std::string(kFamilyText), upper + " 文本", {}};
}

// The platform type stands in as the MIME type, so an image platform type makes the stub an image.
FileStub fileStub(std::string_view name, std::string_view platformType) {
  auto record = classifyFile(name, platformType);
  return {std::string(name), std::move(record.family), std::move(record.label)};
}

std::string archiveMessage(std::string_view name) {
  return "「" + std::string(name) + "」是压缩包，请解压后选择其中的文件。";
}

std::optional<std::string> checkFileName(std::string_view name) {
  const std::string ext = fileExtension(name);
  const std::string quoted = "「" + std::string(name) + "」";
  // The suggestion appends x to the lower-cased extension: "old.DOC" gives .docx. Legacy xls is
  // not refused.
  if (oneOf(ext, {"doc", "ppt"})) {
    return quoted + "是旧版 Office 文件，请另存为 ." + ext + "x 后比较。";
  }
  if (oneOf(ext, {"bin", "dmg", "exe", "mp3", "mp4", "mov"})) {
    return quoted + "是二进制文件，无法作为正文比较。请选择文档、表格、图片或文本。";
  }
  // Only the last extension counts: "archive.tar.gz" is refused through gz.
  if (oneOf(ext, {"zip", "rar", "7z", "gz", "tar"})) return archiveMessage(name);
  return std::nullopt;
}

// Each later item is compared with the first one, not with its neighbour, and the first mismatch
// ends the check. Text items must also share a format label, so yaml and yml pass while Markdown
// and plain text do not. Other families compare by family only, so csv with xlsx passes.
std::optional<std::string> checkSameFamily(const std::vector<FileStub>& items) {
  if (items.empty()) return std::nullopt;
  const FileStub& reference = items.front();
  for (std::size_t i = 1; i < items.size(); ++i) {
    const FileStub& item = items[i];
    const bool differs =
        item.family != reference.family ||
        (reference.family == kFamilyText && item.formatLabel != reference.formatLabel);
    if (!differs) continue;
    return "无法跨类型比较「" + reference.name + "」（" + reference.formatLabel + "）和「" +
           item.name + "」（" + item.formatLabel + "）。请选择与「" + reference.name +
           "」同类的文件。";
  }
  return std::nullopt;
}

std::vector<std::string> pickerExtensions(const FileStub& stub) {
  const std::string_view family = stub.family;
  // Word, PDF and presentation offer only the modern extension, even when the stub came from a
  // legacy file.
  if (family == kFamilyWord) return {"docx"};
  if (family == kFamilyPdf) return {"pdf"};
  if (family == kFamilyPresentation) return {"pptx"};
  if (family == kFamilyTable) return {"xlsx", "xls", "csv", "tsv"};
  // Images offer every extension in the image table, in table order.
  if (family == kFamilyImage) {
    std::vector<std::string> out;
    out.reserve(std::size(kImageExtensions));
    for (const auto& row : kImageExtensions) out.emplace_back(row.key);
    return out;
  }
  if (family != kFamilyText) return {};
  if (stub.formatLabel == "Markdown") return {"md", "mdx", "markdown"};
  // Plain text answers an empty list, which means no filter.
  if (stub.formatLabel == "纯文本") return {};
  std::vector<std::string> sameLanguage;
  // Every code extension that shares the label is offered: YAML gives yaml and yml.
  for (const auto& row : kCodeLanguages) {
    if (row.value == stub.formatLabel) sameLanguage.emplace_back(row.key);
  }
  if (!sameLanguage.empty()) return sameLanguage;
  // A label found in no table, such as "XML 文本", falls back to the file's own extension; with none
  // there is no filter.
  std::string own = fileExtension(stub.name);
  if (own.empty()) return {};
  return {std::move(own)};
}

bool isPagedFamily(std::string_view family) {
  return family == kFamilyPdf || family == kFamilyPresentation;
}

}  // namespace quillo::intake
