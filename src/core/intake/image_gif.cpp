// GIF through giflib, reading records only up to the first image: later frames of an
// animation are never decoded, so a long animation costs no more than its first frame.
#include <gif_lib.h>

#include <cstring>
#include <memory>

#include "core/intake/image_codecs.h"

namespace quillo::intake::codecs {
namespace {

// Cursor over the caller's bytes that giflib pulls from through readFromMemory; offset only grows
// and never passes bytes.size().
struct Reader {
  std::span<const std::uint8_t> bytes;
  std::size_t offset = 0;
};

// Copies at most what is left, so a request past the end gets a short count instead of reading
// beyond the span; once the bytes are used up every further read returns 0.
int readFromMemory(GifFileType* gif, GifByteType* target, int wanted) {
  auto* reader = static_cast<Reader*>(gif->UserData);
  const std::size_t left = reader->bytes.size() - reader->offset;
  const std::size_t n = std::min<std::size_t>(left, static_cast<std::size_t>(wanted));
  std::memcpy(target, reader->bytes.data() + reader->offset, n);
  reader->offset += n;
  return static_cast<int>(n);
}

// Lets the unique_ptr close the handle on every return path of decodeGif; the error code of the
// close is discarded.
struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

}  // namespace

Result<Bitmap> decodeGif(std::span<const std::uint8_t> bytes) {
  Reader reader{bytes};
  int error = 0;
  // DGifOpen reads the screen descriptor, so SWidth and SHeight are known and checked here before
  // any pixel buffer is allocated.
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, readFromMemory, &error));
  if (!gif) return fail(std::string("gif: ") + GifErrorString(error));
  // A negative screen field clamps to 0, which sizeAllowed then refuses.
  const auto width = static_cast<std::uint32_t>(std::max(gif->SWidth, 0));
  const auto height = static_cast<std::uint32_t>(std::max(gif->SHeight, 0));
  if (!sizeAllowed(width, height)) return fail("gif: bad logical screen size");

  // Set by a graphics control extension and applied to the image that follows it; a later
  // extension replaces an earlier one.
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType record;
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return fail("gif: damaged record");
    if (record == TERMINATE_RECORD_TYPE) return fail("gif: no image");
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
        return fail("gif: damaged extension");
      if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
        GraphicsControlBlock control;
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
          transparent = control.TransparentColor;
        }
      }
      // The remaining sub-blocks of the extension are drained so that the next record type is read
      // from the right place.
      while (block != nullptr) {
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
          return fail("gif: damaged extension");
      }
      continue;
    }
    // Records other than images and extensions are skipped.
    if (record != IMAGE_DESC_RECORD_TYPE) continue;

    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return fail("gif: damaged image descriptor");
    const GifImageDesc& desc = gif->Image;
    // A frame's local colour table takes precedence over the global one.
    const ColorMapObject* colors = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    if (colors == nullptr) return fail("gif: no colour table");
    // Requiring non-negative Left and Top keeps screenX and screenY from going below zero inside
    // drawRow, which only clips on the right and bottom.
    if (desc.Width <= 0 || desc.Height <= 0 || desc.Left < 0 || desc.Top < 0 ||
        !sizeAllowed(static_cast<std::uint64_t>(desc.Width),
                     static_cast<std::uint64_t>(desc.Height))) {
      return fail("gif: bad frame size");
    }
    // The frame is drawn onto a transparent logical screen; parts outside it are clipped.
    Bitmap out{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4, 0)};
    // One row of colour indexes, reused for every row of the frame.
    std::vector<GifPixelType> line(static_cast<std::size_t>(desc.Width));
    auto drawRow = [&](int y) {
      const int screenY = desc.Top + y;
      if (screenY >= static_cast<int>(height)) return;
      for (int x = 0; x < desc.Width; ++x) {
        const int screenX = desc.Left + x;
        if (screenX >= static_cast<int>(width)) break;
        const int index = line[static_cast<std::size_t>(x)];
        // A transparent or out-of-table index leaves the zeroed, fully transparent pixel in place.
        if (index == transparent || index >= colors->ColorCount) continue;
        std::uint8_t* p = &out.rgba[(std::size_t(screenY) * width + std::size_t(screenX)) * 4];
        p[0] = colors->Colors[index].Red;
        p[1] = colors->Colors[index].Green;
        p[2] = colors->Colors[index].Blue;
        p[3] = 255;
      }
    };
    // For a 16-row frame the passes deliver rows 0,8; then 4,12; then 2,6,10,14; then the eight
    // odd rows, each drawn at its own picture position.
    if (desc.Interlace) {
      // Rows arrive in four passes: every 8th from 0, every 8th from 4, every 4th from 2,
      // every 2nd from 1.
      constexpr int kStart[] = {0, 4, 2, 1};
      constexpr int kStep[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass) {
        for (int y = kStart[pass]; y < desc.Height; y += kStep[pass]) {
          if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR)
            return fail("gif: damaged data");
          drawRow(y);
        }
      }
    } else {
      for (int y = 0; y < desc.Height; ++y) {
        if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR)
          return fail("gif: damaged data");
        drawRow(y);
      }
    }
    // Only the first image is decoded; returning here ends the record loop.
    return out;
  }
}

}  // namespace quillo::intake::codecs
