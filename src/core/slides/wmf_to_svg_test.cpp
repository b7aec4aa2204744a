/*
 * Checks wmfToSvg by building small metafiles with the testing_wmf helpers, converting them and
 * reading the SVG back through pugixml XPath queries. Every check goes through convert and only:
 * the first fails the test when no SVG comes back or the SVG is not well-formed, and the second
 * fails it when a query does not match exactly one node. Each test covers one part of the
 * converter: text placement and decoding, opaque text, pens and brushes in object slots, arcs, the
 * window mapping with saved states, and damaged input. A corpus sweep then runs every metafile
 * picture found in the test decks.
 */
#include "core/slides/wmf_to_svg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <pugixml.hpp>

#include "core/intake/corpus_sweep.h"
#include "core/ooxml/zip_package.h"
#include "core/slides/testing_wmf.h"

namespace quillo::slides {
namespace {

using testing_wmf::dword;
using testing_wmf::Metafile;
using testing_wmf::padded;
using testing_wmf::words;

// Record function numbers as the converter reads them. Records used in only one place appear as
// bare numbers, with a comment beside them naming the record.
constexpr int kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C, kSetTextAlign = 0x012E,
              kSetTextColor = 0x0209, kSelectObject = 0x012D, kDeleteObject = 0x01F0,
              kExtTextOut = 0x0A32, kTextOut = 0x0521, kCreateBrush = 0x02FC, kCreatePen = 0x02FA,
              kRectangle = 0x041B, kPolygon = 0x0324, kPatBlt = 0x061D, kSetPolyFillMode = 0x0106,
              kSaveDc = 0x001E, kRestoreDc = 0x0127, kSetBkMode = 0x0102, kLineTo = 0x0213,
              kMoveTo = 0x0214;
// Background mode for SetBkMode that leaves the text's background undrawn, so no rect is written
// for it.
constexpr int kTransparent = 1;

// Keeps the SVG text beside its parsed document, so that a failed check can print the whole
// drawing.
struct Converted {
  std::string svg;
  pugi::xml_document document;
};

// Fails the calling test through EXPECT when the converter returns nothing or its text is not
// well-formed XML. Only the first case returns nullptr, so callers ASSERT_NE on it and a parse
// error is still reported.
std::unique_ptr<Converted> convert(const std::string& bytes) {
  auto svg = wmfToSvg(bytes);
  EXPECT_TRUE(svg.has_value());
  if (!svg) return nullptr;
  auto out = std::make_unique<Converted>();
  out->svg = *svg;
  const auto parsed = out->document.load_string(out->svg.c_str());
  EXPECT_TRUE(parsed) << parsed.description() << "\n" << out->svg;
  return out;
}

// Records a failure unless exactly one node matches, printing the SVG with it. With no match it
// returns an empty node, whose attributes read as empty strings and zero, so the test goes on
// reporting instead of crashing.
pugi::xml_node only(const Converted& converted, const char* xpath) {
  const auto nodes = converted.document.select_nodes(xpath);
  EXPECT_EQ(nodes.size(), 1u) << xpath << " in " << converted.svg;
  return nodes.empty() ? pugi::xml_node() : nodes.first().node();
}

// EXTTEXTOUT at (x, y) with no rectangle and no advances.
std::string extTextOut(int x, int y, std::string_view text) {
  // Parameters in record order: y before x, then the byte count, then options 0. With options 0 no
  // rectangle follows, so the text comes straight after.
  return words({y, x, static_cast<int>(text.size()), 0}) + padded(text);
}

// The text position is the logical point less the window origin: (1100, 700) − (100, 200) gives
// (1000, 500), inside the 2000 × 1000 extent that becomes the viewBox.
TEST(SlideWmf, TextTakesItsFontColourCharsetAndTheWindowsFrame) {
  Metafile wmf;
  wmf.record(kSetWindowOrg, words({200, 100}))  // y, x
      .record(kSetWindowExt, words({1000, 2000}))
      // 宋体 and 中文 written in GBK; height negative: the character height.
      .font(-100, 700, true, true, 134, "\xCB\xCE\xCC\xE5")
      .record(kSelectObject, words({0}))
      .record(kSetTextColor, dword(0x000000FF))
      .record(kSetBkMode, words({kTransparent}))
      .record(kSetTextAlign, words({6 | 24}))  // centre, baseline
      .record(kExtTextOut, extTextOut(1100, 700, "\xD6\xD0\xCE\xC4"));
  // false means no placeable header, so the window records alone give the frame.
  auto converted = convert(wmf.bytes(false));
  ASSERT_NE(converted, nullptr);
  const auto root = converted->document.document_element();
  EXPECT_STREQ(root.attribute("viewBox").value(), "0 0 2000 1000");
  const auto text = only(*converted, "//text");
  EXPECT_STREQ(text.text().get(), "中文");
  EXPECT_DOUBLE_EQ(text.attribute("x").as_double(), 1000);
  EXPECT_DOUBLE_EQ(text.attribute("y").as_double(), 500);
  // Font height −100 comes out as font-size 100.
  EXPECT_DOUBLE_EQ(text.attribute("font-size").as_double(), 100);
  EXPECT_STREQ(text.attribute("font-family").value(), "'宋体', sans-serif");
  EXPECT_STREQ(text.attribute("font-weight").value(), "bold");
  EXPECT_STREQ(text.attribute("font-style").value(), "italic");
  EXPECT_STREQ(text.attribute("text-decoration").value(), "underline");
  EXPECT_STREQ(text.attribute("text-anchor").value(), "middle");
  // Colours are stored with red in the low byte, so 0x000000FF comes out as #ff0000.
  EXPECT_STREQ(text.attribute("fill").value(), "#ff0000");
  // Transparent background: nothing drawn behind the text.
  EXPECT_FALSE(converted->document.select_node("//rect"));
}

// For font height 100 the expected baselines imply an ascent of 90 and a descent of 25: top puts
// the baseline at 500 + 90, bottom at 500 − 25, and the baseline flag leaves it on the point.
// Horizontal flags change only the anchor, and x stays 500.
TEST(SlideWmf, TextAlignmentPlacesTheBaselineAndAnchor) {
  // Font height 100 (character height), text at (500, 500) of a 1000 × 1000 frame.
  struct Case {
    int align;
    const char* anchor;  // "" when the default (start)
    double baseline;
    const char* why;
  };
  const Case cases[] = {
      {0, "", 590, "top left: the baseline is an ascent below the point"},
      {24, "", 500, "baseline: on the point"},
      {8, "", 475, "bottom: a descent above the point"},
      {2, "end", 590, "right"},
      {6 | 8, "middle", 475, "centre and bottom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Metafile wmf;
    wmf.font(-100, 400, false, false, 0, "Arial")
        .record(kSelectObject, words({0}))
        .record(kSetBkMode, words({kTransparent}))
        .record(kSetTextAlign, words({c.align}))
        .record(kExtTextOut, extTextOut(500, 500, "Total"));
    // true adds a placeable header, whose box frames the drawing because there are no window
    // records.
    auto converted = convert(wmf.bytes(true));
    ASSERT_NE(converted, nullptr);
    const auto text = only(*converted, "//text");
    EXPECT_STREQ(text.attribute("text-anchor").value(), c.anchor);
    EXPECT_DOUBLE_EQ(text.attribute("y").as_double(), c.baseline);
    EXPECT_DOUBLE_EQ(text.attribute("x").as_double(), 500);
  }
}

// Each case selects a font of one character set and checks the decoded text. Unknown sets fall
// back to Western, and a double-byte character cut short ends in U+FFFD. The symbol set keeps each
// byte as its own code point, except for the faces whose letters are drawn as bullet shapes.
TEST(SlideWmf, TextIsDecodedFromTheFontsCharacterSet) {
  struct Case {
    int charset;
    std::string bytes;
    const char* text;
    const char* face = "F";
  };
  const Case cases[] = {
      {0, "caf\xE9 \x80", "café €"},            // Western (1252)
      {134, "\xD6\xD0\xCE\xC4", "中文"},        // GBK
      {128, "\x93\xFA\x96\x7B", "日本"},        // Shift-JIS
      {136, "\xA4\xA4\xA4\xE5", "中文"},        // Big5
      {129, "\xC7\xD1\xB1\xDB", "한글"},        // Hangul
      {77, "caf\xE9", "café"},                  // an unknown set: Western
      {134, "\xD6\xD0\xCE", "中\xEF\xBF\xBD"},  // a truncated double-byte character
      {2, "\xB7", "\xC2\xB7"},                  // symbol: the byte as is
      {2, "ln", "●■", "Wingdings"},             // its bullets as the shapes they draw
      {2, "ng", "●■", "Webdings"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    Metafile wmf;
    wmf.font(-100, 400, false, false, c.charset, c.face)
        .record(kSelectObject, words({0}))
        .record(kTextOut,
                words({static_cast<int>(c.bytes.size())}) + padded(c.bytes) + words({10, 10}));
    auto converted = convert(wmf.bytes(true));
    ASSERT_NE(converted, nullptr);
    EXPECT_STREQ(only(*converted, "//text").text().get(), c.text);
  }
}

// Options 2 | 4 ask for an opaque background and clipping, so the rectangle (100, 400)–(300, 600)
// follows the first four words. It is filled with the background colour as a 200 × 200 rect at the
// top level, and it becomes the clip path of the group that holds the text.
TEST(SlideWmf, OpaqueTextFillsItsRectangleAndClipsToIt) {
  Metafile wmf;
  std::string params = words({500, 100, 2, 2 | 4}) + words({100, 400, 300, 600}) + "AB";
  // One advance for each of the two characters, so the record holds exactly what its count calls
  // for.
  params += words({60, 40});             // advances
  wmf.record(0x0201, dword(0x0000FFFF))  // background colour: yellow
      .record(kExtTextOut, params);
  auto converted = convert(wmf.bytes(true));
  ASSERT_NE(converted, nullptr);
  const auto background = only(*converted, "/svg/rect");
  EXPECT_STREQ(background.attribute("fill").value(), "#ffff00");
  EXPECT_DOUBLE_EQ(background.attribute("width").as_double(), 200);
  EXPECT_DOUBLE_EQ(background.attribute("height").as_double(), 200);
  const auto clip = only(*converted, "//clipPath/rect");
  EXPECT_DOUBLE_EQ(clip.attribute("x").as_double(), 100);
  const auto group = only(*converted, "/svg/g");
  EXPECT_STREQ(group.child("text").text().get(), "AB");
}

// Created objects take the lowest free slot: brush 0, then pen 1. Once slot 0 is deleted, the
// hatched brush takes it back and the null pen lands in slot 2.
TEST(SlideWmf, ShapesUseTheSelectedPenAndBrushAndObjectSlotsAreReused) {
  Metafile wmf;
  wmf.record(kCreateBrush, words({0}) + dword(0x0000FF00) + words({0}))  // slot 0: green
      .record(kCreatePen, words({0, 20, 0}) + dword(0x00FF0000))         // slot 1: blue, 20
      .record(kSelectObject, words({0}))
      .record(kSelectObject, words({1}))
      .record(kRectangle, words({400, 300, 100, 200}))  // bottom, right, top, left
      .record(kSetPolyFillMode, words({2}))
      .record(kPolygon, words({3, 0, 0, 100, 0, 100, 100}))
      .record(kDeleteObject, words({0}))
      // The next object takes the freed slot 0: a hatched red brush shown as its colour.
      .record(kCreateBrush, words({2}) + dword(0x000000FF) + words({3}))
      .record(kCreatePen, words({5, 0, 0}) + dword(0))  // slot 2: the null pen
      .record(kSelectObject, words({0}))
      .record(kSelectObject, words({2}))
      .record(kPatBlt, dword(0x00F00021) + words({50, 60, 700, 800}))  // h, w, y, x
      .record(0x0418, words({900, 900, 800, 800}));                    // ellipse
  auto converted = convert(wmf.bytes(true));
  ASSERT_NE(converted, nullptr);
  const auto rect = only(*converted, "/svg/rect[1]");
  EXPECT_EQ(std::string(rect.attribute("x").value()) + " " + rect.attribute("y").value() + " " +
                rect.attribute("width").value() + " " + rect.attribute("height").value(),
            "200 100 100 300");
  EXPECT_STREQ(rect.attribute("fill").value(), "#00ff00");
  EXPECT_STREQ(rect.attribute("stroke").value(), "#0000ff");
  EXPECT_DOUBLE_EQ(rect.attribute("stroke-width").as_double(), 20);
  const auto polygon = only(*converted, "//polygon");
  EXPECT_STREQ(polygon.attribute("points").value(), "0,0 100,0 100,100");
  EXPECT_STREQ(polygon.attribute("fill-rule").value(), "nonzero");
  const auto fill = only(*converted, "/svg/rect[2]");
  EXPECT_STREQ(fill.attribute("fill").value(), "#ff0000");
  EXPECT_DOUBLE_EQ(fill.attribute("x").as_double(), 800);
  EXPECT_DOUBLE_EQ(fill.attribute("width").as_double(), 60);
  const auto ellipse = only(*converted, "//ellipse");
  EXPECT_STREQ(ellipse.attribute("fill").value(), "#ff0000");
  EXPECT_STREQ(ellipse.attribute("stroke").value(), "none");
  EXPECT_DOUBLE_EQ(ellipse.attribute("rx").as_double(), 50);
}

// Each record carries its eight words in reverse: end radial, start radial, then bottom, right,
// top and left. Every path starts where the start radial meets the ellipse and runs
// counter-clockwise on screen to the end radial. The large-arc flag is therefore 1 only when that
// run passes half the ellipse, as in the arc case.
TEST(SlideWmf, ArcsPiesAndChordsFollowTheirRadialsCounterClockwise) {
  // The ellipse of the rectangle (0, 0)–(200, 200); radial points given as x, y.
  struct Case {
    int function;
    int startX, startY, endX, endY;
    const char* d;
    const char* why;
  };
  const Case cases[] = {
      {0x081A, 300, 100, 100, 0, "M200,100A100 100 0 0 0 100,0L100,100Z",
       "pie: a quarter up from the right; a radial point outside the ellipse is moved onto it"},
      {0x0817, 100, 0, 200, 100, "M100,0A100 100 0 1 0 200,100",
       "arc: three quarters from the top round to the right"},
      {0x0830, 200, 100, 200, 100, "M200,100A100 100 0 0 0 0,100A100 100 0 0 0 200,100Z",
       "chord whose radials coincide: the whole ellipse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Metafile wmf;
    wmf.record(c.function, words({c.endY, c.endX, c.startY, c.startX, 200, 200, 0, 0}));
    auto converted = convert(wmf.bytes(true));
    ASSERT_NE(converted, nullptr);
    const auto path = only(*converted, "//path");
    EXPECT_STREQ(path.attribute("d").value(), c.d);
    // Only the plain arc is left unfilled; the pie and the chord close their outline and take the
    // brush.
    EXPECT_EQ(std::string_view(path.attribute("fill").value()) == "none", c.function == 0x0817);
  }
}

// Frame y = (logical y − 1000) × 1000 / −1000, so logical (100, 900) lands at (100, 100).
// RestoreDc −1 brings back the origin saved by SaveDc, so the last line maps like the first. Each
// LineTo becomes its own path, starting at the current position left by the record before it.
TEST(SlideWmf, WindowFlipsAndSavedStatesMapPointsOntoTheFrame) {
  Metafile wmf;
  // A window with y pointing up: logical (100, 900) is 100 from the frame's top.
  wmf.record(kSetWindowOrg, words({1000, 0}))
      .record(kSetWindowExt, words({-1000, 1000}))
      .record(kMoveTo, words({900, 100}))
      .record(kLineTo, words({800, 200}))
      .record(kSaveDc, "")
      .record(kSetWindowOrg, words({0, 0}))
      .record(kRestoreDc, words({-1}))
      .record(kLineTo, words({700, 300}));
  auto converted = convert(wmf.bytes(false));
  ASSERT_NE(converted, nullptr);
  EXPECT_STREQ(converted->document.document_element().attribute("viewBox").value(),
               "0 0 1000 1000");
  const auto lines = converted->document.select_nodes("//path");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_STREQ(lines[0].node().attribute("d").value(), "M100,100L200,200");
  EXPECT_STREQ(lines[1].node().attribute("d").value(), "M200,200L300,300");

  // Without window records the placeable box is the frame, sized by its units per inch.
  Metafile boxed;
  boxed.record(kRectangle, words({0, 0, -500, -500}));
  auto framed = convert(boxed.bytes(true, {-500, -500, 500, 500}, 500));
  ASSERT_NE(framed, nullptr);
  const auto root = framed->document.document_element();
  EXPECT_STREQ(root.attribute("width").value(), "192");
  EXPECT_STREQ(root.attribute("viewBox").value(), "0 0 1000 1000");
  EXPECT_DOUBLE_EQ(only(*framed, "//rect").attribute("width").as_double(), 500);
}

TEST(SlideWmf, HostileFilesAreRefusedOrDrawnWithinTheirBytes) {
  const std::string rectangle = words({400, 300, 100, 200});
  // A single rectangle behind a placeable header, the file that the truncated cases cut from.
  const std::string valid = Metafile().record(kRectangle, rectangle).bytes(true);
  struct Case {
    std::string bytes;
    bool refused;
    std::size_t rects;  // drawn when not refused
    const char* why;
  };
  // The placeable header is 22 bytes, so cutting at 10 and at 30 breaks each header in turn.
  // Dropping the last 6 bytes removes only the end record, and the rectangle still draws. In these
  // cases, damage past the headers leaves the file accepted, and each bad record is either dropped
  // or ends the walk.
  const Case cases[] = {
      {"not a metafile at all", true, 0, "no header"},
      {valid.substr(0, 10), true, 0, "placeable header cut short"},
      {valid.substr(0, 30), true, 0, "standard header cut short"},
      {Metafile().record(kRectangle, rectangle).bytes(false), true, 0,
       "no window and no placeable box: no frame"},
      {valid.substr(0, valid.size() - 6), false, 1, "end record missing"},
      {Metafile().raw(dword(0) + words({kRectangle})).record(kRectangle, rectangle).bytes(true),
       false, 0, "record size 0 ends the walk"},
      {Metafile().raw(dword(0x7FFFFFFF) + words({kRectangle}) + rectangle).bytes(true), false, 0,
       "record size past the end"},
      {Metafile()
           .record(kSelectObject, words({0xFFFF}))
           .record(kDeleteObject, words({0xFFFF}))
           .record(kRestoreDc, words({-100}))
           .record(kRestoreDc, words({5}))
           .record(kRectangle, rectangle)
           .bytes(true),
       false, 1, "object index and saved state that do not exist"},
      {Metafile().record(kPolygon, words({30000, 0, 0, 5, 5})).bytes(true), false, 0,
       "point count past the record"},
      {Metafile().record(kTextOut, words({5000}) + "ab").bytes(true), false, 0,
       "text length past the record"},
      {Metafile().record(kExtTextOut, words({1, 1, 2, 6}) + "ab").bytes(true), false, 0,
       "clip rectangle missing"},
      {Metafile()
           .record(kCreateBrush, words({0}) + dword(0xFF) + words({0}))
           .record(kCreateBrush, words({0}) + dword(0xFF) + words({0}))
           .record(kSelectObject, words({1}))
           .record(kRectangle, rectangle)
           .bytes(true, {0, 0, 1000, 1000}, 1000, 0),
       false, 1, "header counts no objects"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    auto svg = wmfToSvg(c.bytes);
    // Refusal shows as an empty optional. Every accepted case must parse and hold exactly the
    // expected number of rects.
    EXPECT_EQ(!svg, c.refused);
    if (!svg) continue;
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(svg->c_str()));
    EXPECT_EQ(document.select_nodes("//rect").size(), c.rects);
  }
  EXPECT_FALSE(looksLikeWmf("not a metafile at all"));
  EXPECT_TRUE(looksLikeWmf(valid));
  // Past the 22-byte placeable header, the standard header alone is recognised.
  EXPECT_TRUE(looksLikeWmf(valid.substr(22)));

  // A font record holding no face name: the text is drawn in the generic family.
  Metafile faceless;
  // Nine words: height −50 and weight 400 among them, with no face-name bytes after them.
  faceless.record(0x02FB, words({-50, 0, 0, 0, 400, 0, 0, 0, 0}))
      .record(kSelectObject, words({0}))
      .record(kTextOut, words({2}) + "ok" + words({10, 10}));
  auto converted = convert(faceless.bytes(true));
  ASSERT_NE(converted, nullptr);
  EXPECT_STREQ(only(*converted, "//text").attribute("font-family").value(), "sans-serif");
}

using CorpusSweep = intake::CorpusSweep;

// Every metafile picture in the corpus decks converts to a readable drawing.
TEST_F(CorpusSweep, DeckMetafilePicturesConvert) {
  namespace fs = std::filesystem;
  const fs::path folder = corpus_ / "pptx";
  // With no deck folder the sweep has nothing to check, so it is skipped rather than passed.
  if (!fs::is_directory(folder)) GTEST_SKIP() << "skipped: no decks in the corpus";
  std::size_t converted = 0;
  std::string tableText;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".pptx") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    auto package = ooxml::ZipPackage::open(bytes);
    if (!package) continue;
    // Saved pictures are named imageN by the program that writes these decks.
    for (int n = 1; n <= 200; ++n) {
      // Names are tried from image1 to image200, and a missing name is passed over. Any name that
      // is found must be recognised, convert, parse, and draw at least one polygon, rect or text.
      const std::string name = "ppt/media/image" + std::to_string(n) + ".wmf";
      if (!package->contains(name)) continue;
      auto wmf = package->read(name);
      ASSERT_TRUE(wmf.ok()) << name;
      ASSERT_TRUE(looksLikeWmf(*wmf)) << name;
      auto svg = wmfToSvg(*wmf);
      ASSERT_TRUE(svg.has_value()) << name;
      pugi::xml_document document;
      ASSERT_TRUE(document.load_string(svg->c_str())) << name;
      EXPECT_TRUE(document.select_node("//polygon|//rect|//text")) << name;
      // Texts are joined one per line, so a heading can be searched as a whole line.
      for (const auto& text : document.select_nodes("//text"))
        tableText += std::string(text.node().text().get()) + "\n";
      ++converted;
    }
  }
  // Without any converted picture the text check below would mean nothing, so the test is skipped.
  if (converted == 0) GTEST_SKIP() << "skipped: no metafile pictures in the corpus decks";
  // The embedded table of the 4554x decks: its row headings are text of the drawing.
  EXPECT_NE(tableText.find("Legal Framework\n"), std::string::npos);
}

}  // namespace
}  // namespace quillo::slides
