// Commands of the pixel comparison: two bitmaps compared (with or without the difference
// picture), the share text, the render scale of a page, and the comparison of two held
// picture versions whose difference picture the page loads from the served-image route.
#include <cmath>
#include <limits>

#include "core/intake/families.h"
#include "core/intake/image_decode.h"
#include "core/intake/image_encode.h"
#include "core/pixels/pixel_compare.h"
#include "core/pixels/stats_json.h"
#include "core/util/base64.h"
#include "dispatch/args.h"
#include "dispatch/commands.h"
#include "dispatch/served_images.h"

namespace quillo::dispatch {
namespace {

// Pixels the bitmap owns; view() lends them to the comparison without copying, so a view is valid
// only while this object lives and rgba is unchanged.
struct OwnedBitmap {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
  pixels::BitmapView view() const { return {width, height, rgba.data()}; }
};

// Reads one side as an unsigned integer and narrows it to 32 bits; 4294967296 is refused with the
// field named, while 4294967295 passes.
Result<std::uint32_t> sideOf(const JsonReader& bitmap, const char* field) {
  QUILLO_TRY(const auto value, bitmap.unsignedInteger(field));
  if (value > std::numeric_limits<std::uint32_t>::max()) {
    return bitmap.refuseMember(field, "invalid value: integer `" + std::to_string(value) +
                                          "`, expected a side of at most 4294967295 pixels");
  }
  return static_cast<std::uint32_t>(value);
}

// {width, height, data: {"$bytes": RGBA}}, the data exactly width × height × 4 bytes.
Result<OwnedBitmap> readBitmap(const JsonReader& value) {
  // Both sides are read before data, so a size error is reported before any bytes are decoded.
  QUILLO_TRY(const auto width, sideOf(value, "width"));
  QUILLO_TRY(const auto height, sideOf(value, "height"));
  // Widening to 64 bits keeps the product of two 32-bit sides from wrapping; a 100000 × 100000
  // request is refused here without its data being examined.
  if (std::uint64_t{width} * height > intake::kMaxImagePixels)
    return value.refuse("the bitmap has more than 100000000 pixels");
  QUILLO_TRY(const auto data, value.member("data"));
  auto bytes = decodeBytes(data.json());
  // data must be in the {"$bytes": ...} form; a plain string is refused as a type mismatch.
  if (!bytes) return data.refuse(describeTypeMismatch(data.json(), ArgKind::Bytes));
  const std::uint64_t expected = std::uint64_t{width} * height * 4;
  // The byte count must match exactly: a 2 × 1 bitmap needs 2 × 1 × 4 = 8 bytes, so 4 is refused.
  if (bytes->size() != expected) {
    return data.refuse("holds " + std::to_string(bytes->size()) +
                       " bytes, expected width × height × 4 = " + std::to_string(expected));
  }
  return OwnedBitmap{width, height, std::move(*bytes)};
}

// {changedPixels, diffPercent}, the share of changed pixels as comparePixels answers it.
struct ShareStats {
  std::uint64_t changedPixels = 0;
  double diffPercent = 0;
};

// Reads stats shaped as comparePixels answers them, so format_pixel_share can take a compare
// answer as it stands.
Result<ShareStats> readStats(const JsonReader& value) {
  ShareStats out;
  // changedPixels must be a non-negative integer; 2.5 is refused.
  QUILLO_TRY(out.changedPixels, value.unsignedInteger("changedPixels"));
  QUILLO_TRY(const auto percent, value.member("diffPercent"));
  QUILLO_TRY(out.diffPercent, percent.number());
  // The negated comparison also refuses NaN, and isfinite refuses infinity; -0.5 is refused, 0 is
  // allowed.
  if (!(out.diffPercent >= 0) || !std::isfinite(out.diffPercent))
    return percent.refuse("invalid value: " + describeJsonValue(percent.json()) +
                          ", expected a number of at least 0");
  return out;
}

// True only for a boolean true; a missing or non-boolean diff means no difference picture.
bool wantsDiff(const Json& args) {
  const auto it = args.find("diff");
  return it != args.end() && it->is_boolean() && it->get<bool>();
}

// The canvas of two bitmaps, refused beyond what one decoded picture may hold: the difference
// picture is the only allocation the comparison makes.
std::optional<std::string> canvasTooLarge(const pixels::BitmapView& l,
                                          const pixels::BitmapView& r) {
  // canvasBytes counts four bytes per canvas pixel, so dividing by 4 gives the pixel count checked
  // against the bound.
  if (pixels::canvasBytes(l, r) / 4 <= intake::kMaxImagePixels) return std::nullopt;
  return "两张图片合成的画布过大，无法比较像素";
}

// The pixels of a held picture version: those kept since it was read, else decoded again.
Result<std::shared_ptr<const intake::Bitmap>> decodeHeld(const std::string& versionId) {
  // An id with no held file yields the released-version error from linesNotHeld.
  const auto held = heldVersionFile(versionId);
  if (!held) return linesNotHeld();
  const std::string& name = held->name;
  const auto family = intake::classifyFile(name, held->platformType);
  // The family is judged from the name and platform type; a file with no image MIME type is
  // refused before any decoding.
  if (!family.imageMime) return fail("「" + name + "」不是图片，无法比较像素");
  // A picture kept since reading is shared, not decoded again.
  if (held->picture) return held->picture;
  auto bitmap = intake::decodeImage(*held->bytes, *family.imageMime);
  if (!bitmap) return fail("「" + name + "」无法解码为图片，请确认格式受支持且文件完整。");
  // A fresh decode gets its own shared pointer, so dropping that pointer frees it.
  return std::shared_ptr<const intake::Bitmap>(
      std::make_shared<const intake::Bitmap>(std::move(*bitmap)));
}

}  // namespace

// Compares two views into a full-canvas difference buffer, serves the buffer as a PNG to the
// calling window, and answers the statistics, share text and path.
Reply servedPixelComparison(const pixels::BitmapView& left, const pixels::BitmapView& right,
                            const std::function<void()>& release, const Json& args) {
  std::vector<std::uint8_t> diff(pixels::canvasBytes(left, right));
  const auto stats = pixels::comparePixels(left, right, diff.data());
  // release runs once the comparison has read both views and before encoding, so the caller can
  // free the source pixels first; the views must not be read after it.
  release();
  auto png = intake::encodePng(stats.width, stats.height, diff);
  if (!png) return fail("无法生成像素差异图");
  Json out = pixels::toJson(stats);
  out["share"] = pixels::formatPixelShare(stats.changedPixels, stats.diffPercent());
  out["diffImage"] = serveImage(std::move(*png), "image/png", callerWindow(args));
  return Value{std::move(out)};
}

// Registers four commands: the two comparisons run as Worker, the share text and render scale
// Inline.
void addPixelCommands(CommandTable& table) {
  table.add({"compare_pixels",
             {{"left", ArgKind::Object}, {"right", ArgKind::Object}, {"diff", ArgKind::Bool, true}},
             Runs::Worker,
             [](const Json& args) -> Reply {
               const std::string name = "compare_pixels";
               auto left = readArg(name, args, "left", readBitmap);
               if (!left) return errorOf(left);
               auto right = readArg(name, args, "right", readBitmap);
               if (!right) return errorOf(right);
               // The canvas bound is checked before either branch, with or without the difference
               // buffer.
               if (auto refused = canvasTooLarge(left->view(), right->view()))
                 return fail(*refused);
               // Without diff, comparePixels runs with no buffer and the answer carries only
               // statistics.
               if (!wantsDiff(args))
                 return Value{pixels::toJson(pixels::comparePixels(left->view(), right->view()))};
               std::vector<std::uint8_t> diff(pixels::canvasBytes(left->view(), right->view()));
               Json out =
                   pixels::toJson(pixels::comparePixels(left->view(), right->view(), diff.data()));
               // The difference pixels go back inline as base64 under $bytes, unlike
               // compare_image_versions, which serves them by path.
               out["diff"] = Json{{"$bytes", base64Encode(diff)}};
               return Value{std::move(out)};
             }});

  table.add({"format_pixel_share",
             {{"stats", ArgKind::Object}},
             Runs::Inline,
             [](const Json& args) -> Reply {
               auto stats = readArg("format_pixel_share", args, "stats", readStats);
               if (!stats) return errorOf(stats);
               return Value{
                   Json(pixels::formatPixelShare(stats->changedPixels, stats->diffPercent))};
             }});

  table.add({"render_scale",
             {{"width", ArgKind::Number}, {"height", ArgKind::Number}},
             Runs::Inline,
             [](const Json& args) -> Reply {
               // Both arguments are declared Number, so get<double> reads integers and fractions
               // alike.
               const double width = args.at("width").get<double>();
               const double height = args.at("height").get<double>();
               // width is checked before height, so when both are bad the width error is reported.
               for (auto [arg, value] : {std::pair{"width", width}, std::pair{"height", height}}) {
                 // The negated comparison refuses zero, negatives and NaN; isfinite refuses
                 // infinity.
                 if (!(value > 0) || !std::isfinite(value))
                   return fail(invalidArgs("render_scale", arg, "expected a positive size"));
               }
               const auto scale = pixels::renderScale(width, height);
               return Value{
                   Json{{"scale", scale.scale}, {"width", scale.width}, {"height", scale.height}}};
             }});

  // Two picture versions the core holds, by id. The answer carries the statistics and their
  // share text, and with `diff` the path of the difference picture (PNG) on the served-image
  // route, kept for the calling window.
  table.add({"compare_image_versions",
             {{"left", ArgKind::String}, {"right", ArgKind::String}, {"diff", ArgKind::Bool, true}},
             Runs::Worker,
             [](const Json& args) -> Reply {
               auto left = decodeHeld(args.at("left").get<std::string>());
               // The error keeps its code as well as its message.
               if (!left) return Error{left.error(), left.errorCode()};
               auto right = decodeHeld(args.at("right").get<std::string>());
               if (!right) return Error{right.error(), right.errorCode()};
               // Each shared pointer keeps its picture alive while the views below read it.
               const auto& a = **left;
               const auto& b = **right;
               const pixels::BitmapView l{a.width, a.height, a.rgba.data()};
               const pixels::BitmapView r{b.width, b.height, b.rgba.data()};
               if (auto refused = canvasTooLarge(l, r)) return fail(*refused);
               pixels::VisualStats stats;
               std::optional<std::string> path;
               // With diff, the statistics come from the buffered comparison; without it, from the
               // unbuffered one, and diffImage stays null.
               if (wantsDiff(args)) {
                 std::vector<std::uint8_t> diff(pixels::canvasBytes(l, r));
                 stats = pixels::comparePixels(l, r, diff.data());
                 // Pictures decoded again just for this are freed before encoding.
                 *left = nullptr;
                 *right = nullptr;
                 // stats.width and stats.height give the canvas size of the buffer; l and r are
                 // not read past the clearing above.
                 auto png = intake::encodePng(stats.width, stats.height, diff);
                 if (!png) return fail("无法生成像素差异图");
                 path = serveImage(std::move(*png), "image/png", callerWindow(args));
               } else {
                 stats = pixels::comparePixels(l, r);
               }
               Json out = pixels::toJson(stats);
               out["share"] = pixels::formatPixelShare(stats.changedPixels, stats.diffPercent());
               // diffImage is always present: a path with diff, null without.
               out["diffImage"] = path ? Json(*path) : Json(nullptr);
               return Value{std::move(out)};
             }});
}

}  // namespace quillo::dispatch
