/*
 * Decides which parts of a page go to recognition. planRecognition draws the page small, paints
 * every visible native line's box white, then passes each picture operation's rectangle to
 * classify. classify either yields a RecognitionArea or leaves the operation to be recorded as
 * ignored. Pages with no native text get extra checks: a whole-page area with no ignored picture
 * turns the plan into FullPage, and ink left in a drawing without pictures adds the whole page as
 * an area. The areas are then joined into one bounding region, and the sorted native lines travel
 * in the plan for later blanking and merging.
 */
#include "core/pdf/recognition_plan.h"

#include <algorithm>
#include <cmath>

#include "core/pdf/page_render.h"
#include "core/pdf/text_likeness.h"

namespace quillo::pdf {
namespace {

// A picture smaller than this share of the page may be a glyph or a logo; larger ones are
// screenshots, photographs or scans.
constexpr double kSmallShare = 0.08;
// A line overlaps a picture when it reaches more than this share of the picture's height into
// it from either side (a caption touching its edge does not).
constexpr double kOverlapInset = 0.15;
// A small picture sits in a line of text when it is within 1.5 line heights of it and at most
// 1.8 times as tall.
constexpr double kInlineGap = 1.5;
constexpr double kInlineHeight = 1.8;

// Keeps only lines with a box and visible text, and remembers each one's index in native.lines so
// that maps keyed by that index still apply. stable_sort orders by top, then left, so lines at
// identical positions keep their original order.
std::vector<NativeLine> visibleLines(const NativePage& native) {
  std::vector<NativeLine> out;
  for (std::size_t i = 0; i < native.lines.size(); ++i) {
    const auto& line = native.lines[i];
    if (line.box && hasVisibleText(line.text)) out.push_back({static_cast<int>(i), line});
  }
  std::stable_sort(out.begin(), out.end(), [](const NativeLine& a, const NativeLine& b) {
    if (a.line.box->top != b.line.box->top) return a.line.box->top < b.line.box->top;
    return a.line.box->left < b.line.box->left;
  });
  return out;
}

// Boxes are page fractions. For a picture spanning 0.20 to 0.40, the inset is 0.03, so a line
// counts only if it overlaps horizontally, its bottom is below 0.23 and its top is above 0.37.
bool overlapsText(const Box& rect, const std::vector<NativeLine>& lines) {
  const double inset = kOverlapInset * (rect.bottom - rect.top);
  return std::any_of(lines.begin(), lines.end(), [&](const NativeLine& n) {
    const Box& line = *n.line.box;
    return line.left < rect.right && line.right > rect.left && line.bottom > rect.top + inset &&
           line.top < rect.bottom - inset;
  });
}

// Stops at the first non-white pixel inside the rectangle clipped to the bitmap. An empty or fully
// outside rectangle gives false.
bool holdsInk(const Bitmap& bitmap, const PixelRect& rect) {
  for (int y = std::max(rect.top, 0); y < std::min(rect.bottom, bitmap.height); ++y) {
    for (int x = std::max(rect.left, 0); x < std::min(rect.right, bitmap.width); ++x) {
      if (!bitmap.white(x, y)) return true;
    }
  }
  return false;
}

bool inlineWithText(const Box& rect, const std::vector<NativeLine>& lines, double width,
                    double height) {
  const double centre = (rect.top + rect.bottom) / 2;
  const double rectHeight = (rect.bottom - rect.top) * height;
  return std::any_of(lines.begin(), lines.end(), [&](const NativeLine& n) {
    const Box& line = *n.line.box;
    if (centre < line.top || centre > line.bottom) return false;
    const double lineHeight = (line.bottom - line.top) * height;
    // The gap is zero when the two overlap horizontally; otherwise it is the distance between
    // their facing edges.
    const double gap = std::max({0.0, line.left - rect.right, rect.left - line.right}) * width;
    return gap < kInlineGap * lineHeight && rectHeight <= kInlineHeight * lineHeight;
  });
}

// The area a picture rectangle adds, if any.
std::optional<RecognitionArea> classify(const Box& rect, const Bitmap& bitmap,
                                        const std::vector<NativeLine>& lines) {
  const double w = bitmap.width, h = bitmap.height;
  const PixelRect pixels = outwardPixels(rect, w, h);
  // The share is fractional width times height: a picture 0.3 by 0.2 of the page covers 0.06, so
  // it takes the small path.
  const bool small = (rect.right - rect.left) * (rect.bottom - rect.top) < kSmallShare;
  if (!small) {
    // A large picture is kept whole when no line overlaps it, or when ink remains after the native
    // lines were whitened. A large picture whose ink lay entirely under line boxes yields nothing.
    if (!overlapsText(rect, lines) || holdsInk(bitmap, pixels)) return RecognitionArea{rect, ""};
    return std::nullopt;
  }
  const bool isInline = inlineWithText(rect, lines, w, h);
  // The crop comes from the already-blanked bitmap. The box returned by looksLikeText is relative
  // to the crop.
  const Bitmap picture = bitmap.crop(pixels.left, pixels.top, pixels.right, pixels.bottom);
  const auto text = looksLikeText(picture, isInline);
  if (!text) return std::nullopt;
  // Adding the clamped crop origin and dividing by the bitmap size returns to page fractions, e.g.
  // origin 200 px plus 10 px on an 1100 px width gives 210/1100.
  const double left = std::clamp(pixels.left, 0, bitmap.width);
  const double top = std::clamp(pixels.top, 0, bitmap.height);
  return RecognitionArea{Box{(left + text->box.left) / w, (top + text->box.top) / h,
                             (left + text->box.right) / w, (top + text->box.bottom) / h},
                         text->single};
}

// True only for a box exactly equal to the unit square.
bool wholePage(const Box& box) {
  return box.left == 0 && box.top == 0 && box.right == 1 && box.bottom == 1;
}

}  // namespace

Result<RecognitionPlan> planRecognition(PdfDocument& document, int page, const NativePage& native,
                                        const std::atomic<bool>* cancelled) {
  RecognitionPlan plan;
  // Counts every native line, including ones that visibleLines later drops.
  const bool hasText = !native.lines.empty();
  if (!native.drawsImages) {
    plan.kind = hasText ? RecognitionPlan::Kind::None : RecognitionPlan::Kind::FullPage;
    return plan;
  }

  const PageSize size = document.pageSize(page);
  RenderRequest request;
  // A 612 by 792 point page gets 1100/792 ≈ 1.389, and is drawn 850 by 1100.
  request.scale = kPlanningSide / std::max(size.width, size.height);
  request.cancelled = cancelled;
  auto drawn = renderPage(document, page, request);
  if (!drawn) return fail(drawn.error());
  Bitmap& bitmap = drawn->bitmap;

  // Whitening comes before classification, so holdsInk and looksLikeText see only ink that the
  // text layer does not cover.
  plan.native = visibleLines(native);
  for (const auto& n : plan.native) {
    const PixelRect r = outwardPixels(*n.line.box, bitmap.width, bitmap.height);
    bitmap.whiten(r.left, r.top, r.right, r.bottom);
  }

  // ignoredImages stores the operation's index in drawn->images, so a later drawing can skip the
  // same operations. An operation without a rectangle is neither an area nor ignored.
  for (std::size_t op = 0; op < drawn->images.size(); ++op) {
    const auto& area = drawn->images[op];
    if (!area) continue;
    auto found = classify(*area, bitmap, plan.native);
    if (found) {
      plan.areas.push_back(std::move(*found));
    } else {
      plan.ignoredImages.insert(static_cast<int>(op));
    }
  }

  if (!hasText) {
    const bool anyWhole = std::any_of(plan.areas.begin(), plan.areas.end(),
                                      [](const RecognitionArea& a) { return wholePage(a.box); });
    // A whole-page area with nothing dropped replaces the region plan with a plain FullPage plan.
    if (anyWhole && plan.ignoredImages.empty()) {
      plan = RecognitionPlan{};
      plan.kind = RecognitionPlan::Kind::FullPage;
      return plan;
    }
    // A second drawing at the same scale, with all pictures skipped, reveals vector ink such as
    // outlined text, and any ink adds the whole page as an area. If a whole-page area exists but
    // some picture was ignored, neither branch runs.
    if (!anyWhole) {
      RenderRequest shapes = request;
      shapes.skipAllImages = true;
      auto withoutImages = renderPage(document, page, shapes);
      if (!withoutImages) return fail(withoutImages.error());
      const Bitmap& s = withoutImages->bitmap;
      if (holdsInk(s, {0, 0, s.width, s.height})) plan.areas.push_back({Box{0, 0, 1, 1}, ""});
    }
  }

  // The default plan has Kind::None and no native lines or ignored images.
  if (plan.areas.empty()) {
    plan = RecognitionPlan{};
    return plan;
  }
  plan.kind = RecognitionPlan::Kind::Regions;
  // Starts from the first area and widens to the union of all areas.
  plan.region = plan.areas.front().box;
  for (const auto& a : plan.areas) {
    plan.region.left = std::min(plan.region.left, a.box.left);
    plan.region.top = std::min(plan.region.top, a.box.top);
    plan.region.right = std::max(plan.region.right, a.box.right);
    plan.region.bottom = std::max(plan.region.bottom, a.box.bottom);
  }
  return plan;
}

}  // namespace quillo::pdf
