// File: xml_scan.h
//
// A pull scanner over XML text for parts too big to hold as a tree (worksheet cells): start
// tags with their attributes, end tags and character data, in document order. Names are
// reported without their prefix. Character data and attribute values have the predefined and
// numeric character references decoded; CDATA sections are character data. Comments and
// processing instructions are skipped. A DOCTYPE, an unknown entity or a broken tag ends the
// scan with an error, so no entity is ever expanded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillo::ooxml {

class XmlScanner {
 public:
  enum class Kind { Start, End, Text, Done, Error };

  explicit XmlScanner(std::string_view xml) : xml_(xml) {}

  // The next token; Done at the end of the text, Error (for good) on malformed input.
  Kind next();

  // The local name of the current Start or End tag.
  std::string_view name() const { return name_; }
  // A Start tag written as <x …/>: no End follows it.
  bool selfClosing() const { return selfClosing_; }
  // The decoded value of the current Start tag's attribute with this local name; empty when
  // it has none.
  std::string attribute(std::string_view localName) const;
  bool hasAttribute(std::string_view localName) const;
  // The decoded character data of the current Text token.
  const std::string& text() const { return text_; }

 private:
  bool decodeInto(std::string_view raw, std::string& out) const;

  std::string_view xml_;
  std::size_t pos_ = 0;
  bool failed_ = false;
  std::string_view name_;
  bool selfClosing_ = false;
  std::vector<std::pair<std::string_view, std::string_view>> attributes_;  // local name, raw value
  std::string text_;
};

}  // namespace quillo::ooxml
