/*
 * Tests the slide reader from bytes to records. It covers SHA-256 vectors, text from shape trees
 * and SmartArt data, picture keys, creation ids, list order and ids, and body titles. It also
 * covers the user messages for unreadable decks, limits on hostile packages, order under parallel
 * reading and JSON shape. Decks are built in memory with the testing_deck helpers, and a corpus
 * sweep runs readSlides over real files when a corpus folder exists.
 */
#include "core/slides/read_slides.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "core/intake/corpus_sweep.h"
#include "core/slides/sha256.h"
#include "core/slides/testing_deck.h"

namespace quillo::slides {
namespace {

using testing::TestSlide;

// Views the string's bytes without copying, so the span is valid only while `text` lives; a
// temporary argument must be used up within the same expression.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The digest of a picture part's bytes, as the reader should key it.
std::string digestOf(const std::string& bytes) { return sha256Hex(bytesOf(bytes)); }

// Returns an empty vector on failure, so callers that ASSERT on the size stop cleanly after the
// recorded failure.
std::vector<SlideRecord> readOk(const std::vector<TestSlide>& slides) {
  auto read = readDeck(testing::deckOf(slides));
  EXPECT_TRUE(read.ok()) << read.error();
  return read.ok() ? *read : std::vector<SlideRecord>{};
}

// Wraps the shapes in a one-slide deck. A failed read returns the line "<unread>", so a case
// expecting no lines cannot pass by accident.
std::vector<std::string> linesOfShapes(const std::string& shapes,
                                       std::vector<testing::TestRel> rels = {},
                                       testing::Entries parts = {}) {
  TestSlide slide{.shapes = shapes, .rels = std::move(rels), .parts = std::move(parts)};
  auto slides = readOk({slide});
  return slides.empty() ? std::vector<std::string>{"<unread>"} : slides[0].lines;
}

TEST(Sha256, KnownVectors) {
  EXPECT_EQ(sha256Hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(digestOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Fed in pieces across block boundaries, the digest is the same as of the whole.
  const std::string text(1000, 'q');
  Sha256 pieces;
  // Since 37 does not divide 64, the pieces cross block boundaries at varying offsets; 1000 bytes
  // make 27 full pieces and a last piece of 1 byte.
  for (std::size_t at = 0; at < text.size(); at += 37) {
    pieces.update(bytesOf(text.substr(at, 37)));
  }
  EXPECT_EQ(pieces.hexDigest(), digestOf(text));
}

TEST(SlideText, ShapeTreeGivesLinesInOrder) {
  using testing::group;
  using testing::picture;
  using testing::table;
  using testing::textShape;
  // The break between the two runs splits one paragraph into two lines, and the field's text joins
  // the run before it to give "Page 7".
  const std::string brokenRun = R"(<a:r><a:t>line</a:t></a:r><a:br/><a:r><a:t>break</a:t></a:r>)";
  const std::string field =
      R"(<a:r><a:t>Page </a:t></a:r><a:fld id="{1}" type="slidenum"><a:t>7</a:t></a:fld>)";
  // In the table case, the row "", "3", "" gives "\t3\t" and the all-empty row gives no line. In
  // the markup-compatibility case, only the Choice branch is read, never the Fallback.
  const struct {
    const char* reason;
    std::string shapes;
    std::vector<std::string> lines;
  } cases[] = {
      {"one paragraph per line, shapes in tree order",
       textShape({"Title"}) + textShape({"a", "b"}),
       {"Title", "a", "b"}},
      {"groups give their members, nested too",
       textShape({"before"}) + group(textShape({"in"}) + group(textShape({"deeper"}))) +
           textShape({"after"}),
       {"before", "in", "deeper", "after"}},
      {"a row with one filled cell of three has two tabs; empty rows give nothing",
       table({{"Name", "Qty", "Note"}, {"", "", ""}, {"", "3", ""}}),
       {"Name\tQty\tNote", "\t3\t"}},
      {"a line break and a field", textShape({brokenRun, field}), {"line", "break", "Page 7"}},
      {"empty paragraphs inside a shape are empty lines",
       textShape({"a", "<a:endParaRPr/>", "b"}),
       {"a", "", "b"}},
      {"connectors and pictures have no text",
       R"(<p:cxnSp><p:nvCxnSpPr><p:cNvPr id="3" name="c"/><p:cNvCxnSpPr/><p:nvPr/></p:nvCxnSpPr>)"
       R"(<p:spPr/></p:cxnSp>)" +
           picture("rId9") + textShape({"x"}),
       {"x"}},
      {"carriage returns inside a run split lines",
       textShape({"one\r\ntwo\rthree"}),
       {"one", "two", "three"}},
      {"no text at all", picture("rId9"), {}},
      {"the first markup-compatibility choice is read",
       R"(<mc:AlternateContent xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006">)"
       "<mc:Choice Requires=\"a14\">" +
           textShape({"choice"}) + "</mc:Choice><mc:Fallback>" + textShape({"fallback"}) +
           "</mc:Fallback></mc:AlternateContent>",
       {"choice"}},
  };
  // SCOPED_TRACE adds each case's reason to any failure inside the loop.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(linesOfShapes(c.shapes), c.lines);
  }
}

TEST(SlideText, SmartArtDataPointsWithoutPresentationDocumentOrPlaceholderPoints) {
  // pt fills in the TYPE, PRSET and TEXT placeholders, each found and replaced once in the
  // template.
  const std::string point =
      R"(<dgm:pt modelId="{M}" type="TYPE"><dgm:prSet PRSET/><dgm:spPr/>)"
      R"(<dgm:t><a:bodyPr/><a:p><a:r><a:t>TEXT</a:t></a:r></a:p></dgm:t></dgm:pt>)";
  const auto pt = [&](const std::string& type, const std::string& text,
                      const std::string& prSet = "") {
    std::string out = point;
    out.replace(out.find("TYPE"), 4, type);
    out.replace(out.find("PRSET"), 5, prSet);
    out.replace(out.find("TEXT"), 4, text);
    return out;
  };
  // Of the eight points, only node points with text and without phldr give lines. The doc, pres
  // and parTrans points are skipped, as are "[Text]" marked phldr="1" and the empty node. That
  // leaves abc, def and ghi after the slide's own title.
  const std::string data =
      R"(<dgm:dataModel xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram" )"
      R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><dgm:ptLst>)" +
      pt("doc", "document") + pt("node", "abc") + pt("pres", "shape") + pt("parTrans", "") +
      pt("node", "[Text]", "phldr=\"1\"") + pt("node", "def") + pt("node", "") + pt("node", "ghi") +
      "</dgm:ptLst><dgm:cxnLst/></dgm:dataModel>";
  // "../diagrams/data1.xml", relative to ppt/slides/, resolves to the ppt/diagrams/data1.xml part
  // added to the same deck.
  EXPECT_EQ(linesOfShapes(testing::textShape({"Slide title"}) + testing::diagramFrame("rIdDm"),
                          {{"rIdDm", testing::kDiagramDataRel, "../diagrams/data1.xml"}},
                          {{"ppt/diagrams/data1.xml", data}}),
            (std::vector<std::string>{"Slide title", "abc", "def", "ghi"}));
  // A diagram whose data part is missing has no text; the slide still reads.
  EXPECT_EQ(linesOfShapes(testing::textShape({"t"}) + testing::diagramFrame("rIdGone")),
            (std::vector<std::string>{"t"}));
}

TEST(ReadSlides, PicturesKeySlidesWithTheSameText) {
  using testing::picture;
  const std::string red = "red picture bytes";
  const std::string blue = "blue picture bytes";
  // These parts are attached to the first slide only, yet later slides reach blue.png, so parts
  // from any slide land in the one package.
  const testing::Entries pictures = {{"ppt/media/red.png", red}, {"ppt/media/blue.png", blue}};
  const auto rel = [](const char* id, const char* target) {
    return testing::TestRel{id, testing::kImageRel, target};
  };
  // Slide 3 uses rId2 twice, once directly and once inside a group. The linked rId3, the missing
  // gone.png behind rId4 and the unrelated rId9 add nothing.
  auto slides = readOk({
      {.shapes = testing::textShape({"Same"}) + picture("rId2"),
       .rels = {rel("rId2", "../media/red.png")},
       .parts = pictures},
      {.shapes = testing::textShape({"Same"}) + picture("rId2"),
       .rels = {rel("rId2", "../media/blue.png")}},
      // The same picture twice, a linked one, one whose part is missing, one without a
      // relationship: only the embedded ones that exist count, each time it is used.
      {.shapes = picture("rId2") + picture("rId3", "r:link") + picture("rId4") + picture("rId9") +
                 testing::group(picture("rId2")),
       .rels = {rel("rId2", "../media/blue.png"), rel("rId3", "../media/red.png"),
                rel("rId4", "../media/gone.png")}},
      {.shapes = picture("rId5"),
       .rels = {{"rId5", testing::kImageRel, "http://example.invalid/x.png", true}}},
  });
  ASSERT_EQ(slides.size(), 4u);
  // Both slides carry the same text, so only imageKey tells them apart.
  EXPECT_EQ(slides[0].lines, slides[1].lines);
  EXPECT_EQ(slides[0].imageKey, digestOf(red));
  EXPECT_EQ(slides[1].imageKey, digestOf(blue));
  // One blue digest for each use of rId2, joined by ".".
  EXPECT_EQ(slides[2].imageKey, digestOf(blue) + "." + digestOf(blue));
  // The fourth slide's only picture has an external target, so it adds nothing and imageKey stays
  // absent.
  EXPECT_FALSE(slides[3].imageKey.has_value());
}

TEST(ReadSlides, CreationIdOnlyFromTheSlidesOwnExtensionList) {
  const std::string p14 = testing::kP14;
  // A creationId inside a shape's own extension list belongs to the shape, and must not become the
  // slide's.
  const std::string inShape =
      R"(<p:sp><p:nvSpPr><p:cNvPr id="2" name="x"><a:extLst><a:ext uri="{1}">)"
      "<p14:creationId xmlns:p14=\"" +
      p14 +
      R"(" val="111"/></a:ext></a:extLst></p:cNvPr><p:cNvSpPr/>)"
      R"(<p:nvPr/></p:nvSpPr><p:spPr/></p:sp>)";
  // Only a p14 creationId under an ext in the slide's own extension list counts, and only with a
  // non-empty val. A direct child of the list, another namespace or an empty value all give no id.
  const struct {
    const char* reason;
    std::string shapes;
    std::string afterTree;
    std::optional<std::string> creationId;
  } cases[] = {
      {"written by PowerPoint", "", testing::creationIdExtension("2921337245"), "2921337245"},
      {"inside a shape only", inShape, "", std::nullopt},
      {"inside a shape and in the slide's list", inShape, testing::creationIdExtension("42"), "42"},
      {"directly in the extension list, one level too high", "",
       "<p:extLst><p14:creationId xmlns:p14=\"" + p14 + "\" val=\"7\"/></p:extLst>", std::nullopt},
      {"another namespace", "",
       R"(<p:extLst><p:ext uri="{2}"><x:creationId xmlns:x="urn:other" val="9"/></p:ext></p:extLst>)",
       std::nullopt},
      {"empty value", "", testing::creationIdExtension(""), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    auto slides = readOk({{.shapes = c.shapes, .afterTree = c.afterTree}});
    ASSERT_EQ(slides.size(), 1u);
    EXPECT_EQ(slides[0].creationId, c.creationId);
  }
}

// Slide 1 uses part slide9 and slide 3 uses slide1, so list order rather than part numbering
// decides the order. Slide 2 keeps the helper's default part name and is hidden by show="0".
TEST(ReadSlides, SlideListOrderIdsAndHiddenSlides) {
  // The list names the parts out of their numeric order; a hidden slide is still a slide.
  auto slides = readOk({
      {.shapes = testing::textShape({"first"}), .id = "300", .part = "slides/slide9.xml"},
      {.shapes = testing::textShape({"hidden"}), .rootAttributes = "show=\"0\"", .id = "257"},
      {.shapes = testing::textShape({"third"}), .id = "x12", .part = "slides/slide1.xml"},
  });
  ASSERT_EQ(slides.size(), 3u);
  EXPECT_EQ(slides[0].id, 300);
  EXPECT_EQ(slides[0].lines, std::vector<std::string>{"first"});
  EXPECT_EQ(slides[1].lines, std::vector<std::string>{"hidden"});
  EXPECT_EQ(slides[2].id, 0);  // not a number
  EXPECT_EQ(slides[2].lines, std::vector<std::string>{"third"});
}

TEST(ReadSlides, BodyTitleIsTheFirstLineNoOtherSlideHas) {
  using testing::textShape;
  // Trimming makes slide 0's padded second-shape line equal to the one on slides 1 and 2, and
  // "Intro" appears on all four slides. So only " Revenue ", found on slide 1 alone, ever counts
  // once.
  auto slides = readOk({
      {.shapes = textShape({"Quarterly review", "Intro"}) + textShape({"  ACME 2026  "})},
      {.shapes = textShape({"Quarterly review", " Revenue ", "Intro"}) + textShape({"ACME 2026"})},
      {.shapes = textShape({"Quarterly review", "ACME 2026", "Intro"})},
      {.shapes = textShape({"Intro", "Intro"})},
  });
  ASSERT_EQ(slides.size(), 4u);
  EXPECT_EQ(slides[0].bodyTitle, std::nullopt);  // every line occurs on another slide
  EXPECT_EQ(slides[1].bodyTitle, "Revenue");     // trimmed, past the repeated header
  EXPECT_EQ(slides[2].bodyTitle, std::nullopt);
  EXPECT_EQ(slides[3].bodyTitle, std::nullopt);  // repeated on one slide is still elsewhere
}

TEST(ReadSlides, RefusesUnreadableDecksByName) {
  TestSlide plain{.shapes = testing::textShape({"x"})};
  TestSlide foreignRoot = plain;
  foreignRoot.root = "p:notes";
  // The list still names two slides but the second slide's part is removed, so opening fails with
  // a missing slide part.
  auto missingSlide = testing::deckEntries({plain, plain});
  std::erase_if(missingSlide, [](const auto& e) { return e.first == "ppt/slides/slide2.xml"; });
  // The presentation part is swapped for one whose root is not `presentation`.
  auto wrongPresentation = testing::deckEntries({plain});
  for (auto& [name, content] : wrongPresentation) {
    if (name == "ppt/presentation.xml") content = "<document/>";
  }
  // The third entry's XML declaration is replaced by a DOCTYPE declaring an internal entity; the
  // read is expected to refuse it.
  auto doctype = testing::deckEntries({plain});
  doctype[2].second = R"(<!DOCTYPE x [<!ENTITY e "boom">]>)" +
                      doctype[2].second.substr(doctype[2].second.find("?>") + 2);

  const std::string unreadable =
      "无法读取「d.pptx」的幻灯片，请确认文件可打开且未加密，或另存为 .pptx 后重试";
  // Every unreadable case maps to the same message. The no-slides case is a valid deck with an
  // empty list, which readDeck accepts and readSlides then refuses.
  const struct {
    const char* reason;
    std::vector<std::uint8_t> bytes;
    std::string message;
  } cases[] = {
      {"not a ZIP package", {'%', 'P', 'D', 'F', '-', '1'}, unreadable},
      {"empty file", {}, unreadable},
      {"a slide part with a foreign root", testing::deckOf({plain, foreignRoot}), unreadable},
      {"a listed slide part missing", ooxml::testing::zipOf(missingSlide), unreadable},
      {"presentation part with a foreign root", ooxml::testing::zipOf(wrongPresentation),
       unreadable},
      {"no presentation part", ooxml::testing::zipOf({{"a.xml", "<a/>"}}), unreadable},
      {"a slide with a DOCTYPE", ooxml::testing::zipOf(doctype), unreadable},
      {"no slides", testing::deckOf({}), "「d.pptx」没有可比较的幻灯片"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    auto read = readSlides(c.bytes, "d.pptx");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), c.message);
  }
}

TEST(ReadSlides, HostilePackagesStopAtTheLimits) {
  // A picture that inflates past the deck's total: the reading stops instead of hashing on.
  const std::string zeros(4u << 20, '\0');
  // 4 MiB of zero bytes compress to well under 64 KiB. Default limits read the deck, a 1 MiB total
  // limit stops the hashing with a "too large" error, and maxEntries 3 makes the read fail as
  // well.
  const auto deck = testing::deckOf({{.shapes = testing::picture("rId2"),
                                      .rels = {{"rId2", testing::kImageRel, "../media/z.png"}},
                                      .parts = {{"ppt/media/z.png", zeros}}}});
  EXPECT_LT(deck.size(), 64u << 10);
  EXPECT_TRUE(readDeck(deck).ok());
  auto capped =
      readDeck(deck, {.maxEntries = 100, .maxEntryBytes = 1u << 20, .maxTotalBytes = 1u << 20});
  ASSERT_FALSE(capped.ok());
  EXPECT_NE(capped.error().find("too large"), std::string::npos) << capped.error();
  auto fewEntries = readDeck(deck, {.maxEntries = 3});
  EXPECT_FALSE(fewEntries.ok());

  // A slide list naming one part over and over is refused before the parts are read.
  auto repeated = testing::deckEntries({{.shapes = testing::textShape({"x"})}});
  // Replaces the deck's single sldId with 50 copies that all name rIdS1, so one slide part is
  // listed 50 times.
  for (auto& [name, content] : repeated) {
    if (name != "ppt/presentation.xml") continue;
    const std::string entry = R"(<p:sldId id="256" r:id="rIdS1"/>)";
    std::string list;
    for (int i = 0; i < 50; ++i) list += entry;
    content.replace(content.find(entry), entry.size(), list);
  }
  const auto repeatedDeck = ooxml::testing::zipOf(repeated);
  // Default limits read all 50 records. With maxEntries 40, the count check trips at the 41st
  // entry, before any slide part is read.
  EXPECT_EQ(readDeck(repeatedDeck).value().size(), 50u);
  auto refused = readDeck(repeatedDeck, {.maxEntries = 40});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "more slides than package entries");
}

TEST(ReadSlides, ManySlidesReadTogetherKeepTheirOrder) {
  std::vector<TestSlide> many;
  testing::Entries pictures;
  // 60 slides are read by up to 4 readers. Records must still follow list order, with ids rising
  // by one from 256 as the deck helper assigns them.
  for (int i = 0; i < 60; ++i) {
    const std::string n = std::to_string(i);
    many.push_back(
        {.shapes = testing::textShape({"slide " + n}) + testing::picture("rId2"),
         .rels = {{"rId2", testing::kImageRel, "../media/p" + std::to_string(i % 7) + ".png"}}});
  }
  // Seven shared pictures sit on slide 0. Slide i uses p(i % 7), so slide 15 uses p1 and seven
  // digests serve all 60 slides.
  for (int p = 0; p < 7; ++p)
    many[0].parts.push_back(
        {"ppt/media/p" + std::to_string(p) + ".png", "pic" + std::to_string(p)});
  auto slides = readOk(many);
  ASSERT_EQ(slides.size(), 60u);
  for (int i = 0; i < 60; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(slides[i].id, 256 + i);
    EXPECT_EQ(slides[i].lines, std::vector<std::string>{"slide " + std::to_string(i)});
    EXPECT_EQ(slides[i].imageKey, digestOf("pic" + std::to_string(i % 7)));
    // Each slide's "slide i" line appears on no other slide, so it is that slide's body title.
    EXPECT_EQ(slides[i].bodyTitle, "slide " + std::to_string(i));
  }
}

TEST(ReadSlides, RecordJsonOmitsAbsentFields) {
  // creationId, imageKey and bodyTitle are absent and left out of the JSON, while empty lines are
  // still written as [].
  SlideRecord bare{.id = 256, .lines = {}};
  EXPECT_EQ(dumpCompact(slideRecordJson(bare)), R"({"id":256,"lines":[]})");
  SlideRecord full{
      .id = 257, .creationId = "9", .imageKey = "ab", .lines = {"T"}, .bodyTitle = "T"};
  EXPECT_EQ(dumpCompact(slideRecordJson(full)),
            R"({"id":257,"creationId":"9","imageKey":"ab","lines":["T"],"bodyTitle":"T"})");
}

using CorpusSweep = intake::CorpusSweep;

// Every real deck reads or is refused by name; what the corpus notes say of some decks holds.
TEST_F(CorpusSweep, DecksReadOrAreRefusedByName) {
  namespace fs = std::filesystem;
  std::map<std::string, std::vector<SlideRecord>> read;
  // Reads every .pptx in both folders and skips a folder that does not exist; a refusal must name
  // the file between the brackets.
  for (const auto& folder : {corpus_ / "pptx", corpus_ / "bad"}) {
    if (!fs::is_directory(folder)) continue;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() != ".pptx") continue;
      const std::string name = entry.path().filename().string();
      SCOPED_TRACE(name);
      std::ifstream in(entry.path(), std::ios::binary);
      const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                            std::istreambuf_iterator<char>());
      auto slides = readSlides(bytes, name);
      if (!slides) {
        EXPECT_NE(slides.error().find("「" + name + "」"), std::string::npos);
        continue;
      }
      read[name] = std::move(*slides);
    }
  }
  // When no deck was read at all, the test is skipped rather than failing on the expectations
  // below.
  if (read.empty()) GTEST_SKIP() << "skipped: no decks in the corpus";
  // read[deck] inserts an empty list for a deck that was not read, so its count is 0 and the
  // checks below fail rather than throw.
  const auto count = [&](const std::string& deck, auto has) {
    return std::count_if(read[deck].begin(), read[deck].end(), has);
  };
  EXPECT_EQ(read["customGeo.pptx"].size(), 48u);
  EXPECT_EQ(count("customGeo.pptx", [](const auto& s) { return s.creationId.has_value(); }), 9);
  EXPECT_EQ(read["2411-Performance_Up.pptx"].size(), 48u);  // hidden slides included
  EXPECT_EQ(read["45541_Header.pptx"].size(), 11u);
  // SmartArt node texts live only in the diagram's data part.
  const auto& smart = read["smartart-simple.pptx"];
  ASSERT_FALSE(smart.empty());
  for (const char* node : {"abc", "def", "ghi"}) {
    EXPECT_NE(std::find(smart[0].lines.begin(), smart[0].lines.end(), node), smart[0].lines.end())
        << node;
  }
  // The same deck with comments added reads the same.
  ASSERT_EQ(read["45545_Comment.pptx"].size(), read["45541_Header.pptx"].size());
  // Only the ids are compared slide by slide between the two decks.
  for (std::size_t i = 0; i < read["45541_Header.pptx"].size(); ++i) {
    EXPECT_EQ(read["45545_Comment.pptx"][i].id, read["45541_Header.pptx"][i].id);
  }
}

}  // namespace
}  // namespace quillo::slides
