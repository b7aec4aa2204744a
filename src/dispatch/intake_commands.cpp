// Commands of the intake module: file families and checks (cheap, answered inline), turning
// files into version records (on the worker pool), and the document cache that keeps each
// version's bytes under its id.
#include <algorithm>
#include <limits>
#include <span>

#include "core/intake/display_picture.h"
#include "core/intake/document_cache.h"
#include "core/intake/families.h"
#include "core/intake/thumbnail.h"
#include "core/intake/version.h"
#include "core/intake/word_layout.h"
#include "core/slides/render_cache.h"
#include "core/util/json_write.h"
#include "core/util/size_label.h"
#include "dispatch/args.h"
#include "dispatch/commands.h"
#include "dispatch/read_tickets.h"
#include "dispatch/served_images.h"

namespace quillo::dispatch {
namespace {

using intake::FileStub;

// The bytes of every version read in this process. Windows release their versions by id when
// they drop them or close.
intake::DocumentCache& documentCache() {
  static intake::DocumentCache cache;
  return cache;
}

Json nullable(const std::optional<std::string>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// A stub (or a version: anything with name, family and formatLabel) from a nested record.
Result<FileStub> readStub(const JsonReader& value) {
  FileStub stub;
  QUILLO_TRY(stub.name, value.string("name"));
  QUILLO_TRY(stub.family, value.string("family"));
  QUILLO_TRY(stub.formatLabel, value.string("formatLabel"));
  return stub;
}

// Moves the record's lines out (the strings, not copies), leaving an empty array in their
// place; nothing when the record has none.
std::shared_ptr<const std::vector<std::string>> takeRecordLines(Json& record) {
  const auto it = record.find("lines");
  if (it == record.end() || !it->is_array()) return nullptr;
  if (!std::all_of(it->begin(), it->end(), [](const Json& line) { return line.is_string(); }))
    return nullptr;
  auto lines = std::make_shared<std::vector<std::string>>();
  lines->reserve(it->size());
  for (auto& line : *it) lines->push_back(std::move(line.get_ref<std::string&>()));
  it->clear();
  return lines;
}

// At most this many lines per `version_lines` answer: a longer range is clipped, and the page
// asks again from where the answer ended.
constexpr std::size_t kMaxLinesPerAnswer = 100000;

// The lines [from, from + count) of a held list, clipped to it.
std::span<const std::string> lineRange(const std::vector<std::string>& lines, std::size_t from,
                                       std::size_t count) {
  const std::size_t begin = std::min(from, lines.size());
  return std::span(lines).subspan(begin, std::min(count, lines.size() - begin));
}

// Every line of a record (no `linesUpTo`).
constexpr std::size_t kAllLines = std::numeric_limits<std::size_t>::max();

// The record as its compact JSON text, the lines and sheets written from the held lists. A
// record with lines also carries `lineCount`; with `linesUpTo` it carries only the first lines
// (the views ask for the others by the version's id, `version_lines`). With `sheetSizes` a
// table's sheets stay in the core: the record lists each sheet's name and sizes, and the views
// ask for rows and texts by the version's id (a big workbook's cells never travel as one
// answer); without it every sheet is written whole.
std::string recordText(const Json& record, const std::vector<std::string>* lines,
                       std::size_t linesUpTo, const std::vector<sheets::Sheet>* sheets,
                       bool sheetSizes) {
  std::string out;
  out.reserve(256 + (lines != nullptr ? 8 * std::min(lines->size(), linesUpTo) : 0));
  out.push_back('{');
  bool first = true;
  for (auto it = record.begin(); it != record.end(); ++it) {
    if (!first) out.push_back(',');
    first = false;
    appendJsonString(out, it.key());
    out.push_back(':');
    if (lines != nullptr && it.key() == "lines") {
      appendJsonStrings(out, lineRange(*lines, 0, linesUpTo));
      out += ",\"lineCount\":";
      out += std::to_string(lines->size());
    } else if (sheets != nullptr && it.key() == "sheets") {
      out.push_back('[');
      for (std::size_t i = 0; i < sheets->size(); ++i) {
        if (i > 0) out.push_back(',');
        if (sheetSizes)
          sheets::appendSizes(out, (*sheets)[i]);
        else
          sheets::appendJson(out, (*sheets)[i]);
      }
      out.push_back(']');
    } else {
      appendJson(out, it.value());
    }
  }
  out.push_back('}');
  return out;
}

// A copy of a paged version's page records, kept so page comparisons can name the version.
std::shared_ptr<const Json> heldPageList(const Json& record, const std::string& family) {
  const char* field = family == "pdf" ? "pages" : family == "presentation" ? "slides" : nullptr;
  if (field == nullptr) return nullptr;
  const auto it = record.find(field);
  if (it == record.end() || !it->is_array()) return nullptr;
  return std::make_shared<const Json>(*it);
}

// The lines the core holds for the version and the record sent with them are one list: the
// record is written from it, so a big text is neither copied nor built as JSON values.
Reply versionReply(Result<intake::ReadVersion> version, const std::string& owner,
                   std::size_t linesUpTo, bool sheetSizes) {
  if (!version) return fail(version.error());
  Json& record = version->record;
  const std::string id = record.at("id").get<std::string>();
  auto lines = takeRecordLines(record);
  // A picture reaches the page by path: the web view loads and decodes the file itself, or
  // a smaller copy of a big photo (made from the pixels just decoded).
  if (version->picture) {
    auto shown =
        intake::displayPicture(*version->picture, *version->file.bytes, version->imageType);
    record["imageUrl"] =
        shown ? serveVersionImage(
                    id, std::make_shared<const std::vector<std::uint8_t>>(std::move(shown->bytes)),
                    std::move(shown->contentType), owner)
              : serveVersionImage(id, version->file.bytes, std::move(version->imageType), owner);
  }
  const std::string family = record.value("family", "");
  documentCache().put(
      id, {version->file.name, version->file.platformType, version->file.bytes, owner, lines,
           version->sheets, std::move(version->picture), heldPageList(record, family), family});
  if (!lines && !version->sheets) return Value{std::move(record)};
  // Only plain text, Markdown and code records leave their lines behind: a Word record's
  // headings and paragraphs are read beside its lines.
  if (family != "text") linesUpTo = kAllLines;
  return Value{
      JsonText{recordText(record, lines.get(), linesUpTo, version->sheets.get(), sheetSizes)}};
}

std::string str(const Json& args, const char* key) { return args.at(key).get<std::string>(); }

// A read under the page's ticket (`read`, optional): its progress goes out as events naming the
// ticket, and `cancel_read` or the window's closing gives it up.
template <typename Read>
Reply ticketedRead(const Json& args, const HostServices& host, Read read) {
  const std::string id = args.contains("read") && args["read"].is_string() ? str(args, "read") : "";
  const std::string window = callerWindow(args);
  auto ticket = beginRead(id, window);
  intake::ReadHooks hooks;
  hooks.cancelled = &ticket->cancelled;
  if (!id.empty() && host.emitEvent) {
    hooks.progress = [emit = host.emitEvent, id](const std::string& text) {
      Json payload = objectWithRoom(2);
      payload["read"] = id;
      payload["text"] = text.empty() ? Json(nullptr) : Json(text);
      emit(kReadProgressEvent, payload);
    };
  }
  const bool sheetSizes = args.contains("sheetSizes") && args["sheetSizes"].is_boolean() &&
                          args["sheetSizes"].get<bool>();
  const std::size_t linesUpTo =
      args.contains("linesUpTo") ? args.at("linesUpTo").get<std::size_t>() : kAllLines;
  return versionReply(read(hooks), window, linesUpTo, sheetSizes);
}

}  // namespace

void releaseWindowDocuments(const std::string& label) {
  cancelWindowReads(label);
  documentCache().releaseOwner(label);
  slides::drawingCache().releaseOwner(label);
  releaseWindowImages(label);
}

std::optional<intake::CachedFile> heldVersionFile(const std::string& versionId) {
  return documentCache().get(versionId);
}

std::shared_ptr<const std::vector<std::uint8_t>> heldVersionBytes(const std::string& versionId) {
  auto file = documentCache().get(versionId);
  return file ? file->bytes : nullptr;
}

std::shared_ptr<const std::vector<std::string>> heldVersionLines(const std::string& versionId) {
  auto file = documentCache().get(versionId);
  return file ? file->lines : nullptr;
}

std::shared_ptr<const std::vector<sheets::Sheet>> heldVersionSheets(const std::string& versionId) {
  auto file = documentCache().get(versionId);
  return file ? file->sheets : nullptr;
}

bool replaceHeldPage(const std::string& versionId, std::size_t index, const Json& page) {
  bool inRange = false;
  const bool held = documentCache().updatePages(versionId, [&](const Json& pages) {
    inRange = index < pages.size();
    if (!inRange) return pages;
    Json changed = pages;
    changed[index] = page;
    return changed;
  });
  return held && inRange;
}

std::optional<HeldPages> heldVersionPages(const std::string& versionId) {
  auto file = documentCache().get(versionId);
  if (!file) return std::nullopt;
  return HeldPages{std::move(file->pages), std::move(file->family)};
}

void addIntakeCommands(CommandTable& table, const HostServices& host) {
  table.add({"classify_file",
             {{"name", ArgKind::String}, {"mime", ArgKind::String, true}},
             Runs::Inline,
             [](const Json& args) -> Reply {
               const std::string mime =
                   args.contains("mime") && args["mime"].is_string() ? str(args, "mime") : "";
               const auto record = intake::classifyFile(str(args, "name"), mime);
               Json out = {{"family", record.family}, {"label", record.label}};
               if (record.imageMime) out["imageMime"] = *record.imageMime;
               return Value{std::move(out)};
             }});

  table.add(
      {"file_stub",
       {{"name", ArgKind::String}, {"platformType", ArgKind::String, true}},
       Runs::Inline,
       [](const Json& args) -> Reply {
         const std::string type = args.contains("platformType") && args["platformType"].is_string()
                                      ? str(args, "platformType")
                                      : "";
         const auto stub = intake::fileStub(str(args, "name"), type);
         return Value{
             Json{{"name", stub.name}, {"family", stub.family}, {"formatLabel", stub.formatLabel}}};
       }});

  table.add(
      {"check_file_name", {{"name", ArgKind::String}}, Runs::Inline, [](const Json& args) -> Reply {
         return Value{nullable(intake::checkFileName(str(args, "name")))};
       }});

  table.add({"check_same_family",
             {{"items", ArgKind::Array}},
             Runs::Inline,
             [](const Json& args) -> Reply {
               std::vector<FileStub> stubs;
               auto read =
                   readArg("check_same_family", args, "items", [&](const JsonReader& items) {
                     return items.eachElement([&](const JsonReader& item) -> Result<Unit> {
                       QUILLO_TRY(auto stub, readStub(item));
                       stubs.push_back(std::move(stub));
                       return Unit{};
                     });
                   });
               if (!read) return errorOf(read);
               return Value{nullable(intake::checkSameFamily(stubs))};
             }});

  table.add({"picker_extensions",
             {{"stub", ArgKind::Object}},
             Runs::Inline,
             [](const Json& args) -> Reply {
               QUILLO_TRY(const auto stub, readArg("picker_extensions", args, "stub", readStub));
               return Value{Json(intake::pickerExtensions(stub))};
             }});

  table.add({"is_paged_family",
             {{"family", ArgKind::String}},
             Runs::Inline,
             [](const Json& args) -> Reply {
               return Value{Json(intake::isPagedFamily(str(args, "family")))};
             }});

  table.add(
      {"sniff_file_type", {{"bytes", ArgKind::Bytes}}, Runs::Inline, [](const Json& args) -> Reply {
         const auto bytes = decodeBytes(args.at("bytes")).value_or(std::vector<std::uint8_t>{});
         return Value{nullable(intake::sniffFileType(bytes))};
       }});

  table.add(
      {"format_size", {{"bytes", ArgKind::UInt}}, Runs::Inline, [](const Json& args) -> Reply {
         return Value{Json(formatSize(args.at("bytes").get<std::uint64_t>()))};
       }});

  table.add({"read_version",
             {{"path", ArgKind::String},
              {"read", ArgKind::String, true},
              {"linesUpTo", ArgKind::UInt, true},
              {"sheetSizes", ArgKind::Bool, true}},
             Runs::Worker,
             [host](const Json& args) -> Reply {
               return ticketedRead(args, host, [&](const intake::ReadHooks& hooks) {
                 return intake::readVersionPath(str(args, "path"), hooks);
               });
             }});

  table.add({"read_version_bytes",
             {{"name", ArgKind::String},
              {"bytes", ArgKind::Bytes},
              {"platformType", ArgKind::String, true},
              {"read", ArgKind::String, true},
              {"linesUpTo", ArgKind::UInt, true},
              {"sheetSizes", ArgKind::Bool, true}},
             Runs::Worker,
             [host](const Json& args) -> Reply {
               auto bytes = decodeBytes(args.at("bytes"));
               if (!bytes)
                 return fail(invalidArgs("read_version_bytes", "bytes", "expected binary data"));
               const std::string type =
                   args.contains("platformType") && args["platformType"].is_string()
                       ? str(args, "platformType")
                       : "";
               auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
               return ticketedRead(args, host, [&](const intake::ReadHooks& hooks) {
                 return intake::readVersionFile({str(args, "name"), type, shared}, hooks);
               });
             }});

  table.add({"pasted_text_version",
             {{"text", ArgKind::String}, {"letter", ArgKind::String}},
             Runs::Worker,
             [](const Json& args) -> Reply {
               auto version = intake::pastedTextVersion(str(args, "text"), str(args, "letter"));
               if (!version) return fail(version.error());
               Json& record = *version;
               record["lineCount"] = record.at("lines").size();
               return Value{std::move(record)};
             }});

  // Lines [from, from + count) of a version read earlier, clipped to its lines and to
  // kMaxLinesPerAnswer: {lines}. The page asks for the lines of the rows it draws, or for all of
  // them in turn, when the record came without them (`linesUpTo`).
  table.add({"version_lines",
             {{"id", ArgKind::String}, {"from", ArgKind::UInt}, {"count", ArgKind::UInt}},
             Runs::Inline,
             [](const Json& args) -> Reply {
               auto lines = heldVersionLines(str(args, "id"));
               if (!lines) return linesNotHeld();
               std::string out = "{\"lines\":";
               const auto from = args.at("from").get<std::uint64_t>();
               const auto count = std::min<std::uint64_t>(args.at("count").get<std::uint64_t>(),
                                                          kMaxLinesPerAnswer);
               appendJsonStrings(out, lineRange(*lines, from, count));
               out.push_back('}');
               return Value{JsonText{std::move(out)}};
             }});

  // The file of a version read earlier, for previews and renderers in the UI.
  table.add(
      {"read_version_file", {{"id", ArgKind::String}}, Runs::Inline, [](const Json& args) -> Reply {
         const std::string id = str(args, "id");
         auto file = documentCache().get(id);
         if (!file) return fileReleased(id);
         Bytes out{*file->bytes};
         if (!file->platformType.empty()) out.contentType = file->platformType;
         return Value{std::move(out)};
       }});

  // A Word version's file as the page-layout renderer is given it (content controls unwrapped,
  // word_layout.h). A package that cannot be prepared goes as it is: the renderer then shows
  // its own failure.
  table.add(
      {"word_layout_file", {{"id", ArgKind::String}}, Runs::Worker, [](const Json& args) -> Reply {
         const std::string id = str(args, "id");
         auto file = documentCache().get(id);
         if (!file) return fileReleased(id);
         auto layout = intake::wordLayoutPackage(*file->bytes);
         return Value{Bytes{layout ? std::move(layout).value() : *file->bytes}};
       }});

  // A deck's first slide, the preview picture an office package carries, or a PDF's first
  // page, for version cards; null when there is none.
  table.add(
      {"version_thumbnail", {{"id", ArgKind::String}}, Runs::Worker, [](const Json& args) -> Reply {
         const std::string id = str(args, "id");
         auto file = documentCache().get(id);
         if (!file) return Value{Json(nullptr)};
         if (auto slide = deckThumbnail(id, *file))
           return Value{Bytes{std::move(*slide), "image/png"}};
         auto thumbnail = intake::embeddedThumbnail(*file->bytes);
         if (!thumbnail) thumbnail = intake::pdfThumbnail(*file->bytes);
         if (!thumbnail) return Value{Json(nullptr)};
         return Value{
             Bytes{std::vector<std::uint8_t>(thumbnail->bytes.begin(), thumbnail->bytes.end()),
                   thumbnail->mime}};
       }});

  // Gives up a read started with the ticket `read`: true when it was still running. The read
  // then fails, and its answer is for nobody.
  table.add(
      {"cancel_read", {{"read", ArgKind::String}}, Runs::Inline, [](const Json& args) -> Reply {
         return Value{Json(cancelRead(str(args, "read")))};
       }});

  table.add({"release_versions",
             {{"ids", ArgKind::StringArray}},
             Runs::Inline,
             [](const Json& args) -> Reply {
               const auto ids = args.at("ids").get<std::vector<std::string>>();
               releaseVersionImages(ids);
               slides::drawingCache().release(ids);
               return Value{Json(documentCache().release(ids))};
             }});
}

}  // namespace quillo::dispatch
