/*
 * Checks the scanner against expected token strings, both on whole texts and on one text fed to
 * XmlPieceScanner in pieces of every size. Tokens are rendered as "<name a=…>", "</name>" or
 * quoted text, with "!" for an error, so a single string comparison covers names, attribute a,
 * self-closing tags and decoding.
 */
#include "core/ooxml/xml_scan.h"

#include <gtest/gtest.h>

namespace quillo::ooxml {
namespace {

// A token as "<name a=…>", "</name>", "'text'"; false for an error.
bool describe(const XmlScanner& scan, XmlScanner::Kind kind, std::string& out) {
  switch (kind) {
    case XmlScanner::Kind::Start:
      out += "<" + std::string(scan.name());
      if (scan.hasAttribute("a")) out += " a=" + scan.attribute("a");
      out += scan.selfClosing() ? "/>" : ">";
      return true;
    case XmlScanner::Kind::End:
      out += "</" + std::string(scan.name()) + ">";
      return true;
    case XmlScanner::Kind::Text:
      out += "'" + scan.text() + "'";
      return true;
    default:
      return false;
  }
}

// The tokens of the text given in pieces of `size` bytes, adjacent texts joined as one.
std::string tokensInPieces(std::string_view xml, std::size_t size) {
  std::string out;
  XmlPieceScanner pieces([&](const XmlScanner& scan, XmlScanner::Kind kind) {
    // Adjacent Text tokens are merged into the quoted text just before, so a text reported as
    // several tokens compares equal to the same text reported as one.
    if (kind == XmlScanner::Kind::Text && !out.empty() && out.back() == '\'') {
      out.pop_back();
      out += scan.text() + "'";
      return true;
    }
    return describe(scan, kind, out);
  });
  for (std::size_t at = 0; at < xml.size(); at += size) pieces.feed(xml.substr(at, size));
  // The handler is never given Error, so a broken text shows up only as finish returning false.
  if (!pieces.finish()) out += "!";
  return out;
}

// Tokens as "<name a=…>", "</name>", "'text'", "!" for an error.
std::string tokens(std::string_view xml) {
  XmlScanner scan(xml);
  std::string out;
  // Only Done ends the loop; Error falls to the default case, and More cannot arise because the
  // scanner is built without more.
  for (auto kind = scan.next(); kind != XmlScanner::Kind::Done; kind = scan.next()) {
    switch (kind) {
      case XmlScanner::Kind::Start:
        out += "<" + std::string(scan.name());
        if (scan.hasAttribute("a")) out += " a=" + scan.attribute("a");
        out += scan.selfClosing() ? "/>" : ">";
        break;
      case XmlScanner::Kind::End:
        out += "</" + std::string(scan.name()) + ">";
        break;
      case XmlScanner::Kind::Text:
        out += "'" + scan.text() + "'";
        break;
      default:
        return out + "!";
    }
  }
  return out;
}

TEST(XmlScanner, TokensReferencesAndRefusals) {
  // The DOCTYPE case fails before any token is given, while an unknown entity or an out-of-range
  // reference fails only after "<t>" has been reported.
  const std::pair<const char*, const char*> cases[] = {
      {"<?xml version=\"1.0\"?><x:r a='1 &amp; 2'><c/></x:r>", "<r a=1 & 2><c/></r>"},
      {"<t>&lt;&#65;&#x4E2D;&quot;&apos;&gt;</t>", "<t>'<A中\"'>'</t>"},
      {"<t><![CDATA[<not a tag> &amp;]]><!-- note --></t>", "<t>'<not a tag> &amp;'</t>"},
      {"<t xml:space=\"preserve\">  </t >", "<t>'  '</t>"},
      {"<!DOCTYPE t [<!ENTITY e \"x\">]><t>&e;</t>", "!"},
      {"<t>&e;</t>", "<t>!"},
      {"<t a=1/>", "!"},
      {"<t>&#x110000;</t>", "<t>!"},
  };
  for (const auto& [xml, expected] : cases) EXPECT_EQ(tokens(xml), expected) << xml;
}

TEST(XmlScanner, PiecesCutAnywhereReadAsTheWholeText) {
  const std::string xml =
      "<?xml version=\"1.0\"?>\r\n<ws xmlns:x=\"u\"><!-- a > b --><x:row a='1 &amp; 2'>"
      "<c a=\"&#x4E2D;&lt;\"><v>12.5</v></c><c/><is><t>a &amp; b\r\nc&#13;</t></is>"
      "<t><![CDATA[<x> > ]]></t></x:row ></ws>";
  // The CR LF after the declaration comes out as a text of "\n"; the CR LF inside t becomes LF,
  // while &#13; stays a CR.
  const std::string whole = tokensInPieces(xml, xml.size());
  EXPECT_EQ(whole,
            "'\n'<ws><row a=1 & 2><c a=中<><v>'12.5'</v></c><c/><is><t>'a & b\nc\r'</t></is>"
            "<t>'<x> > '</t></row></ws>");
  // Every cut point, from one-byte pieces up to one byte short of the whole text, must give the
  // same tokens as a single piece.
  for (std::size_t size = 1; size < xml.size(); ++size)
    EXPECT_EQ(tokensInPieces(xml, size), whole) << size;
  // A text cut short or broken fails however it is cut.
  for (const std::string broken : {"<ws><c a='1'", "<ws><t>&amp</t></ws>", "<ws><!-- open"}) {
    // Each truncated or broken text must end in "!" at every piece size, a single piece included.
    for (std::size_t size = 1; size <= broken.size(); ++size)
      EXPECT_TRUE(tokensInPieces(broken, size).ends_with("!")) << broken << " " << size;
  }
}

}  // namespace
}  // namespace quillo::ooxml
