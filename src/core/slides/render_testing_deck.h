// File: testing_deck.h
//
// Tests only: a .pptx written from its parts' XML, so a test shows exactly the markup it is
// about. One master with one layout; every slide uses them. Shape trees are given as the
// children of `p:spTree`; `shape()` writes a text box.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/ooxml/testing_zip.h"

namespace quillo::slides::render_testing {

// Starts with a space so it can be appended straight after an element name, as in "<p:sld" +
// kNamespaces + ">"; it declares the a, r and p prefixes that every generated part uses.
inline constexpr const char* kNamespaces =
    R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
    R"( xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main")";

// relationship() appends a short type name to this base; for example, "slide" becomes the full
// slide relationship type URI.
inline constexpr const char* kRelationshipBase =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Everything deckParts writes comes from these fields; the defaults give a 16:9 deck with no
// shapes and no slides.
struct Deck {
  // At 914400 EMU per inch, the default size is 13.333 × 7.5 inches.
  long long width = 12192000;  // EMU (13.333 in)
  long long height = 6858000;
  // Slide i (from zero) is written as ppt/slides/slide(i+1).xml; each string goes inside p:spTree
  // after the group shape's own properties.
  std::vector<std::string> slides;  // spTree contents
  // The children of the single layout's spTree; masterShapes plays the same role for the master.
  std::string layoutShapes;
  std::string masterShapes;
  // Written inside the master's p:txStyles. Setting this field replaces all three default styles,
  // so a test that keeps a title or body style must write it again.
  std::string masterTextStyles =
      R"(<p:titleStyle><a:lvl1pPr algn="l"><a:defRPr sz="4400"><a:solidFill><a:schemeClr val="tx1"/></a:solidFill><a:latin typeface="+mj-lt"/><a:ea typeface="+mj-ea"/></a:defRPr></a:lvl1pPr></p:titleStyle>)"
      R"(<p:bodyStyle><a:lvl1pPr marL="228600" indent="-228600"><a:buFont typeface="Arial"/><a:buChar char="&#8226;"/><a:defRPr sz="2800"><a:solidFill><a:schemeClr val="tx1"/></a:solidFill><a:latin typeface="+mn-lt"/><a:ea typeface="+mn-ea"/></a:defRPr></a:lvl1pPr></p:bodyStyle>)"
      R"(<p:otherStyle><a:lvl1pPr><a:defRPr sz="1800"/></a:lvl1pPr></p:otherStyle>)";
  // Empty means no background element; otherwise it is spliced in as the first child of each
  // slide's p:cSld.
  std::string slideBackground;                                  // a p:bg element for every slide
  // Pairs of part path and content, added unchanged after every generated part; nothing checks for
  // a path that is already used.
  std::vector<std::pair<std::string, std::string>> extraParts;  // e.g. media
  // rId1 already belongs to the slide's layout link, so these Ids must differ from it.
  std::string slideRelationships;  // extra Relationship elements of every slide
  // When empty, the p:defaultTextStyle element is still written, just with no children.
  std::string defaultTextStyle;    // the presentation's p:defaultTextStyle children
};

// The result always begins with the 8 characters "<p:cSld>", which deckParts relies on when it
// splices in a background.
inline std::string spTree(const std::string& shapes) {
  return R"(<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>)" +
         shapes + "</p:spTree></p:cSld>";
}

// Wraps the given Relationship elements into a complete .rels document.
inline std::string relationships(const std::string& items) {
  return R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
         items + "</Relationships>";
}

// The values are inserted without escaping, so they must already be safe inside an XML attribute.
inline std::string relationship(const std::string& id, const std::string& type,
                                const std::string& target) {
  return "<Relationship Id=\"" + id + "\" Type=\"" + kRelationshipBase + type + "\" Target=\"" +
         target + "\"/>";
}

// A text box at (x, y) sized w × h (EMU) holding paragraphs of plain runs.
inline std::string shape(int id, long long x, long long y, long long w, long long h,
                         const std::vector<std::string>& paragraphs, const std::string& extra = "",
                         const std::string& runProperties = R"(<a:rPr lang="en-US" sz="1800"/>)") {
  // The shape's name is "s" followed by its id. `extra` goes inside p:spPr after the rectangle
  // geometry, for things such as fills and lines.
  std::string out = "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"s" +
                    std::to_string(id) +
                    "\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"" +
                    std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/><a:ext cx=\"" +
                    std::to_string(w) + "\" cy=\"" + std::to_string(h) +
                    "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>" + extra +
                    "</p:spPr><p:txBody><a:bodyPr wrap=\"square\"/><a:lstStyle/>";
  // Each paragraph becomes one run that carries the same runProperties. The text is inserted
  // unescaped, so callers write entities such as "&amp;" themselves. An empty vector gives a
  // txBody with no a:p elements.
  for (const auto& text : paragraphs)
    out += "<a:p><a:r>" + runProperties + "<a:t>" + text + "</a:t></a:r></a:p>";
  return out + "</p:txBody></p:sp>";
}

// A fixed theme: "+mj-lt" resolves to DejaVu Serif and "+mn-lt" to DejaVu Sans, and the minor font
// also names a font for the Hans script.
inline std::string theme() {
  return std::string(R"(<?xml version="1.0" encoding="UTF-8"?><a:theme)") + kNamespaces +
         R"( name="t"><a:themeElements><a:clrScheme name="c">)"
         R"(<a:dk1><a:srgbClr val="000000"/></a:dk1><a:lt1><a:srgbClr val="FFFFFF"/></a:lt1>)"
         R"(<a:dk2><a:srgbClr val="1F497D"/></a:dk2><a:lt2><a:srgbClr val="EEECE1"/></a:lt2>)"
         R"(<a:accent1><a:srgbClr val="4F81BD"/></a:accent1><a:accent2><a:srgbClr val="C0504D"/></a:accent2>)"
         R"(<a:accent3><a:srgbClr val="9BBB59"/></a:accent3><a:accent4><a:srgbClr val="8064A2"/></a:accent4>)"
         R"(<a:accent5><a:srgbClr val="4BACC6"/></a:accent5><a:accent6><a:srgbClr val="F79646"/></a:accent6>)"
         R"(<a:hlink><a:srgbClr val="0000FF"/></a:hlink><a:folHlink><a:srgbClr val="800080"/></a:folHlink>)"
         R"(</a:clrScheme><a:fontScheme name="f"><a:majorFont><a:latin typeface="DejaVu Serif"/><a:ea typeface=""/><a:cs typeface=""/></a:majorFont>)"
         R"(<a:minorFont><a:latin typeface="DejaVu Sans"/><a:ea typeface=""/><a:cs typeface=""/><a:font script="Hans" typeface="Noto Sans CJK SC"/></a:minorFont></a:fontScheme>)"
         R"(<a:fmtScheme name="m"><a:fillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"><a:tint val="50000"/></a:schemeClr></a:solidFill><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:fillStyleLst>)"
         R"(<a:lnStyleLst><a:ln w="9525"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln><a:ln w="25400"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln><a:ln w="38100"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln></a:lnStyleLst>)"
         R"(<a:effectStyleLst/><a:bgFillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:bgFillStyleLst></a:fmtScheme>)"
         R"(</a:themeElements></a:theme>)";
}

// Returns (path, content) pairs in the order they are passed to the zip writer.
inline std::vector<std::pair<std::string, std::string>> deckParts(const Deck& deck) {
  const std::string head = R"(<?xml version="1.0" encoding="UTF-8"?>)";
  std::vector<std::pair<std::string, std::string>> parts;
  // Only Default content types for the xml and rels extensions are declared; no Override entries
  // are written.
  parts.emplace_back(
      "[Content_Types].xml",
      head +
          R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/></Types>)");
  parts.emplace_back("_rels/.rels",
                     relationships(relationship("rId1", "officeDocument", "ppt/presentation.xml")));
  // The master takes rId1 in the presentation's relationships, and slides start at rId10, so the
  // two sets of Ids never collide.
  std::string list,
      presentationRels = relationship("rId1", "slideMaster", "slideMasters/slideMaster1.xml");
  // For example, index 0 gives n = "1", sldId 256, r:id "rId10" and the part
  // ppt/slides/slide1.xml.
  for (std::size_t i = 0; i < deck.slides.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    list += "<p:sldId id=\"" + std::to_string(256 + i) + "\" r:id=\"rId" + std::to_string(i + 10) +
            "\"/>";
    presentationRels +=
        relationship("rId" + std::to_string(i + 10), "slide", "slides/slide" + n + ".xml");
    // substr(8) drops spTree's leading "<p:cSld>" so that p:bg can come before p:spTree inside the
    // same p:cSld.
    parts.emplace_back("ppt/slides/slide" + n + ".xml",
                       head + "<p:sld" + kNamespaces + ">" +
                           (deck.slideBackground.empty() ? spTree(deck.slides[i])
                                                         : "<p:cSld>" + deck.slideBackground +
                                                               spTree(deck.slides[i]).substr(8)) +
                           "</p:sld>");
    // Every slide links rId1 to the one layout, followed by the shared extra relationships.
    parts.emplace_back(
        "ppt/slides/_rels/slide" + n + ".xml.rels",
        relationships(relationship("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
                      deck.slideRelationships));
  }
  // presentation.xml is written after the slides, once the sldIdLst has been built; its sldSz
  // comes from the deck's width and height.
  parts.emplace_back("ppt/presentation.xml",
                     head + "<p:presentation" + kNamespaces + "><p:sldIdLst>" + list +
                         "</p:sldIdLst><p:sldSz cx=\"" + std::to_string(deck.width) + "\" cy=\"" +
                         std::to_string(deck.height) + "\"/><p:defaultTextStyle>" +
                         deck.defaultTextStyle + "</p:defaultTextStyle></p:presentation>");
  parts.emplace_back("ppt/_rels/presentation.xml.rels", relationships(presentationRels));
  parts.emplace_back(
      "ppt/slideLayouts/slideLayout1.xml",
      head + "<p:sldLayout" + kNamespaces + ">" + spTree(deck.layoutShapes) + "</p:sldLayout>");
  parts.emplace_back(
      "ppt/slideLayouts/_rels/slideLayout1.xml.rels",
      relationships(relationship("rId1", "slideMaster", "../slideMasters/slideMaster1.xml")));
  // The clrMap sends tx1 to dk1 and bg1 to lt1, so the default styles' schemeClr "tx1" resolves to
  // the theme's black.
  parts.emplace_back(
      "ppt/slideMasters/slideMaster1.xml",
      head + "<p:sldMaster" + kNamespaces + ">" + spTree(deck.masterShapes) +
          R"(<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" accent3="accent3" accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" folHlink="folHlink"/><p:txStyles>)" +
          deck.masterTextStyles + "</p:txStyles></p:sldMaster>");
  // The master links rId1 to the layout and rId2 to the theme.
  parts.emplace_back(
      "ppt/slideMasters/_rels/slideMaster1.xml.rels",
      relationships(relationship("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
                    relationship("rId2", "theme", "../theme/theme1.xml")));
  parts.emplace_back("ppt/theme/theme1.xml", theme());
  // Extra parts come last, after every generated part.
  for (const auto& part : deck.extraParts) parts.push_back(part);
  return parts;
}

// Zips the parts into the bytes of a .pptx package.
inline std::vector<std::uint8_t> deckBytes(const Deck& deck) {
  return ooxml::testing::zipOf(deckParts(deck));
}

}  // namespace quillo::slides::render_testing
