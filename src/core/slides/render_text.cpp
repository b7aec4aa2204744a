// Text bodies: paragraph and run properties merged along the inheritance chain (master text
// styles, placeholder list styles, the shape's own list style, the paragraph), bullets and
// numbering, indents, line spacing, autofit shrink, and the lines laid out with real font
// metrics, anchored in the shape's text box and written as one SVG text element per line.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "core/ooxml/ooxml_package.h"
#include "core/slides/render_context.h"
#include "core/slides/text_layout.h"
#include "core/util/utf8.h"

namespace quillo::slides {
namespace {

constexpr double kPixelsPerPoint = 96.0 / 72.0;
// Percentages and sizes in DrawingML text: thousandths of a percent, hundredths of a point.
constexpr double kPercent = 100000.0;
constexpr double kHundredthPoint = 100.0;
// Body insets when a bodyPr gives none: 0.1 inch left and right, 0.05 inch top and bottom.
constexpr double kDefaultSideInsetEmu = 91440;
constexpr double kDefaultTopInsetEmu = 45720;
// Text without any size anywhere in its styles is 18 points.
constexpr double kDefaultSizePt = 18;
// Shrinking text to fit its box: the smallest scale tried, and the halvings of the search.
constexpr double kMinAutofitScale = 0.25;
constexpr int kAutofitSteps = 6;
// A single-spaced line's height, in font sizes.
constexpr double kSingleLineHeight = 1.2;
// Superscript and subscript runs are drawn at two thirds of their size.
constexpr double kScriptScale = 2.0 / 3.0;

struct RunProps {
  double sizePt = kDefaultSizePt;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool allCaps = false;
  double baselinePct = 0;
  double spacingPt = 0;
  std::string latin;
  std::string eastAsian;
  Color color{0, 0, 0, 1};
};

struct Bullet {
  enum class Kind { None, Character, Number, Picture } kind = Kind::None;
  std::string character;
  pugi::xml_node blip;  // a picture bullet's picture
  std::string font;     // empty: the text's own
  std::string scheme = "arabicPeriod";
  int startAt = 1;
  std::optional<Color> color;
  double sizePct = 1;
};

struct ParaProps {
  double marginLeft = 0;  // pixels
  double indent = 0;
  std::string align = "l";
  double lineSpacingPct = 1;
  double lineSpacingPx = -1;  // exact spacing when ≥ 0
  double spaceBeforePx = 0, spaceBeforePct = -1;
  double spaceAfterPx = 0, spaceAfterPct = -1;
  Bullet bullet;
  RunProps run;
};

bool flag(const pugi::xml_attribute& attribute) {
  const std::string_view v = attribute.value();
  return v == "1" || v == "true" || v == "on";
}

void applyRun(RunProps& run, const pugi::xml_node& rPr, const RenderContext& context) {
  if (!rPr) return;
  if (auto a = rPr.attribute("sz"))
    run.sizePt = std::clamp(a.as_double() / kHundredthPoint, 1.0, 4000.0);
  if (auto a = rPr.attribute("b")) run.bold = flag(a);
  if (auto a = rPr.attribute("i")) run.italic = flag(a);
  if (auto a = rPr.attribute("u")) run.underline = std::string_view(a.value()) != "none";
  if (auto a = rPr.attribute("strike")) run.strike = std::string_view(a.value()) != "noStrike";
  if (auto a = rPr.attribute("cap")) run.allCaps = std::string_view(a.value()) == "all";
  if (auto a = rPr.attribute("baseline")) run.baselinePct = a.as_double() / kPercent;
  if (auto a = rPr.attribute("spc"))
    run.spacingPt = std::clamp(a.as_double() / kHundredthPoint, -100.0, 1000.0);
  bool ownColor = false;
  for (const auto& element : rPr.children()) {
    const std::string_view name = ooxml::localName(element);
    if (name == "hlinkClick" && !ownColor) {
      // Links show in the theme's link colour, underlined.
      pugi::xml_document link;
      link.append_child("schemeClr").append_attribute("val").set_value("hlink");
      if (auto color = colorOf(link.first_child(), context.colors)) run.color = *color;
      run.underline = true;
    } else if (name == "solidFill") {
      ownColor = true;
      if (auto color = colorIn(element, context.colors)) run.color = *color;
    } else if (name == "gradFill") {
      // Text drawn in a gradient takes its first stop's colour.
      if (auto stops = ooxml::firstChild(element, "gsLst"))
        if (auto color = colorIn(ooxml::firstChild(stops, "gs"), context.colors))
          run.color = *color;
    } else if (name == "latin") {
      run.latin = element.attribute("typeface").value();
    } else if (name == "ea") {
      run.eastAsian = element.attribute("typeface").value();
    }
  }
}

double spacingValue(const pugi::xml_node& spacing, double& pct) {
  pct = -1;
  if (auto points = ooxml::firstChild(spacing, "spcPts"))
    return points.attribute("val").as_double() / kHundredthPoint * kPixelsPerPoint;
  if (auto percent = ooxml::firstChild(spacing, "spcPct"))
    pct = percent.attribute("val").as_double() / kPercent;
  return 0;
}

void applyParagraph(ParaProps& para, const pugi::xml_node& pPr, const RenderContext& context) {
  if (!pPr) return;
  if (auto a = pPr.attribute("marL")) para.marginLeft = a.as_double() / kEmuPerPixel;
  if (auto a = pPr.attribute("indent")) para.indent = a.as_double() / kEmuPerPixel;
  if (auto a = pPr.attribute("algn")) para.align = a.value();
  for (const auto& element : pPr.children()) {
    const std::string_view name = ooxml::localName(element);
    if (name == "lnSpc") {
      double pct = -1;
      const double px = spacingValue(element, pct);
      if (pct >= 0) {
        para.lineSpacingPct = std::clamp(pct, 0.1, 10.0);
        para.lineSpacingPx = -1;
      } else {
        para.lineSpacingPx = std::clamp(px, 0.0, 2000.0);
      }
    } else if (name == "spcBef") {
      para.spaceBeforePx = std::clamp(spacingValue(element, para.spaceBeforePct), 0.0, 2000.0);
    } else if (name == "spcAft") {
      para.spaceAfterPx = std::clamp(spacingValue(element, para.spaceAfterPct), 0.0, 2000.0);
    } else if (name == "buNone") {
      para.bullet.kind = Bullet::Kind::None;
    } else if (name == "buChar") {
      // A bullet is one character: diagram styles write the bullet twice ("••") and
      // presentation programs show the first.
      const std::string_view character = element.attribute("char").value();
      char32_t first = 0;
      para.bullet.kind = Bullet::Kind::Character;
      para.bullet.character = std::string(
          character.substr(0, character.empty() ? 0 : nextCodePoint(character, 0, first)));
    } else if (name == "buBlip") {
      para.bullet.kind = Bullet::Kind::Picture;
      para.bullet.blip = ooxml::firstChild(element, "blip");
    } else if (name == "buAutoNum") {
      para.bullet.kind = Bullet::Kind::Number;
      para.bullet.scheme = element.attribute("type").value();
      para.bullet.startAt = std::clamp(element.attribute("startAt").as_int(1), 1, 32767);
    } else if (name == "buFont") {
      para.bullet.font = element.attribute("typeface").value();
    } else if (name == "buFontTx") {
      para.bullet.font.clear();
    } else if (name == "buClr") {
      para.bullet.color = colorIn(element, context.colors);
    } else if (name == "buClrTx") {
      para.bullet.color.reset();
    } else if (name == "buSzPct") {
      para.bullet.sizePct = std::clamp(element.attribute("val").as_double() / kPercent, 0.25, 4.0);
    } else if (name == "buSzTx") {
      para.bullet.sizePct = 1;
    } else if (name == "defRPr") {
      applyRun(para.run, element, context);
    }
  }
}

// Bullet characters from symbol fonts stand for Unicode characters.
std::string bulletCharacter(const Bullet& bullet) {
  const std::string_view c = bullet.character;
  if (bullet.font == "Wingdings" || bullet.font == "Wingdings 2" || bullet.font == "Symbol") {
    if (c == "\xC2\xA7" || c == "\xEF\x82\xA7") return "\xE2\x96\xAA";  // ▪
    if (c == "\xC3\x98" || c == "\xEF\x83\x98") return "\xE2\x9E\xA2";  // ➢
    if (c == "\xC3\xBC" || c == "\xEF\x83\xBC") return "\xE2\x9C\x93";  // ✓
    if (c == "q" || c == "\xEF\x80\xB1") return "\xE2\x9D\x91";         // ❑
    if (c == "v" || c == "\xEF\x81\xB6") return "\xE2\x9D\x96";         // ❖
    if (c == "n" || c == "\xEF\x81\xAE") return "\xE2\x96\xA0";         // ■
    if (c == "l" || c == "\xEF\x81\xAC") return "\xE2\x97\x8F";         // ●
    if (c == "\xC2\xB7" || c == "\xEF\x82\xB7") return "\xE2\x80\xA2";  // •
    return "\xE2\x80\xA2";
  }
  return bullet.character.empty() ? "\xE2\x80\xA2" : bullet.character;
}

std::string roman(int n, bool upper) {
  static const std::pair<int, const char*> kNumerals[] = {
      {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
      {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
  std::string out;
  for (const auto& [value, text] : kNumerals) {
    while (n >= value) {
      out += text;
      n -= value;
    }
  }
  if (upper) std::transform(out.begin(), out.end(), out.begin(), [](char c) { return c - 32; });
  return out;
}

std::string numberLabel(const std::string& scheme, int n) {
  std::string core;
  if (scheme.starts_with("alphaLc") || scheme.starts_with("alphaUc")) {
    const char base = scheme.starts_with("alphaLc") ? 'a' : 'A';
    core = std::string(static_cast<std::size_t>((n - 1) / 26 + 1),
                       static_cast<char>(base + (n - 1) % 26));
  } else if (scheme.starts_with("romanLc") || scheme.starts_with("romanUc")) {
    core = roman(n, scheme.starts_with("romanUc"));
  } else if (scheme.starts_with("circleNumDbPlain") && n <= 20) {
    std::string out;
    appendUtf8(out, static_cast<char32_t>(0x2460 + n - 1));
    return out;
  } else {
    core = std::to_string(n);
  }
  if (scheme.ends_with("ParenBoth")) return "(" + core + ")";
  if (scheme.ends_with("ParenR")) return core + ")";
  if (scheme.ends_with("Plain")) return core;
  return core + ".";
}

struct BodyProps {
  double left = kDefaultSideInsetEmu / kEmuPerPixel, right = left;
  double top = kDefaultTopInsetEmu / kEmuPerPixel, bottom = top;
  std::string anchor = "t";
  bool wrap = true;
  bool anchorCenter = false;
  std::string vertical = "horz";
  double fontScale = 1;
  double lineReduction = 0;
  bool shrinkOnOverflow = false;  // normAutofit: text that does not fit is made smaller
  bool growsToText = false;       // spAutoFit: the box is sized to its text
};

BodyProps bodyProps(const TextInheritance& inheritance, const pugi::xml_node& own) {
  BodyProps out;
  std::vector<pugi::xml_node> chain = inheritance.bodyProperties;
  chain.push_back(own);
  for (const auto& bodyPr : chain) {
    if (!bodyPr) continue;
    if (auto a = bodyPr.attribute("lIns")) out.left = a.as_double() / kEmuPerPixel;
    if (auto a = bodyPr.attribute("rIns")) out.right = a.as_double() / kEmuPerPixel;
    if (auto a = bodyPr.attribute("tIns")) out.top = a.as_double() / kEmuPerPixel;
    if (auto a = bodyPr.attribute("bIns")) out.bottom = a.as_double() / kEmuPerPixel;
    if (auto a = bodyPr.attribute("anchor")) out.anchor = a.value();
    if (auto a = bodyPr.attribute("anchorCtr")) out.anchorCenter = flag(a);
    if (auto a = bodyPr.attribute("wrap")) out.wrap = std::string_view(a.value()) != "none";
    if (auto a = bodyPr.attribute("vert")) out.vertical = a.value();
    if (auto fit = ooxml::firstChild(bodyPr, "normAutofit")) {
      out.shrinkOnOverflow = true;
      out.growsToText = false;
      out.fontScale =
          std::clamp(fit.attribute("fontScale").as_double(kPercent) / kPercent, 0.01, 1.0);
      out.lineReduction =
          std::clamp(fit.attribute("lnSpcReduction").as_double() / kPercent, 0.0, 0.9);
    } else if (ooxml::firstChild(bodyPr, "noAutofit") || ooxml::firstChild(bodyPr, "spAutoFit")) {
      out.shrinkOnOverflow = false;
      out.growsToText = static_cast<bool>(ooxml::firstChild(bodyPr, "spAutoFit"));
      out.fontScale = 1;
      out.lineReduction = 0;
    }
  }
  for (double* inset : {&out.left, &out.right, &out.top, &out.bottom})
    *inset = std::isfinite(*inset) ? std::clamp(*inset, 0.0, 10000.0) : 0;
  return out;
}

struct DrawnRun {
  RunProps props;
};

struct LineOut {
  LaidOutLine line;
  double x = 0;         // the line start, from the text box's left
  double baseline = 0;  // from the body's top
  std::vector<const DrawnRun*> runs;
};

struct BulletOut {
  std::string text;
  pugi::xml_node blip;  // a picture bullet, drawn in a square of the bullet's size
  RunFont font;
  double sizePx = 0;
  double textSizePx = 0;  // the size of the text it leads
  Color color;
  double x = 0, baseline = 0;
};

struct BodyLayout {
  BodyProps body;
  std::vector<DrawnRun> runs;
  std::vector<LineOut> lines;
  std::vector<BulletOut> bullets;
  double height = 0;
  double textHeight = 0;  // to the foot of the last paragraph with text
};

RunFont runFont(const RenderContext& context, const RunProps& props) {
  RunFont font;
  font.latin = context.fontName(props.latin.empty() ? "+mn-lt" : props.latin);
  font.eastAsian = context.fontName(props.eastAsian.empty() ? "+mn-ea" : props.eastAsian);
  if (font.eastAsian.empty()) font.eastAsian = font.latin;
  font.bold = props.bold;
  font.italic = props.italic;
  return font;
}

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return text;
}

BodyLayout layoutBody(RenderContext& context, const pugi::xml_node& textBody,
                      const TextInheritance& inheritance, double boxWidth,
                      std::optional<double> fontScale = std::nullopt) {
  BodyLayout out;
  out.body = bodyProps(inheritance, ooxml::firstChild(textBody, "bodyPr"));
  if (fontScale) out.body.fontScale = *fontScale;
  const double width = std::max(1.0, boxWidth - out.body.left - out.body.right);
  std::vector<pugi::xml_node> listStyles = inheritance.listStyles;
  listStyles.push_back(ooxml::firstChild(textBody, "lstStyle"));

  // Runs are referred to by address from the lines: reserve room for every run of the body.
  std::size_t runCount = 0;
  for (const auto& paragraph : textBody.children())
    runCount += static_cast<std::size_t>(std::distance(paragraph.begin(), paragraph.end())) + 1;
  out.runs.reserve(runCount);

  double y = 0;
  bool first = true;
  std::map<int, int> numbering;  // level → next number, reset by other paragraphs
  for (const auto& paragraph : textBody.children()) {
    if (ooxml::localName(paragraph) != "p") continue;
    const pugi::xml_node pPr = ooxml::firstChild(paragraph, "pPr");
    const int level = std::clamp(pPr.attribute("lvl").as_int(0), 0, 8);
    const std::string levelName = "lvl" + std::to_string(level + 1) + "pPr";
    ParaProps para;
    for (const auto& style : listStyles) {
      if (!style) continue;
      applyParagraph(para, ooxml::firstChild(style, "defPPr"), context);
      applyParagraph(para, ooxml::firstChild(style, levelName), context);
      if (style == inheritance.listStyles.front() && inheritance.fontReference) {
        // The shape style's font reference sits above the deck's defaults.
        const std::string_view idx = inheritance.fontReference.attribute("idx").value();
        para.run.latin = idx == "major" ? "+mj-lt" : "+mn-lt";
        para.run.eastAsian = idx == "major" ? "+mj-ea" : "+mn-ea";
        if (auto color = colorIn(inheritance.fontReference, context.colors))
          para.run.color = *color;
      }
    }
    applyParagraph(para, pPr, context);

    std::vector<StyledRun> styled;
    const std::size_t firstRun = out.runs.size();
    RunProps endProps = para.run;
    for (const auto& element : paragraph.children()) {
      const std::string_view name = ooxml::localName(element);
      if (name == "endParaRPr") applyRun(endProps, element, context);
      if (name != "r" && name != "fld" && name != "br") continue;
      RunProps props = para.run;
      applyRun(props, ooxml::firstChild(element, "rPr"), context);
      std::string text = name == "br" ? "\n" : ooxml::firstChild(element, "t").text().get();
      if (context.textBytes + text.size() > kMaxTextBytesPerSlide) break;
      context.textBytes += text.size();
      if (props.allCaps) text = upper(std::move(text));
      out.runs.push_back(DrawnRun{props});
      double size = props.sizePt * out.body.fontScale * kPixelsPerPoint;
      if (props.baselinePct != 0) size *= kScriptScale;
      styled.push_back(StyledRun{std::move(text), runFont(context, props), size,
                                 props.spacingPt * kPixelsPerPoint, out.runs.size() - 1});
    }
    bool empty = true;
    for (const auto& run : styled) empty = empty && run.text.empty();

    // Bullets and numbers belong to paragraphs with text.
    std::string bulletText;
    if (!empty && para.bullet.kind == Bullet::Kind::Character) {
      bulletText = bulletCharacter(para.bullet);
    } else if (!empty && para.bullet.kind == Bullet::Kind::Number) {
      auto [it, inserted] = numbering.try_emplace(level, para.bullet.startAt);
      bulletText = numberLabel(para.bullet.scheme, it->second++);
    }
    if (para.bullet.kind != Bullet::Kind::Number) numbering.erase(level);
    for (auto it = numbering.begin(); it != numbering.end();)
      it = it->first > level ? numbering.erase(it) : std::next(it);

    const bool pictureBullet =
        !empty && para.bullet.kind == Bullet::Kind::Picture && para.bullet.blip;
    const bool hasBullet = pictureBullet || !bulletText.empty();
    double bulletWidth = 0;
    BulletOut bullet;
    if (hasBullet) {
      const RunProps& lead = styled.empty() ? para.run : out.runs[firstRun].props;
      bullet.text = bulletText;
      bullet.font = runFont(context, lead);
      if (!para.bullet.font.empty()) bullet.font.latin = context.fontName(para.bullet.font);
      bullet.textSizePx = lead.sizePt * out.body.fontScale * kPixelsPerPoint;
      bullet.sizePx = bullet.textSizePx * para.bullet.sizePct;
      bullet.color = para.bullet.color.value_or(lead.color);
      bullet.blip = pictureBullet ? para.bullet.blip : pugi::xml_node();
      bulletWidth =
          pictureBullet ? bullet.sizePx : measureText(bulletText, bullet.font, bullet.sizePx);
    }
    // A bullet sits at the first line's indent; with a hanging indent the text starts at the
    // margin, otherwise after the bullet.
    double textX = para.marginLeft + para.indent;
    if (hasBullet) textX = para.indent < 0 ? para.marginLeft : textX + bulletWidth;
    const double emptySize = endProps.sizePt * out.body.fontScale * kPixelsPerPoint;
    auto lines = layoutParagraph(styled, width - textX, width - para.marginLeft, out.body.wrap,
                                 runFont(context, endProps), emptySize);

    const double lineSpacing = std::max(0.1, para.lineSpacingPct - out.body.lineReduction);
    const double leadSize = lines.front().maxSizePx;
    double before = para.spaceBeforePct >= 0 ? para.spaceBeforePct * kSingleLineHeight * leadSize
                                             : para.spaceBeforePx;
    const double after = para.spaceAfterPct >= 0 ? para.spaceAfterPct * kSingleLineHeight * leadSize
                                                 : para.spaceAfterPx;
    if (!first) y += before * out.body.fontScale;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      LineOut line;
      // Single spacing is 1.2 times the line's largest size whatever the font, with the
      // baseline a fifth of the size above the line's foot, as presentation programs lay
      // out slides (the font's own ascent and descent would move text between fonts).
      const double size = lines[i].maxSizePx;
      const double natural = kSingleLineHeight * size;
      const double descent = (kSingleLineHeight - 1) * size;
      const double height =
          para.lineSpacingPx >= 0 ? para.lineSpacingPx * out.body.fontScale : natural * lineSpacing;
      line.baseline = y + height - descent;
      line.x = i == 0 ? textX : para.marginLeft;
      const double room = (i == 0 ? width - textX : width - para.marginLeft);
      if (para.align == "ctr")
        line.x += (room - lines[i].width) / 2;
      else if (para.align == "r")
        line.x += room - lines[i].width;
      if (i == 0 && hasBullet) {
        bullet.x = para.marginLeft + para.indent;
        bullet.baseline = line.baseline;
        out.bullets.push_back(bullet);
      }
      for (const auto& piece : lines[i].pieces)
        line.runs.push_back(&out.runs[styled[piece.run].styleIndex]);
      line.line = std::move(lines[i]);
      out.lines.push_back(std::move(line));
      y += height;
    }
    if (!empty) out.textHeight = y;
    y += after * out.body.fontScale;
    first = false;
  }
  out.height = y;
  return out;
}

void writeRunStyle(std::string& out, const RunProps& props, const LinePiece& piece) {
  out += " font-family=\"'" + escaped(piece.family) + "', sans-serif\" font-size=\"" +
         svgNumber(piece.sizePx) + "\"";
  if (props.bold) out += " font-weight=\"bold\"";
  if (props.italic) out += " font-style=\"italic\"";
  out += " fill=\"" + hexColor(props.color) + "\"";
  if (props.color.a < 1) out += " fill-opacity=\"" + svgNumber(props.color.a) + "\"";
  if (props.underline || props.strike)
    out += std::string(" text-decoration=\"") + (props.underline ? "underline" : "line-through") +
           "\"";
}

// The part whose XML holds `node` (a bullet's picture is named by that part's relationships: the
// slide's, the layout's or the master's, whichever text style it came from).
const Part* partHolding(const RenderContext& context, const pugi::xml_node& node) {
  const pugi::xml_node document = node.root();
  for (const Part* part :
       {context.part, context.chain.slide, context.chain.layout, context.chain.master}) {
    if (part != nullptr && part->root().root() == document) return part;
  }
  return nullptr;
}

// A picture bullet is a square of the bullet's size, its middle at a third of the text's size
// above the baseline (about the middle of its small letters).
void drawPictureBullet(RenderContext& context, const BulletOut& bullet, double x, double baseline) {
  const Part* part = partHolding(context, bullet.blip);
  if (part == nullptr) return;
  const std::string picture = part->target(ooxml::prefixedAttribute(bullet.blip, "embed").value());
  Box box;
  box.w = box.h = bullet.sizePx;
  box.x = x;
  box.y = baseline - bullet.textSizePx / 3 - bullet.sizePx / 2;
  drawPicturePart(context, picture, bullet.blip, {}, box);
}

void drawLayout(RenderContext& context, const BodyLayout& layout, const Box& box) {
  const BodyProps& body = layout.body;
  const bool vertical = isVerticalText(body.vertical);
  // Vertical text is laid out in the box turned a quarter, then turned back into place.
  Box frame = box;
  if (vertical) {
    frame.x = box.x + box.w / 2 - box.h / 2;
    frame.y = box.y + box.h / 2 - box.w / 2;
    std::swap(frame.w, frame.h);
  }
  const double innerTop = frame.y + body.top;
  const double innerHeight = frame.h - body.top - body.bottom;
  double top = innerTop;
  if (body.anchor == "ctr")
    top = innerTop + (innerHeight - layout.height) / 2;
  else if (body.anchor == "b")
    top = innerTop + innerHeight - layout.height;
  double left = frame.x + body.left;
  if (body.anchorCenter || (!body.wrap && body.growsToText)) {
    // The lines' block is centred in the box, each line keeping its alignment within the
    // block: text centred as a block, and unwrapped text in a box sized to it, which keeps
    // the box's middle when the text's width changes (a substitute font, an edit not refitted).
    double blockLeft = std::numeric_limits<double>::max(), blockRight = -blockLeft;
    for (const auto& line : layout.lines) {
      if (line.line.pieces.empty()) continue;
      blockLeft = std::min(blockLeft, line.x);
      blockRight = std::max(blockRight, line.x + line.line.width);
    }
    if (blockLeft <= blockRight)
      left += (frame.w - body.left - body.right - blockLeft - blockRight) / 2;
  }

  std::string& out = context.svg.body();
  std::string transform = boxTransform(box, false);
  if (vertical) {
    const double angle = (body.vertical == "vert270" ? -90 : 90) + box.rotation;
    transform = " transform=\"rotate(" + svgNumber(angle) + " " + svgNumber(box.x + box.w / 2) +
                " " + svgNumber(box.y + box.h / 2) + ")\"";
  }
  if (!transform.empty()) out += "<g" + transform + ">";
  for (const auto& bullet : layout.bullets) {
    if (bullet.blip) {
      drawPictureBullet(context, bullet, left + bullet.x, top + bullet.baseline);
      continue;
    }
    const std::string path = textOutlinePath(bullet.text, bullet.font, bullet.sizePx,
                                             left + bullet.x, top + bullet.baseline);
    if (path.empty()) continue;
    out += "<path d=\"" + path + "\" fill=\"" + hexColor(bullet.color) + "\"";
    if (bullet.color.a < 1) out += " fill-opacity=\"" + svgNumber(bullet.color.a) + "\"";
    out += "/>";
  }
  for (const auto& line : layout.lines) {
    if (line.line.pieces.empty()) continue;
    const double baseline = top + line.baseline;
    out += "<text xml:space=\"preserve\" x=\"" + svgNumber(left + line.x + line.line.pieces[0].x) +
           "\" y=\"" + svgNumber(baseline) + "\"";
    const bool single = line.line.pieces.size() == 1;
    if (single) writeRunStyle(out, line.runs[0]->props, line.line.pieces[0]);
    out += ">";
    for (std::size_t i = 0; i < line.line.pieces.size(); ++i) {
      const LinePiece& piece = line.line.pieces[i];
      const RunProps& props = line.runs[i]->props;
      const double shift = props.baselinePct * piece.sizePx / kScriptScale;
      if (single && shift == 0) {
        appendEscaped(out, piece.text);
        continue;
      }
      out += "<tspan x=\"" + svgNumber(left + line.x + piece.x) + "\"";
      if (shift != 0) out += " y=\"" + svgNumber(baseline - shift) + "\"";
      if (!single) writeRunStyle(out, props, piece);
      out += ">";
      appendEscaped(out, piece.text);
      out += "</tspan>";
    }
    out += "</text>";
  }
  if (!transform.empty()) out += "</g>";
}

}  // namespace

bool isVerticalText(std::string_view vert) {
  return vert == "vert" || vert == "eaVert" || vert == "vert270" || vert == "wordArtVert" ||
         vert == "mongolianVert" || vert == "wordArtVertRtl";
}

void drawTextBody(RenderContext& context, const pugi::xml_node& textBody,
                  const TextInheritance& inheritance, const Box& box) {
  if (!textBody) return;
  const BodyProps body = bodyProps(inheritance, ooxml::firstChild(textBody, "bodyPr"));
  const bool vertical = isVerticalText(body.vertical);
  const double width = vertical ? box.h : box.w;
  const std::size_t textBytes = context.textBytes;
  BodyLayout layout = layoutBody(context, textBody, inheritance, width);
  if (layout.lines.empty()) return;
  // Shrink-on-overflow text is drawn at the largest scale (below the saved one) at which it
  // fits its box: the saved scale is only what the saving program last computed. Empty
  // paragraphs after the last text take no room in that measure, as presentation programs
  // fit text (decks often end a body with a few).
  const double room = (vertical ? box.w : box.h) - layout.body.top - layout.body.bottom;
  if (layout.body.shrinkOnOverflow && room > 0 && layout.textHeight > room &&
      layout.body.fontScale > kMinAutofitScale) {
    double fits = kMinAutofitScale, tooBig = layout.body.fontScale;
    for (int step = 0; step < kAutofitSteps; ++step) {
      const double scale = (fits + tooBig) / 2;
      context.textBytes = textBytes;
      (layoutBody(context, textBody, inheritance, width, scale).textHeight <= room ? fits
                                                                                   : tooBig) =
          scale;
    }
    context.textBytes = textBytes;
    layout = layoutBody(context, textBody, inheritance, width, fits);
  }
  drawLayout(context, layout, box);
}

double textBodyHeight(RenderContext& context, const pugi::xml_node& textBody,
                      const TextInheritance& inheritance, double width) {
  if (!textBody) return 0;
  const BodyLayout layout = layoutBody(context, textBody, inheritance, width);
  return layout.height + layout.body.top + layout.body.bottom;
}

}  // namespace quillo::slides
