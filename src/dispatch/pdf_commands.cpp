// Commands on PDF versions the core holds (by version id): drawing a page as a picture, and
// reading one page again for re-recognition.
#include "core/intake/image_encode.h"
#include "core/pdf/page_render.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/read_pages.h"
#include "core/visual/visual_check.h"
#include "dispatch/commands.h"
#include "dispatch/read_tickets.h"
#include "dispatch/served_images.h"

namespace quillo::dispatch {
namespace {

// Widths a page may be asked for: a thumbnail is 180 pixels, the original view 1250; beyond
// the display cap of 3000 pixels a request is a mistake.
constexpr double kMinPageWidth = 1;
constexpr double kMaxPageWidth = 3000;

Result<intake::CachedFile> heldPdf(const Json& args, const char* arg = "id") {
  const std::string id = args.at(arg).get<std::string>();
  auto file = heldVersionFile(id);
  if (!file) return fileReleased(id);
  return std::move(*file);
}

// Page `pageArg` of the held PDF named by `idArg`, drawn at the visual check's scale.
Result<visual::PageBitmap> heldPageBitmap(const Json& args, const char* idArg,
                                          const char* pageArg) {
  auto file = heldPdf(args, idArg);
  if (!file) return fail(file.error());
  auto document = pdf::PdfDocument::open(*file->bytes, file->name);
  if (!document) return fail(document.error());
  const auto page = args.at(pageArg).get<std::uint64_t>();
  if (page >= static_cast<std::uint64_t>((*document)->pageCount()))
    return fail(pdf::unreadableMessage(file->name));
  auto bitmap = visual::renderPdfPageBitmap(**document, static_cast<int>(page), nullptr);
  if (!bitmap) return fail(pdf::unreadableMessage(file->name));
  return std::move(*bitmap);
}

}  // namespace

void addPdfCommands(CommandTable& table) {
  // A page drawn `width` pixels wide (capped at 3000 pixels either side), served as a PNG
  // picture to the window that asked: {path, width, height}.
  table.add({"render_pdf_page",
             {{"id", ArgKind::String}, {"page", ArgKind::UInt}, {"width", ArgKind::Number}},
             Runs::Worker,
             [](const Json& args) -> Reply {
               const double width = args.at("width").get<double>();
               if (!(width >= kMinPageWidth && width <= kMaxPageWidth))
                 return fail(invalidArgs("render_pdf_page", "width", "expected 1 to 3000 pixels"));
               auto file = heldPdf(args);
               if (!file) return fail(file.error());
               auto document = pdf::PdfDocument::open(*file->bytes, file->name);
               if (!document) return fail(document.error());
               const auto page = args.at("page").get<std::uint64_t>();
               if (page >= static_cast<std::uint64_t>((*document)->pageCount()))
                 return fail(pdf::unreadableMessage(file->name));
               auto bitmap = pdf::renderForDisplay(**document, static_cast<int>(page), width);
               if (!bitmap) return fail(pdf::unreadableMessage(file->name));
               auto png = intake::encodePng(static_cast<std::uint32_t>(bitmap->width),
                                            static_cast<std::uint32_t>(bitmap->height),
                                            pdf::rgbaOf(*bitmap));
               if (!png) return fail(pdf::unreadableMessage(file->name));
               Json out = objectWithRoom(3);
               out["path"] = serveImage(std::move(*png), "image/png", callerWindow(args));
               out["width"] = bitmap->width;
               out["height"] = bitmap->height;
               return Value{std::move(out)};
             }});

  // Two pages of held PDFs drawn at the visual check's scale and compared pixel by pixel. The
  // answer carries the statistics, their share text and the path of the difference picture
  // (PNG) on the served-image route, kept for the calling window; the page's bitmaps are gone
  // before the picture is encoded.
  table.add({"compare_pdf_page_pixels",
             {{"left", ArgKind::String},
              {"leftPage", ArgKind::UInt},
              {"right", ArgKind::String},
              {"rightPage", ArgKind::UInt}},
             Runs::Worker,
             [](const Json& args) -> Reply {
               auto left = heldPageBitmap(args, "left", "leftPage");
               if (!left) return fail(left.error());
               auto right = heldPageBitmap(args, "right", "rightPage");
               if (!right) return fail(right.error());
               return servedPixelComparison(
                   left->view(), right->view(),
                   [&] {
                     *left = {};
                     *right = {};
                   },
                   args);
             }});

  // One page read again, with recognition where it needs it: {page, layout}. Closing the
  // window gives the read up.
  table.add({"read_pdf_page",
             {{"id", ArgKind::String}, {"page", ArgKind::UInt}},
             Runs::Worker,
             [](const Json& args) -> Reply {
               auto file = heldPdf(args);
               if (!file) return fail(file.error());
               const auto page = args.at("page").get<std::uint64_t>();
               auto ticket = beginRead("", callerWindow(args));
               pdf::ReadOptions options;
               options.cancelled = &ticket->cancelled;
               options.page = static_cast<int>(std::min<std::uint64_t>(page, INT32_MAX));
               auto pages = pdf::readPdfPages(*file->bytes, file->name, options);
               if (!pages) return fail(pages.error());
               Json out = objectWithRoom(2);
               out["page"] = pdf::pageRecordJson(pages->front().record);
               out["layout"] = pdf::layoutJson(pages->front().layout);
               return Value{std::move(out)};
             }});
}

}  // namespace quillo::dispatch
