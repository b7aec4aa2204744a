// Commands on PDF versions the core holds (by version id): drawing a page as a picture, and
// reading one page again for re-recognition.
#include "core/intake/image_encode.h"
#include "core/pdf/page_render.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/read_pages.h"
#include "dispatch/commands.h"
#include "dispatch/read_tickets.h"
#include "dispatch/served_images.h"

namespace quillo::dispatch {
namespace {

// Widths a page may be asked for: a thumbnail is 180 pixels, the original view 1250; beyond
// the display cap of 3000 pixels a request is a mistake.
constexpr double kMinPageWidth = 1;
constexpr double kMaxPageWidth = 3000;

Result<intake::CachedFile> heldPdf(const Json& args) {
  const std::string id = args.at("id").get<std::string>();
  auto file = heldVersionFile(id);
  if (!file) return fileReleased(id);
  return std::move(*file);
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
