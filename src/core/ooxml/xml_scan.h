// File: xml_scan.h
//
// A pull scanner over XML text for parts too big to hold as a tree (worksheet cells): start
// tags with their attributes, end tags and character data, in document order. Names are
// reported without their prefix. Character data and attribute values have the predefined and
// numeric character references decoded; CDATA sections are character data. Comments and
// processing instructions are skipped. A DOCTYPE, an unknown entity or a broken tag ends the
// scan with an error, so no entity is ever expanded.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillo::ooxml {

class XmlScanner {
 public:
  enum class Kind { Start, End, Text, Done, Error, More };

  // With `more`, the text is a piece of a longer one: a token the piece ends inside (character
  // data included, so a reference is never cut) is not read, and More is answered in its place.
  explicit XmlScanner(std::string_view xml, bool more = false) : xml_(xml), more_(more) {}

  // The next token; Done at the end of the text (More at the end of a piece), Error (for good)
  // on malformed input.
  Kind next();
  // Where the text not yet read begins.
  std::size_t offset() const { return pos_; }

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
  bool more_ = false;
  std::size_t pos_ = 0;
  bool failed_ = false;
  std::string_view name_;
  bool selfClosing_ = false;
  std::vector<std::pair<std::string_view, std::string_view>> attributes_;  // local name, raw value
  std::string text_;
};

// One XML text given in pieces (a part as it inflates), handed to `handle` token by token; the
// unread end of a piece waits for the next one. `handle` answers false to stop the scan.
class XmlPieceScanner {
 public:
  using Handler = std::function<bool(const XmlScanner&, XmlScanner::Kind)>;
  explicit XmlPieceScanner(Handler handle) : handle_(std::move(handle)) {}

  void feed(std::string_view piece) { run(piece, true); }
  // The text ended: the last tokens are handed on. False when the XML was malformed (`broken`)
  // or the handler stopped.
  bool finish() {
    run({}, false);
    return !stopped_;
  }
  bool broken() const { return broken_; }

 private:
  void run(std::string_view piece, bool more);

  Handler handle_;
  std::string buffer_;
  bool stopped_ = false, broken_ = false;
};

}  // namespace quillo::ooxml
