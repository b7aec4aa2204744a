#include "core/pdf/native_text.h"

#include <Catalog.h>
#include <GfxFont.h>
#include <GfxState.h>
#include <PDFDoc.h>
#include <StructElement.h>
#include <StructTreeRoot.h>
#include <TextOutputDev.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/pdf/structure_map.h"
#include "core/util/utf8.h"

namespace quillo::pdf {
namespace {

// Em fractions a piece's box reaches at least above and below the baseline, whatever the
// font claims: fonts that give no (or too small) ascent and descent still get a box that
// covers their glyphs.
constexpr double kMinAscent = 1.0;
constexpr double kMaxDescent = -0.25;

// A char drawn on the page, by its position in the content stream's text bytes (the position
// poppler gives each word): the marked-content section it was drawn in and its font's ascent
// and descent.
struct CharMark {
  int pos = 0;
  int section = -1;
  double ascent = kMinAscent;
  double descent = kMaxDescent;
};

// A text device that also notes, per char, its marked-content section and font metrics, and
// whether the page draws pictures.
class CollectingTextDev final : public TextOutputDev {
 public:
  CollectingTextDev() : TextOutputDev(nullptr, nullptr, false, 0, /*rawOrder=*/true) {}

  // Picture operations must reach the device for them to be noticed.
  bool needNonText() override { return true; }

  void startPage(int pageNum, GfxState* state, XRef* xref) override {
    pos_ = 0;
    current_ = -1;
    marks_.clear();
    sections_.clear();
    drawsImages_ = false;
    TextOutputDev::startPage(pageNum, state, xref);
  }

  void drawChar(GfxState* state, double x, double y, double dx, double dy, double originX,
                double originY, CharCode c, int nBytes, const Unicode* u, int uLen) override {
    CharMark mark{pos_, current_};
    if (const auto& font = state->getFont()) {
      mark.ascent = font->getAscent();
      mark.descent = font->getDescent();
    }
    marks_.push_back(mark);
    pos_ += nBytes;
    TextOutputDev::drawChar(state, x, y, dx, dy, originX, originY, c, nBytes, u, uLen);
  }

  void incCharCount(int nChars) override {
    pos_ += nChars;
    TextOutputDev::incCharCount(nChars);
  }

  void beginMarkedContent(const char* name, Dict* properties) override {
    int mcid = -1;
    if (properties != nullptr) {
      const Object value = properties->lookup("MCID");
      if (value.isInt()) mcid = value.getInt();
    }
    sections_.push_back({mcid, current_});
    current_ = static_cast<int>(sections_.size()) - 1;
    TextOutputDev::beginMarkedContent(name, properties);
  }

  void endMarkedContent(GfxState* state) override {
    if (current_ >= 0) current_ = sections_[static_cast<std::size_t>(current_)].parent;
    TextOutputDev::endMarkedContent(state);
  }

  void drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool invert,
                     bool interpolate, bool inlineImg) override {
    drawsImages_ = true;
    TextOutputDev::drawImageMask(state, ref, str, width, height, invert, interpolate, inlineImg);
  }
  void drawImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                 GfxImageColorMap* colorMap, bool interpolate, const int* maskColors,
                 bool inlineImg) override {
    drawsImages_ = true;
    TextOutputDev::drawImage(state, ref, str, width, height, colorMap, interpolate, maskColors,
                             inlineImg);
  }
  void drawMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                       GfxImageColorMap* colorMap, bool interpolate, Stream* maskStr, int maskWidth,
                       int maskHeight, bool maskInvert, bool maskInterpolate) override {
    drawsImages_ = true;
    TextOutputDev::drawMaskedImage(state, ref, str, width, height, colorMap, interpolate, maskStr,
                                   maskWidth, maskHeight, maskInvert, maskInterpolate);
  }
  void drawSoftMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                           GfxImageColorMap* colorMap, bool interpolate, Stream* maskStr,
                           int maskWidth, int maskHeight, GfxImageColorMap* maskColorMap,
                           bool maskInterpolate) override {
    drawsImages_ = true;
    TextOutputDev::drawSoftMaskedImage(state, ref, str, width, height, colorMap, interpolate,
                                       maskStr, maskWidth, maskHeight, maskColorMap,
                                       maskInterpolate);
  }

  // The mark of the char at text position `pos` (the last one drawn at or before it).
  const CharMark* markAt(int pos) const {
    auto it = std::upper_bound(marks_.begin(), marks_.end(), pos,
                               [](int p, const CharMark& m) { return p < m.pos; });
    if (it == marks_.begin()) return nullptr;
    return &*std::prev(it);
  }

  const std::vector<MarkedSection>& sections() const { return sections_; }
  bool drawsImages() const { return drawsImages_; }

 private:
  int pos_ = 0;
  int current_ = -1;
  std::vector<CharMark> marks_;
  std::vector<MarkedSection> sections_;
  bool drawsImages_ = false;
};

std::string fontFamily(const TextWord& word) {
  const GooString* name = word.getFontName(0);
  if (name == nullptr) return {};
  std::string family = name->toStr();
  // A subset font is named "ABCDEF+Family".
  if (family.size() > 7 && family[6] == '+' &&
      std::all_of(family.begin(), family.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; }))
    family.erase(0, 7);
  return family;
}

// One text item in device space (points, y down), with its extent along the text direction
// (`start`, `end`, growing in reading direction) and its baseline across it.
struct Item {
  std::string text;
  int rot = 0;
  double start = 0, end = 0, base = 0, size = 0;
  bool spaceAfter = false;
  Box box;  // device points
  double dx = 0, dy = 0;
  int section = -1;
  std::string font;
};

Item itemOf(const TextWord& word, const CollectingTextDev& dev) {
  Item item;
  std::unique_ptr<GooString> text(word.getText());
  item.text = text ? text->toStr() : std::string();
  item.rot = word.getRotation();
  item.size = word.getFontSize();
  item.base = word.getBaseline();
  item.spaceAfter = word.getSpaceAfter();
  item.font = fontFamily(word);
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  word.getBBox(&xMin, &yMin, &xMax, &yMax);
  double ascent = kMinAscent, descent = kMaxDescent;
  if (const CharMark* mark = dev.markAt(word.getCharPos())) {
    ascent = std::max(mark->ascent, kMinAscent);
    descent = std::min(mark->descent, kMaxDescent);
    item.section = mark->section;
  }
  const double up = ascent * item.size, down = descent * item.size;
  switch (item.rot) {
    case 1:  // top to bottom; glyph tops face right
      item.box = {item.base + down, yMin, item.base + up, yMax};
      item.start = yMin, item.end = yMax, item.dy = yMax - yMin;
      break;
    case 2:  // upside down
      item.box = {xMin, item.base + down, xMax, item.base + up};
      item.start = -xMax, item.end = -xMin, item.dx = -(xMax - xMin);
      break;
    case 3:  // bottom to top; glyph tops face left
      item.box = {item.base - up, yMin, item.base - down, yMax};
      item.start = -yMax, item.end = -yMin, item.dy = -(yMax - yMin);
      break;
    default:
      item.box = {xMin, item.base - up, xMax, item.base - down};
      item.start = xMin, item.end = xMax, item.dx = xMax - xMin;
      break;
  }
  return item;
}

// A new line starts where the next item sits on another baseline (more than half an em away)
// or runs back over the previous one by more than an em.
bool startsNewLine(const Item& previous, const Item& next) {
  if (previous.rot != next.rot) return true;
  const double em = std::max(previous.size, next.size);
  return std::abs(next.base - previous.base) > 0.5 * em || next.start < previous.end - em;
}

// Items on one line are joined by a space where a space was drawn or where the gap between
// them is wider than a tenth of an em (poppler's own word-break distance).
bool spaceBetween(const Item& previous, const Item& next) {
  const double em = std::min(previous.size, next.size);
  return previous.spaceAfter || next.start - previous.end > 0.1 * em;
}

Box toFractions(const Box& box, double width, double height) {
  return {box.left / width, box.top / height, box.right / width, box.bottom / height};
}

}  // namespace

bool hasVisibleText(std::string_view text) { return !isBlank(text); }

NativePage readNativeText(PdfDocument& document, int page) {
  NativePage out;
  CollectingTextDev dev;
  if (!dev.isOk()) return out;
  // Annotations are not the page's text, nor its pictures.
  document.doc().displayPage(
      &dev, page + 1, 72, 72, 0, /*useMediaBox=*/false, /*crop=*/true,
      /*printing=*/false, nullptr, nullptr, [](Annot*, void*) { return false; }, nullptr);
  out.drawsImages = dev.drawsImages();
  const PageSize size = document.pageSize(page);
  if (size.width <= 0 || size.height <= 0) return out;

  auto words = dev.makeWordList();
  std::vector<LayoutLine> lines;
  std::vector<std::vector<int>> lineSections;  // per line, the section of each piece
  const Item* previous = nullptr;
  Item last;
  for (int i = 0; words && i < words->getLength(); ++i) {
    Item item = itemOf(*words->get(i), dev);
    if (item.text.empty()) continue;
    if (previous == nullptr || startsNewLine(*previous, item)) {
      lines.emplace_back();
      lineSections.emplace_back();
    } else if (spaceBetween(*previous, item)) {
      lines.back().text += ' ';
    }
    LayoutLine& line = lines.back();
    if (hasVisibleText(item.text)) {
      Piece piece;
      piece.start = utf16Length(line.text);
      piece.text = item.text;
      piece.font = item.font;
      piece.box = toFractions(item.box, size.width, size.height);
      piece.dx = item.dx / size.width;
      piece.dy = item.dy / size.height;
      growBox(line.box, piece.box);
      line.runs.push_back(std::move(piece));
      lineSections.back().push_back(item.section);
    }
    line.text += item.text;
    last = std::move(item);
    previous = &last;
  }
  if (std::none_of(lines.begin(), lines.end(),
                   [](const LayoutLine& line) { return hasVisibleText(line.text); }))
    return out;

  const bool tagged = std::any_of(dev.sections().begin(), dev.sections().end(),
                                  [](const MarkedSection& s) { return s.mcid >= 0; });
  if (tagged) {
    const StructureMap structure = pageStructure(document, page);
    for (std::size_t line = 0; line < lineSections.size(); ++line) {
      for (const int section : lineSections[line]) {
        const auto element = structure.elementOf(dev.sections(), section);
        if (!element) continue;
        out.paragraphs[static_cast<int>(line)] = element->number;
        if (element->level > 0) out.headings[static_cast<int>(line)] = element->level;
      }
    }
  }
  out.lines = std::move(lines);
  return out;
}

}  // namespace quillo::pdf
