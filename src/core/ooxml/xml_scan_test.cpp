#include "core/ooxml/xml_scan.h"

#include <gtest/gtest.h>

namespace quillo::ooxml {
namespace {

// Tokens as "<name a=…>", "</name>", "'text'", "!" for an error.
std::string tokens(std::string_view xml) {
  XmlScanner scan(xml);
  std::string out;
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

}  // namespace
}  // namespace quillo::ooxml
