#include "core/slides/render_slide.h"

#include <gtest/gtest.h>

#include <array>
#include <pugixml.hpp>

#include "core/intake/image_decode.h"
#include "core/slides/render_cache.h"
#include "core/slides/render_color.h"
#include "core/slides/render_testing_deck.h"
#include "core/slides/testing_wmf.h"
#include "core/slides/text_layout.h"
#include "core/util/base64.h"
#include "core/util/utf8.h"

namespace quillo::slides {
namespace {

using render_testing::Deck;
using render_testing::deckBytes;
using render_testing::shape;

constexpr long long kInch = 914400;
constexpr double kPixelsPerInch = 96;

struct TextElement {
  std::string text;  // all its spans' text
  double x = 0, y = 0;
  double fontSize = 0;
  std::string family;
  std::string fill;
};

struct Drawn {
  std::string svg;
  std::vector<TextElement> texts;
  pugi::xml_document document;
};

void collectTexts(const pugi::xml_node& node, std::vector<TextElement>& out) {
  for (const auto& element : node.children()) {
    if (std::string_view(element.name()) == "text") {
      TextElement text;
      text.x = element.attribute("x").as_double();
      text.y = element.attribute("y").as_double();
      text.fontSize = element.attribute("font-size").as_double();
      text.family = element.attribute("font-family").value();
      text.fill = element.attribute("fill").value();
      for (const auto& piece : element.children()) {
        if (piece.type() == pugi::node_pcdata)
          text.text += piece.value();
        else
          text.text += piece.text().get();
      }
      out.push_back(std::move(text));
    } else {
      collectTexts(element, out);
    }
  }
}

std::unique_ptr<Drawn> draw(const Deck& deck, std::size_t index = 0) {
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(deckBytes(deck));
  auto model = PresentationModel::load(bytes);
  EXPECT_TRUE(model.ok()) << (model ? "" : model.error());
  if (!model) return nullptr;
  auto drawing = renderSlide(**model, index);
  EXPECT_TRUE(drawing.ok()) << (drawing ? "" : drawing.error());
  if (!drawing) return nullptr;
  auto out = std::make_unique<Drawn>();
  out->svg = drawing->svg;
  const auto parsed = out->document.load_string(out->svg.c_str());
  EXPECT_TRUE(parsed) << parsed.description();
  collectTexts(out->document, out->texts);
  return out;
}

std::string withoutSpaces(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

// The width a line's text takes in the family and size the drawing names.
double drawnWidth(const TextElement& text) {
  RunFont font;
  const auto quote = text.family.find('\'', 1);
  font.latin = font.eastAsian = text.family.substr(1, quote - 1);
  return measureText(text.text, font, text.fontSize);
}

TEST(SlideRender, DocumentHasTheSlideSizeAndDrawsWithTheSvgDecoder) {
  Deck deck;
  deck.width = 9144000;
  deck.height = 6858000;
  deck.slides = {shape(2, kInch, kInch, 4 * kInch, kInch, {"Hello"})};
  auto drawn = draw(deck);
  ASSERT_NE(drawn, nullptr);
  const pugi::xml_node root = drawn->document.document_element();
  EXPECT_STREQ(root.attribute("viewBox").value(), "0 0 960 720");
  EXPECT_EQ(drawn->svg.find("foreignObject"), std::string::npos);
  auto bitmap = intake::decodeImage(
      std::span(reinterpret_cast<const std::uint8_t*>(drawn->svg.data()), drawn->svg.size()),
      "image/svg+xml");
  ASSERT_TRUE(bitmap.ok()) << bitmap.error();
  EXPECT_EQ(bitmap->width, 960u);
  EXPECT_EQ(bitmap->height, 720u);
}

TEST(SlideRender, LongLineWrapsIntoTextElementsWithinTheBox) {
  const std::string sentence =
      "The quick brown fox jumps over the lazy dog and keeps running far beyond the edge";
  Deck deck;
  deck.slides = {shape(2, kInch, kInch, 3 * kInch, 3 * kInch, {sentence})};
  auto drawn = draw(deck);
  ASSERT_NE(drawn, nullptr);
  ASSERT_GE(drawn->texts.size(), 2u);
  std::string joined;
  const double left = kPixelsPerInch;
  const double right = 4 * kPixelsPerInch;
  for (std::size_t i = 0; i < drawn->texts.size(); ++i) {
    const auto& text = drawn->texts[i];
    SCOPED_TRACE(text.text);
    joined += text.text;
    EXPECT_GE(text.x, left);
    EXPECT_LE(text.x + drawnWidth(text), right);
    // Lines break between words, never inside one.
    EXPECT_NE(text.text.back(), ' ');
    if (i > 0) {
      EXPECT_GT(text.y, drawn->texts[i - 1].y);
    }
  }
  EXPECT_EQ(withoutSpaces(joined), withoutSpaces(sentence));
}

TEST(SlideRender, ChineseLineBreaksBetweenIdeographs) {
  // Twenty ideographs without any space, in a box about eight ideographs wide.
  const std::string sentence = "织痕比较多个版本的文件并标出每一处改动的位置";
  Deck deck;
  deck.slides = {shape(2, kInch, kInch, 2 * kInch, 3 * kInch, {sentence})};
  auto drawn = draw(deck);
  ASSERT_NE(drawn, nullptr);
  ASSERT_GE(drawn->texts.size(), 2u);
  std::string joined;
  for (const auto& text : drawn->texts) {
    SCOPED_TRACE(text.text);
    joined += text.text;
    EXPECT_LE(text.x + drawnWidth(text), 3 * kPixelsPerInch);
    // The East-Asian face of the theme (its Simplified Chinese font) draws the ideographs.
    EXPECT_NE(text.family.find("CJK"), std::string::npos);
  }
  EXPECT_EQ(joined, sentence);
}

TEST(SlideRender, PlaceholderTakesItsBoxAndStyleFromLayoutAndMaster) {
  Deck deck;
  deck.layoutShapes =
      R"(<p:sp><p:nvSpPr><p:cNvPr id="2" name="Title"/><p:cNvSpPr/><p:nvPr><p:ph type="title"/></p:nvPr></p:nvSpPr>)"
      R"(<p:spPr><a:xfrm><a:off x="1828800" y="2743200"/><a:ext cx="5486400" cy="914400"/></a:xfrm></p:spPr>)"
      R"(<p:txBody><a:bodyPr anchor="t"/><a:lstStyle><a:lvl1pPr><a:defRPr sz="3600"/></a:lvl1pPr></a:lstStyle><a:p/></p:txBody></p:sp>)";
  deck.slides = {
      R"(<p:sp><p:nvSpPr><p:cNvPr id="2" name="Title 1"/><p:cNvSpPr/><p:nvPr><p:ph type="title"/></p:nvPr></p:nvSpPr><p:spPr/>)"
      R"(<p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang="en-US"/><a:t>Quarterly results</a:t></a:r></a:p></p:txBody></p:sp>)"};
  auto drawn = draw(deck);
  ASSERT_NE(drawn, nullptr);
  ASSERT_EQ(drawn->texts.size(), 1u);
  const auto& title = drawn->texts[0];
  EXPECT_EQ(title.text, "Quarterly results");
  // The layout's box (2 in, 3 in) plus the default inset; the layout's size, 36 points.
  EXPECT_NEAR(title.x, 2 * kPixelsPerInch + 9.6, 0.5);
  EXPECT_GT(title.y, 3 * kPixelsPerInch);
  EXPECT_LT(title.y, 4 * kPixelsPerInch);
  EXPECT_DOUBLE_EQ(title.fontSize, 48);
  // The master's title style: the theme's major face, in tx1 (dk1, black).
  EXPECT_NE(title.family.find("Serif"), std::string::npos);
  EXPECT_EQ(title.fill, "#000000");
}

TEST(SlideRender, StyleOfTheSlidesShapeBeatsTheMastersNoFill) {
  // The master's title says no fill and no line; the slide's title carries a shape style
  // (accent1 fill, lt1 line of the third width, lt1 text): the box is drawn filled and
  // outlined, its text white, as decks made from such masters show.
  Deck deck;
  deck.masterShapes =
      R"(<p:sp><p:nvSpPr><p:cNvPr id="2" name="Title"/><p:cNvSpPr/><p:nvPr><p:ph type="title"/></p:nvPr></p:nvSpPr>)"
      R"(<p:spPr><a:xfrm><a:off x="457200" y="274638"/><a:ext cx="8229600" cy="1143000"/></a:xfrm>)"
      R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:noFill/><a:ln><a:noFill/></a:ln></p:spPr>)"
      R"(<p:txBody><a:bodyPr/><a:lstStyle/><a:p/></p:txBody></p:sp>)";
  deck.slides = {
      R"(<p:sp><p:nvSpPr><p:cNvPr id="2" name="Title 1"/><p:cNvSpPr/><p:nvPr><p:ph type="title"/></p:nvPr></p:nvSpPr>)"
      R"(<p:spPr><a:xfrm><a:off x="685800" y="990600"/><a:ext cx="7772400" cy="2609850"/></a:xfrm></p:spPr>)"
      R"(<p:style><a:lnRef idx="3"><a:schemeClr val="lt1"/></a:lnRef><a:fillRef idx="1"><a:schemeClr val="accent1"/></a:fillRef>)"
      R"(<a:effectRef idx="0"><a:schemeClr val="accent1"/></a:effectRef><a:fontRef idx="minor"><a:schemeClr val="lt1"/></a:fontRef></p:style>)"
      R"(<p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang="en-US"/><a:t>Learning standards</a:t></a:r></a:p></p:txBody></p:sp>)"};
  auto drawn = draw(deck);
  ASSERT_NE(drawn, nullptr);
  ASSERT_EQ(drawn->texts.size(), 1u);
  EXPECT_EQ(drawn->texts[0].fill, "#ffffff");
  EXPECT_NE(drawn->svg.find(R"(fill="#4f81bd" stroke="#ffffff" stroke-width="4")"),
            std::string::npos)
      << drawn->svg;
}

TEST(SlideRender, GroupTransformMovesAndScalesItsChildrensBoxes) {
  // The group shows its child space (0,0)–(4 in, 4 in) in the box (1 in, 1 in)–(3 in, 3 in):
  // a child at (2 in, 2 in) lands at (2 in, 2 in) on the slide, its 2-inch box 1 inch wide.
  Deck deck;
  deck.slides = {
      R"(<p:grpSp><p:nvGrpSpPr><p:cNvPr id="5" name="g"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm>)"
      R"(<a:off x="914400" y="914400"/><a:ext cx="1828800" cy="1828800"/><a:chOff x="0" y="0"/><a:chExt cx="3657600" cy="3657600"/></a:xfrm></p:grpSpPr>)" +
      shape(6, 2 * kInch, 2 * kInch, 2 * kInch, 2 * kInch, {"Inside"},
            R"(<a:solidFill><a:srgbClr val="FF0000"/></a:solidFill>)") +
      "</p:grpSp>"};
  auto drawn = draw(deck);
  ASSERT_NE(drawn, nullptr);
  ASSERT_EQ(drawn->texts.size(), 1u);
  EXPECT_NEAR(drawn->texts[0].x, 2 * kPixelsPerInch + 9.6, 0.5);
  EXPECT_GT(drawn->texts[0].y, 2 * kPixelsPerInch);
  EXPECT_LT(drawn->texts[0].y, 2.5 * kPixelsPerInch);
  // The red box is the child's box, mapped: 96 pixels square at (192, 192).
  EXPECT_NE(drawn->svg.find(R"(<path d="M0 0H96V96H0Z" fill="#ff0000")"), std::string::npos);
  EXPECT_NE(drawn->svg.find("translate(192 192)"), std::string::npos);
}

TEST(SlideRender, TableCellsBecomeTextElementsInTheirColumnsAndRows) {
  Deck deck;
  const auto cell = [](const std::string& text) {
    return "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\"/><a:t>" + text +
           "</a:t></a:r></a:p></a:txBody><a:tcPr/></a:tc>";
  };
  deck.slides = {
      R"(<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="4" name="t"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr>)"
      R"(<p:xfrm><a:off x="914400" y="914400"/><a:ext cx="3657600" cy="740664"/></p:xfrm><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/table">)"
      R"(<a:tbl><a:tblPr firstRow="1" bandRow="1"><a:tableStyleId>{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}</a:tableStyleId></a:tblPr><a:tblGrid><a:gridCol w="1828800"/><a:gridCol w="1828800"/></a:tblGrid>)"
      R"(<a:tr h="370332">)" +
      cell("Name") + cell("Value") + R"(</a:tr><a:tr h="370332">)" + cell("alpha") + cell("") +
      "</a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>"};
  // The deck's defaults name a face of their own; the table style's theme body font wins.
  deck.defaultTextStyle =
      R"(<a:lvl1pPr><a:defRPr><a:latin typeface="DejaVu Serif"/></a:defRPr></a:lvl1pPr>)";
  auto drawn = draw(deck);
  ASSERT_NE(drawn, nullptr);
  ASSERT_EQ(drawn->texts.size(), 3u);
  EXPECT_EQ(drawn->texts[0].text, "Name");
  EXPECT_EQ(drawn->texts[1].text, "Value");
  EXPECT_EQ(drawn->texts[2].text, "alpha");
  EXPECT_LT(drawn->texts[0].x, 3 * kPixelsPerInch);  // first column
  EXPECT_GE(drawn->texts[1].x, 3 * kPixelsPerInch);  // second column
  EXPECT_NEAR(drawn->texts[0].y, drawn->texts[1].y, 0.01);
  EXPECT_GT(drawn->texts[2].y, drawn->texts[0].y);
  for (const auto& text : drawn->texts) EXPECT_EQ(text.family, "'DejaVu Sans', sans-serif");
  // The style's first row: bold white text on the accent colour.
  EXPECT_EQ(drawn->texts[0].fill, "#ffffff");
  EXPECT_NE(drawn->svg.find("fill=\"#4f81bd\""), std::string::npos);
}

TEST(SlideRender, BulletsAreOutlinesAndAutofitShrinksText) {
  Deck deck;
  deck.slides = {
      R"(<p:sp><p:nvSpPr><p:cNvPr id="3" name="Body"/><p:cNvSpPr/><p:nvPr><p:ph idx="1"/></p:nvPr></p:nvSpPr>)"
      R"(<p:spPr><a:xfrm><a:off x="914400" y="914400"/><a:ext cx="5486400" cy="3657600"/></a:xfrm></p:spPr>)"
      R"(<p:txBody><a:bodyPr><a:normAutofit fontScale="50000"/></a:bodyPr><a:lstStyle/>)"
      R"(<a:p><a:r><a:rPr lang="en-US"/><a:t>First point</a:t></a:r></a:p>)"
      R"(<a:p><a:pPr marL="457200" indent="-457200"><a:buAutoNum type="arabicPeriod"/></a:pPr><a:r><a:rPr lang="en-US"/><a:t>Numbered</a:t></a:r></a:p></p:txBody></p:sp>)"};
  auto drawn = draw(deck);
  ASSERT_NE(drawn, nullptr);
  ASSERT_EQ(drawn->texts.size(), 2u);
  // Only the paragraphs' own text is text; the bullet and the number are drawn as paths.
  EXPECT_EQ(drawn->texts[0].text, "First point");
  EXPECT_EQ(drawn->texts[1].text, "Numbered");
  // The master's body style is 28 points; the autofit halves it.
  EXPECT_NEAR(drawn->texts[0].fontSize, 28 * 96.0 / 72 / 2, 0.01);
  // Hanging indents: the text starts at the margin, right of its bullet.
  EXPECT_NEAR(drawn->texts[0].x, kPixelsPerInch + 9.6 + 24, 0.5);
  EXPECT_NEAR(drawn->texts[1].x, kPixelsPerInch + 9.6 + 48, 0.5);
  std::size_t paths = 0;
  for (std::size_t at = drawn->svg.find("<path d=\"M"); at != std::string::npos;
       at = drawn->svg.find("<path d=\"M", at + 1))
    ++paths;
  EXPECT_EQ(paths, 2u);
}

TEST(SlideRender, BulletWrittenTwiceIsDrawnOnce) {
  // Diagram styles write their bullet character twice; one bullet is shown.
  const auto bulleted = [](const char* character) {
    return std::string(
               R"(<p:sp><p:nvSpPr><p:cNvPr id="3" name="b"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>)"
               R"(<p:spPr><a:xfrm><a:off x="914400" y="914400"/><a:ext cx="3657600" cy="914400"/></a:xfrm></p:spPr>)"
               R"(<p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:pPr marL="171450" indent="-171450"><a:buChar char=")") +
           character +
           R"("/></a:pPr><a:r><a:rPr lang="en-US" sz="1700"/><a:t>Introduce</a:t></a:r></a:p></p:txBody></p:sp>)";
  };
  Deck deck;
  deck.slides = {bulleted("\xE2\x80\xA2\xE2\x80\xA2"), bulleted("\xE2\x80\xA2")};
  std::vector<std::string> bullets;
  for (std::size_t slide : {0u, 1u}) {
    auto drawn = draw(deck, slide);
    ASSERT_NE(drawn, nullptr);
    const pugi::xpath_node_set paths = drawn->document.select_nodes("//path");
    ASSERT_EQ(paths.size(), 1u);
    bullets.emplace_back(paths.first().node().attribute("d").value());
    ASSERT_EQ(drawn->texts.size(), 1u);
    EXPECT_NEAR(drawn->texts[0].x, kPixelsPerInch + 9.6 + 18, 0.5);
  }
  EXPECT_FALSE(bullets[0].empty());
  EXPECT_EQ(bullets[0], bullets[1]);
}

TEST(SlideRender, PictureBulletIsDrawnFromTheSlidesPicture) {
  static constexpr char kPng[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0";
  Deck deck;
  deck.extraParts = {{"ppt/media/image1.png", std::string(kPng, sizeof kPng - 1)}};
  deck.slideRelationships = render_testing::relationship("rId7", "image", "../media/image1.png");
  deck.slides = {
      R"(<p:sp><p:nvSpPr><p:cNvPr id="3" name="b"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>)"
      R"(<p:spPr><a:xfrm><a:off x="914400" y="914400"/><a:ext cx="3657600" cy="914400"/></a:xfrm></p:spPr>)"
      R"(<p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:pPr marL="342900" indent="-342900"><a:buSzPct val="75000"/>)"
      R"(<a:buBlip><a:blip r:embed="rId7"/></a:buBlip></a:pPr><a:r><a:rPr lang="en-US" sz="2400"/><a:t>Science</a:t></a:r></a:p></p:txBody></p:sp>)"};
  auto drawn = draw(deck);
  ASSERT_NE(drawn, nullptr);
  // The picture stands for the bullet: no glyph is drawn, and the text is only the paragraph's.
  EXPECT_FALSE(drawn->document.select_node("//path"));
  ASSERT_EQ(drawn->texts.size(), 1u);
  EXPECT_EQ(drawn->texts[0].text, "Science");
  const pugi::xpath_node image = drawn->document.select_node("//image");
  ASSERT_TRUE(image);
  // A square of the bullet's size (75 % of 24 points) at the first line's indent, left of the
  // text, which hangs at the margin; its middle a third of the text's size above the baseline.
  const double size = 24 * 96.0 / 72 * 0.75;
  EXPECT_NEAR(image.node().attribute("width").as_double(), size, 0.01);
  EXPECT_NEAR(image.node().attribute("height").as_double(), size, 0.01);
  EXPECT_NEAR(image.node().attribute("x").as_double(), kPixelsPerInch + 9.6, 0.01);
  EXPECT_NEAR(drawn->texts[0].x, kPixelsPerInch + 9.6 + 36, 0.5);
  const double middle =
      image.node().attribute("y").as_double() + image.node().attribute("height").as_double() / 2;
  EXPECT_NEAR(middle, drawn->texts[0].y - 32.0 / 3, 0.01);
}

TEST(SlideRender, PictureIsEmbeddedAndCropped) {
  // A PNG signature is all the renderer checks before embedding the picture.
  static constexpr char kPng[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0";
  const std::string png(kPng, sizeof kPng - 1);
  Deck deck;
  deck.extraParts = {{"ppt/media/image1.png", png}};
  deck.slideRelationships = render_testing::relationship("rId7", "image", "../media/image1.png");
  deck.slides = {
      R"(<p:pic><p:nvPicPr><p:cNvPr id="4" name="p"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed="rId7"/>)"
      R"(<a:srcRect l="50000"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>)"
      R"(<p:spPr><a:xfrm><a:off x="914400" y="914400"/><a:ext cx="914400" cy="914400"/></a:xfrm><a:prstGeom prst="rect"/></p:spPr></p:pic>)"};
  auto drawn = draw(deck);
  ASSERT_NE(drawn, nullptr);
  const pugi::xpath_node image = drawn->document.select_node("//image");
  ASSERT_TRUE(image);
  EXPECT_TRUE(std::string_view(image.node().attribute("xlink:href").value())
                  .starts_with("data:image/png;base64,"));
  // Half the picture is cropped from the left: the whole picture is twice the box, shifted left.
  EXPECT_DOUBLE_EQ(image.node().attribute("width").as_double(), 192);
  EXPECT_DOUBLE_EQ(image.node().attribute("x").as_double(), 0);
}

TEST(SlideRender, MetafilePictureIsDrawnAsAnEmbeddedSvg) {
  using testing_wmf::dword;
  using testing_wmf::words;
  // A red box the size of the picture, with a word of text at its right.
  testing_wmf::Metafile wmf;
  wmf.record(0x02FC, words({0}) + dword(0x000000FF) + words({0}))  // red brush
      .record(0x02FA, words({5, 0, 0}) + dword(0))                 // null pen
      .record(0x012D, words({0}))
      .record(0x012D, words({1}))
      .record(0x041B, words({1000, 2000, 0, 0}))
      .font(-200, 400, false, false, 0, "Arial")
      .record(0x012D, words({2}))
      .record(0x0102, words({1}))
      .record(0x0521, words({5}) + "Total" + std::string(1, '\0') + words({400, 1500}));
  Deck deck;
  deck.extraParts = {{"ppt/media/image2.wmf", wmf.bytes(true, {0, 0, 2000, 1000}, 1000)}};
  deck.slideRelationships = render_testing::relationship("rId7", "image", "../media/image2.wmf");
  deck.slides = {
      R"(<p:pic><p:nvPicPr><p:cNvPr id="4" name="p"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed="rId7"/>)"
      R"(<a:stretch><a:fillRect/></a:stretch></p:blipFill>)"
      R"(<p:spPr><a:xfrm><a:off x="914400" y="914400"/><a:ext cx="1828800" cy="914400"/></a:xfrm><a:prstGeom prst="rect"/></p:spPr></p:pic>)"};
  auto drawn = draw(deck);
  ASSERT_NE(drawn, nullptr);
  const pugi::xpath_node image = drawn->document.select_node("//image");
  ASSERT_TRUE(image);
  const std::string_view href = image.node().attribute("xlink:href").value();
  constexpr std::string_view kPrefix = "data:image/svg+xml;base64,";
  ASSERT_TRUE(href.starts_with(kPrefix)) << href.substr(0, 40);
  const auto svg = base64Decode(href.substr(kPrefix.size()));
  ASSERT_TRUE(svg.has_value());
  pugi::xml_document picture;
  ASSERT_TRUE(picture.load_buffer(svg->data(), svg->size()));
  EXPECT_STREQ(picture.select_node("//text").node().text().get(), "Total");
  EXPECT_DOUBLE_EQ(image.node().attribute("width").as_double(), 192);

  // The slide's SVG decoder draws the embedded SVG: the picture's box is red, beside it white.
  auto bitmap = intake::decodeImage(
      std::span(reinterpret_cast<const std::uint8_t*>(drawn->svg.data()), drawn->svg.size()),
      "image/svg+xml");
  ASSERT_TRUE(bitmap.ok()) << bitmap.error();
  const auto pixel = [&](unsigned x, unsigned y) {
    const std::size_t at = (std::size_t{y} * bitmap->width + x) * 4;
    return std::array<int, 3>{bitmap->rgba[at], bitmap->rgba[at + 1], bitmap->rgba[at + 2]};
  };
  EXPECT_EQ(pixel(110, 170), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(pixel(300, 170), (std::array<int, 3>{255, 255, 255}));
}

TEST(SlideRender, PictureFillIsClippedToTheShapesOutline) {
  static constexpr char kPng[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0";
  Deck deck;
  deck.extraParts = {{"ppt/media/image1.png", std::string(kPng, sizeof kPng - 1)}};
  deck.slideRelationships = render_testing::relationship("rId7", "image", "../media/image1.png");
  const auto filled = [](const char* geometry) {
    return std::string(
               R"(<p:sp><p:nvSpPr><p:cNvPr id="4" name="e"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>)"
               R"(<a:xfrm><a:off x="914400" y="914400"/><a:ext cx="914400" cy="914400"/></a:xfrm><a:prstGeom prst=")") +
           geometry +
           R"("><a:avLst/></a:prstGeom><a:blipFill><a:blip r:embed="rId7"/><a:stretch><a:fillRect/></a:stretch></a:blipFill></p:spPr></p:sp>)";
  };
  deck.slides = {filled("ellipse")};
  auto drawn = draw(deck);
  ASSERT_NE(drawn, nullptr);
  const pugi::xpath_node image = drawn->document.select_node("//image");
  ASSERT_TRUE(image);
  const std::string clip = image.parent().attribute("clip-path").value();
  ASSERT_TRUE(clip.starts_with("url(#"));
  const std::string id = clip.substr(5, clip.size() - 6);
  const pugi::xpath_node shape =
      drawn->document.select_node(("//clipPath[@id='" + id + "']/*").c_str());
  ASSERT_TRUE(shape);
  // The ellipse's outline, curves and all, placed at the shape's box (not the box itself).
  EXPECT_STREQ(shape.node().name(), "path");
  EXPECT_NE(std::string_view(shape.node().attribute("d").value()).find_first_of("CA"),
            std::string_view::npos);
  EXPECT_STREQ(shape.node().attribute("transform").value(), "translate(96 96)");
}

TEST(SlideRender, LinesSitOnFontIndependentBaselines) {
  // Single spacing is 1.2 sizes per line and the first baseline one size below the inset,
  // whichever font draws the line.
  Deck deck;
  const std::string size24 = R"(<a:rPr lang="en-US" sz="2400"/>)";
  deck.slides = {
      shape(2, kInch, kInch, 6 * kInch, 3 * kInch, {"Latin line", "Second line"}, "", size24) +
      shape(3, 7 * kInch, kInch, 4 * kInch, 3 * kInch, {"中文标题"}, "", size24)};
  auto drawn = draw(deck);
  ASSERT_NE(drawn, nullptr);
  ASSERT_EQ(drawn->texts.size(), 3u);
  const double size = 24 * 96.0 / 72;
  const double firstBaseline = kPixelsPerInch + 4.8 + size;
  EXPECT_NEAR(drawn->texts[0].y, firstBaseline, 0.01);
  EXPECT_NEAR(drawn->texts[1].y - drawn->texts[0].y, 1.2 * size, 0.01);
  EXPECT_NEAR(drawn->texts[2].y, firstBaseline, 0.01);
}

TEST(SlideRender, LineOfOnlyABreakKeepsTheBreaksHeight) {
  // An empty run, a break, the text, a break: the text is the middle of three 24-point lines,
  // and the empty lines hold their place when the body is centred or shrunk.
  const std::string run = R"(<a:rPr lang="en-US" sz="2400"/>)";
  const std::string paragraph = "<a:p><a:r>" + run + "<a:t/></a:r><a:br>" + run + "</a:br><a:r>" +
                                run + "<a:t>Middle</a:t></a:r><a:br>" + run +
                                "</a:br><a:endParaRPr lang=\"en-US\" sz=\"2400\"/></a:p>";
  const auto body = [&](int id, long long x, const std::string& bodyPr) {
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) +
           "\" name=\"b\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"" +
           std::to_string(x) +
           "\" y=\"914400\"/><a:ext cx=\"2743200\" cy=\"914400\"/></a:xfrm></p:spPr><p:txBody>" +
           bodyPr + "<a:lstStyle/>" + paragraph + "</p:txBody></p:sp>";
  };
  Deck deck;
  deck.slides = {body(2, kInch, R"(<a:bodyPr anchor="t"/>)") +
                 body(3, 5 * kInch, R"(<a:bodyPr anchor="ctr"><a:normAutofit/></a:bodyPr>)")};
  auto drawn = draw(deck);
  ASSERT_NE(drawn, nullptr);
  ASSERT_EQ(drawn->texts.size(), 2u);
  const double size = 24 * 96.0 / 72;
  // Top-anchored: the text's baseline is one line and one size below the inset.
  EXPECT_NEAR(drawn->texts[0].y, kPixelsPerInch + 4.8 + 1.2 * size + size, 0.01);
  // Three lines do not fit an inch: shrunk until they do, the middle line at the box's middle.
  const double shrunk = drawn->texts[1].fontSize;
  EXPECT_LT(shrunk, 0.9 * size);
  EXPECT_LE(3 * 1.2 * shrunk, kPixelsPerInch - 9.6 + 0.01);
  const double middle = 1.5 * kPixelsPerInch;
  EXPECT_NEAR(drawn->texts[1].y - shrunk / 2 + 0.1 * shrunk, middle, 0.5);
}

TEST(SlideRender, TextBlocksCentredInTheirBoxes) {
  // Lines in boxes four inches wide. Sized to the text and unwrapped, the left-aligned block
  // of lines is centred (the longer line fills it, the shorter starts at its left); a box that
  // wraps, or is not sized to its text, starts its lines at the left inset. Centred lines of
  // a block centred in its box stay centred on the box's middle.
  const auto box = [](int id, long long y, const std::string& bodyPr, const std::string& pPr) {
    std::string body = "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) +
                       "\" name=\"b\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>"
                       "<a:off x=\"914400\" y=\"" +
                       std::to_string(y) +
                       "\"/><a:ext cx=\"3657600\" cy=\"914400\"/></a:xfrm></p:spPr><p:txBody>" +
                       bodyPr + "<a:lstStyle/>";
    for (const char* text : {"A longer first line", "Short"})
      body += "<a:p>" + pPr + R"(<a:r><a:rPr lang="en-US" sz="1800"/><a:t>)" + text +
              "</a:t></a:r></a:p>";
    return body + "</p:txBody></p:sp>";
  };
  Deck deck;
  deck.slides = {box(2, kInch, R"(<a:bodyPr wrap="none"><a:spAutoFit/></a:bodyPr>)", "") +
                 box(3, 3 * kInch, R"(<a:bodyPr wrap="none"/>)", "") +
                 box(4, 5 * kInch, R"(<a:bodyPr wrap="square"><a:spAutoFit/></a:bodyPr>)", "") +
                 box(5, 6 * kInch, R"(<a:bodyPr anchorCtr="1"/>)", R"(<a:pPr algn="ctr"/>)")};
  auto drawn = draw(deck);
  ASSERT_NE(drawn, nullptr);
  ASSERT_EQ(drawn->texts.size(), 8u);
  const double inset = 9.6;
  const double innerWidth = 4 * kPixelsPerInch - 2 * inset;
  const double longest = drawnWidth(drawn->texts[0]);
  const double centred = kPixelsPerInch + inset + (innerWidth - longest) / 2;
  EXPECT_NEAR(drawn->texts[0].x, centred, 0.05);
  EXPECT_NEAR(drawn->texts[1].x, centred, 0.05);
  for (std::size_t i = 2; i < 6; ++i) EXPECT_NEAR(drawn->texts[i].x, kPixelsPerInch + inset, 0.05);
  for (std::size_t i = 6; i < 8; ++i)
    EXPECT_NEAR(drawn->texts[i].x + drawnWidth(drawn->texts[i]) / 2, 3 * kPixelsPerInch, 0.05);
}

TEST(SlideRender, ShrinkOnOverflowTextIsMadeSmallerUntilItFits) {
  // Four 28-point lines in a box one inch high: the saved 90 % is not enough.
  Deck deck;
  std::string body =
      R"(<p:sp><p:nvSpPr><p:cNvPr id="3" name="Body"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>)"
      R"(<p:spPr><a:xfrm><a:off x="914400" y="914400"/><a:ext cx="5486400" cy="914400"/></a:xfrm></p:spPr>)"
      R"(<p:txBody><a:bodyPr><a:normAutofit fontScale="90000"/></a:bodyPr><a:lstStyle/>)";
  for (const char* text : {"One", "Two", "Three", "Four"})
    body += std::string(R"(<a:p><a:r><a:rPr lang="en-US" sz="2800"/><a:t>)") + text +
            "</a:t></a:r></a:p>";
  deck.slides = {body + "</p:txBody></p:sp>"};
  auto drawn = draw(deck);
  ASSERT_NE(drawn, nullptr);
  ASSERT_EQ(drawn->texts.size(), 4u);
  const double size = drawn->texts[0].fontSize;
  EXPECT_LT(size, 28 * 96.0 / 72 * 0.9);
  // The lines fill the box, the last one's foot at most at the bottom inset.
  const double bottom = 2 * kPixelsPerInch - 4.8;
  EXPECT_LE(drawn->texts[3].y + 0.2 * size, bottom + 0.01);
  EXPECT_GT(drawn->texts[3].y + 0.2 * size, bottom - 0.05 * kPixelsPerInch);
}

TEST(SlideRender, EmptyParagraphsAfterTheTextDoNotMakeItShrink) {
  // Two 28-point lines fit the box an inch and a quarter high; three empty paragraphs after them
  // would not. Empty paragraphs between lines still count.
  const auto body = [](int id, long long x, const std::vector<const char*>& texts) {
    std::string out = "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) +
                      "\" name=\"b\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"" +
                      std::to_string(x) +
                      "\" y=\"914400\"/><a:ext cx=\"2743200\" cy=\"1143000\"/></a:xfrm></p:spPr>"
                      "<p:txBody><a:bodyPr><a:normAutofit/></a:bodyPr><a:lstStyle/>";
    for (const char* text : texts)
      out += std::string(R"(<a:p><a:r><a:rPr lang="en-US" sz="2800"/><a:t>)") + text +
             R"(</a:t></a:r><a:endParaRPr lang="en-US" sz="2800"/></a:p>)";
    return out + "</p:txBody></p:sp>";
  };
  Deck deck;
  deck.slides = {body(2, kInch, {"One", "Two", "", "", ""}) +
                 body(3, 5 * kInch, {"One", "", "", "", "Two"})};
  auto drawn = draw(deck);
  ASSERT_NE(drawn, nullptr);
  ASSERT_EQ(drawn->texts.size(), 4u);
  EXPECT_NEAR(drawn->texts[0].fontSize, 28 * 96.0 / 72, 0.01);
  EXPECT_NEAR(drawn->texts[1].fontSize, 28 * 96.0 / 72, 0.01);
  EXPECT_LT(drawn->texts[2].fontSize, 0.6 * 28 * 96.0 / 72);
  EXPECT_LE(drawn->texts[3].y + 0.2 * drawn->texts[3].fontSize, 2.25 * kPixelsPerInch - 4.8 + 0.01);
}

TEST(SlideRender, VerticalTableCellTextIsTurnedAndKeepsTheRowHeight) {
  Deck deck;
  const auto cell = [](const std::string& text, const std::string& properties) {
    return "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\"/><a:t>" + text +
           "</a:t></a:r></a:p></a:txBody><a:tcPr" + properties + "/></a:tc>";
  };
  const auto table = [&](const std::string& vert) {
    return R"(<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="4" name="t"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr>)"
           R"(<p:xfrm><a:off x="914400" y="914400"/><a:ext cx="1828800" cy="1828800"/></p:xfrm><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/table">)"
           R"(<a:tbl><a:tblPr/><a:tblGrid><a:gridCol w="365760"/><a:gridCol w="1463040"/></a:tblGrid><a:tr h="1828800">)" +
           cell("a b c d e f g h", vert) + cell("x", "") + R"(</a:tr><a:tr h="370332">)" +
           cell("b", "") + cell("c", "") +
           "</a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
  };
  for (const auto& [vert, angle] :
       {std::pair{" vert=\"vert\"", "rotate(90 "}, std::pair{" vert=\"vert270\"", "rotate(-90 "}}) {
    SCOPED_TRACE(vert);
    deck.slides = {table(vert)};
    auto drawn = draw(deck);
    ASSERT_NE(drawn, nullptr);
    ASSERT_EQ(drawn->texts.size(), 4u);
    // The narrow first cell's text stays one line, turned a quarter about the cell's centre.
    EXPECT_EQ(drawn->texts[0].text, "a b c d e f g h");
    const pugi::xpath_node turned = drawn->document.select_node("//g[text]");
    ASSERT_TRUE(turned);
    EXPECT_TRUE(std::string_view(turned.node().attribute("transform").value()).starts_with(angle));
    // The first row keeps its two inches (the words one per line would need more): the
    // second row's text starts right below it.
    EXPECT_LT(drawn->texts[2].y, 3 * kPixelsPerInch + 30);
  }
}

TEST(SlideRender, EmbeddedObjectShowsItsSavedPicture) {
  static constexpr char kPng[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0";
  const std::string png(kPng, sizeof kPng - 1);
  const std::string frameStart =
      R"(<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="5" name="Object 5"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr>)"
      R"(<p:xfrm><a:off x="914400" y="914400"/><a:ext cx="1828800" cy="914400"/></p:xfrm><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/presentationml/2006/ole">)";
  const std::string frameEnd = "</a:graphicData></a:graphic></p:graphicFrame>";
  // Saved the older way: the picture is named by the object's shape in the legacy drawing.
  Deck legacy;
  legacy.extraParts = {
      {"ppt/media/image1.png", png},
      {"ppt/drawings/vmlDrawing1.vml",
       R"(<xml xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office">)"
       R"(<v:shape id="_x0000_s9"><v:imagedata o:relid="rId3"/></v:shape>)"
       R"(<v:shape id="_x0000_s5"><v:imagedata o:relid="rId1"/></v:shape></xml>)"},
      {"ppt/drawings/_rels/vmlDrawing1.vml.rels",
       render_testing::relationships(
           render_testing::relationship("rId1", "image", "../media/image1.png"))}};
  legacy.slideRelationships =
      render_testing::relationship("rId5", "vmlDrawing", "../drawings/vmlDrawing1.vml");
  legacy.slides = {frameStart +
                   R"(<p:oleObj spid="_x0000_s5" name="Photo" r:id="rId9"><p:embed/></p:oleObj>)" +
                   frameEnd};
  // Saved as alternate content: the branch holding a picture of its own.
  Deck alternate;
  alternate.extraParts = {{"ppt/media/image1.png", png}};
  alternate.slideRelationships =
      render_testing::relationship("rId7", "image", "../media/image1.png");
  alternate.slides = {
      frameStart +
      R"(<mc:AlternateContent xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"><mc:Choice Requires="v"><p:oleObj spid="_x0000_s5" r:id="rId9"><p:embed/></p:oleObj></mc:Choice>)"
      R"(<mc:Fallback><p:oleObj r:id="rId9"><p:embed/><p:pic><p:nvPicPr><p:cNvPr id="5" name="Object 5"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed="rId7"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>)"
      R"(<p:spPr><a:xfrm><a:off x="914400" y="914400"/><a:ext cx="1828800" cy="914400"/></a:xfrm></p:spPr></p:pic></p:oleObj></mc:Fallback></mc:AlternateContent>)" +
      frameEnd};
  for (const Deck* deck : {&legacy, &alternate}) {
    auto drawn = draw(*deck);
    ASSERT_NE(drawn, nullptr);
    const pugi::xpath_node_set images = drawn->document.select_nodes("//image");
    ASSERT_EQ(images.size(), 1u);
    const pugi::xml_node image = images.first().node();
    EXPECT_TRUE(std::string_view(image.attribute("xlink:href").value())
                    .starts_with("data:image/png;base64,"));
    EXPECT_DOUBLE_EQ(image.attribute("x").as_double(), 96);
    EXPECT_DOUBLE_EQ(image.attribute("y").as_double(), 96);
    EXPECT_DOUBLE_EQ(image.attribute("width").as_double(), 192);
    EXPECT_DOUBLE_EQ(image.attribute("height").as_double(), 96);
  }
}

TEST(SlideColor, SchemeColoursAndModifiers) {
  ColorContext context;
  pugi::xml_document theme;
  theme.load_string(render_testing::theme().c_str());
  readColorScheme(theme.document_element(), context);
  struct Case {
    const char* reason;
    const char* xml;
    const char* hex;
    double alpha;
  } cases[] = {
      {"tx1 maps to dk1", R"(<a:schemeClr val="tx1"/>)", "#000000", 1},
      {"bg2 maps to lt2", R"(<a:schemeClr val="bg2"/>)", "#eeece1", 1},
      {"lumMod darkens in HSL", R"(<a:srgbClr val="FFFFFF"><a:lumMod val="50000"/></a:srgbClr>)",
       "#808080", 1},
      {"lumMod and lumOff lighten",
       R"(<a:schemeClr val="accent1"><a:lumMod val="20000"/><a:lumOff val="80000"/></a:schemeClr>)",
       "#dce6f2", 1},
      {"shade works on linear light",
       R"(<a:srgbClr val="FFFFFF"><a:shade val="50000"/></a:srgbClr>)", "#bcbcbc", 1},
      {"between gamma and invGamma a shade scales the stored values",
       R"(<a:srgbClr val="0066CC"><a:gamma/><a:shade val="46275"/><a:invGamma/></a:srgbClr>)",
       "#002f5e", 1},
      {"tint mixes with white", R"(<a:srgbClr val="000000"><a:tint val="50000"/></a:srgbClr>)",
       "#bcbcbc", 1},
      {"alpha is kept apart", R"(<a:srgbClr val="FF0000"><a:alpha val="25000"/></a:srgbClr>)",
       "#ff0000", 0.25},
      {"system colour's last value", R"(<a:sysClr val="windowText" lastClr="112233"/>)", "#112233",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    pugi::xml_document element;
    element.load_string(c.xml);
    const auto color = colorOf(element.document_element(), context);
    ASSERT_TRUE(color.has_value());
    EXPECT_EQ(hexColor(*color), c.hex);
    EXPECT_DOUBLE_EQ(color->a, c.alpha);
  }
  pugi::xml_document unknown;
  unknown.load_string(R"(<a:schemeClr val="nothing"/>)");
  EXPECT_FALSE(colorOf(unknown.document_element(), context).has_value());
}

TEST(SlideRender, HostilePackagesFailOrStayBounded) {
  // Not a ZIP, and a ZIP without a presentation.
  const std::vector<std::uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'};
  EXPECT_FALSE(
      PresentationModel::load(std::make_shared<const std::vector<std::uint8_t>>(text)).ok());
  EXPECT_FALSE(PresentationModel::load(std::make_shared<const std::vector<std::uint8_t>>(
                                           ooxml::testing::zipOf({{"a.txt", "a"}})))
                   .ok());

  // Groups nested ten thousand deep, then a shape after them: the depth is bounded, and the
  // drawing still comes back with the rest of the slide.
  std::string nested;
  for (int i = 0; i < 10000; ++i)
    nested +=
        R"(<p:grpSp><p:nvGrpSpPr><p:cNvPr id="9" name="g"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>)";
  nested += shape(3, 0, 0, kInch, kInch, {"deep"});
  for (int i = 0; i < 10000; ++i) nested += "</p:grpSp>";
  Deck deck;
  deck.slides = {nested + shape(4, kInch, kInch, kInch, kInch, {"after"}), "", ""};
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(deckBytes(deck));
  auto model = PresentationModel::load(bytes);
  ASSERT_TRUE(model.ok()) << model.error();
  auto drawing = renderSlide(**model, 0);
  ASSERT_TRUE(drawing.ok());
  EXPECT_EQ(drawing->svg.find(">deep<"), std::string::npos);
  EXPECT_NE(drawing->svg.find(">after<"), std::string::npos);
  EXPECT_FALSE(renderSlide(**model, 3).ok());

  // A slide part with a foreign root fails alone; the other slides draw.
  auto parts = render_testing::deckParts(deck);
  for (auto& [name, content] : parts)
    if (name == "ppt/slides/slide2.xml") content = R"(<?xml version="1.0"?><html/>)";
  auto mixed = PresentationModel::load(
      std::make_shared<const std::vector<std::uint8_t>>(ooxml::testing::zipOf(parts)));
  ASSERT_TRUE(mixed.ok());
  EXPECT_FALSE(renderSlide(**mixed, 1).ok());
  EXPECT_TRUE(renderSlide(**mixed, 2).ok());
}

TEST(SlideRender, ControlCharactersInTextKeepTheDocumentReadable) {
  Deck deck;
  deck.slides = {shape(2, kInch, kInch, 4 * kInch, kInch, {"a&#x1;b &lt;c&gt; &amp; \"d\""})};
  auto drawn = draw(deck);
  ASSERT_NE(drawn, nullptr);
  ASSERT_EQ(drawn->texts.size(), 1u);
  EXPECT_EQ(drawn->texts[0].text, "ab <c> & \"d\"");
}

TEST(DrawingCache, ParsesADeckOnceAndDrawsEachSlideOnce) {
  Deck deck;
  deck.slides = {shape(2, kInch, kInch, kInch, kInch, {"one"}),
                 shape(2, kInch, kInch, kInch, kInch, {"two"})};
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(deckBytes(deck));
  DrawingCache cache;
  auto first = cache.model("v1", "main", bytes);
  auto again = cache.model("v1", "main", bytes);
  ASSERT_TRUE(first.ok() && again.ok());
  EXPECT_EQ(first->get(), again->get());
  auto a = cache.draw("v1", "main", bytes, 1);
  auto b = cache.draw("v1", "main", bytes, 1);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a->svg.get(), b->svg.get());
  EXPECT_NE(std::string(a->svg->begin(), a->svg->end()).find(">two<"), std::string::npos);
  EXPECT_FALSE(cache.draw("v1", "main", bytes, 2).ok());

  // Other bytes under the same id (a version read again) start afresh; release drops it.
  auto other = std::make_shared<const std::vector<std::uint8_t>>(*bytes);
  auto fresh = cache.model("v1", "main", other);
  ASSERT_TRUE(fresh.ok());
  EXPECT_NE(fresh->get(), first->get());
  cache.release({"v1"});
  EXPECT_EQ(cache.size(), 0u);
  ASSERT_TRUE(cache.draw("v3", "compare-1", bytes, 0).ok());
  cache.releaseOwner("main");
  EXPECT_EQ(cache.size(), 1u);
  cache.releaseOwner("compare-1");
  EXPECT_EQ(cache.size(), 0u);

  const std::vector<std::uint8_t> junk = {1, 2, 3};
  EXPECT_FALSE(
      cache.draw("v2", "main", std::make_shared<const std::vector<std::uint8_t>>(junk), 0).ok());
}

}  // namespace
}  // namespace quillo::slides
