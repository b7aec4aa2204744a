#include "core/pdf/page_render.h"

#include <GfxState.h>
#include <PDFDoc.h>
#include <SplashOutputDev.h>
#include <splash/SplashBitmap.h>

#include <algorithm>
#include <cmath>

namespace quillo::pdf {
namespace {

// Recorded areas are kept at 1/256 of the page: fine enough to tell a full-page picture and
// to place a picture among lines, and it makes "exactly the whole page" exact.
constexpr double kAreaGrid = 256;

// The largest bitmap drawn, in pixels: recognition asks for at most 8 million, planning for
// 1100 × 1100; anything beyond is a mistake, refused before allocating.
constexpr double kMaxPixels = 16e6;

class RecordingSplash final : public SplashOutputDev {
 public:
  RecordingSplash(const RenderRequest& request, double pageWidth, double pageHeight)
      : SplashOutputDev(splashModeRGB8, 4, false, paper(), true),
        request_(request),
        pageWidth_(pageWidth),
        pageHeight_(pageHeight) {}

  const std::vector<std::optional<Box>>& images() const { return images_; }

  void drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool invert,
                     bool interpolate, bool inlineImg) override {
    if (take(state)) {
      SplashOutputDev::drawImageMask(state, ref, str, width, height, invert, interpolate,
                                     inlineImg);
    } else {
      // The base device reads past the picture's data without drawing it: a picture that is
      // not taken is skipped, not drawn by the raster device.
      // NOLINTNEXTLINE(bugprone-parent-virtual-call)
      OutputDev::drawImageMask(state, ref, str, width, height, invert, interpolate, inlineImg);
    }
  }
  void drawImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                 GfxImageColorMap* colorMap, bool interpolate, const int* maskColors,
                 bool inlineImg) override {
    if (take(state)) {
      SplashOutputDev::drawImage(state, ref, str, width, height, colorMap, interpolate, maskColors,
                                 inlineImg);
    } else {
      // NOLINTNEXTLINE(bugprone-parent-virtual-call): skipped like the masks above.
      OutputDev::drawImage(state, ref, str, width, height, colorMap, interpolate, maskColors,
                           inlineImg);
    }
  }
  void drawMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                       GfxImageColorMap* colorMap, bool interpolate, Stream* maskStr, int maskWidth,
                       int maskHeight, bool maskInvert, bool maskInterpolate) override {
    if (take(state)) {
      SplashOutputDev::drawMaskedImage(state, ref, str, width, height, colorMap, interpolate,
                                       maskStr, maskWidth, maskHeight, maskInvert, maskInterpolate);
    }
  }
  void drawSoftMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                           GfxImageColorMap* colorMap, bool interpolate, Stream* maskStr,
                           int maskWidth, int maskHeight, GfxImageColorMap* maskColorMap,
                           bool maskInterpolate) override {
    if (take(state)) {
      SplashOutputDev::drawSoftMaskedImage(state, ref, str, width, height, colorMap, interpolate,
                                           maskStr, maskWidth, maskHeight, maskColorMap,
                                           maskInterpolate);
    }
  }

 private:
  static SplashColorPtr paper() {
    static SplashColor white = {255, 255, 255, 0};
    return white;
  }

  // Notes the operation's area; answers whether to draw it.
  bool take(GfxState* state) {
    const int number = static_cast<int>(images_.size());
    images_.push_back(areaOf(state));
    if (request_.skipAllImages) return false;
    return request_.skipImages.count(number) == 0;
  }

  // The unit square through the current transform, in page fractions, clipped.
  std::optional<Box> areaOf(GfxState* state) const {
    if (request_.slice) return std::nullopt;  // areas are only asked of whole-page drawings
    const double* m = state->getCTM();
    double xs[4], ys[4];
    const double ux[4] = {0, 1, 0, 1}, uy[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
      xs[i] = m[0] * ux[i] + m[2] * uy[i] + m[4];
      ys[i] = m[1] * ux[i] + m[3] * uy[i] + m[5];
    }
    double x0 = *std::min_element(xs, xs + 4), x1 = *std::max_element(xs, xs + 4);
    double y0 = *std::min_element(ys, ys + 4), y1 = *std::max_element(ys, ys + 4);
    double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    state->getClipBBox(&cx0, &cy0, &cx1, &cy1);
    const double w = pageWidth_ * request_.scale, h = pageHeight_ * request_.scale;
    x0 = std::max({x0, cx0, 0.0}), y0 = std::max({y0, cy0, 0.0});
    x1 = std::min({x1, cx1, w}), y1 = std::min({y1, cy1, h});
    if (!(x1 > x0 && y1 > y0)) return std::nullopt;
    return Box{
        std::floor(x0 / w * kAreaGrid) / kAreaGrid, std::floor(y0 / h * kAreaGrid) / kAreaGrid,
        std::ceil(x1 / w * kAreaGrid) / kAreaGrid, std::ceil(y1 / h * kAreaGrid) / kAreaGrid};
  }

  const RenderRequest& request_;
  double pageWidth_, pageHeight_;
  std::vector<std::optional<Box>> images_;
};

bool noAnnotations(Annot*, void*) { return false; }

bool abortCheck(void* data) { return static_cast<const std::atomic<bool>*>(data)->load(); }

}  // namespace

void Bitmap::whiten(int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, width), y1 = std::min(y1, height);
  if (x1 <= x0) return;  // wholly beside the bitmap
  for (int y = y0; y < y1; ++y) {
    auto* row = rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width)) * 3;
    std::fill(row + static_cast<std::size_t>(x0) * 3, row + static_cast<std::size_t>(x1) * 3,
              std::uint8_t{255});
  }
}

Bitmap Bitmap::crop(int x0, int y0, int x1, int y1) const {
  x0 = std::clamp(x0, 0, width), y0 = std::clamp(y0, 0, height);
  x1 = std::clamp(x1, x0, width), y1 = std::clamp(y1, y0, height);
  Bitmap out{x1 - x0, y1 - y0, {}};
  out.rgb.reserve(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3);
  for (int y = y0; y < y1; ++y) {
    const auto* row = at(x0, y);
    out.rgb.insert(out.rgb.end(), row, row + static_cast<std::size_t>(out.width) * 3);
  }
  return out;
}

PixelRect outwardPixels(const Box& box, double width, double height) {
  return {static_cast<int>(std::floor(box.left * width)),
          static_cast<int>(std::floor(box.top * height)),
          static_cast<int>(std::ceil(box.right * width)),
          static_cast<int>(std::ceil(box.bottom * height))};
}

Result<RenderedPage> renderPage(PdfDocument& document, int page, const RenderRequest& request) {
  const PageSize size = document.pageSize(page);
  const double fullWidth = size.width * request.scale, fullHeight = size.height * request.scale;
  const double pixels = request.slice ? double(request.slice->width()) * request.slice->height()
                                      : fullWidth * fullHeight;
  if (!(pixels > 0) || pixels > kMaxPixels) return fail("page drawing too large");

  RecordingSplash device(request, size.width, size.height);
  device.setFontAntialias(true);
  device.setVectorAntialias(true);
  device.startDoc(&document.doc());
  const double dpi = 72 * request.scale;
  auto* cancelled = const_cast<std::atomic<bool>*>(request.cancelled);  // NOLINT: read only
  const PixelRect slice = request.slice.value_or(PixelRect{
      0, 0, static_cast<int>(std::ceil(fullWidth)), static_cast<int>(std::ceil(fullHeight))});
  document.doc().displayPageSlice(&device, page + 1, dpi, dpi, 0, /*useMediaBox=*/false,
                                  /*crop=*/true, /*printing=*/false, slice.left, slice.top,
                                  slice.width(), slice.height(), cancelled ? abortCheck : nullptr,
                                  cancelled, noAnnotations, nullptr);
  if (cancelled != nullptr && cancelled->load()) return fail("cancelled");
  SplashBitmap* splash = device.getBitmap();
  if (splash == nullptr || splash->getWidth() <= 0 || splash->getHeight() <= 0)
    return fail("page drawing failed");

  RenderedPage out;
  out.images = device.images();
  Bitmap& bitmap = out.bitmap;
  bitmap.width = splash->getWidth();
  bitmap.height = splash->getHeight();
  const std::size_t rowBytes = static_cast<std::size_t>(bitmap.width) * 3;
  bitmap.rgb.resize(rowBytes * static_cast<std::size_t>(bitmap.height));
  const auto* data = splash->getDataPtr();
  for (int y = 0; y < bitmap.height; ++y) {
    std::copy_n(data + static_cast<std::ptrdiff_t>(y) * splash->getRowSize(), rowBytes,
                bitmap.rgb.data() + static_cast<std::size_t>(y) * rowBytes);
  }
  return out;
}

Result<Bitmap> renderForDisplay(PdfDocument& document, int page, double requestedWidth) {
  RenderRequest request;
  request.scale = displayScale(document.pageSize(page), requestedWidth);
  auto rendered = renderPage(document, page, request);
  if (!rendered) return fail(rendered.error());
  return std::move(rendered->bitmap);
}

std::vector<std::uint8_t> rgbaOf(const Bitmap& bitmap) {
  std::vector<std::uint8_t> out(bitmap.rgb.size() / 3 * 4);
  for (std::size_t from = 0, to = 0; from < bitmap.rgb.size(); from += 3, to += 4) {
    out[to] = bitmap.rgb[from];
    out[to + 1] = bitmap.rgb[from + 1];
    out[to + 2] = bitmap.rgb[from + 2];
    out[to + 3] = 255;
  }
  return out;
}

}  // namespace quillo::pdf
