/*
 * Turns the bytes of a .docx package into a WordBody: body lines, the paragraph number of each
 * line, and heading levels keyed by line index. convert opens the ZIP package and finds the main
 * part through the package relationships, falling back to word/document.xml. It reads paragraph
 * style names from the related styles part and hands the body element to a BodyWalker. The walker
 * recurses through block content, inline content and runs, appending to one WordBody and a running
 * paragraph counter, and walks the text boxes of a paragraph after that paragraph's own lines.
 * Each recursive step carries a depth and fails past kMaxDepth, and readWordBody turns every
 * failure into the one Word message naming the file.
 */
#include "core/intake/word_body.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <utility>

#include "core/intake/case_mapping.h"
#include "core/ooxml/ooxml_package.h"
#include "core/util/utf8.h"

namespace quillo::intake {
namespace {

// Either URI identifies the word namespace when Prefixes::of scans the root; the math URIs below
// are matched the same way.
constexpr const char* kWordNamespaces[] = {
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main",
    "http://purl.oclc.org/ooxml/wordprocessingml/main",
};
constexpr const char* kMathNamespaces[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/math",
    "http://purl.oclc.org/ooxml/officeDocument/math",
};
constexpr const char* kCompatibilityNamespace =
    "http://schemas.openxmlformats.org/markup-compatibility/2006";

// Nesting of tables, content controls and text boxes beyond this is not a real document; it
// stops here instead of exhausting the stack.
constexpr int kMaxDepth = 256;

// headingLevel tries levels 1 through this value, so a style "Heading7" or "heading 7" yields no
// heading.
constexpr int kMaxHeadingLevel = 6;

// Prefixes bound on the root element; the conventional ones when a document binds none.
struct Prefixes {
  std::string word = "w";
  std::string math = "m";
  std::string compatibility = "mc";

  // Only the root element's own declarations are seen, and a later declaration of the same URI
  // overrides an earlier one. "xmlns:w" gives prefix "w"; a bare "xmlns" gives an empty prefix, so
  // hasPrefix then expects names without a colon.
  static Prefixes of(const pugi::xml_node& root) {
    Prefixes out;
    for (const auto& attribute : root.attributes()) {
      std::string_view name = attribute.name();
      if (!name.starts_with("xmlns")) continue;
      const std::string prefix(name.size() > 6 ? name.substr(6) : std::string_view());
      const char* uri = attribute.value();
      for (const char* ns : kWordNamespaces) {
        if (std::strcmp(uri, ns) == 0) out.word = prefix;
      }
      for (const char* ns : kMathNamespaces) {
        if (std::strcmp(uri, ns) == 0) out.math = prefix;
      }
      if (std::strcmp(uri, kCompatibilityNamespace) == 0) out.compatibility = prefix;
    }
    return out;
  }
};

// A name with no colon matches only the empty prefix: "w:p" matches "w", and "p" matches "".
bool hasPrefix(const pugi::xml_node& node, const std::string& prefix) {
  std::string_view name = node.name();
  const auto colon = name.find(':');
  if (colon == std::string_view::npos) return prefix.empty();
  return name.substr(0, colon) == prefix;
}

// Style id → style name of the document's paragraph styles.
using StyleNames = std::unordered_map<std::string, std::string>;

// Builds the id→name map from the direct children of the styles root. Attributes are matched by
// local name whatever their prefix. emplace keeps the first entry for a duplicated id.
StyleNames readStyleNames(const pugi::xml_document& styles) {
  StyleNames out;
  const auto root = styles.document_element();
  const Prefixes prefixes = Prefixes::of(root);
  for (const auto& style : root.children()) {
    if (ooxml::localName(style) != "style" || !hasPrefix(style, prefixes.word)) continue;
    std::string id;
    std::string type;
    for (const auto& attribute : style.attributes()) {
      std::string_view attributeName = attribute.name();
      const auto colon = attributeName.find(':');
      const auto local =
          colon == std::string_view::npos ? attributeName : attributeName.substr(colon + 1);
      if (local == "styleId") id = attribute.value();
      if (local == "type") type = attribute.value();
    }
    // A style without a type attribute is kept, as if it were a paragraph style.
    if (type != "paragraph" && !type.empty()) continue;
    for (const auto& child : style.children()) {
      if (ooxml::localName(child) == "name" && hasPrefix(child, prefixes.word)) {
        // The name is read from the word-prefixed val attribute, e.g. "w:val"; with an empty word
        // prefix it is plain "val".
        out.emplace(
            id, child.attribute((prefixes.word.empty() ? "val" : prefixes.word + ":val").c_str())
                    .value());
      }
    }
  }
  return out;
}

// Walks a body and fills body_ in document order. styleNames_ is held by reference, so the map
// must outlive the walker. Every false result comes from a depth check and propagates straight up.
class BodyWalker {
 public:
  BodyWalker(Prefixes prefixes, const StyleNames& styleNames)
      : p_(std::move(prefixes)), styleNames_(styleNames) {}

  // Unknown word elements (section properties, bookmarks and the like) and elements of other
  // namespaces are skipped. Deleted blocks are simply not matched.
  bool walkBlocks(const pugi::xml_node& container, int depth) {
    if (depth > kMaxDepth) return false;
    for (const auto& child : container.children()) {
      if (child.type() != pugi::node_element) continue;
      // Tested before isWord because AlternateContent carries the compatibility prefix, not the
      // word one.
      if (isCompat(child, "AlternateContent")) {
        if (auto branch = chooseBranch(child); branch && !walkBlocks(branch, depth + 1))
          return false;
        continue;
      }
      if (!isWord(child)) continue;
      const std::string_view local = ooxml::localName(child);
      bool ok = true;
      if (local == "p") {
        ok = paragraph(child, depth);
      } else if (local == "tbl") {
        ok = table(child, depth);
      } else if (local == "sdt") {
        // A content control without sdtContent yields a null node, which has no children, so
        // nothing is read from it.
        ok = walkBlocks(child.child(wordName("sdtContent").c_str()), depth + 1);
      } else if (local == "customXml" || local == "ins" || local == "moveTo") {
        ok = walkBlocks(child, depth + 1);
      }
      if (!ok) return false;
    }
    return true;
  }

  // Moves the result out, so it is called once, after walkBlocks.
  WordBody take() { return std::move(body_); }

 private:
  // Builds the qualified name used for child and attribute lookups: "w" and "p" give "w:p". These
  // lookups assume the prefix bound on the root is used throughout.
  std::string wordName(std::string_view local) const {
    return p_.word.empty() ? std::string(local) : p_.word + ":" + std::string(local);
  }
  bool isWord(const pugi::xml_node& node) const { return hasPrefix(node, p_.word); }
  bool isWord(const pugi::xml_node& node, std::string_view local) const {
    return ooxml::localName(node) == local && hasPrefix(node, p_.word);
  }
  bool isCompat(const pugi::xml_node& node, std::string_view local) const {
    return ooxml::localName(node) == local && hasPrefix(node, p_.compatibility);
  }
  const char* wordAttribute(const pugi::xml_node& node, std::string_view local) const {
    return node.attribute(wordName(local).c_str()).value();
  }

  // Markup-compatibility alternatives carry the same content twice; the fallback is the form
  // every consumer understands, a choice is taken only when there is no fallback.
  pugi::xml_node chooseBranch(const pugi::xml_node& alternate) const {
    // Keeps the first Choice but returns a Fallback as soon as one is seen, whatever the order. A
    // null result makes callers skip the alternatives.
    pugi::xml_node choice;
    for (const auto& child : alternate.children()) {
      if (isCompat(child, "Fallback")) return child;
      if (!choice && isCompat(child, "Choice")) choice = child;
    }
    return choice;
  }

  // Only rows and the controls or customXml wrapping rows are read; table properties and grid hold
  // no text.
  bool table(const pugi::xml_node& tbl, int depth) {
    if (depth > kMaxDepth) return false;
    for (const auto& row : tbl.children()) {
      if (isWord(row, "tr")) {
        if (isDeletedRow(row)) continue;
        if (!tableRow(row, depth + 1)) return false;
      } else if (isWord(row, "sdt")) {
        if (!table(row.child(wordName("sdtContent").c_str()), depth + 1)) return false;
      } else if (isWord(row, "customXml")) {
        if (!table(row, depth + 1)) return false;
      }
    }
    return true;
  }

  // Cells in a row are read left to right; each cell is a block container, so nested tables read
  // in place.
  bool tableRow(const pugi::xml_node& row, int depth) {
    if (depth > kMaxDepth) return false;
    for (const auto& cell : row.children()) {
      if (isWord(cell, "tc")) {
        if (isMergedContinuation(cell)) continue;
        if (!walkBlocks(cell, depth + 1)) return false;
      } else if (isWord(cell, "sdt")) {
        if (!tableRow(cell.child(wordName("sdtContent").c_str()), depth + 1)) return false;
      } else if (isWord(cell, "customXml")) {
        if (!tableRow(cell, depth + 1)) return false;
      }
    }
    return true;
  }

  // A row removed with tracked changes on is no longer part of the document.
  bool isDeletedRow(const pugi::xml_node& row) const {
    // A missing trPr gives a null node whose del child is null too, so the result is false.
    return static_cast<bool>(row.child(wordName("trPr").c_str()).child(wordName("del").c_str()));
  }

  // A cell that continues a vertical merge shows nothing of its own: the merged cell above
  // holds the content.
  bool isMergedContinuation(const pugi::xml_node& cell) const {
    const auto merge = cell.child(wordName("tcPr").c_str()).child(wordName("vMerge").c_str());
    if (!merge) return false;
    // A bare <w:vMerge/> has an empty val and counts as a continuation; only val="restart" starts
    // the merged cell.
    return std::strcmp(wordAttribute(merge, "val"), "restart") != 0;
  }

  // Style id "Heading2" yields 2, and the id comparison is case-sensitive. A style named "HEADING
  // 2" is lowered to "heading 2" and also yields 2. Anything else yields 0.
  int headingLevel(const pugi::xml_node& paragraph) const {
    const auto style = paragraph.child(wordName("pPr").c_str()).child(wordName("pStyle").c_str());
    if (!style) return 0;
    const std::string id = wordAttribute(style, "val");
    std::string lowerName;
    if (auto it = styleNames_.find(id); it != styleNames_.end())
      lowerName = toLowerText(it->second);
    for (int level = 1; level <= kMaxHeadingLevel; ++level) {
      if (id == "Heading" + std::to_string(level)) return level;
      if (lowerName == "heading " + std::to_string(level)) return level;
    }
    return 0;
  }

  // Text with a newline becomes several lines sharing one paragraph number. For example, "a\nb"
  // pushes "a" and "b", both numbered n. Empty text still pushes one empty line.
  bool paragraph(const pugi::xml_node& paragraph, int depth) {
    std::string text;
    std::vector<pugi::xml_node> textBoxes;
    if (!inlineContent(paragraph, text, textBoxes, depth + 1)) return false;
    // The number is taken before the text boxes are walked, so paragraphs inside the boxes get
    // later numbers than their anchor.
    const std::size_t number = nextParagraph_++;
    const int level = headingLevel(paragraph);
    std::size_t begin = 0;
    for (;;) {
      const auto end = text.find('\n', begin);
      // The key is the index the next line will take, so every line of a heading paragraph is
      // marked.
      if (level > 0) body_.headings.emplace(body_.lines.size(), level);
      body_.paragraphs.push_back(number);
      if (end == std::string::npos) {
        body_.lines.push_back(text.substr(begin));
        break;
      }
      body_.lines.push_back(text.substr(begin, end - begin));
      begin = end + 1;
    }
    for (const auto& box : textBoxes) {
      if (!walkBlocks(box, depth + 1)) return false;
    }
    return true;
  }

  // Text of paragraph-level content: runs and the containers that hold runs.
  bool inlineContent(const pugi::xml_node& container, std::string& text,
                     std::vector<pugi::xml_node>& textBoxes, int depth) {
    // Collects text into the caller's string and defers text boxes to the caller through
    // textBoxes.
    if (depth > kMaxDepth) return false;
    for (const auto& child : container.children()) {
      if (child.type() != pugi::node_element) continue;
      if (isCompat(child, "AlternateContent")) {
        if (auto branch = chooseBranch(child);
            branch && !inlineContent(branch, text, textBoxes, depth + 1)) {
          return false;
        }
        continue;
      }
      // Checked before isWord; only oMath and oMathPara contribute, other math-namespace elements
      // are ignored.
      if (hasPrefix(child, p_.math)) {
        const auto local = ooxml::localName(child);
        if ((local == "oMath" || local == "oMathPara") && !mathText(child, text, depth + 1)) {
          return false;
        }
        continue;
      }
      if (!isWord(child)) continue;
      const std::string_view local = ooxml::localName(child);
      bool ok = true;
      if (local == "r") {
        ok = run(child, text, textBoxes, depth + 1);
      } else if (local == "sdt") {
        ok = inlineContent(child.child(wordName("sdtContent").c_str()), text, textBoxes, depth + 1);
      } else if (local == "hyperlink" || local == "smartTag" || local == "customXml" ||
                 local == "fldSimple" || local == "ins" || local == "moveTo" || local == "bdo" ||
                 local == "dir") {
        ok = inlineContent(child, text, textBoxes, depth + 1);
      }
      // del and moveFrom hold text that is no longer in the document; everything else here
      // (properties, bookmarks, comment ranges, proofing marks) has no text.
      if (!ok) return false;
    }
    return true;
  }

  // The run is named this->run below because the parameter shadows the method.
  bool run(const pugi::xml_node& run, std::string& text, std::vector<pugi::xml_node>& textBoxes,
           int depth) {
    if (depth > kMaxDepth) return false;
    for (const auto& child : run.children()) {
      if (child.type() != pugi::node_element) continue;
      if (isCompat(child, "AlternateContent")) {
        if (auto branch = chooseBranch(child);
            branch && !this->run(branch, text, textBoxes, depth + 1)) {
          return false;
        }
        continue;
      }
      if (!isWord(child)) continue;
      const std::string_view local = ooxml::localName(child);
      if (local == "t") {
        text += child.text().get();
      } else if (local == "tab" || local == "ptab") {
        text += '\t';
      } else if (local == "br") {
        // Page and column breaks move text to a new page or column, not to a new line.
        const std::string_view type = wordAttribute(child, "type");
        // An empty type means an ordinary line break; page and column types append nothing, so the
        // text on either side joins.
        if (type.empty() || type == "textWrapping") text += '\n';
      } else if (local == "cr") {
        text += '\n';
      } else if (local == "noBreakHyphen") {
        // Appends the non-breaking hyphen and, below, the soft hyphen as their UTF-8 encodings.
        text += "\u2011";
      } else if (local == "softHyphen") {
        text += "\u00AD";
      } else if (local == "sym") {
        symbol(child, text);
      } else if (local == "ruby") {
        // The base text is what reads in the line; the small annotation above it is not.
        if (!inlineContent(child.child(wordName("rubyBase").c_str()), text, textBoxes, depth + 1)) {
          return false;
        }
      } else if (local == "drawing" || local == "pict" || local == "object") {
        if (!collectTextBoxes(child, textBoxes, depth + 1)) return false;
      }
      // t is the only text: delText, instrText (field codes), footnote/endnote/comment
      // references and their marks, and picture data contribute nothing.
    }
    return true;
  }

  // The char attribute is hexadecimal: "F041" becomes 0xF041 and then 0x41. An empty or partly
  // numeric value appends nothing.
  void symbol(const pugi::xml_node& sym, std::string& text) const {
    const char* hex = wordAttribute(sym, "char");
    char* end = nullptr;
    unsigned long code = std::strtoul(hex, &end, 16);
    if (end == hex || *end != '\0') return;
    // Symbol fonts store their characters in the private-use block F000–F0FF.
    if (code >= 0xF020 && code <= 0xF0FF) code -= 0xF000;
    // Rejects control codes, values beyond Unicode and surrogates. Codes F000–F01F pass through
    // unchanged.
    if (code < 0x20 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return;
    appendUtf8(text, static_cast<char32_t>(code));
  }

  // Text boxes inside a drawing; a drawing's alternatives hold the same box twice, so only one
  // branch is searched. Boxes nested in a found box are reached when that box is walked.
  bool collectTextBoxes(const pugi::xml_node& node, std::vector<pugi::xml_node>& out,
                        int depth) const {
    // Searches every descendant except inside a found txbxContent, since that box is walked as
    // blocks later. Boxes come out in document order.
    if (depth > kMaxDepth) return false;
    for (const auto& child : node.children()) {
      if (child.type() != pugi::node_element) continue;
      bool ok = true;
      if (isCompat(child, "AlternateContent")) {
        if (auto branch = chooseBranch(child)) ok = collectTextBoxes(branch, out, depth + 1);
      } else if (isWord(child, "txbxContent")) {
        out.push_back(child);
      } else {
        ok = collectTextBoxes(child, out, depth + 1);
      }
      if (!ok) return false;
    }
    return true;
  }

  // Concatenates every element named "t" at any depth, whatever its prefix, with no separators
  // between them.
  bool mathText(const pugi::xml_node& node, std::string& text, int depth) const {
    if (depth > kMaxDepth) return false;
    for (const auto& child : node.children()) {
      if (child.type() != pugi::node_element) continue;
      if (ooxml::localName(child) == "t") {
        text += child.text().get();
      } else if (!mathText(child, text, depth + 1)) {
        return false;
      }
    }
    return true;
  }

  Prefixes p_;
  const StyleNames& styleNames_;
  WordBody body_;
  // Counts every paragraph walked, text-box paragraphs included, so numbers rise by at most one
  // from line to line.
  std::size_t nextParagraph_ = 0;
};

// The officeDocument relationship is looked up from the package root (empty source). A missing
// styles part leaves the map empty, so only style ids can mark headings. A styles part that fails
// to parse fails the whole read.
Result<WordBody> convert(std::span<const std::uint8_t> bytes) {
  auto package = ooxml::ZipPackage::open(bytes);
  if (!package) return fail(package.error());
  std::string mainPart;
  if (auto found = ooxml::findRelatedPart(*package, "", "officeDocument")) {
    mainPart = *found;
  } else {
    mainPart = "word/document.xml";
  }
  if (!package->contains(mainPart)) return fail("no main document part");

  StyleNames styleNames;
  if (auto stylesPart = ooxml::findRelatedPart(*package, mainPart, "styles");
      stylesPart && package->contains(*stylesPart)) {
    auto styles = ooxml::parsePartXml(*package, *stylesPart);
    if (!styles) return fail(styles.error());
    styleNames = readStyleNames(**styles);
  }

  auto document = ooxml::parsePartXml(*package, mainPart);
  if (!document) return fail(document.error());
  const auto root = (*document)->document_element();
  const Prefixes prefixes = Prefixes::of(root);
  // The root must be a document element in the word namespace, which rejects other office
  // packages.
  if (ooxml::localName(root) != "document" || !hasPrefix(root, prefixes.word))
    return fail("not a word document");
  pugi::xml_node body;
  // If several body elements are present, the last one is used.
  for (const auto& child : root.children()) {
    if (ooxml::localName(child) == "body" && hasPrefix(child, prefixes.word)) body = child;
  }
  if (!body) return fail("no body");

  BodyWalker walker(prefixes, styleNames);
  // walkBlocks fails only on depth, hence this message, which readWordBody replaces with the Word
  // message.
  if (!walker.walkBlocks(body, 0)) return fail("nesting too deep");
  return walker.take();
}

}  // namespace

// Every failure gets this one text, with the given name inserted between the corner brackets.
std::string wordFailureMessage(std::string_view name) {
  return "无法读取「" + std::string(name) +
         "」的 Word 正文，请确认文件可打开且未加密，或另存为 .docx 后重试";
}

// The specific error from convert is dropped in favour of the Word message. Only bad_alloc is
// caught; any other exception propagates.
Result<WordBody> readWordBody(std::span<const std::uint8_t> bytes, std::string_view name) {
  // Running out of memory on a huge but legal package is a failure to read it like any other.
  try {
    auto body = convert(bytes);
    if (!body) return fail(wordFailureMessage(name));
    return body;
  } catch (const std::bad_alloc&) {
    return fail(wordFailureMessage(name));
  }
}

}  // namespace quillo::intake
