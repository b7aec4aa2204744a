/*
 * Table-driven tests of the family rules. Each test builds an array of cases and checks one
 * function per row under SCOPED_TRACE, so a failing row names itself. Together they cover
 * extension extraction, signature sniffing, classification, stubs, name refusals, the same-family
 * check, picker extensions and paged families, against exact labels and messages.
 */
#include "core/intake/families.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillo::intake {
namespace {

// A std::string built with an explicit length keeps its embedded zero bytes when it arrives here,
// which the sniff cases rely on.
std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

TEST(Families, ExtensionIsTheLowerCasedTextAfterTheLastDot) {
  const struct {
    const char* name;
    const char* ext;
  } cases[] = {
      {"README", ""},       {"notes.", ""},       {".env", "env"}, {"archive.tar.gz", "gz"},
      {"photo.JPG", "jpg"}, {"Ä.ÄRGER", "ärger"},  // non-ASCII letters are lower-cased too
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases include a trailing dot and a leading dot, so both ends of rfind are exercised.
    EXPECT_EQ(fileExtension(c.name), c.ext);
  }
}

// Several rows are near misses that must answer nothing: RIFF without WEBP at offset 8, a ZIP
// record other than the local header, a PNG prefix shorter than its signature, and plain text.
TEST(Families, SniffsSignaturesInOrderFromTheFirstTwelveBytes) {
  const struct {
    const char* reason;
    std::string head;
    std::optional<std::string> type;
  } cases[] = {
      {"png", std::string("\x89PNG\r\n\x1a\n....", 12), "image/png"},
      {"jpeg", "\xff\xd8\xff\xe0", "image/jpeg"},
      {"gif87a", "GIF87a", "image/gif"},
      {"gif89a", "GIF89a...", "image/gif"},
      {"webp needs WEBP at 8", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), "image/webp"},
      {"riff without webp", std::string("RIFF\x10\0\0\0WAVE", 12), std::nullopt},
      {"pdf", "%PDF-1.7", "application/pdf"},
      {"zip", std::string("PK\x03\x04\x14\0", 6), "application/zip"},
      {"empty zip is not a local header", std::string("PK\x05\x06", 4), std::nullopt},
      {"too short for the signature", "\x89PNG", std::nullopt},
      {"empty", "", std::nullopt},
      {"text", "hello world", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    // Each head is passed whole; sniffFileType trims it to twelve bytes itself.
    const auto bytes = bytesOf(c.head);
    EXPECT_EQ(sniffFileType(bytes), c.type);
  }
  // "WEBP" beyond byte 11 is not looked at.
  const auto late = bytesOf(std::string("RIFF\0\0\0\0xWEBP", 13));
  // The 13-byte head puts "WEBP" at offsets 9 to 12, off offset 8 and past the twelve-byte window,
  // so nothing matches.
  EXPECT_EQ(sniffFileType(late), std::nullopt);
}

// Rows pair a name with the MIME type handed in. An image or PDF type overrides the extension,
// while a ZIP type changes nothing, and unknown extensions become text with an upper-cased label.
TEST(Families, ClassifiesByTypeThenExtension) {
  const struct {
    const char* reason;
    const char* name;
    const char* mime;
    const char* family;
    const char* label;
    std::optional<std::string> imageMime;
  } cases[] = {
      {"no extension", "README", "", "text", "纯文本", {}},
      {"log upper-case", "server.LOG", "", "text", "纯文本", {}},
      {"dot file", ".env", "", "text", "ENV 文本", {}},
      {"unknown extension", "feed.xml", "", "text", "XML 文本", {}},
      {"text", "a.text", "", "text", "纯文本", {}},
      {"image by extension", "photo.JPG", "", "image", "JPG 图片", "image/jpeg"},
      {"svg", "logo.svg", "", "image", "SVG 图片", "image/svg+xml"},
      {"clipboard image type wins over name", "clip.txt", "image/png", "image", "TXT 图片",
       "image/png"},
      {"sniffed png without extension", "scan", "image/png", "image", "图片", "image/png"},
      {"unknown image type kept", "x.bmp", "image/bmp", "image", "BMP 图片", "image/bmp"},
      {"pdf by sniffing beats docx", "scan.docx", "application/pdf", "pdf", "PDF 正文", {}},
      {"pdf by extension", "a.PDF", "", "pdf", "PDF 正文", {}},
      {"docx", "a.docx", "", "word", "Word 正文", {}},
      {"zip does not change the family", "a.docx", "application/zip", "word", "Word 正文", {}},
      {"legacy doc", "a.doc", "", "word", "Word 正文", {}},
      {"xls", "a.xls", "", "table", "Excel 表格", {}},
      {"pptx", "a.pptx", "", "presentation", "PPT 正文", {}},
      {"csv", "a.csv", "", "table", "CSV", {}},
      {"tsv", "a.TSV", "", "table", "TSV", {}},
      {"markdown", "a.markdown", "", "text", "Markdown", {}},
      {"mdx", "a.mdx", "", "text", "Markdown", {}},
      {"code", "main.tsx", "", "text", "TSX", {}},
      {"header", "x.h", "", "text", "C/C++ Header", {}},
      {"yml", "ci.yml", "", "text", "YAML", {}},
      {"zip sniffed under unknown name stays text",
       "x.pages",
       "application/zip",
       "text",
       "PAGES 文本",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const auto record = classifyFile(c.name, c.mime);
    EXPECT_EQ(record.family, c.family);
    EXPECT_EQ(record.label, c.label);
    // imageMime is compared too, so it must stay empty for every family other than image.
    EXPECT_EQ(record.imageMime, c.imageMime);
  }
}

TEST(Families, StubCarriesNameFamilyAndLabel) {
  // The platform type makes this an image, and the label comes from the .png extension.
  const auto stub = fileStub("粘贴图片.png", "image/png");
  EXPECT_EQ(stub.name, "粘贴图片.png");
  EXPECT_EQ(stub.family, "image");
  EXPECT_EQ(stub.formatLabel, "PNG 图片");
}

// Legacy names get the lower-cased extension with x appended. "sheet.xls", "notes.txt" and the
// bare name "zip", which has no dot and so no extension, all pass.
TEST(Families, NameCheckRefusesLegacyBinaryAndArchives) {
  const struct {
    const char* name;
    std::optional<std::string> message;
  } cases[] = {
      {"old.DOC", "「old.DOC」是旧版 Office 文件，请另存为 .docx 后比较。"},
      {"deck.ppt", "「deck.ppt」是旧版 Office 文件，请另存为 .pptx 后比较。"},
      {"report.bin",
       "「report.bin」是二进制文件，无法作为正文比较。请选择文档、表格、图片或文本。"},
      {"movie.MOV", "「movie.MOV」是二进制文件，无法作为正文比较。请选择文档、表格、图片或文本。"},
      {"archive.tar.gz", "「archive.tar.gz」是压缩包，请解压后选择其中的文件。"},
      {"a.7z", "「a.7z」是压缩包，请解压后选择其中的文件。"},
      {"sheet.xls", std::nullopt},
      {"notes.txt", std::nullopt},
      {"zip", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(checkFileName(c.name), c.message);
  }
}

TEST(Families, SameFamilyCheckComparesFamilyAndTextLabels) {
  // Stubs get an empty platform type, so only the names decide.
  auto stubs = [](std::vector<std::string> names) {
    std::vector<FileStub> out;
    for (const auto& name : names) out.push_back(fileStub(name, ""));
    return out;
  };
  const struct {
    const char* reason;
    std::vector<std::string> names;
    std::optional<std::string> message;
  } cases[] = {
      {"empty list", {}, std::nullopt},
      {"one item", {"a.md"}, std::nullopt},
      {"yaml and yml share a label", {"data.yml", "config.yaml"}, std::nullopt},
      {"txt and log are both plain text", {"a.txt", "b.log"}, std::nullopt},
      {"csv and xlsx are both tables", {"a.csv", "b.xlsx"}, std::nullopt},
      {"markdown against plain text",
       {"a.md", "b.txt"},
       "无法跨类型比较「a.md」（Markdown）和「b.txt」（纯文本）。请选择与「a.md」同类的文件。"},
      {"ts against tsx",
       {"a.ts", "b.tsx"},
       "无法跨类型比较「a.ts」（TypeScript）和「b.tsx」（TSX）。请选择与「a.ts」同类的文件。"},
      {"first offender after matching items",
       {"a.docx", "b.docx", "c.pdf", "d.png"},
       "无法跨类型比较「a.docx」（Word 正文）和「c.pdf」（PDF "
       "正文）。请选择与「a.docx」同类的文件。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    // The last row shows the check stops at the first offender: c.pdf is reported, and d.png is
    // never reached.
    EXPECT_EQ(checkSameFamily(stubs(c.names)), c.message);
  }
}

// a.doc is offered docx only. a.txt and README give an empty list, meaning no filter, and
// feed.XML, found in no table, falls back to its own lower-cased extension.
TEST(Families, PickerExtensionsFollowFamilyAndLabel) {
  using List = std::vector<std::string>;
  const struct {
    const char* name;
    List extensions;
  } cases[] = {
      {"a.docx", {"docx"}},
      {"a.doc", {"docx"}},  // the legacy format is never offered
      {"a.pdf", {"pdf"}},
      {"a.pptx", {"pptx"}},
      {"a.csv", {"xlsx", "xls", "csv", "tsv"}},
      {"a.gif", {"png", "jpg", "jpeg", "webp", "gif", "svg"}},
      {"a.md", {"md", "mdx", "markdown"}},
      {"a.txt", {}},
      {"README", {}},
      {"a.yml", {"yaml", "yml"}},
      {"a.cpp", {"cpp"}},
      {"feed.XML", {"xml"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pickerExtensions(fileStub(c.name, "")), c.extensions);
  }
}

// Only pdf and presentation count as paged; word and image do not.
TEST(Families, PagedFamiliesArePdfAndPresentation) {
  EXPECT_TRUE(isPagedFamily("pdf"));
  EXPECT_TRUE(isPagedFamily("presentation"));
  EXPECT_FALSE(isPagedFamily("word"));
  EXPECT_FALSE(isPagedFamily("image"));
}

}  // namespace
}  // namespace quillo::intake
