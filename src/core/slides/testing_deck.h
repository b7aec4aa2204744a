// File: testing_deck.h
//
// Tests and benchmarks only: a .pptx package written from its markup, so a test shows exactly
// the slide XML it is about. Each slide is its shape tree's shapes, what follows the tree in
// `p:cSld` (an extension list), its relationships and any parts it brings (pictures, diagram
// data). Slide parts are numbered in list order unless a slide names its own.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/ooxml/testing_zip.h"

namespace quillo::slides::testing {

inline constexpr const char* kNamespaces =
    R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
    R"( xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main")";
inline constexpr const char* kP14 = "http://schemas.microsoft.com/office/powerpoint/2010/main";
inline constexpr const char* kImageRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr const char* kDiagramDataRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramData";

using Entries = std::vector<std::pair<std::string, std::string>>;

struct TestRel {
  std::string id;
  std::string type;
  std::string target;  // relative to ppt/slides/
  bool external = false;
};

struct TestSlide {
  std::string shapes;     // children of p:spTree
  std::string afterTree;  // children of p:cSld after the tree (p:extLst)
  std::vector<TestRel> rels;
  Entries parts;               // further package entries (full names)
  std::string root = "p:sld";  // the slide part's root element
  std::string rootAttributes;  // e.g. show="0"
  std::string id;              // the slide-list id; 256 + position when empty
  std::string part;            // the part name; ppt/slides/slide<n>.xml when empty
};

// A text shape with one paragraph per string (runs as given: "<a:r>…" markup is kept, plain
// text becomes one run).
inline std::string paragraph(const std::string& content) {
  if (content.starts_with("<")) return "<a:p>" + content + "</a:p>";
  return "<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>" + content + "</a:t></a:r></a:p>";
}

inline std::string textShape(const std::vector<std::string>& paragraphs) {
  std::string out =
      R"(<p:sp><p:nvSpPr><p:cNvPr id="2" name="Text"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>)"
      R"(<p:spPr/><p:txBody><a:bodyPr/><a:lstStyle/>)";
  for (const auto& p : paragraphs) out += paragraph(p);
  return out + "</p:txBody></p:sp>";
}

inline std::string picture(const std::string& relId, const std::string& attribute = "r:embed") {
  return R"(<p:pic><p:nvPicPr><p:cNvPr id="4" name="Picture"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>)"
         R"(<p:blipFill><a:blip )" +
         attribute + "=\"" + relId +
         R"("/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr/></p:pic>)";
}

inline std::string group(const std::string& members) {
  return R"(<p:grpSp><p:nvGrpSpPr><p:cNvPr id="5" name="Group"/><p:cNvGrpSpPr/><p:nvPr/>)"
         R"(</p:nvGrpSpPr><p:grpSpPr/>)" +
         members + "</p:grpSp>";
}

// A table frame; each row is its cells' texts (an empty string is an empty cell).
inline std::string table(const std::vector<std::vector<std::string>>& rows) {
  std::string out =
      R"(<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="6" name="Table"/><p:cNvGraphicFramePr/>)"
      R"(<p:nvPr/></p:nvGraphicFramePr><p:xfrm/><a:graphic>)"
      R"(<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/table"><a:tbl>)";
  for (const auto& row : rows) {
    out += "<a:tr h=\"370840\">";
    for (const auto& cell : row) {
      out += "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/>";
      out += cell.empty() ? "<a:p><a:endParaRPr/></a:p>" : paragraph(cell);
      out += "</a:txBody><a:tcPr/></a:tc>";
    }
    out += "</a:tr>";
  }
  return out + "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
}

inline std::string diagramFrame(const std::string& dataRelId) {
  return R"(<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="7" name="Diagram"/>)"
         R"(<p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr><p:xfrm/><a:graphic>)"
         R"(<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/diagram">)"
         R"(<dgm:relIds xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram" )"
         R"(r:dm=")" +
         dataRelId +
         R"(" r:lo="rIdLo" r:qs="rIdQs" r:cs="rIdCs"/></a:graphicData></a:graphic></p:graphicFrame>)";
}

// The creation-id extension as PowerPoint writes it at the end of p:cSld.
inline std::string creationIdExtension(const std::string& value) {
  return std::string(R"(<p:extLst><p:ext uri="{BB962C8B-B14F-4D97-AF65-F5344CB8AC3E}">)") +
         "<p14:creationId xmlns:p14=\"" + kP14 + "\" val=\"" + value + "\"/></p:ext></p:extLst>";
}

inline std::string slideXml(const TestSlide& slide) {
  return std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") + "<" +
         slide.root + kNamespaces + (slide.rootAttributes.empty() ? "" : " ") +
         slide.rootAttributes +
         R"(><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/>)"
         R"(</p:nvGrpSpPr><p:grpSpPr/>)" +
         slide.shapes + "</p:spTree>" + slide.afterTree + "</p:cSld></" + slide.root + ">";
}

inline std::string relsXml(const std::vector<TestRel>& rels) {
  std::string out =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
  for (const auto& rel : rels) {
    out += "<Relationship Id=\"" + rel.id + "\" Type=\"" + rel.type + "\" Target=\"" + rel.target +
           "\"" + (rel.external ? " TargetMode=\"External\"" : "") + "/>";
  }
  return out + "</Relationships>";
}

// The package entries of a deck holding these slides, in this order in its slide list.
inline Entries deckEntries(const std::vector<TestSlide>& slides) {
  Entries entries;
  entries.emplace_back(
      "[Content_Types].xml",
      R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>)"
      R"(<Override PartName="/ppt/presentation.xml" ContentType="application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"/></Types>)");
  entries.emplace_back(
      "_rels/.rels",
      relsXml(
          {{"rId1",
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
            "ppt/presentation.xml"}}));
  std::string list;
  std::vector<TestRel> presentationRels;
  for (std::size_t i = 0; i < slides.size(); ++i) {
    const auto& slide = slides[i];
    const std::string n = std::to_string(i + 1);
    const std::string part = slide.part.empty() ? "slides/slide" + n + ".xml" : slide.part;
    const std::string id = slide.id.empty() ? std::to_string(256 + i) : slide.id;
    list += "<p:sldId id=\"" + id + "\" r:id=\"rIdS" + n + "\"/>";
    presentationRels.push_back(
        {"rIdS" + n, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide",
         part});
    entries.emplace_back("ppt/" + part, slideXml(slide));
    if (!slide.rels.empty()) {
      const auto slash = part.rfind('/');
      entries.emplace_back(
          "ppt/" + part.substr(0, slash) + "/_rels/" + part.substr(slash + 1) + ".rels",
          relsXml(slide.rels));
    }
    for (const auto& entry : slide.parts) entries.push_back(entry);
  }
  entries.emplace_back(
      "ppt/presentation.xml",
      std::string(R"(<?xml version="1.0" encoding="UTF-8"?><p:presentation)") + kNamespaces +
          "><p:sldIdLst>" + list +
          R"(</p:sldIdLst><p:sldSz cx="12192000" cy="6858000"/></p:presentation>)");
  entries.emplace_back("ppt/_rels/presentation.xml.rels", relsXml(presentationRels));
  return entries;
}

inline std::vector<std::uint8_t> deckOf(const std::vector<TestSlide>& slides) {
  return ooxml::testing::zipOf(deckEntries(slides));
}

}  // namespace quillo::slides::testing
