// The metafile walk: headers, records with their sizes checked, the object table and the device
// state, each drawing record written as SVG in the frame of the first window (or the placeable
// box). Coordinates are mapped by the window in effect when each record is played, so a file
// that moves or flips its window mid-way still lands in one frame.
#include "core/slides/wmf_to_svg.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <optional>
#include <span>
#include <vector>

#include "core/slides/svg_writer.h"
#include "core/util/utf8.h"

namespace quillo::slides {
namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableHeaderBytes = 22;
constexpr std::size_t kStandardHeaderBytes = 18;
constexpr std::size_t kRecordHeaderBytes = 6;

// Bounds on work for hostile files. Real metafiles hold a few thousand records, a few dozen
// objects at once and a handful of saved states; the output cap keeps one picture within the
// slide's picture budget.
constexpr std::size_t kMaxRecords = 500000;
constexpr std::size_t kMaxObjects = 4096;
constexpr std::size_t kMaxSavedStates = 256;
constexpr std::size_t kMaxSvgBytes = 24u << 20;
// Pictures without a placeable header name no physical size: drawn at 96 logical units per
// inch, but never larger than this many pixels on a side.
constexpr double kMaxPixels = 4096;

enum Function : std::uint16_t {
  kEof = 0x0000,
  kSaveDc = 0x001E,
  kSetBkMode = 0x0102,
  kSetPolyFillMode = 0x0106,
  kRestoreDc = 0x0127,
  kSelectObject = 0x012D,
  kSetTextAlign = 0x012E,
  kDibCreatePatternBrush = 0x0142,
  kDeleteObject = 0x01F0,
  kCreatePalette = 0x00F7,
  kCreatePatternBrush = 0x01F9,
  kSetBkColor = 0x0201,
  kSetTextColor = 0x0209,
  kSetWindowOrg = 0x020B,
  kSetWindowExt = 0x020C,
  kOffsetWindowOrg = 0x020F,
  kLineTo = 0x0213,
  kMoveTo = 0x0214,
  kCreatePenIndirect = 0x02FA,
  kCreateFontIndirect = 0x02FB,
  kCreateBrushIndirect = 0x02FC,
  kPolygon = 0x0324,
  kPolyline = 0x0325,
  kEllipse = 0x0418,
  kRectangle = 0x041B,
  kTextOut = 0x0521,
  kPolyPolygon = 0x0538,
  kRoundRect = 0x061C,
  kPatBlt = 0x061D,
  kCreateRegion = 0x06FF,
  kExtTextOut = 0x0A32,
  kArc = 0x0817,
  kPie = 0x081A,
  kChord = 0x0830,
};

// Text alignment flags.
constexpr unsigned kTaUpdateCp = 0x0001;
constexpr unsigned kTaHorizontal = 0x0006;
constexpr unsigned kTaRight = 0x0002;
constexpr unsigned kTaCenter = 0x0006;
constexpr unsigned kTaVertical = 0x0018;
constexpr unsigned kTaBottom = 0x0008;  // TA_BASELINE is 0x0018: the point is the baseline
// Text output options.
constexpr unsigned kEtoOpaque = 0x0002;
constexpr unsigned kEtoClipped = 0x0004;
// Raster operations of a pattern fill that paint a plain rectangle.
constexpr std::uint32_t kPatCopy = 0x00F00021;
constexpr std::uint32_t kBlackness = 0x00000042;
constexpr std::uint32_t kWhiteness = 0x00FF0062;

// A font's cell is about 1.15 of its character height (ascent 0.9, descent 0.25 of the size in
// the common faces); with no metrics for the face, text is placed by these shares.
constexpr double kCellPerEm = 1.15;
constexpr double kAscentPerEm = 0.9;
constexpr double kDescentPerEm = 0.25;
// Without a dx array, an estimated advance for an opaque background or a moved current
// position: half the size for narrow characters, the whole size for wide (CJK) ones.
constexpr double kNarrowAdvance = 0.55;
constexpr double kDefaultFontPixels = 12;

// Little-endian reads within one record's parameters; 0 past its end (callers check `has`).
class Params {
 public:
  explicit Params(std::string_view bytes) : bytes_(bytes) {}
  std::size_t size() const { return bytes_.size(); }
  bool has(std::size_t offset, std::size_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }
  std::uint8_t u8(std::size_t offset) const {
    return has(offset, 1) ? static_cast<std::uint8_t>(bytes_[offset]) : 0;
  }
  std::uint16_t u16(std::size_t offset) const {
    return has(offset, 2) ? static_cast<std::uint16_t>(u8(offset) | u8(offset + 1) << 8) : 0;
  }
  std::int16_t i16(std::size_t offset) const { return static_cast<std::int16_t>(u16(offset)); }
  std::uint32_t u32(std::size_t offset) const {
    return static_cast<std::uint32_t>(u16(offset)) | static_cast<std::uint32_t>(u16(offset + 2))
                                                         << 16;
  }
  std::string_view bytes(std::size_t offset, std::size_t count) const {
    return has(offset, count) ? bytes_.substr(offset, count) : std::string_view();
  }

 private:
  std::string_view bytes_;
};

struct Record {
  std::uint16_t function = 0;
  Params params{{}};
};

// Calls `visit` for each record after the headers, in order, until the end record, a size that
// cannot be (0, shorter than a record header, or past the file's end) or the record cap.
template <typename Visit>
void walkRecords(std::string_view bytes, std::size_t start, Visit&& visit) {
  std::size_t offset = start;
  for (std::size_t count = 0; count < kMaxRecords; ++count) {
    const Params header(bytes.substr(std::min(offset, bytes.size())));
    if (!header.has(0, kRecordHeaderBytes)) return;
    const std::uint64_t size = static_cast<std::uint64_t>(header.u32(0)) * 2;
    if (size < kRecordHeaderBytes || size > bytes.size() - offset) return;
    const std::uint16_t function = header.u16(4);
    if (function == kEof) return;
    visit(Record{function,
                 Params(bytes.substr(offset + kRecordHeaderBytes,
                                     static_cast<std::size_t>(size) - kRecordHeaderBytes))});
    offset += static_cast<std::size_t>(size);
  }
}

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

Rgb colorRef(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16)};
}

std::string hex(Rgb color) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "#";
  for (std::uint8_t part : {color.r, color.g, color.b}) {
    out += kDigits[part >> 4];
    out += kDigits[part & 15];
  }
  return out;
}

struct Pen {
  bool visible = true;
  unsigned style = 0;  // 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
  double width = 0;    // logical units; 0 is the thinnest line
  Rgb color;
};

struct Brush {
  bool visible = true;
  Rgb color{255, 255, 255};
};

struct Font {
  double height = 0;  // logical units: negative the character height, positive the cell's
  int weight = 400;
  bool italic = false, underline = false, strikeOut = false;
  unsigned charset = 0;
  double escapement = 0;  // tenths of a degree, counter-clockwise
  std::string face;       // UTF-8
};

struct Object {
  enum class Kind { kFree, kPen, kBrush, kFont, kOther } kind = Kind::kFree;
  Pen pen;
  Brush brush;
  Font font;
};

struct Point {
  double x = 0, y = 0;
};

struct DeviceState {
  Pen pen;
  Brush brush;
  Font font;
  Rgb textColor;
  Rgb backgroundColor{255, 255, 255};
  bool opaqueBackground = true;
  bool winding = false;
  unsigned textAlign = 0;
  Point windowOrigin, windowExtent{1, 1};
  Point position;  // the current position, logical units
};

// Decodes the bytes of a font's character set into UTF-8, one converter per set for a file.
class TextDecoder {
 public:
  TextDecoder() = default;
  TextDecoder(const TextDecoder&) = delete;
  TextDecoder& operator=(const TextDecoder&) = delete;
  ~TextDecoder() {
    for (auto& [charset, converter] : converters_)
      if (converter != invalid()) iconv_close(converter);
  }

  std::string decode(std::string_view bytes, unsigned charset) {
    // Symbol fonts map their bytes to their own glyphs: kept as the code points they are.
    if (charset == 2) return latin1(bytes);
    iconv_t converter = converterFor(charset);
    if (converter == invalid()) return latin1(bytes);
    std::string out;
    out.resize(bytes.size() * 4 + 4);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
      if (iconv(converter, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG || outLeft < 3) break;
      // A byte the set cannot decode (or a truncated double-byte character) becomes U+FFFD.
      *outPtr++ = '\xEF';
      *outPtr++ = '\xBF';
      *outPtr++ = '\xBD';
      outLeft -= 3;
      ++in;
      --inLeft;
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(out.size() - outLeft);
    return out;
  }

 private:
  static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }

  static std::string latin1(std::string_view bytes) {
    std::string out;
    for (char c : bytes) appendUtf8(out, static_cast<unsigned char>(c));
    return out;
  }

  static const char* encodingOf(unsigned charset) {
    switch (charset) {
      case 128:
        return "CP932";  // Shift-JIS
      case 129:
        return "CP949";  // Hangul
      case 134:
        return "CP936";  // GBK
      case 136:
        return "CP950";  // Big5
      case 161:
        return "CP1253";  // Greek
      case 162:
        return "CP1254";  // Turkish
      case 177:
        return "CP1255";  // Hebrew
      case 178:
        return "CP1256";  // Arabic
      case 186:
        return "CP1257";  // Baltic
      case 204:
        return "CP1251";  // Cyrillic
      case 222:
        return "CP874";  // Thai
      case 238:
        return "CP1250";  // Central European
      default:
        return "CP1252";
    }
  }

  iconv_t converterFor(unsigned charset) {
    const char* encoding = encodingOf(charset);
    auto it = converters_.find(encoding);
    if (it == converters_.end())
      it = converters_.emplace(encoding, iconv_open("UTF-8", encoding)).first;
    return it->second;
  }

  std::map<std::string_view, iconv_t> converters_;
};

// The two symbol faces whose bullets and marks metafiles use most, rarely installed here: their
// common characters as the Unicode shapes they draw (their other ASCII kept, the rest left
// out). Other symbol faces (and "Wingdings 2", whose characters differ) are kept as is.
std::optional<std::string> symbolFaceText(std::string_view face, std::string_view bytes) {
  struct Glyph {
    char byte;
    const char* text;
  };
  static constexpr Glyph kWingdings[] = {{'l', "\u25CF"},    {'n', "\u25A0"},    {'o', "\u25A1"},
                                         {'q', "\u2751"},    {'u', "\u25C6"},    {'v', "\u2756"},
                                         {'\xA7', "\u25AA"}, {'\xD8', "\u27A2"}, {'\xFC', "\u2713"},
                                         {'\xFB', "\u2717"}};
  static constexpr Glyph kWebdings[] = {{'n', "\u25CF"}, {'g', "\u25A0"}, {'a', "\u2713"},
                                        {'r', "\u2715"}, {'3', "\u25C0"}, {'4', "\u25B6"},
                                        {'5', "\u25B2"}, {'6', "\u25BC"}};
  std::span<const Glyph> glyphs;
  const auto is = [&](std::string_view name) {
    return face.size() == name.size() &&
           std::equal(name.begin(), name.end(), face.begin(), [](char a, char b) {
             return a == std::tolower(static_cast<unsigned char>(b));
           });
  };
  if (is("wingdings"))
    glyphs = kWingdings;
  else if (is("webdings"))
    glyphs = kWebdings;
  else
    return std::nullopt;
  std::string out;
  for (char c : bytes) {
    const auto glyph =
        std::find_if(glyphs.begin(), glyphs.end(), [c](const Glyph& g) { return g.byte == c; });
    if (glyph != glyphs.end())
      out += glyph->text;
    else if (static_cast<unsigned char>(c) < 0x80)
      out += c;
  }
  return out;
}

// Whether a UTF-8 text's characters are mostly wide (CJK), for advance estimates.
double estimatedAdvances(std::string_view text) {
  double advances = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    advances += length >= 3 ? 1.0 : kNarrowAdvance;
    i += length;
  }
  return advances;
}

class Converter {
 public:
  Converter(std::string_view bytes, std::size_t recordsStart, Point frameOrigin, Point frameSize,
            double pixelWidth, double pixelHeight)
      : bytes_(bytes),
        recordsStart_(recordsStart),
        frameSize_(frameSize),
        pixelWidth_(pixelWidth),
        pixelHeight_(pixelHeight) {
    state_.windowOrigin = frameOrigin;
    state_.windowExtent = frameSize;
  }

  void setObjectCount(std::size_t count) { objects_.resize(std::min(count, kMaxObjects)); }

  std::string run() {
    walkRecords(bytes_, recordsStart_, [&](const Record& record) {
      if (body_.size() + defs_.size() < kMaxSvgBytes) play(record);
    });
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      svgNumber(pixelWidth_) + "\" height=\"" + svgNumber(pixelHeight_) +
                      "\" viewBox=\"0 0 " + svgNumber(std::abs(frameSize_.x)) + " " +
                      svgNumber(std::abs(frameSize_.y)) + "\" preserveAspectRatio=\"none\">";
    if (!defs_.empty()) out += "<defs>" + defs_ + "</defs>";
    out += body_;
    out += "</svg>";
    return out;
  }

 private:
  // Logical units to the drawing's frame, by the window in effect.
  double scaleX() const {
    return state_.windowExtent.x == 0 ? 0 : std::abs(frameSize_.x) / state_.windowExtent.x;
  }
  double scaleY() const {
    return state_.windowExtent.y == 0 ? 0 : std::abs(frameSize_.y) / state_.windowExtent.y;
  }
  Point map(double x, double y) const {
    return {(x - state_.windowOrigin.x) * scaleX(), (y - state_.windowOrigin.y) * scaleY()};
  }
  std::string point(double x, double y) const {
    const Point p = map(x, y);
    return svgNumber(p.x) + "," + svgNumber(p.y);
  }
  // The frame's length of one device pixel: the width of the thinnest line.
  double devicePixel() const { return pixelWidth_ > 0 ? std::abs(frameSize_.x) / pixelWidth_ : 1; }

  std::string fillAttributes() const {
    if (!state_.brush.visible) return " fill=\"none\"";
    std::string out = " fill=\"" + hex(state_.brush.color) + "\"";
    if (state_.winding)
      out += " fill-rule=\"nonzero\"";
    else
      out += " fill-rule=\"evenodd\"";
    return out;
  }

  std::string strokeAttributes() const {
    if (!state_.pen.visible) return " stroke=\"none\"";
    const double width = std::max(std::abs(state_.pen.width * scaleX()), devicePixel());
    std::string out =
        " stroke=\"" + hex(state_.pen.color) + "\" stroke-width=\"" + svgNumber(width) + "\"";
    static const std::vector<double> kDashes[] = {
        {}, {6, 2}, {1, 2}, {6, 2, 1, 2}, {6, 2, 1, 2, 1, 2}};
    if (state_.pen.style < std::size(kDashes) && !kDashes[state_.pen.style].empty()) {
      std::string dashes;
      for (double length : kDashes[state_.pen.style]) {
        if (!dashes.empty()) dashes += ' ';
        dashes += svgNumber(length * width);
      }
      out += " stroke-dasharray=\"" + dashes + "\"";
    }
    return out;
  }

  // The points of a polygon or polyline record from `offset`: `count` pairs of x, y.
  std::string points(const Params& params, std::size_t offset, std::size_t count) const {
    std::string out;
    for (std::size_t i = 0; i < count && params.has(offset + i * 4, 4); ++i) {
      if (!out.empty()) out += ' ';
      out += point(params.i16(offset + i * 4), params.i16(offset + i * 4 + 2));
    }
    return out;
  }

  // A rectangle given as left, top, right, bottom in logical units, normalised in the frame.
  std::string rectangleAttributes(double left, double top, double right, double bottom) const {
    const Point a = map(left, top), b = map(right, bottom);
    return " x=\"" + svgNumber(std::min(a.x, b.x)) + "\" y=\"" + svgNumber(std::min(a.y, b.y)) +
           "\" width=\"" + svgNumber(std::abs(b.x - a.x)) + "\" height=\"" +
           svgNumber(std::abs(b.y - a.y)) + "\"";
  }

  void addObject(const Object& object) {
    auto free = std::find_if(objects_.begin(), objects_.end(),
                             [](const Object& o) { return o.kind == Object::Kind::kFree; });
    if (free != objects_.end()) {
      *free = object;
    } else if (objects_.size() < kMaxObjects) {
      // Some writers count fewer objects in the header than they create at once.
      objects_.push_back(object);
    }
  }

  void play(const Record& record) {
    const Params& p = record.params;
    switch (record.function) {
      case kSaveDc:
        if (saved_.size() < kMaxSavedStates) saved_.push_back(state_);
        break;
      case kRestoreDc: {
        // Negative: that many states back; positive: the state saved at that depth.
        const int which = p.i16(0);
        std::size_t depth = saved_.size();
        if (which < 0 && static_cast<std::size_t>(-which) <= depth)
          depth -= static_cast<std::size_t>(-which);
        else if (which > 0 && static_cast<std::size_t>(which) <= depth)
          depth = static_cast<std::size_t>(which) - 1;
        else
          break;
        state_ = saved_[depth];
        saved_.resize(depth);
        break;
      }
      case kSetBkMode:
        state_.opaqueBackground = p.u16(0) == 2;
        break;
      case kSetBkColor:
        state_.backgroundColor = colorRef(p.u32(0));
        break;
      case kSetTextColor:
        state_.textColor = colorRef(p.u32(0));
        break;
      case kSetPolyFillMode:
        state_.winding = p.u16(0) == 2;
        break;
      case kSetTextAlign:
        state_.textAlign = p.u16(0);
        break;
      case kSetWindowOrg:
        if (p.has(0, 4)) state_.windowOrigin = {double(p.i16(2)), double(p.i16(0))};
        break;
      case kSetWindowExt:
        if (p.has(0, 4)) state_.windowExtent = {double(p.i16(2)), double(p.i16(0))};
        break;
      case kOffsetWindowOrg:
        if (p.has(0, 4)) {
          state_.windowOrigin.x += p.i16(2);
          state_.windowOrigin.y += p.i16(0);
        }
        break;
      case kCreatePenIndirect: {
        Object object{.kind = Object::Kind::kPen};
        const unsigned style = p.u16(0) & 0x0F;
        object.pen.visible = style != 5;  // PS_NULL
        object.pen.style = style <= 4 ? style : 0;
        object.pen.width = p.i16(2);
        object.pen.color = colorRef(p.u32(6));
        addObject(object);
        break;
      }
      case kCreateBrushIndirect: {
        Object object{.kind = Object::Kind::kBrush};
        const unsigned style = p.u16(0);
        object.brush.visible = style != 1;  // BS_NULL
        // Solid and hatched brushes show their colour; pattern brushes hold no colour of their
        // own here and are shown light grey.
        object.brush.color = style == 0 || style == 2 ? colorRef(p.u32(2)) : Rgb{192, 192, 192};
        addObject(object);
        break;
      }
      case kDibCreatePatternBrush:
      case kCreatePatternBrush: {
        Object object{.kind = Object::Kind::kBrush};
        object.brush.color = {192, 192, 192};
        addObject(object);
        break;
      }
      case kCreateFontIndirect:
        addObject(fontObject(p));
        break;
      case kCreatePalette:
      case kCreateRegion:
        addObject(Object{.kind = Object::Kind::kOther});
        break;
      case kSelectObject: {
        const std::size_t index = p.u16(0);
        if (index >= objects_.size()) break;
        const Object& object = objects_[index];
        if (object.kind == Object::Kind::kPen) state_.pen = object.pen;
        if (object.kind == Object::Kind::kBrush) state_.brush = object.brush;
        if (object.kind == Object::Kind::kFont) state_.font = object.font;
        break;
      }
      case kDeleteObject: {
        const std::size_t index = p.u16(0);
        if (index < objects_.size()) objects_[index] = Object{};
        break;
      }
      case kMoveTo:
        if (p.has(0, 4)) state_.position = {double(p.i16(2)), double(p.i16(0))};
        break;
      case kLineTo:
        if (p.has(0, 4)) {
          const Point to{double(p.i16(2)), double(p.i16(0))};
          body_ += "<path d=\"M" + point(state_.position.x, state_.position.y) + "L" +
                   point(to.x, to.y) + "\" fill=\"none\"" + strokeAttributes() + "/>";
          state_.position = to;
        }
        break;
      case kPolyline:
      case kPolygon: {
        const std::size_t count = p.u16(0);
        if (count < 2) break;
        const bool closed = record.function == kPolygon;
        body_ += std::string(closed ? "<polygon" : "<polyline") + " points=\"" +
                 points(p, 2, count) + "\"" + (closed ? fillAttributes() : " fill=\"none\"") +
                 strokeAttributes() + "/>";
        break;
      }
      case kPolyPolygon:
        polyPolygon(p);
        break;
      case kArc:
      case kPie:
      case kChord:
        arc(record.function, p);
        break;
      case kRectangle:
      case kEllipse:
        if (p.has(0, 8)) {
          const double bottom = p.i16(0), right = p.i16(2), top = p.i16(4), left = p.i16(6);
          if (record.function == kRectangle) {
            body_ += "<rect" + rectangleAttributes(left, top, right, bottom) + fillAttributes() +
                     strokeAttributes() + "/>";
          } else {
            const Point a = map(left, top), b = map(right, bottom);
            body_ += "<ellipse cx=\"" + svgNumber((a.x + b.x) / 2) + "\" cy=\"" +
                     svgNumber((a.y + b.y) / 2) + "\" rx=\"" + svgNumber(std::abs(b.x - a.x) / 2) +
                     "\" ry=\"" + svgNumber(std::abs(b.y - a.y) / 2) + "\"" + fillAttributes() +
                     strokeAttributes() + "/>";
          }
        }
        break;
      case kRoundRect:
        if (p.has(0, 12)) {
          const double cornerH = p.i16(0), cornerW = p.i16(2), bottom = p.i16(4), right = p.i16(6),
                       top = p.i16(8), left = p.i16(10);
          body_ += "<rect" + rectangleAttributes(left, top, right, bottom) + " rx=\"" +
                   svgNumber(std::abs(cornerW * scaleX()) / 2) + "\" ry=\"" +
                   svgNumber(std::abs(cornerH * scaleY()) / 2) + "\"" + fillAttributes() +
                   strokeAttributes() + "/>";
        }
        break;
      case kPatBlt:
        if (p.has(0, 12)) {
          const std::uint32_t operation = p.u32(0);
          const double height = p.i16(4), width = p.i16(6), top = p.i16(8), left = p.i16(10);
          std::string fill;
          if (operation == kPatCopy && state_.brush.visible) fill = hex(state_.brush.color);
          if (operation == kBlackness) fill = "#000000";
          if (operation == kWhiteness) fill = "#ffffff";
          if (!fill.empty())
            body_ += "<rect" + rectangleAttributes(left, top, left + width, top + height) +
                     " fill=\"" + fill + "\"/>";
        }
        break;
      case kTextOut: {
        const std::size_t length = p.u16(0);
        const std::size_t padded = length + (length & 1);
        if (!p.has(2, padded + 4)) break;
        text(p.i16(2 + padded + 2), p.i16(2 + padded), p.bytes(2, length), 0, {}, {});
        break;
      }
      case kExtTextOut:
        extTextOut(p);
        break;
      default:
        break;  // escapes, raster operations, bitmaps, palettes, clipping: not drawn
    }
  }

  Object fontObject(const Params& p) {
    Object object{.kind = Object::Kind::kFont};
    Font& font = object.font;
    font.height = p.i16(0);
    font.escapement = p.i16(4);
    font.weight = p.i16(8);
    font.italic = p.u8(10) != 0;
    font.underline = p.u8(11) != 0;
    font.strikeOut = p.u8(12) != 0;
    font.charset = p.u8(13);
    // The face name: up to 32 bytes, ended by a NUL, in the font's own character set.
    std::string_view face =
        p.size() > 18 ? p.bytes(18, std::min<std::size_t>(32, p.size() - 18)) : std::string_view();
    face = face.substr(0, face.find('\0'));
    font.face = decoder_.decode(face, font.charset == 2 ? 0 : font.charset);
    return object;
  }

  // An arc of the ellipse in a rectangle, from where the radial through the start point meets
  // it to where the radial through the end point does, counter-clockwise as drawn; a pie
  // closes it through the centre, a chord straight back to its start.
  void arc(std::uint16_t function, const Params& p) {
    if (!p.has(0, 16)) return;
    const Point end = map(p.i16(2), p.i16(0)), start = map(p.i16(6), p.i16(4));
    const Point a = map(p.i16(14), p.i16(12)), b = map(p.i16(10), p.i16(8));
    const Point centre{(a.x + b.x) / 2, (a.y + b.y) / 2};
    const double rx = std::abs(b.x - a.x) / 2, ry = std::abs(b.y - a.y) / 2;
    if (rx <= 0 || ry <= 0) return;
    const auto onEllipse = [&](Point through) {
      const double dx = through.x - centre.x, dy = through.y - centre.y;
      const double k = std::hypot(dx / rx, dy / ry);
      if (k == 0) return Point{centre.x + rx, centre.y};
      return Point{centre.x + dx / k, centre.y + dy / k};
    };
    const Point from = onEllipse(start), to = onEllipse(end);
    // With y pointing down, counter-clockwise as drawn is a falling angle.
    const double startAngle = std::atan2(from.y - centre.y, from.x - centre.x);
    const double endAngle = std::atan2(to.y - centre.y, to.x - centre.x);
    double sweep = std::remainder(startAngle - endAngle, 2 * std::numbers::pi);
    if (sweep <= 1e-9) sweep += 2 * std::numbers::pi;
    const std::string radii = svgNumber(rx) + " " + svgNumber(ry) + " 0 ";
    std::string d = "M" + svgNumber(from.x) + "," + svgNumber(from.y);
    if (sweep >= 2 * std::numbers::pi - 1e-9) {
      // The whole ellipse: two halves, as one arc cannot end where it starts.
      const Point opposite{2 * centre.x - from.x, 2 * centre.y - from.y};
      d += "A" + radii + "0 0 " + svgNumber(opposite.x) + "," + svgNumber(opposite.y);
      d += "A" + radii + "0 0 " + svgNumber(from.x) + "," + svgNumber(from.y);
    } else {
      d += "A" + radii + (sweep > std::numbers::pi ? "1" : "0") + " 0 " + svgNumber(to.x) + "," +
           svgNumber(to.y);
    }
    if (function == kPie) d += "L" + svgNumber(centre.x) + "," + svgNumber(centre.y) + "Z";
    if (function == kChord) d += "Z";
    body_ += "<path d=\"" + d + "\"" + (function == kArc ? " fill=\"none\"" : fillAttributes()) +
             strokeAttributes() + "/>";
  }

  void polyPolygon(const Params& p) {
    const std::size_t polygons = p.u16(0);
    if (polygons == 0 || !p.has(2, polygons * 2)) return;
    std::size_t offset = 2 + polygons * 2;
    std::string d;
    for (std::size_t i = 0; i < polygons; ++i) {
      const std::size_t count = p.u16(2 + i * 2);
      if (!p.has(offset, count * 4)) break;
      if (count >= 2) d += "M" + points(p, offset, count) + "Z";
      offset += count * 4;
    }
    if (!d.empty()) body_ += "<path d=\"" + d + "\"" + fillAttributes() + strokeAttributes() + "/>";
  }

  void extTextOut(const Params& p) {
    if (!p.has(0, 8)) return;
    const double y = p.i16(0), x = p.i16(2);
    const std::size_t length = p.u16(4);
    const unsigned options = p.u16(6);
    std::size_t offset = 8;
    std::optional<std::array<double, 4>> rectangle;  // left, top, right, bottom
    if ((options & (kEtoOpaque | kEtoClipped)) != 0) {
      if (!p.has(offset, 8)) return;
      rectangle = {double(p.i16(offset)), double(p.i16(offset + 2)), double(p.i16(offset + 4)),
                   double(p.i16(offset + 6))};
      offset += 8;
    }
    const std::string_view string = p.bytes(offset, length);
    if (string.size() != length) return;
    // The advances that follow (one per byte) give the text's width when they are all there.
    std::optional<double> width;
    const std::size_t dxOffset = offset + length + (length & 1);
    if (length > 0 && p.has(dxOffset, length * 2)) {
      double sum = 0;
      for (std::size_t i = 0; i < length; ++i) sum += p.i16(dxOffset + i * 2);
      width = sum;
    }
    text(x, y, string, options, rectangle, width);
  }

  // Text at (x, y) in logical units (or at the current position with TA_UPDATECP).
  void text(double x, double y, std::string_view bytes, unsigned options,
            const std::optional<std::array<double, 4>>& rectangle,
            std::optional<double> logicalWidth) {
    const Font& font = state_.font;
    const unsigned align = state_.textAlign;
    if ((align & kTaUpdateCp) != 0) {
      x = state_.position.x;
      y = state_.position.y;
    }
    const auto symbols = font.charset == 2 ? symbolFaceText(font.face, bytes) : std::nullopt;
    const std::string content = symbols ? *symbols : decoder_.decode(bytes, font.charset);
    // Font height in logical units: a cell height is the character height and its leading.
    // A height of 0 asks for the device's default size: 12 pixels.
    const double em = font.height == 0  ? kDefaultFontPixels * devicePixel()
                      : font.height < 0 ? -font.height * std::abs(scaleY())
                                        : font.height / kCellPerEm * std::abs(scaleY());
    const double advance =
        logicalWidth ? std::abs(*logicalWidth * scaleX()) : estimatedAdvances(content) * em;
    if ((align & kTaUpdateCp) != 0)
      state_.position.x += (scaleX() < 0 ? -1 : 1) * advance / std::max(std::abs(scaleX()), 1e-9);

    std::string clip;
    if (rectangle && (options & kEtoOpaque) != 0) {
      body_ +=
          "<rect" +
          rectangleAttributes((*rectangle)[0], (*rectangle)[1], (*rectangle)[2], (*rectangle)[3]) +
          " fill=\"" + hex(state_.backgroundColor) + "\"/>";
    }
    if (rectangle && (options & kEtoClipped) != 0) {
      clip = "c" + std::to_string(++ids_);
      defs_ +=
          "<clipPath id=\"" + clip + "\"><rect" +
          rectangleAttributes((*rectangle)[0], (*rectangle)[1], (*rectangle)[2], (*rectangle)[3]) +
          "/></clipPath>";
    }
    if (content.empty()) return;

    const Point at = map(x, y);
    double baseline = at.y;
    const unsigned vertical = align & kTaVertical;
    if (vertical == 0)
      baseline += kAscentPerEm * em;  // TA_TOP
    else if (vertical == kTaBottom)
      baseline -= kDescentPerEm * em;  // TA_BASELINE (both bits) keeps the point's height
    const unsigned horizontal = align & kTaHorizontal;
    double left = at.x;
    const char* anchor = "start";
    if (horizontal == kTaCenter) {
      anchor = "middle";
      left -= advance / 2;
    } else if (horizontal == kTaRight) {
      anchor = "end";
      left -= advance;
    }
    if (!clip.empty()) body_ += "<g clip-path=\"url(#" + clip + ")\">";
    const std::string rotation = font.escapement != 0
                                     ? " transform=\"rotate(" + svgNumber(-font.escapement / 10) +
                                           " " + svgNumber(at.x) + " " + svgNumber(at.y) + ")\""
                                     : std::string();
    if (state_.opaqueBackground && (options & kEtoOpaque) == 0) {
      body_ += "<rect x=\"" + svgNumber(left) + "\" y=\"" +
               svgNumber(baseline - kAscentPerEm * em) + "\" width=\"" + svgNumber(advance) +
               "\" height=\"" + svgNumber((kAscentPerEm + kDescentPerEm) * em) + "\" fill=\"" +
               hex(state_.backgroundColor) + "\"" + rotation + "/>";
    }
    body_ += "<text x=\"" + svgNumber(at.x) + "\" y=\"" + svgNumber(baseline) + "\"";
    body_ += " font-family=\"";
    if (!font.face.empty()) {
      std::string quoted = "'";
      for (char c : font.face)
        if (c != '\'' && c != '\\') quoted += c;
      appendEscaped(body_, quoted + "', ");
    }
    body_ += "sans-serif\" font-size=\"" + svgNumber(em) + "\"";
    if (font.weight >= 600) body_ += " font-weight=\"bold\"";
    if (font.italic) body_ += " font-style=\"italic\"";
    if (font.underline || font.strikeOut)
      body_ += std::string(" text-decoration=\"") + (font.underline ? "underline" : "") +
               (font.underline && font.strikeOut ? " " : "") +
               (font.strikeOut ? "line-through" : "") + "\"";
    if (horizontal != 0) body_ += std::string(" text-anchor=\"") + anchor + "\"";
    body_ += " fill=\"" + hex(state_.textColor) + "\" xml:space=\"preserve\"" + rotation + ">";
    appendEscaped(body_, content);
    body_ += "</text>";
    if (!clip.empty()) body_ += "</g>";
  }

  std::string_view bytes_;
  std::size_t recordsStart_;
  Point frameSize_;
  double pixelWidth_, pixelHeight_;
  DeviceState state_;
  std::vector<DeviceState> saved_;
  std::vector<Object> objects_;
  TextDecoder decoder_;
  std::string body_, defs_;
  unsigned ids_ = 0;
};

bool validStandardHeader(const Params& header) {
  const std::uint16_t type = header.u16(0), size = header.u16(2), version = header.u16(4);
  return header.has(0, kStandardHeaderBytes) && (type == 1 || type == 2) && size == 9 &&
         (version == 0x0100 || version == 0x0300);
}

}  // namespace

bool looksLikeWmf(std::string_view bytes) {
  const Params header(bytes);
  if (header.has(0, 4) && header.u32(0) == kPlaceableKey) return true;
  return validStandardHeader(header);
}

std::optional<std::string> wmfToSvg(std::string_view bytes) {
  const Params file(bytes);
  std::size_t standard = 0;
  std::optional<std::array<double, 4>> box;  // left, top, right, bottom
  double unitsPerInch = 0;
  if (file.has(0, 4) && file.u32(0) == kPlaceableKey) {
    if (!file.has(0, kPlaceableHeaderBytes)) return std::nullopt;
    box = {double(file.i16(6)), double(file.i16(8)), double(file.i16(10)), double(file.i16(12))};
    unitsPerInch = file.u16(14);
    standard = kPlaceableHeaderBytes;
  }
  const Params header(bytes.substr(std::min(standard, bytes.size())));
  if (!validStandardHeader(header)) return std::nullopt;
  const std::size_t recordsStart = standard + std::size_t{header.u16(2)} * 2;

  // The frame: the first window the records set, else the placeable box.
  std::optional<Point> windowOrigin, windowExtent;
  walkRecords(bytes, recordsStart, [&](const Record& record) {
    if (record.function == kSetWindowOrg && !windowOrigin && record.params.has(0, 4))
      windowOrigin = Point{double(record.params.i16(2)), double(record.params.i16(0))};
    if (record.function == kSetWindowExt && !windowExtent && record.params.has(0, 4))
      windowExtent = Point{double(record.params.i16(2)), double(record.params.i16(0))};
  });
  Point origin, size;
  if (windowExtent && windowExtent->x != 0 && windowExtent->y != 0) {
    size = *windowExtent;
    origin = windowOrigin.value_or(Point{});
  } else if (box && (*box)[2] != (*box)[0] && (*box)[3] != (*box)[1]) {
    origin = {(*box)[0], (*box)[1]};
    size = {(*box)[2] - (*box)[0], (*box)[3] - (*box)[1]};
  } else {
    return std::nullopt;
  }
  // The picture's own size in pixels: the placeable box at its units per inch.
  double pixelWidth = std::abs(size.x), pixelHeight = std::abs(size.y);
  if (box && unitsPerInch > 0) {
    pixelWidth = std::abs((*box)[2] - (*box)[0]) * 96 / unitsPerInch;
    pixelHeight = std::abs((*box)[3] - (*box)[1]) * 96 / unitsPerInch;
  }
  if (pixelWidth <= 0 || pixelHeight <= 0) {
    pixelWidth = std::abs(size.x);
    pixelHeight = std::abs(size.y);
  }
  const double shrink = std::min(1.0, kMaxPixels / std::max(pixelWidth, pixelHeight));
  Converter converter(bytes, recordsStart, origin, size, pixelWidth * shrink, pixelHeight * shrink);
  converter.setObjectCount(header.u16(10));
  return converter.run();
}

}  // namespace quillo::slides
