// SVG through librsvg, rendered with cairo at its intrinsic size. The document is loaded from
// memory without a base location, so references to other files or the network cannot be
// resolved; librsvg itself caps XML entity expansion and element counts.
#include <cairo.h>
#include <gio/gio.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <memory>

#include "core/intake/image_codecs.h"

namespace quillo::intake::codecs {
namespace {

// These deleters let unique_ptr release the GObject handles, the cairo surface and its context on
// every early return, as well as at the end.
struct GObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
struct SurfaceDestroy {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDestroy {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

// A picture with neither a usable size nor a viewBox is shown at a web page's default size
// for replaced content.
constexpr double kDefaultWidth = 300;
constexpr double kDefaultHeight = 150;

// Chooses the render size in this order: librsvg's pixel size when both sides are positive, then
// the viewBox's width and height when both are positive, then 300 by 150.
void intrinsicSize(RsvgHandle* handle, double& width, double& height) {
  if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) && width > 0 &&
      height > 0) {
    return;
  }
  gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
  RsvgLength w, h;
  RsvgRectangle viewBox;
  rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &w, &hasHeight, &h, &hasViewBox,
                                       &viewBox);
  if (hasViewBox && viewBox.width > 0 && viewBox.height > 0) {
    width = viewBox.width;
    height = viewBox.height;
    return;
  }
  width = kDefaultWidth;
  height = kDefaultHeight;
}

}  // namespace

// Parses the document from memory, settles a size, shrinks it under the pixel cap, renders it into
// a cairo image surface and converts that surface to straight RGBA.
Result<Bitmap> decodeSvg(std::span<const std::uint8_t> bytes) {
  std::unique_ptr<GInputStream, GObjectUnref> stream(g_memory_input_stream_new_from_data(
      bytes.data(), static_cast<gssize>(bytes.size()), nullptr));
  GError* error = nullptr;
  std::unique_ptr<RsvgHandle, GObjectUnref> handle(rsvg_handle_new_from_stream_sync(
      stream.get(), nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, &error));
  if (!handle) {
    std::string reason = std::string("svg: ") + (error != nullptr ? error->message : "unreadable");
    if (error != nullptr) g_error_free(error);
    return fail(reason);
  }

  double width = 0, height = 0;
  intrinsicSize(handle.get(), width, height);
  // A NaN or infinite size coming from the document would break the scaling and the integer casts
  // below, so it is refused here.
  if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0) {
    return fail("svg: no usable size");
  }
  const double area = width * height;
  // Both sides are scaled by the same square-root factor, so the area lands on the cap and the
  // aspect ratio is kept. For example, an area four times the cap halves each side.
  if (area > static_cast<double>(kMaxSvgPixels)) {
    const double scale = std::sqrt(static_cast<double>(kMaxSvgPixels) / area);
    width *= scale;
    height *= scale;
  }
  // Rounds half up and never goes below one pixel: 299.5 becomes 300, and 0.3 becomes 1.
  const auto w = static_cast<std::uint32_t>(std::max(1.0, std::floor(width + 0.5)));
  const auto h = static_cast<std::uint32_t>(std::max(1.0, std::floor(height + 0.5)));
  // After scaling and rounding, a very long, thin picture can still fail the size check.
  if (!sizeAllowed(w, h)) return fail("svg: picture too large");

  std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h)));
  // Cairo answers a failed creation with a surface in an error state rather than null, so the
  // status must be checked.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return fail("svg: no surface");
  std::unique_ptr<cairo_t, ContextDestroy> cr(cairo_create(surface.get()));
  const RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(h)};
  if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error)) {
    std::string reason =
        std::string("svg: ") + (error != nullptr ? error->message : "cannot render");
    if (error != nullptr) g_error_free(error);
    return fail(reason);
  }
  // Pending drawing is flushed before the surface memory is read directly.
  cairo_surface_flush(surface.get());

  // Cairo keeps premultiplied native-endian ARGB words; the bitmap is straight RGBA bytes.
  Bitmap out{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (std::uint32_t y = 0; y < h; ++y) {
    // Rows are addressed through the stride because cairo may pad each row beyond w * 4 bytes.
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * std::size_t(stride));
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::uint32_t pixel = row[x];
      const std::uint32_t a = pixel >> 24;
      std::uint8_t* p = &out.rgba[(std::size_t{y} * w + x) * 4];
      for (int c = 0; c < 3; ++c) {
        // For c = 0, 1 and 2 the shift is 16, 8 and 0, taking red, green and blue from the
        // native-endian word.
        const std::uint32_t value = (pixel >> (16 - 8 * c)) & 0xFF;
        // Undoes premultiplication with rounding. For a = 128 and a stored 64: (64*255 + 64) / 128
        // = 128. A fully transparent pixel becomes zero, and min caps any channel stored above its
        // alpha.
        p[c] = a == 0 ? 0
                      : static_cast<std::uint8_t>(
                            std::min<std::uint32_t>(255, (value * 255 + a / 2) / a));
      }
      p[3] = static_cast<std::uint8_t>(a);
    }
  }
  return out;
}

}  // namespace quillo::intake::codecs
