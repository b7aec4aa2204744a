/*
 * Checks wordLayoutPackage on two Word fixtures and on input that is no package. For the fixture
 * with controls, the output is reopened and its main part's paragraph texts are compared with a
 * list noting where each control sat. The same test counts the cells of the second table rows and
 * compares four other entries with the original's after decompression. The fixture without
 * controls must come back byte-identical, and plain text or empty input must fail.
 */
#include "core/intake/word_layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/ooxml/ooxml_package.h"
#include "core/ooxml/zip_package.h"

namespace quillo::intake {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> readFixture(const char* name) {
  // QUILLO_FIXTURE_DIR is set by the build; a missing file leaves the stream failed, which reads
  // as an empty vector, and each test asserts against that.
  std::ifstream in(fs::path(QUILLO_FIXTURE_DIR) / "word" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The text of every w:t in document order, one entry per paragraph, and whether any content
// control element is left.
struct Drawn {
  std::vector<std::string> paragraphs;
  bool controlsLeft = false;
};

// Names are compared by local name, so any prefix counts. Each p opens a new entry, so a paragraph
// nested in another's content gets its own entry, and text before the first p is dropped.
Drawn drawnText(const pugi::xml_node& root) {
  Drawn out;
  struct Walk : pugi::xml_tree_walker {
    Drawn* out;
    bool for_each(pugi::xml_node& node) override {
      const auto name = ooxml::localName(node);
      if (name == "sdt" || name == "sdtContent" || name == "sdtPr") out->controlsLeft = true;
      if (name == "p") out->paragraphs.emplace_back();
      if (name == "t" && !out->paragraphs.empty()) out->paragraphs.back() += node.text().get();
      return true;
    }
  } walk;
  walk.out = &out;
  // traverse is a non-const member of xml_node, so the const reference is first copied into a
  // plain handle.
  pugi::xml_node start = root;
  start.traverse(walk);
  return out;
}

TEST(WordLayoutPackage, UnwrapsContentControlsWhereverTheySit) {
  const auto original = readFixture("controls_a.docx");
  ASSERT_FALSE(original.empty());
  auto layout = wordLayoutPackage(original);
  ASSERT_TRUE(layout.ok()) << layout.error();

  auto package = ooxml::ZipPackage::open(*layout);
  ASSERT_TRUE(package.ok());
  auto document = ooxml::parsePartXml(*package, "word/document.xml");
  ASSERT_TRUE(document.ok());
  const Drawn drawn = drawnText((*document)->document_element());
  EXPECT_FALSE(drawn.controlsLeft);
  // The order is document order after unwrapping: each control's text sits where the control
  // stood, and the trailing comments name the kind of control that held it.
  const std::vector<std::string> expected = {
      "Content controls and symbol bullets",
      "Block control paragraph.",                                 // around a block
      "Nested control paragraph.",                                // inside another control
      "Before the control inside the run control and after it.",  // around a run
      "Row control first cell",                                   // around a table row
      "Row control second cell",
      "Cell control text",  // around a table cell
      "Plain cell beside it",
      "Bullet level 1",
      "Bullet level 2",
      "Bullet level 3",
      "Bullet level 4",
      "Bullet level 5",
      "Checked: ",
      "Last paragraph.",
  };
  EXPECT_EQ(drawn.paragraphs, expected);
  // The cell control's cell is a cell of its row again.
  const auto cells = (*document)->select_nodes("//w:tbl/w:tr[2]/w:tc");
  EXPECT_EQ(cells.size(), 2U);

  // Every other part is the same.
  auto before = ooxml::ZipPackage::open(original);
  ASSERT_TRUE(before.ok());
  // read returns decompressed text, so equality here is about content, not the stored bytes.
  for (const char* part : {"[Content_Types].xml", "_rels/.rels", "word/_rels/document.xml.rels",
                           "word/numbering.xml"}) {
    SCOPED_TRACE(part);
    auto was = before->read(part);
    auto is = package->read(part);
    ASSERT_TRUE(was.ok() && is.ok());
    EXPECT_EQ(*was, *is);
  }
}

TEST(WordLayoutPackage, PackagesWithoutControlsComeBackAsTheyAre) {
  const auto original = readFixture("edits_a.docx");
  ASSERT_FALSE(original.empty());
  auto layout = wordLayoutPackage(original);
  ASSERT_TRUE(layout.ok()) << layout.error();
  // Byte equality holds because the no-"sdt" path returns a copy of the input without touching the
  // archive.
  EXPECT_EQ(*layout, original);
}

TEST(WordLayoutPackage, RefusesWhatIsNoPackage) {
  const std::string text = "not a zip package at all";
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  EXPECT_FALSE(wordLayoutPackage(bytes).ok());
  // `{}` is an empty span, which fails as well.
  EXPECT_FALSE(wordLayoutPackage({}).ok());
}

}  // namespace
}  // namespace quillo::intake
