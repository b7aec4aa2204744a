// WebP through libwebp: still pictures directly, animations through the demuxer's decoder,
// which composes the first frame onto the canvas.
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>

#include "core/intake/image_codecs.h"

namespace quillo::intake::codecs {
namespace {

// Lets unique_ptr delete the animation decoder on every return path.
struct AnimDecoderCloser {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

}  // namespace

// A still picture is size-checked from its header and decoded straight into the bitmap. An
// animation has its canvas size read from the container and checked, and only then does the
// animation decoder build and return its first composed frame.
Result<Bitmap> decodeWebp(std::span<const std::uint8_t> bytes) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK) {
    return fail("webp: damaged header");
  }
  if (!features.has_animation) {
    if (!sizeAllowed(static_cast<std::uint64_t>(features.width),
                     static_cast<std::uint64_t>(features.height))) {
      return fail("webp: picture too large");
    }
    Bitmap out{static_cast<std::uint32_t>(features.width),
               static_cast<std::uint32_t>(features.height),
               {}};
    out.rgba.resize(std::size_t{out.width} * out.height * 4);
    // A stride of width * 4 packs the rows with no padding, matching the buffer size above.
    const int stride = static_cast<int>(out.width * 4);
    // WebPDecodeRGBAInto answers null when the data is damaged or does not fit the buffer.
    if (WebPDecodeRGBAInto(bytes.data(), bytes.size(), out.rgba.data(), out.rgba.size(), stride) ==
        nullptr) {
      return fail("webp: damaged data");
    }
    return out;
  }

  WebPData data{bytes.data(), bytes.size()};
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return fail("webp: decoder version mismatch");
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  // The canvas size is checked from the container before the decoder allocates it.
  WebPDemuxer* demuxer = WebPDemux(&data);
  if (demuxer == nullptr) return fail("webp: damaged container");
  const auto canvasWidth = WebPDemuxGetI(demuxer, WEBP_FF_CANVAS_WIDTH);
  const auto canvasHeight = WebPDemuxGetI(demuxer, WEBP_FF_CANVAS_HEIGHT);
  // The demuxer is only used to read the canvas size. The animation decoder parses the same bytes
  // again on its own.
  WebPDemuxDelete(demuxer);
  if (!sizeAllowed(canvasWidth, canvasHeight)) return fail("webp: canvas too large");

  std::unique_ptr<WebPAnimDecoder, AnimDecoderCloser> decoder(WebPAnimDecoderNew(&data, &options));
  if (!decoder) return fail("webp: damaged animation");
  WebPAnimInfo info;
  if (!WebPAnimDecoderGetInfo(decoder.get(), &info)) return fail("webp: damaged animation");
  std::uint8_t* frame = nullptr;
  int timestamp = 0;
  if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp))
    return fail("webp: damaged frame");
  // The canvas size from the decoder's info describes the same container whose canvas was checked
  // above.
  Bitmap out{info.canvas_width, info.canvas_height, {}};
  // The frame buffer belongs to the decoder, so its canvas-sized RGBA bytes are copied out before
  // the decoder is deleted on return.
  out.rgba.assign(frame, frame + std::size_t{out.width} * out.height * 4);
  return out;
}

}  // namespace quillo::intake::codecs
