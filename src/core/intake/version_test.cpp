/*
 * Tests of the intake pipeline. They cover the small helpers (parent-folder source, version ids,
 * error wrapping, pasted-text shape), `readVersionFile` across every family, and `readVersionPath`
 * with its name check, size bounds and path fields. Two sweeps run over the fixture tree and an
 * external corpus, and a parity test holds the text-only reader to the full one. Byte buffers are
 * built with `bytesOf` or `fileBytes`. Field order is checked with `keysOf`. Each test that
 * touches the disk makes its own `mkdtemp` folder and removes it at the end.
 */
#include "core/intake/version.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/intake/corpus_sweep.h"
#include "core/pdf/test_pdfs.h"
#include "core/slides/testing_deck.h"

namespace quillo::intake {
namespace {

namespace fs = std::filesystem;

// General intake fixtures. The Word fixtures live beside them and supply the renamed legacy
// document.
const fs::path kFixtures = fs::path(QUILLO_FIXTURE_DIR) / "intake";
const fs::path kWordFixtures = fs::path(QUILLO_FIXTURE_DIR) / "word";

// Shared so that a test can check that the version keeps this very buffer rather than a copy.
std::shared_ptr<const std::vector<std::uint8_t>> bytesOf(std::string_view text) {
  return std::make_shared<const std::vector<std::uint8_t>>(text.begin(), text.end());
}
std::shared_ptr<const std::vector<std::uint8_t>> fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // `ADD_FAILURE` does not stop the test. The stream then reads no bytes, so the case fails on its
  // own expectations with the open failure reported beside it.
  if (!in) ADD_FAILURE() << "cannot open " << path;
  return std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                           std::istreambuf_iterator<char>());
}

// Keys in iteration order. The expected lists compare against this order, so they pin the field
// order described in version.h, not just the set of fields.
std::vector<std::string> keysOf(const Json& record) {
  std::vector<std::string> keys;
  for (auto it = record.begin(); it != record.end(); ++it) keys.push_back(it.key());
  return keys;
}

// Paths split on both '/' and '\', and empty parts are dropped. For example, "/a//b/" gives ["a",
// "b"], so the second-to-last part is "a". "/notes.txt" has a single part and gets the bare label.
TEST(Version, SourceNamesTheParentFolder) {
  const struct {
    const char* path;
    const char* source;
  } cases[] = {
      {"/notes.txt", "本地文件"},
      {"/Users/demo/docs/notes.txt", "本地文件 · docs"},
      {"C:\\work\\a.txt", "本地文件 · work"},
      {"/a//b/", "本地文件 · a"},  // empty parts are dropped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(pathSource(c.path), c.source);
  }
}

// The sequence is one process-wide counter, so two calls in a row on this thread differ by exactly
// one.
TEST(Version, IdsAreUniqueAndCountUp) {
  const std::string first = newVersionId();
  const std::string second = newVersionId();
  ASSERT_TRUE(first.starts_with("ver-"));
  EXPECT_NE(first, second);
  const auto sequence = [](const std::string& id) {
    return std::stoull(id.substr(id.rfind('-') + 1));
  };
  EXPECT_EQ(sequence(second), sequence(first) + 1);
  // The stamp is what lies between the four-character "ver-" prefix and the last '-'.
  const std::string stamp = first.substr(4, first.rfind('-') - 4);
  EXPECT_EQ(stamp.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz"), std::string::npos);
  // 36^7 ms is about 7.8e10 ms, under three years, so any clock reading past that needs eight
  // digits.
  EXPECT_GE(stamp.size(), 8u);  // milliseconds since 1970 take eight base-36 digits
}

// The check looks for the name inside 「」. The first message lacks it and is wrapped. The second
// already contains 「a.txt」 and passes through unchanged.
TEST(Version, ErrorsNamingTheFilePassUnchanged) {
  EXPECT_EQ(wrapReadError("a.png", "读取图片失败"), "无法读取「a.png」：读取图片失败");
  EXPECT_EQ(wrapReadError("a.txt", "「a.txt」含有二进制控制字符，无法可靠地作为正文比较。"),
            "「a.txt」含有二进制控制字符，无法可靠地作为正文比较。");
}

TEST(Version, PastedTextTakesItsShapeFromTheText) {
  const struct {
    const char* text;
    const char* ext;
    const char* reason;
  } cases[] = {
      {"  {\"a\": 1}\n", "json", "object with white space around"},
      {"[1,\n2]", "json", "array across lines"},
      {"[oops}", "json", "mixed brackets still count"},
      {"{", "txt", "a lone brace"},
      {"# Title\nbody", "md", "heading"},
      {"text\n###### six", "md", "six hashes on a later line"},
      {"####### seven", "txt", "seven hashes"},
      {"#tag", "txt", "hash without space"},
      {"intro\n  - item", "md", "indented dash item"},
      {"a\n\n* item", "md", "star item after a blank line"},
      {"a - b", "txt", "dash inside a line"},
      {"say **loud** now", "md", "bold"},
      {"**** nothing", "txt", "asterisks without text between"},
      {"plain words", "txt", "plain"},
      {"\xE3\x80\x80- 全角空格后的列表", "md", "ideographic space counts as white space"},
  };
  // Each reason names the rule its case exercises. The ideographic-space case shows that leading
  // white space is not limited to ASCII.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(pastedTextExtension(c.text), c.ext);
  }
}

// Pasted text has no path, so the record goes straight from `family` to `lines`.
TEST(Version, PastedTextVersion) {
  auto version = pastedTextVersion("{\"名\": 1}\r\n", "A");
  ASSERT_TRUE(version.ok());
  const Json& record = *version;
  EXPECT_EQ(keysOf(record),
            (std::vector<std::string>{"id", "name", "source", "sizeBytes", "sizeLabel", "ext",
                                      "formatLabel", "family", "lines"}));
  EXPECT_EQ(record["name"], "粘贴文本 A.json");
  EXPECT_EQ(record["source"], "来自剪贴板");
  // The text is 10 bytes ('名' is three bytes in UTF-8) plus 2 for the CRLF, giving 12.
  EXPECT_EQ(record["sizeBytes"], 12);  // UTF-8 length
  EXPECT_EQ(record["sizeLabel"], "12 B");
  EXPECT_EQ(record["formatLabel"], "JSON");
  EXPECT_EQ(record["family"], "text");
  // The CRLF ends the first line, and the empty text after it is kept as a final empty line.
  EXPECT_EQ(record["lines"], Json::array({"{\"名\": 1}", ""}));

  // Empty text, ASCII white space and a lone U+3000 are all blank and refused alike.
  for (const char* blank : {"", " \n\t", "\xE3\x80\x80"}) {
    auto refused = pastedTextVersion(blank, "B");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "剪贴板里没有可比较的文本或文件");
  }
}

// A null `family` marks a refusal, and `label` then holds the exact message. Note two cases. "png
// named as text" is classified by its content as an image, yet its label takes the name's
// extension. "report.bin" is refused by name even though its bytes look like a PDF.
TEST(Version, ReadsEachFamilyOrRefusesWithItsMessage) {
  const struct {
    const char* reason;
    const char* name;
    const char* platformType;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    const char* family;  // expected family, or nullptr when refused
    const char* label;   // expected label, or the refusal message
  } cases[] = {
      {"utf-8 text", "a.txt", "", bytesOf("x\r\ny"), "text", "纯文本"},
      {"markdown with bom", "r.md", "", bytesOf("\xEF\xBB\xBF# t"), "text", "Markdown"},
      {"gbk text", "g.txt", "", bytesOf("\xD6\xD0\xCE\xC4"), nullptr,
       "「g.txt」无法解码为正文。请选择受支持的文档，或将文本另存为 UTF-8。"},
      {"zip package under an unknown name", "x.pages", "",
       bytesOf(std::string("PK\x03\x04rest", 8)), nullptr,
       "「x.pages」是压缩包，请解压后选择其中的文件。"},
      {"name refused before the bytes are looked at", "report.bin", "", bytesOf("%PDF-1.4"),
       nullptr, "「report.bin」是二进制文件，无法作为正文比较。请选择文档、表格、图片或文本。"},
      {"png", "photo.png", "", fileBytes(kFixtures / "photo.png"), "image", "PNG 图片"},
      {"png named as text", "notes.txt", "", fileBytes(kFixtures / "photo.png"), "image",
       "TXT 图片"},
      {"clipboard svg", "粘贴图片.svg", "image/svg+xml", fileBytes(kFixtures / "drawing.svg"),
       "image", "SVG 图片"},
      {"undecodable picture", "broken.gif", "", bytesOf("GIF89a\x01"), nullptr,
       "「broken.gif」无法解码为图片，请确认格式受支持且文件完整。"},
      {"docx", "s.docx", "", fileBytes(kFixtures / "structure.docx"), "word", "Word 正文"},
      {"renamed legacy doc", "r.docx", "", fileBytes(kWordFixtures / "broken/legacy.docx"), nullptr,
       "无法读取「r.docx」的 Word 正文，请确认文件可打开且未加密，或另存为 .docx 后重试"},
      {"pdf without a body", "a.pdf", "", bytesOf("%PDF-1.4"), nullptr,
       "无法读取「a.pdf」的 PDF 正文，请确认文件可打开，或重新导出 PDF 后重试"},
      {"deck that is no package", "d.pptx", "", bytesOf("not a zip"), nullptr,
       "无法读取「d.pptx」的幻灯片，请确认文件可打开且未加密，或另存为 .pptx 后重试"},
      {"deck without slides", "e.pptx", "",
       std::make_shared<const std::vector<std::uint8_t>>(slides::testing::deckOf({})), nullptr,
       "「e.pptx」没有可比较的幻灯片"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    // Every case goes through the whole pipeline: name check, sniff, classify, the family's
    // reader, then error wrapping.
    auto version = readVersionFile(FileObject{c.name, c.platformType, c.bytes});
    if (c.family == nullptr) {
      ASSERT_FALSE(version.ok());
      EXPECT_EQ(version.error(), c.label);
      continue;
    }
    ASSERT_TRUE(version.ok()) << version.error();
    const Json& record = version->record;
    EXPECT_EQ(record["name"], c.name);
    EXPECT_EQ(record["source"], "本地文件");
    EXPECT_EQ(record["sizeBytes"], c.bytes->size());
    EXPECT_EQ(record["family"], c.family);
    EXPECT_EQ(record["formatLabel"], c.label);
    // Pointer equality, not content equality: the record never holds the bytes, and the version
    // shares the caller's buffer.
    EXPECT_EQ(version->file.bytes, c.bytes);  // the bytes are kept, not copied
  }
}

// Each family writes its own fields after `family`. This test checks both their content and their
// place in the order.
TEST(Version, RecordsCarryTheFamilyContent) {
  auto text = readVersionFile(FileObject{"a.txt", "", bytesOf("x\r\ny")});
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text->record["lines"], Json::array({"x", "y"}));
  EXPECT_EQ(text->record["ext"], "txt");

  auto word = readVersionFile(FileObject{"s.docx", "", fileBytes(kFixtures / "structure.docx")});
  ASSERT_TRUE(word.ok());
  EXPECT_EQ(keysOf(word->record),
            (std::vector<std::string>{"id", "name", "source", "sizeBytes", "sizeLabel", "ext",
                                      "formatLabel", "family", "lines", "headings", "paragraphs"}));
  EXPECT_EQ(word->record["headings"], Json::parse(R"({"0":1,"5":2})"));
  EXPECT_EQ(word->record["paragraphs"]["3"], 1);  // third line of paragraph 1
  // Every line gets a paragraph number, so the two sizes match.
  EXPECT_EQ(word->record["paragraphs"].size(), word->record["lines"].size());

  auto plain = readVersionFile(FileObject{"p.docx", "", fileBytes(kFixtures / "plain.docx")});
  ASSERT_TRUE(plain.ok());
  // A document without headings omits the field entirely instead of writing an empty object.
  EXPECT_FALSE(plain->record.contains("headings"));
  EXPECT_TRUE(plain->record.contains("paragraphs"));

  // The name "h" has no extension, so the family and the type come from the content. The label is
  // then the generic "图片".
  auto image = readVersionFile(FileObject{"h", "", fileBytes(kFixtures / "photo.jpg")});
  ASSERT_TRUE(image.ok());
  EXPECT_EQ(image->record["formatLabel"], "图片");
  EXPECT_EQ(image->record["width"], 48);
  EXPECT_EQ(image->record["height"], 32);
  // The file's own type and its decoded pixels are handed over for serving and comparing.
  EXPECT_EQ(image->imageType, "image/jpeg");
  ASSERT_TRUE(image->picture);
  // Four bytes per pixel: 48 × 32 × 4 = 6144.
  EXPECT_EQ(image->picture->rgba.size(), 48u * 32 * 4);

  // A table version carries its sheets, and hands them over for the core to keep.
  auto table = readVersionFile(FileObject{"t.csv", "", bytesOf("a,b\n1,2\n")});
  ASSERT_TRUE(table.ok());
  EXPECT_EQ(table->record["family"], "table");
  ASSERT_NE(table->sheets, nullptr);
  // The record keeps a null in place of the sheets. The sheets themselves travel in
  // `ReadVersion::sheets`.
  EXPECT_TRUE(table->record["sheets"].is_null());
  // The final "\n" leaves an empty third source line, while the rows stop at the second line.
  EXPECT_EQ(sheets::toJson(*table->sheets), Json::parse(R"([{"name":"Sheet1","rows":[
      {"number":1,"cells":[{"address":"A1","column":0,"type":"text","value":"a"},
                           {"address":"B1","column":1,"type":"text","value":"b"}]},
      {"number":2,"cells":[{"address":"A2","column":0,"type":"text","value":"1"},
                           {"address":"B2","column":1,"type":"text","value":"2"}]}],
      "sourceLines":["a,b","1,2",""]}])"));
  // The ".xlsx" name sends CSV-like bytes to the workbook reader, which refuses them with its own
  // wrapped message.
  auto refused = readVersionFile(FileObject{"t.xlsx", "", bytesOf("a,b")});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(),
            "无法读取「t.xlsx」的 Excel 工作簿，请确认文件可打开且未加密，或另存为 .xlsx 后重试");

  // A one-page PDF drawn with cairo, holding a single text line.
  const auto pdfBytes = pdf::testing::drawPdf(
      {[](cairo_t* cr) { pdf::testing::showText(cr, 72, 100, "Hello PDF"); }});
  auto pdfVersion = readVersionFile(
      FileObject{"h.pdf", "", std::make_shared<const std::vector<std::uint8_t>>(pdfBytes)});
  ASSERT_TRUE(pdfVersion.ok()) << pdfVersion.error();
  EXPECT_EQ(keysOf(pdfVersion->record),
            (std::vector<std::string>{"id", "name", "source", "sizeBytes", "sizeLabel", "ext",
                                      "formatLabel", "family", "pages", "pdfLayout"}));
  EXPECT_EQ(pdfVersion->record["pages"], Json::parse(R"([{"lines":["Hello PDF"]}])"));
  // `pdfLayout` is indexed by page, then by line.
  const Json& line = pdfVersion->record["pdfLayout"][0][0];
  EXPECT_EQ(line["text"], "Hello PDF");
  EXPECT_EQ(line["runs"].size(), 2u);
  // Index 6 is where "PDF" starts in "Hello PDF". The second of the two runs begins there.
  EXPECT_EQ(line["runs"][1]["start"], 6);
}

// A one-slide deck whose text shape holds two paragraphs and whose slide carries a creation-id
// extension.
TEST(Version, DeckRecordsCarryTheirSlides) {
  const auto deck =
      slides::testing::deckOf({{.shapes = slides::testing::textShape({"Plan", "Steps"}),
                                .afterTree = slides::testing::creationIdExtension("77")}});
  auto version = readVersionFile(
      FileObject{"d.pptx", "", std::make_shared<const std::vector<std::uint8_t>>(deck)});
  ASSERT_TRUE(version.ok()) << version.error();
  EXPECT_EQ(keysOf(version->record),
            (std::vector<std::string>{"id", "name", "source", "sizeBytes", "sizeLabel", "ext",
                                      "formatLabel", "family", "slides"}));
  EXPECT_EQ(version->record["family"], "presentation");
  // 256 is the slide's id in the generated deck. `creationId` comes from the extension, and
  // `bodyTitle` is the first line, "Plan".
  EXPECT_EQ(
      version->record["slides"],
      Json::parse(R"([{"id":256,"creationId":"77","lines":["Plan","Steps"],"bodyTitle":"Plan"}])"));
}

TEST(Version, ReadsByPath) {
  char pattern[] = "/tmp/quillo-intake-XXXXXX";
  // `mkdtemp` replaces the XXXXXX in place, so `pattern` then names the new folder.
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  fs::create_directory(root / "docs");
  std::ofstream(root / "docs" / "notes.md", std::ios::binary) << "# a\nb";

  auto version = readVersionPath((root / "docs" / "notes.md").string());
  ASSERT_TRUE(version.ok()) << version.error();
  // A path read inserts `path` straight after `source`, ahead of the size fields.
  EXPECT_EQ(keysOf(version->record),
            (std::vector<std::string>{"id", "name", "source", "path", "sizeBytes", "sizeLabel",
                                      "ext", "formatLabel", "family", "lines"}));
  EXPECT_EQ(version->record["name"], "notes.md");
  EXPECT_EQ(version->record["source"], "本地文件 · docs");
  EXPECT_EQ(version->record["path"], (root / "docs" / "notes.md").string());
  EXPECT_EQ(version->record["lines"], Json::array({"# a", "b"}));

  // Over the bound of the family the name gives: sparse, so nothing is written or read.
  const auto sparse = [&](const std::string& name, std::uint64_t size) {
    const auto path = root / name;
    std::ofstream(path, std::ios::binary).close();
    fs::resize_file(path, size);
    return path.string();
  };
  constexpr std::uint64_t kMiB = 1 << 20;
  const auto pipe = root / "pipe.md";
  // A FIFO is not a regular file and is refused by the local read with its own message.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    std::string path;
    std::string error;
  } refusals[] = {
      {sparse("big.txt", 128 * kMiB + 1), "无法读取文件：「big.txt」大于读取上限 128 MB"},
      {sparse("big.docx", 256 * kMiB + 1), "无法读取文件：「big.docx」大于读取上限 256 MB"},
      {sparse("big.png", 384 * kMiB + 1), "无法读取文件：「big.png」大于读取上限 384 MB"},
      {sparse("big.pdf", 512 * kMiB + 1), "无法读取文件：「big.pdf」大于读取上限 512 MB"},
      {pipe.string(), "无法读取文件：「pipe.md」不是普通文件"},
      // A name that the system's text happens to contain is still named.
      {(root / "such").string(),
       "无法读取「such」：无法读取文件：No such file or directory (os error 2)"},
      {(root / "missing.txt").string(),
       "无法读取「missing.txt」：无法读取文件：No such file or directory (os error 2)"},
      {(root / "old.doc").string(),
       "「old.doc」是旧版 Office 文件，请另存为 .docx 后比较。"},  // before reading
      {(root / "docs").string() + "/",
       "无法读取「未命名文件」：无法读取文件：Is a directory (os error 21)"},
  };
  // Each bound is one byte past the family's limit (128, 256, 384 and 512 MiB), and the limit is
  // chosen from the name alone. The system's "No such file" text contains "such" but not 「such」,
  // so it is still wrapped. "old.doc" is refused by the name check before any read. "docs/" has an
  // empty last part and becomes "未命名文件".
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.path);
    auto refused = readVersionPath(c.path);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), c.error);
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace quillo::intake

namespace quillo::intake {
namespace {

// Each file either becomes a version or is refused with a message naming it.
void expectReadOrRefusedByName(const fs::path& file) {
  // A successful read is not inspected further. The only requirement is that any refusal names the
  // file in 「」.
  const std::string name = file.filename().string();
  SCOPED_TRACE(name);
  auto version = readVersionFile(FileObject{name, "", fileBytes(file)});
  if (!version) {
    EXPECT_NE(version.error().find("「" + name + "」"), std::string::npos) << version.error();
  }
}

TEST(Version, EveryFixtureReadsOrIsRefusedByName) {
  std::size_t files = 0;
  // Recursive, so every family's fixtures are swept, including broken and renamed packages.
  for (const auto& entry : fs::recursive_directory_iterator(QUILLO_FIXTURE_DIR)) {
    // The inflation bomb takes seconds to refuse; the Word reader's tests cover it.
    if (!entry.is_regular_file() || entry.path().filename() == "bomb.docx") continue;
    ++files;
    expectReadOrRefusedByName(entry.path());
  }
  // A floor on the count keeps an empty or misplaced fixture folder from passing with nothing
  // checked.
  EXPECT_GT(files, 40u);  // pictures, texts, Word documents and broken packages
}

// The text reader of the command line answers every text file exactly as the full reader does
// (record and refusal alike, but for the version id), and leaves every other family to it.
TEST(Version, TextReaderAnswersAsTheFullReader) {
  // Each path is read by both readers. Their results must agree on success, on the refusal text,
  // and on the whole record apart from the id.
  char pattern[] = "/tmp/quillo-intake-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  const auto copy = [&](const fs::path& from, const std::string& name) {
    fs::copy_file(from, root / name);
    return (root / name).string();
  };
  // A text name with zip bytes: both readers sniff the archive and refuse it the same way. The
  // missing file and the folder path cover read failures.
  std::ofstream(root / "packed.txt", std::ios::binary) << "PK\x03\x04 not text";
  std::vector<std::string> texts = {(root / "packed.txt").string(), (root / "missing.md").string(),
                                    root.string() + "/"};
  for (const auto& entry : fs::directory_iterator(kFixtures / "text")) {
    texts.push_back(entry.path().string());
  }
  for (const auto& path : texts) {
    SCOPED_TRACE(path);
    auto full = readVersionPath(path);
    auto text = readTextVersionPath(path);
    ASSERT_EQ(text.ok(), full.ok());
    if (!full.ok()) {
      EXPECT_EQ(text.error(), full.error());
      continue;
    }
    ASSERT_TRUE(text->has_value());
    Json fullRecord = full->record;
    Json textRecord = (*text)->record;
    // Every read draws a fresh id, so the ids differ. They are blanked before the compact dumps
    // are compared, which also compares field order.
    EXPECT_NE(textRecord["id"], fullRecord["id"]);
    fullRecord["id"] = textRecord["id"] = "";
    EXPECT_EQ(dumpCompact(textRecord), dumpCompact(fullRecord));
  }
  // Another family by name, or by content under a text name.
  for (const auto& path :
       {copy(kFixtures / "photo.png", "photo.png"), copy(kFixtures / "photo.png", "photo.txt"),
        copy(kFixtures / "plain.docx", "plain.docx")}) {
    SCOPED_TRACE(path);
    auto text = readTextVersionPath(path);
    ASSERT_TRUE(text.ok()) << text.error();
    EXPECT_FALSE(text->has_value());
  }
  fs::remove_all(root);
}

// Every decodable encoding, with or without a BOM and in either UTF-16 byte order, must give the
// same two lines. GBK and Latin-1 bytes are refused, and so is a log holding control characters.
TEST(Version, ReadsTextFilesInEachEncodingByPath) {
  const std::vector<std::string> lines = {"第一行 first", "second ünïcode"};
  const struct {
    const char* file;
    const char* label;  // the format label, or the refusal
  } cases[] = {
      {"utf8.txt", "纯文本"},
      {"utf8_bom.md", "Markdown"},
      {"utf16le.txt", "纯文本"},
      {"utf16be.txt", "纯文本"},
      {"gbk.txt", "「gbk.txt」无法解码为正文。请选择受支持的文档，或将文本另存为 UTF-8。"},
      {"latin1.txt", "「latin1.txt」无法解码为正文。请选择受支持的文档，或将文本另存为 UTF-8。"},
      {"terminal.log", "「terminal.log」含有二进制控制字符，无法可靠地作为正文比较。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto version = readVersionPath((kFixtures / "text" / c.file).string());
    // Refusal messages begin with the bracketed name, which is how this table tells them apart
    // from format labels.
    if (std::string(c.label).starts_with("「")) {
      ASSERT_FALSE(version.ok());
      EXPECT_EQ(version.error(), c.label);
      continue;
    }
    ASSERT_TRUE(version.ok()) << version.error();
    EXPECT_EQ(version->record["formatLabel"], c.label);
    EXPECT_EQ(version->record["lines"], Json(lines));
  }
}

// Every real-world file either becomes a version or is refused with a message naming it.
TEST_F(CorpusSweep, EveryFileReadsOrIsRefusedByName) {
  // `corpus_` comes from the `CorpusSweep` fixture, and every regular file under it is held to the
  // same rule as the fixtures.
  for (const auto& entry : fs::recursive_directory_iterator(corpus_)) {
    if (entry.is_regular_file()) expectReadOrRefusedByName(entry.path());
  }
}

}  // namespace
}  // namespace quillo::intake
