#include "core/intake/word_body.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/intake/corpus_sweep.h"
#include "core/ooxml/testing_zip.h"
#include "core/ooxml/zip_package.h"

namespace quillo::intake {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) ADD_FAILURE() << "cannot open " << path;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

const fs::path kFixtures = fs::path(QUILLO_FIXTURE_DIR) / "intake";
const fs::path kWordFixtures = fs::path(QUILLO_FIXTURE_DIR) / "word";

std::string joined(const WordBody& body) {
  std::string out;
  for (const auto& line : body.lines) out += line + "\n";
  return out;
}

TEST(WordBody, ReadsStructureInDocumentOrder) {
  auto body = readWordBody(readFile(kFixtures / "structure.docx"), "structure.docx");
  ASSERT_TRUE(body.ok()) << body.error();
  const struct {
    const char* line;
    std::size_t paragraph;
    int heading;  // 0: none
    const char* reason;
  } expected[] = {
      {"Title One", 0, 1, "style id Heading1"},
      {"line one", 1, 0, "manual breaks split one paragraph"},
      {"line two", 1, 0, ""},
      {"line three", 1, 0, ""},
      {"", 2, 0, "empty paragraph kept and numbered"},
      {"Named heading", 3, 2, "style name 'heading 2' in lower case"},
      {"Not a heading", 4, 0, "level 7 is not a heading"},
      {"col1\tcol2", 5, 0, "tab as a tab character"},
      {"see link text.", 6, 0, "hyperlink text"},
      {"A1", 7, 0, "table row 1 cell 1"},
      {"B1", 8, 0, "table row 1 cell 2"},
      {"A2", 9, 0, "table row 2 cell 1"},
      {"B2 first", 10, 0, "each paragraph of a cell"},
      {"B2 second", 11, 0, ""},
      {"Bullet item", 12, 0, "no bullet character"},
      {"Body with note", 13, 0, "footnote and endnote markers dropped"},
      {"commented", 14, 0, "comment reference dropped"},
      {"kept inserted", 15, 0, "insertion kept, deletion dropped"},
      {"in control", 16, 0, "block content control"},
      {"beforeafter", 17, 0, "page break is not a line break"},
      {"x7", 18, 0, "field result without its code"},
      {"  ", 19, 0, "space-only run kept"},
  };
  ASSERT_EQ(body->lines.size(), std::size(expected)) << joined(*body);
  ASSERT_EQ(body->paragraphs.size(), body->lines.size());
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(std::string("line ") + std::to_string(i) + ": " + expected[i].reason);
    EXPECT_EQ(body->lines[i], expected[i].line);
    EXPECT_EQ(body->paragraphs[i], expected[i].paragraph);
    const auto heading = body->headings.find(i);
    EXPECT_EQ(heading == body->headings.end() ? 0 : heading->second, expected[i].heading);
  }
  const std::string all = joined(*body);
  EXPECT_EQ(all.find("SECRET"), std::string::npos) << all;  // notes, comments, header, footer
}

TEST(WordBody, DocumentWithoutHeadingsHasNoHeadingMap) {
  auto body = readWordBody(readFile(kFixtures / "plain.docx"), "plain.docx");
  ASSERT_TRUE(body.ok()) << body.error();
  EXPECT_EQ(body->lines, (std::vector<std::string>{"第一段", "second paragraph"}));
  EXPECT_EQ(body->paragraphs, (std::vector<std::size_t>{0, 1}));
  EXPECT_TRUE(body->headings.empty());
}

TEST(WordBody, RefusesBrokenAndHostilePackagesWithTheWordMessage) {
  const struct {
    fs::path path;
    const char* reason;
  } cases[] = {
      {kFixtures / "doctype.docx", "DOCTYPE with an entity"},
      {kFixtures / "bomb.docx", "main part inflates past the limit"},
      {kWordFixtures / "broken/legacy.docx", "legacy binary renamed"},
      {kWordFixtures / "broken/encrypted.docx", "encrypted"},
      {kWordFixtures / "broken/plain_zip.docx", "plain zip without a document"},
      {kWordFixtures / "broken/no_document.docx", "package without its main part"},
      {kWordFixtures / "broken/truncated.docx", "central directory cut off"},
      {kWordFixtures / "broken/empty.docx", "empty file"},
      {kWordFixtures / "broken/empty_zip.xlsx", "empty zip"},
      {kWordFixtures / "broken/other_suite.xlsx", "other office package"},
      {kWordFixtures / "broken/truncated_deck.pptx", "truncated package"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const auto bytes = readFile(c.path);
    auto body = readWordBody(bytes, "x.docx");
    ASSERT_FALSE(body.ok());
    EXPECT_EQ(body.error(),
              "无法读取「x.docx」的 Word 正文，请确认文件可打开且未加密，或另存为 .docx 后重试");
  }
}

TEST(WordBody, ReadsRubyMovesBoxesControlsAndNestedTables) {
  // The main part is found through the package relationships (word/main.xml here), in a zip
  // with directory entries and the content types stored last.
  auto body = readWordBody(readFile(kWordFixtures / "reader_cases.docx"), "reader_cases.docx");
  ASSERT_TRUE(body.ok()) << body.error();
  const std::vector<std::string> lines = {
      "Report title",        // Title is not a heading
      "Heading Level 3",     // style id Heading3
      "東京に行く",          // ruby: the base text without its reading
      "Moved here",          // the paragraph moved away and the old words are gone
      "Before the box",      // the text box follows its paragraph
      "Text in a box",       // (its paragraph)
      "Fallback branch",     // alternate content: the fallback only
      "Inline control",      // run-level control
      "Row in a control",    // control around a table row
      "Rich_text_cell1",     // control around a cell
      "Nested cell",         // a table in a cell reads in place
      "After nested",        // the cell's paragraph after the nested table
      "Hyperlink Ссылка",    // hyperlink text
      "产品介绍\u3000概述",  // the ideographic space is kept
  };
  EXPECT_EQ(body->lines, lines);
  EXPECT_EQ(body->headings, (std::map<std::size_t, int>{{1, 3}}));
  ASSERT_EQ(body->paragraphs.size(), lines.size());
  EXPECT_EQ(body->paragraphs[4] + 1, body->paragraphs[5]);  // the box is a paragraph of its own
}

// The line maps stay consistent with the lines on every document of the given folder: paragraph
// numbers start at 0 and never skip, and headings name existing lines and levels 1–6.
void expectConsistentMaps(const fs::path& folder) {
  std::size_t read = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const auto extension = entry.path().extension();
    if (!entry.is_regular_file() || (extension != ".docx" && extension != ".dotx")) continue;
    // The inflation bomb takes seconds to refuse; it has a test of its own.
    if (entry.path().filename() == "bomb.docx") continue;
    SCOPED_TRACE(entry.path().filename().string());
    auto body = readWordBody(readFile(entry.path()), "x");
    if (!body) continue;
    ++read;
    ASSERT_EQ(body->paragraphs.size(), body->lines.size());
    if (!body->paragraphs.empty()) {
      EXPECT_EQ(body->paragraphs[0], 0u);
    }
    for (std::size_t i = 1; i < body->paragraphs.size(); ++i) {
      EXPECT_LE(body->paragraphs[i - 1], body->paragraphs[i]);
      EXPECT_LE(body->paragraphs[i], body->paragraphs[i - 1] + 1);
    }
    for (const auto& [line, level] : body->headings) {
      EXPECT_LT(line, body->lines.size());
      EXPECT_TRUE(level >= 1 && level <= 6);
    }
  }
  EXPECT_GT(read, 0u);
}

TEST(WordBody, LineMapsStayConsistentOnEveryFixture) {
  expectConsistentMaps(kWordFixtures);
  expectConsistentMaps(kFixtures);
}

TEST_F(CorpusSweep, WordBodiesRead) {
  const struct {
    const char* file;
    const char* present;  // a line fragment that must be read
    const char* absent;   // text of notes, comments or headers that must not
    int headingLevel;     // a level that must occur, 0 for none
  } cases[] = {
      {"bug65738.docx", "Heading Level 3", "header for our document", 3},
      {"Bug54849.docx", "Rich_text_cell1", "Footnote_sdt", 0},
      {"Bug54849.docx", "Plain_text_with_newlines1", "Endnote_sdt", 0},
      {"WordWithAttachments.docx", "Hyperlink Ссылка", "Первое четверостишье", 0},
      {"ThreeColHeadFoot.docx", "HEADING TEXT", "Mid header", 1},
      {"61470.docx", "東京", "とうきょう", 0},
      {"stress009.docx", "产品介绍", "", 0},
      {"IllustrativeCases.docx", "Patrick", "", 0},
      {"60316.docx", "Allison, Timothy B.", "", 0},
      {"60316.dotx", "[Your Name]", "", 0},
      {"58067.docx", "This is a whole paragraph where one word is deleted.",
       "This is another Test.", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto body = readWordBody(readFile(corpus_ / "docx" / c.file), c.file);
    ASSERT_TRUE(body.ok()) << body.error();
    const std::string all = joined(*body);
    EXPECT_NE(all.find(c.present), std::string::npos);
    if (*c.absent) {
      EXPECT_EQ(all.find(c.absent), std::string::npos);
    }
    if (c.headingLevel) {
      bool found = false;
      for (const auto& [line, level] : body->headings) found |= level == c.headingLevel;
      EXPECT_TRUE(found);
    }
  }
  // Every corpus document reads, and the two maps stay consistent with the lines.
  for (const auto& entry : fs::directory_iterator(corpus_ / "docx")) {
    auto body = readWordBody(readFile(entry.path()), "x");
    EXPECT_TRUE(body.ok()) << entry.path().filename().string();
  }
  expectConsistentMaps(corpus_ / "docx");
}

TEST_F(CorpusSweep, BrokenWordPackagesGetTheWordMessage) {
  for (const char* file :
       {"SampleDoc-really-doc.docx", "bug53475-password-is-pass.docx", "renamed-zip-simple.docx",
        "stress025.docx", "truncated62886.docx", "zero-bytes.docx", "invalid.xlsx",
        "SampleSS-really-ods.xlsx", "Divino_Revelado.pptx"}) {
    SCOPED_TRACE(file);
    auto body = readWordBody(readFile(corpus_ / "bad" / file), "x.docx");
    ASSERT_FALSE(body.ok());
    EXPECT_EQ(body.error(),
              "无法读取「x.docx」的 Word 正文，请确认文件可打开且未加密，或另存为 .docx 后重试");
  }
}

TEST(WordBody, MergedCellsDeletedRowsAndDeepNesting) {
  // Builds a package in memory so each case shows exactly the markup it is about.
  auto package = [](const std::string& body) {
    const std::string document =
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:body>" +
        body + "</w:body></w:document>";
    return ooxml::testing::zipOf({{"word/document.xml", document}});
  };
  auto cell = [](const std::string& props, const std::string& text) {
    return "<w:tc><w:tcPr>" + props + "</w:tcPr><w:p><w:r><w:t>" + text +
           "</w:t></w:r></w:p></w:tc>";
  };
  const std::string merged = "<w:tbl><w:tr>" + cell("<w:vMerge w:val=\"restart\"/>", "top") +
                             cell("", "r1") + "</w:tr><w:tr>" + cell("<w:vMerge/>", "") +
                             cell("", "r2") + "</w:tr></w:tbl>";
  const std::string deletedRow =
      "<w:tr><w:trPr><w:del w:id=\"1\" w:author=\"a\"/></w:trPr>" + cell("", "gone") + "</w:tr>";
  const std::string table = merged.substr(0, merged.size() - 8) + deletedRow + "</w:tbl>";
  auto body = readWordBody(package(table), "m.docx");
  ASSERT_TRUE(body.ok()) << body.error();
  EXPECT_EQ(body->lines, (std::vector<std::string>{"top", "r1", "r2"}));

  // Tables nested in cells read in place; nesting far beyond any real document is refused
  // instead of exhausting the stack.
  auto nested = [](int depth) {
    std::string xml;
    for (int i = 0; i < depth; ++i) xml += "<w:tbl><w:tr><w:tc>";
    xml += "<w:p><w:r><w:t>core</w:t></w:r></w:p>";
    for (int i = 0; i < depth; ++i) xml += "</w:tc></w:tr></w:tbl>";
    return xml;
  };
  auto shallow = readWordBody(package(nested(20)), "n.docx");
  ASSERT_TRUE(shallow.ok()) << shallow.error();
  EXPECT_EQ(shallow->lines, (std::vector<std::string>{"core"}));
  auto refused = readWordBody(package(nested(100000)), "deep.docx");
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("「deep.docx」"), std::string::npos);
}

TEST(ZipPackage, StopsAtEntryAndSizeLimits) {
  const auto bytes = readFile(kFixtures / "plain.docx");
  auto few = ooxml::ZipPackage::open(bytes, ooxml::ZipLimits{.maxEntries = 3});
  EXPECT_FALSE(few.ok());

  auto small = ooxml::ZipPackage::open(bytes, ooxml::ZipLimits{.maxEntryBytes = 1000});
  ASSERT_TRUE(small.ok());
  EXPECT_FALSE(small->read("word/document.xml").ok());
  EXPECT_TRUE(small->read("_rels/.rels").ok());
  EXPECT_TRUE(small->contains("WORD/DOCUMENT.XML"));  // part names ignore case
  EXPECT_FALSE(small->read("../word/document.xml").ok());
}

}  // namespace
}  // namespace quillo::intake
