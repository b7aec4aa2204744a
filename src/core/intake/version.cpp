#include "core/intake/version.h"

#include "core/intake/families.h"
#include "core/intake/image_decode.h"
#include "core/intake/version_record.h"
#include "core/intake/word_body.h"
#include "core/intake/workbook.h"
#include "core/pdf/read_pages.h"
#include "core/slides/read_slides.h"
#include "core/util/json_read.h"
#include "core/util/lines.h"
#include "core/util/utf8.h"

namespace quillo::intake {
namespace {

// Line terminators as a multi-line pattern sees them: LF, CR, U+2028, U+2029.
bool isLineTerminator(std::string_view s, std::size_t i) {
  if (s[i] == '\n' || s[i] == '\r') return true;
  return s.compare(i, 3, "\xE2\x80\xA8") == 0 || s.compare(i, 3, "\xE2\x80\xA9") == 0;
}

bool looksLikeMarkdown(std::string_view s) {
  // A heading (one to six # and white space at a line start) or a list item (white space,
  // then - or * and white space, at a line start; the white space may span blank lines).
  bool lineStart = true;       // at the start of a line
  bool onlySpaceSince = true;  // nothing but white space since some line start
  for (std::size_t i = 0; i < s.size();) {
    if (lineStart && s[i] == '#') {
      std::size_t hashes = 0;
      while (i + hashes < s.size() && s[i + hashes] == '#') ++hashes;
      if (hashes <= 6 && whitespaceLength(s, i + hashes) > 0) return true;
    }
    if (const auto n = whitespaceLength(s, i); n > 0) {
      lineStart = isLineTerminator(s, i);
      if (lineStart) onlySpaceSince = true;
      i += n;
      continue;
    }
    if (onlySpaceSince && (s[i] == '-' || s[i] == '*') && whitespaceLength(s, i + 1) > 0)
      return true;
    lineStart = false;
    onlySpaceSince = false;
    ++i;
  }
  // Bold: two asterisks, at least one character that is not an asterisk, two asterisks.
  std::vector<std::size_t> nextStar(s.size() + 1, std::string_view::npos);
  for (std::size_t i = s.size(); i-- > 0;) nextStar[i] = s[i] == '*' ? i : nextStar[i + 1];
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] != '*' || s[i + 1] != '*' || i + 2 >= s.size() || s[i + 2] == '*') continue;
    const auto close = nextStar[i + 2];
    if (close != std::string_view::npos && close + 1 < s.size() && s[close + 1] == '*') return true;
  }
  return false;
}

// Reads the family's content into the record, a table's sheets and a picture's pixels into
// `out`; failures are raw (not yet wrapped).
Result<Unit> fillContent(Json& record, const FileObject& file, const FamilyRecord& family,
                         const std::optional<std::string>& sniffed, const ReadHooks& hooks,
                         ReadVersion& out) {
  const auto& bytes = *file.bytes;
  if (family.family == kFamilyText) return fillTextLines(record, file, sniffed);
  if (family.family == kFamilyWord) {
    auto body = readWordBody(bytes, file.name);
    if (!body) return fail(body.error());
    record["lines"] = stringArray(std::move(body->lines));
    // Line maps have one key per line index, each new: appending to the object's storage
    // directly keeps building them linear (a keyed insert searches every earlier key).
    if (!body->headings.empty()) {
      Json headings = Json::object();
      auto& headingFields = headings.get_ref<Json::object_t&>();
      for (const auto& [line, level] : body->headings) {
        headingFields.emplace_back(std::to_string(line), level);
      }
      record["headings"] = std::move(headings);
    }
    Json paragraphs = Json::object();
    auto& paragraphFields = paragraphs.get_ref<Json::object_t&>();
    paragraphFields.reserve(body->paragraphs.size());
    for (std::size_t line = 0; line < body->paragraphs.size(); ++line) {
      paragraphFields.emplace_back(std::to_string(line), body->paragraphs[line]);
    }
    record["paragraphs"] = std::move(paragraphs);
    return Unit{};
  }
  if (family.family == kFamilyImage) {
    if (bytes.size() > kMaxImageSourceBytes) return fail("读取图片失败");
    const std::string mime = family.imageMime.value_or("");
    auto bitmap = decodeImage(bytes, mime);
    if (!bitmap) {
      return fail("「" + file.name + "」无法解码为图片，请确认格式受支持且文件完整。");
    }
    record["width"] = bitmap->width;
    record["height"] = bitmap->height;
    out.imageType = mime;
    out.picture = std::make_shared<const Bitmap>(std::move(*bitmap));
    return Unit{};
  }
  if (family.family == kFamilyTable) {
    auto sheets = readWorkbook(bytes, file.name);
    if (!sheets) return fail(sheets.error());
    // The sheets stay typed beside the record; its `sheets` field holds their place and is
    // written from them (a big workbook's cells are not built as JSON values).
    record["sheets"] = nullptr;
    out.sheets = std::make_shared<const std::vector<sheets::Sheet>>(std::move(*sheets));
    return Unit{};
  }
  if (family.family == kFamilyPdf) {
    auto pages = pdf::readPdfPages(bytes, file.name,
                                   {.progress = hooks.progress, .cancelled = hooks.cancelled});
    if (!pages) return fail(pages.error());
    Json records = Json::array();
    Json layouts = Json::array();
    for (const auto& page : *pages) {
      records.push_back(pdf::pageRecordJson(page.record));
      layouts.push_back(pdf::layoutJson(page.layout));
    }
    record["pages"] = std::move(records);
    record["pdfLayout"] = std::move(layouts);
    return Unit{};
  }
  QUILLO_CHECK(family.family == kFamilyPresentation);  // classifyFile knows no other family
  auto slides = slides::readSlides(bytes, file.name);
  if (!slides) return fail(slides.error());
  record["slides"] = slides::slidesJson(*slides);
  return Unit{};
}

}  // namespace

Result<ReadVersion> readVersionFile(FileObject file, const ReadHooks& hooks) {
  if (!file.bytes) file.bytes = std::make_shared<const std::vector<std::uint8_t>>();
  if (auto refusal = checkFileName(file.name)) return fail(wrapReadError(file.name, *refusal));
  const auto sniffed = sniffFileType(*file.bytes);
  const std::string mime = sniffed ? *sniffed : file.platformType;
  const FamilyRecord family = classifyFile(file.name, mime);
  Json record = baseRecord(newVersionId(), file.name, "本地文件", nullptr, file.bytes->size(),
                           fileExtension(file.name), family);
  ReadVersion out;
  if (auto filled = fillContent(record, file, family, sniffed, hooks, out); !filled) {
    return fail(wrapReadError(file.name, filled.error()));
  }
  out.record = std::move(record);
  out.file = std::move(file);
  return out;
}

Result<ReadVersion> readVersionPath(const std::string& path, const ReadHooks& hooks) {
  QUILLO_TRY(auto file, readPathFile(path));
  auto version = readVersionFile(std::move(file), hooks);
  if (!version) return version;
  version->record = withPathFields(std::move(version->record), path);
  return version;
}

std::string pastedTextExtension(std::string_view text) {
  const std::string_view trimmed = trimWhitespace(text);
  if (trimmed.size() >= 2 && (trimmed.front() == '[' || trimmed.front() == '{') &&
      (trimmed.back() == ']' || trimmed.back() == '}')) {
    return "json";
  }
  return looksLikeMarkdown(text) ? "md" : "txt";
}

Result<Json> pastedTextVersion(std::string_view text, std::string_view letter) {
  if (trimWhitespace(text).empty()) return fail("剪贴板里没有可比较的文本或文件");
  const std::string ext = pastedTextExtension(text);
  const std::string name = "粘贴文本 " + std::string(letter) + "." + ext;
  const FamilyRecord family = classifyFile(name, "");
  Json record = baseRecord(newVersionId(), name, "来自剪贴板", nullptr, text.size(), ext, family);
  record["lines"] = stringArray(splitLines(text));
  return record;
}

}  // namespace quillo::intake
