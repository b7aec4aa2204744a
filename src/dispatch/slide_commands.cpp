// Commands on deck versions the core holds (by version id): a slide drawn as SVG, served on the
// picture route for as long as the version is held.
#include <cmath>

#include "core/intake/families.h"
#include "core/intake/image_decode.h"
#include "core/intake/image_encode.h"
#include "core/slides/render_cache.h"
#include "core/slides/svg_writer.h"
#include "dispatch/commands.h"
#include "dispatch/served_images.h"

namespace quillo::dispatch {
namespace {

// Slide sizes in pixels are whole for every preset size; others keep two decimals.
Json pixels(double value) {
  const double rounded = std::round(value * 100) / 100;
  if (rounded == std::floor(rounded)) return Json(static_cast<std::int64_t>(rounded));
  return Json(rounded);
}

// The drawing rasterised `width` pixels wide by the picture decoder the image family uses: the
// decoder draws a picture at its own size, so the root gets the card's size and keeps the
// slide's view box.
std::optional<intake::Bitmap> rasterBitmap(const slides::CachedDrawing& drawing, double width) {
  std::string svg(drawing.svg->begin(), drawing.svg->end());
  const std::string size = "width=\"" + slides::svgNumber(drawing.width) + "\" height=\"" +
                           slides::svgNumber(drawing.height) + "\"";
  const auto at = svg.find(size);
  if (at == std::string::npos || !(drawing.width > 0)) return std::nullopt;
  const double height = std::max(1.0, std::round(width * drawing.height / drawing.width));
  svg.replace(
      at, size.size(),
      "width=\"" + slides::svgNumber(width) + "\" height=\"" + slides::svgNumber(height) + "\"");
  auto bitmap = intake::decodeImage(
      std::span(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()), "image/svg+xml");
  if (!bitmap) return std::nullopt;
  return std::move(*bitmap);
}

std::optional<std::vector<std::uint8_t>> rasterised(const slides::CachedDrawing& drawing,
                                                    double width) {
  auto bitmap = rasterBitmap(drawing, width);
  if (!bitmap) return std::nullopt;
  auto png = intake::encodePng(bitmap->width, bitmap->height, bitmap->rgba);
  if (!png) return std::nullopt;
  return std::move(*png);
}

// Slide `indexArg` of the held deck named by `idArg`, drawn and rasterised at its own size in
// pixels (96 to the inch), as the page view shows it.
Result<intake::Bitmap> heldSlideBitmap(const Json& args, const char* idArg, const char* indexArg) {
  const std::string id = args.at(idArg).get<std::string>();
  auto file = heldVersionFile(id);
  if (!file) return fileReleased(id);
  const auto index = args.at(indexArg).get<std::uint64_t>();
  auto drawing =
      slides::drawingCache().draw(id, file->owner, file->bytes, static_cast<std::size_t>(index));
  if (!drawing) return fail(kSlideNotDrawn);
  auto bitmap = rasterBitmap(*drawing, std::max(1.0, std::round(drawing->width)));
  if (!bitmap) return fail(kSlideNotDrawn);
  return std::move(*bitmap);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> deckThumbnail(const std::string& versionId,
                                                       const intake::CachedFile& file) {
  // The width of the home screen's version cards.
  constexpr double kThumbnailWidth = 180;
  if (intake::fileExtension(file.name) != "pptx") return std::nullopt;
  auto drawing = slides::drawingCache().draw(versionId, file.owner, file.bytes, 0);
  if (!drawing) return std::nullopt;
  return rasterised(*drawing, kThumbnailWidth);
}

void addSlideCommands(CommandTable& table) {
  // Slide `index` (0-based) of a held deck version as SVG: {url, width, height}, the size in
  // pixels at 96 to the inch. The drawing is served as long as the version is held.
  table.add({"render_slide",
             {{"id", ArgKind::String}, {"index", ArgKind::UInt}},
             Runs::Worker,
             [](const Json& args) -> Reply {
               const std::string id = args.at("id").get<std::string>();
               auto file = heldVersionFile(id);
               if (!file) return fileReleased(id);
               const auto index = args.at("index").get<std::uint64_t>();
               auto drawing = slides::drawingCache().draw(id, file->owner, file->bytes,
                                                          static_cast<std::size_t>(index));
               if (!drawing) return fail(kSlideNotDrawn);
               Json out = objectWithRoom(3);
               out["url"] = serveVersionDrawing(id, "slide/" + std::to_string(index), drawing->svg,
                                                "image/svg+xml", callerWindow(args));
               out["width"] = pixels(drawing->width);
               out["height"] = pixels(drawing->height);
               return Value{std::move(out)};
             }});

  // Two slides of held decks drawn at their own size and compared pixel by pixel, as the page
  // view's picture body shows them: the statistics, their share text and the path of the
  // difference picture (PNG) on the served-image route, kept for the calling window.
  table.add({"compare_slide_page_pixels",
             {{"left", ArgKind::String},
              {"leftPage", ArgKind::UInt},
              {"right", ArgKind::String},
              {"rightPage", ArgKind::UInt}},
             Runs::Worker,
             [](const Json& args) -> Reply {
               auto left = heldSlideBitmap(args, "left", "leftPage");
               if (!left) return fail(left.error());
               auto right = heldSlideBitmap(args, "right", "rightPage");
               if (!right) return fail(right.error());
               const pixels::BitmapView l{left->width, left->height, left->rgba.data()};
               const pixels::BitmapView r{right->width, right->height, right->rgba.data()};
               return servedPixelComparison(
                   l, r,
                   [&] {
                     *left = {};
                     *right = {};
                   },
                   args);
             }});
}

}  // namespace quillo::dispatch
