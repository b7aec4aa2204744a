/*
 * Turns XML text into start tags, end tags and decoded character data, and feeds a text given in
 * pieces through the same scanner. XmlScanner::next moves a position through a view it does not
 * own; tag names and raw attribute values are views into that text, while character data is copied
 * into text_. XmlPieceScanner keeps the unread tail of each piece in buffer_, scans that tail plus
 * the new piece with a fresh scanner, and drops whatever the scanner got through before it
 * answered More.
 */
#include "core/ooxml/xml_scan.h"

#include <charconv>

#include "core/util/utf8.h"

namespace quillo::ooxml {
namespace {

// Drops everything up to the first colon, so "x:row" gives "row" and "xml:space" gives "space"; a
// name without a colon is kept whole.
std::string_view localPart(std::string_view name) {
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isNameEnd(char c) { return isSpace(c) || c == '>' || c == '/' || c == '='; }

// Raw text with its line ends as XML reads them: CR LF and a lone CR become LF (a character
// reference such as &#13; is not a line end and stays).
void appendLineEnds(std::string& out, std::string_view raw) {
  for (auto cr = raw.find('\r'); cr != std::string_view::npos; cr = raw.find('\r')) {
    out.append(raw.substr(0, cr));
    out += '\n';
    // A CR followed by LF drops both and a lone CR drops one, so "b\r\nc" gives "b\nc" and "a\rb"
    // gives "a\nb"; a CR ending the text drops only itself.
    raw.remove_prefix(cr + (cr + 1 < raw.size() && raw[cr + 1] == '\n' ? 2 : 1));
  }
  out.append(raw);
}

}  // namespace

// Literal text is cut at each '&', so line ends are normalised only outside references, and each
// reference up to its ';' becomes its character. Example: "a &amp; b\r\nc&#13;" becomes "a &
// b\nc\r". It fails on a '&' with no ';', an unknown name or a bad number, and in that case out
// holds whatever was written so far.
bool XmlScanner::decodeInto(std::string_view raw, std::string& out) const {
  out.clear();
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    if (raw[i] != '&') {
      const auto amp = raw.find('&', i);
      const auto end = amp == std::string_view::npos ? raw.size() : amp;
      appendLineEnds(out, raw.substr(i, end - i));
      i = end;
      continue;
    }
    const auto semi = raw.find(';', i);
    if (semi == std::string_view::npos) return false;
    const std::string_view entity = raw.substr(i + 1, semi - i - 1);
    if (entity == "lt") {
      out += '<';
    } else if (entity == "gt") {
      out += '>';
    } else if (entity == "amp") {
      out += '&';
    } else if (entity == "quot") {
      out += '"';
    } else if (entity == "apos") {
      out += '\'';
    } else if (entity.size() > 1 && entity[0] == '#') {
      const bool hex = entity[1] == 'x' || entity[1] == 'X';
      std::uint32_t code = 0;
      const std::string_view digits = entity.substr(hex ? 2 : 1);
      const auto parsed =
          std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
      // Every digit must be consumed and the code must lie within Unicode, so "&#x;" and
      // "&#x110000;" fail while "&#x4E2D;" appends U+4E2D.
      if (digits.empty() || parsed.ec != std::errc() ||
          parsed.ptr != digits.data() + digits.size() || code > 0x10FFFF) {
        return false;
      }
      appendUtf8(out, static_cast<char32_t>(code));
    } else {
      return false;
    }
    i = semi + 1;
  }
  return true;
}

XmlScanner::Kind XmlScanner::next() {
  if (failed_) return Kind::Error;
  auto error = [this] {
    failed_ = true;
    return Kind::Error;
  };
  // A token a piece ends inside waits for the next piece.
  auto incomplete = [&] { return more_ ? Kind::More : error(); };
  while (pos_ < xml_.size()) {
    if (xml_[pos_] != '<') {
      const auto lt = xml_.find('<', pos_);
      // Character data is read only once the next '<' is present, so inside a piece no text, and
      // no reference within it, is ever split.
      if (lt == std::string_view::npos && more_) return Kind::More;
      const auto end = lt == std::string_view::npos ? xml_.size() : lt;
      const std::string_view raw = xml_.substr(pos_, end - pos_);
      pos_ = end;
      if (!decodeInto(raw, text_)) return error();
      return Kind::Text;
    }
    // With no '>' left in the piece, no tag, comment or section can be complete, so the scanner
    // waits for the next piece.
    if (more_ && xml_.find('>', pos_) == std::string_view::npos) return Kind::More;
    const std::string_view rest = xml_.substr(pos_);
    if (rest.starts_with("<?")) {
      const auto end = xml_.find("?>", pos_ + 2);
      if (end == std::string_view::npos) return incomplete();
      pos_ = end + 2;
      continue;
    }
    if (rest.starts_with("<!--")) {
      const auto end = xml_.find("-->", pos_ + 4);
      if (end == std::string_view::npos) return incomplete();
      pos_ = end + 3;
      continue;
    }
    if (rest.starts_with("<![CDATA[")) {
      const auto end = xml_.find("]]>", pos_ + 9);
      if (end == std::string_view::npos) return incomplete();
      // CDATA content is copied exactly as written: no references and no line ends are decoded.
      text_.assign(xml_.substr(pos_ + 9, end - pos_ - 9));
      pos_ = end + 3;
      return Kind::Text;
    }
    if (rest.starts_with("<!")) return error();  // a DOCTYPE: never in a worksheet
    if (rest.starts_with("</")) {
      const auto end = xml_.find('>', pos_ + 2);
      if (end == std::string_view::npos) return error();
      // The name runs up to the first '>', so trailing spaces as in "</t >" are trimmed away.
      std::string_view name = xml_.substr(pos_ + 2, end - pos_ - 2);
      while (!name.empty() && isSpace(name.back())) name.remove_suffix(1);
      name_ = localPart(name);
      pos_ = end + 1;
      return Kind::End;
    }
    // A start tag: name, attributes, then > or />.
    std::size_t i = pos_ + 1;
    const std::size_t nameStart = i;
    while (i < xml_.size() && !isNameEnd(xml_[i])) ++i;
    if (i == nameStart) return error();
    name_ = localPart(xml_.substr(nameStart, i - nameStart));
    attributes_.clear();
    selfClosing_ = false;
    while (true) {
      while (i < xml_.size() && isSpace(xml_[i])) ++i;
      // Running out of text inside a tag answers More within a piece and Error at the end of the
      // whole text.
      if (i >= xml_.size()) return incomplete();
      if (xml_[i] == '>') {
        ++i;
        break;
      }
      if (xml_[i] == '/') {
        if (i + 1 >= xml_.size()) return incomplete();
        if (xml_[i + 1] != '>') return error();
        selfClosing_ = true;
        i += 2;
        break;
      }
      const std::size_t attrStart = i;
      while (i < xml_.size() && !isNameEnd(xml_[i])) ++i;
      const std::string_view attrName = xml_.substr(attrStart, i - attrStart);
      while (i < xml_.size() && isSpace(xml_[i])) ++i;
      if (i >= xml_.size()) return incomplete();
      if (attrName.empty() || xml_[i] != '=') return error();
      ++i;
      while (i < xml_.size() && isSpace(xml_[i])) ++i;
      if (i >= xml_.size()) return incomplete();
      // Attribute values must be quoted, so "<t a=1/>" fails. A value runs to the next matching
      // quote and is stored raw; only attribute() decodes it.
      if (xml_[i] != '"' && xml_[i] != '\'') return error();
      const char quote = xml_[i++];
      const auto close = xml_.find(quote, i);
      if (close == std::string_view::npos) return incomplete();
      attributes_.emplace_back(localPart(attrName), xml_.substr(i, close - i));
      i = close + 1;
    }
    // pos_ advances only once the whole tag has been read, so after More the tag is scanned again
    // from its '<'.
    pos_ = i;
    return Kind::Start;
  }
  return more_ ? Kind::More : Kind::Done;
}

void XmlPieceScanner::run(std::string_view piece, bool more) {
  if (stopped_) return;
  buffer_.append(piece);
  XmlScanner scan(buffer_, more);
  for (auto kind = scan.next(); kind != XmlScanner::Kind::More && kind != XmlScanner::Kind::Done;
       kind = scan.next()) {
    // After an Error, or after the handler answers false, the buffer is dropped and every later
    // feed or finish returns at once, so finish reports false.
    if (kind == XmlScanner::Kind::Error) broken_ = true;
    if (broken_ || !handle_(scan, kind)) {
      stopped_ = true;
      buffer_.clear();
      return;
    }
  }
  // Only what was read is dropped, and the token the piece ended inside waits here for the next
  // run. Names and values are views into buffer_, so a handler must not keep them past its call.
  buffer_.erase(0, scan.offset());
}

bool XmlScanner::hasAttribute(std::string_view localName) const {
  for (const auto& [name, value] : attributes_) {
    if (name == localName) return true;
  }
  return false;
}

std::string XmlScanner::attribute(std::string_view localName) const {
  for (const auto& [name, value] : attributes_) {
    if (name != localName) continue;
    std::string out;
    // A value with a broken reference reads as empty, the same as a missing attribute.
    if (!decodeInto(value, out)) return {};
    return out;
  }
  return {};
}

}  // namespace quillo::ooxml
