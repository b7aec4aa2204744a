// The page comparison's records as JSON, field for field and in field order: nullable indices
// as null, fields a record lacks omitted.
#include "core/engine/engine_json.h"
#include "core/pages/pages.h"

namespace quillo::pages {

namespace {

// An absent index is written as JSON null, so the key is always present; a pair with only a right
// page gets "left": null.
Json indexJson(const std::optional<std::size_t>& index) {
  return index ? Json(*index) : Json(nullptr);
}

// A state holding a string, such as "failed", is written as that bare string; any other state is
// read as VisualStats and written as an object of its four fields.
Json visualJson(const VisualState& state) {
  if (const auto* text = std::get_if<std::string>(&state)) return *text;
  const auto& stats = std::get<VisualStats>(state);
  Json out = Json::object();
  out["width"] = stats.width;
  out["height"] = stats.height;
  out["changedPixels"] = stats.changedPixels;
  out["diffPercent"] = engine::numberToJson(stats.diffPercent);
  return out;
}

}  // namespace

Result<Page> readPage(const JsonReader& value) {
  // Anything but a JSON object is refused before any field is read.
  if (auto checked = value.object(); !checked) return errorOf(checked);
  Page page;
  QUILLO_TRY(const auto lines, value.optionalMember("lines"));
  // Without a "lines" member the page keeps an empty line list.
  if (lines) {
    QUILLO_TRY(page.lines, lines->strings());
  }
  QUILLO_TRY(page.bodyTitle, value.optionalString("bodyTitle"));
  QUILLO_TRY(page.imageKey, value.optionalString("imageKey"));
  QUILLO_TRY(page.creationId, value.optionalString("creationId"));
  QUILLO_TRY(page.id, value.optionalInteger("id"));
  QUILLO_TRY(page.ocr, value.optionalString("ocr"));
  // Only the three recognition states are accepted; any other string is refused with the member
  // named.
  if (page.ocr && *page.ocr != "recognized" && *page.ocr != "empty" && *page.ocr != "failed") {
    return value.refuseMember("ocr", "unknown recognition state `" + *page.ocr + "`");
  }
  // The whole input object is kept, so toJson returns it unchanged, including fields the reader
  // does not know and their order.
  page.record = value.json();
  return page;
}

// Fails with the element error the reader reports; no partial list is returned.
Result<std::vector<Page>> readPages(const JsonReader& list) {
  if (auto checked = list.array(); !checked) return errorOf(checked);
  std::vector<Page> out;
  out.reserve(list.json().size());
  auto read = list.eachElement([&](const JsonReader& item) -> Result<Unit> {
    QUILLO_TRY(auto page, readPage(item));
    out.push_back(std::move(page));
    return Unit{};
  });
  if (!read) return errorOf(read);
  return out;
}

// A page read from JSON is written back as its record; a page built in code gets its present
// fields in this order, with "lines" always written, even when empty.
Json toJson(const Page& page) {
  if (!page.record.is_null()) return page.record;
  Json out = Json::object();
  if (page.id) out["id"] = *page.id;
  if (page.creationId) out["creationId"] = *page.creationId;
  if (page.imageKey) out["imageKey"] = *page.imageKey;
  out["lines"] = page.lines;
  if (page.ocr) out["ocr"] = *page.ocr;
  if (page.bodyTitle) out["bodyTitle"] = *page.bodyTitle;
  return out;
}

Json toJson(const PageMatch& match) {
  Json out = Json::object();
  out["left"] = indexJson(match.left);
  out["right"] = indexJson(match.right);
  out["kind"] = match.kind;
  out["moved"] = match.moved;
  return out;
}

Json toJson(const DistinctPage& page) {
  Json out = Json::object();
  if (page.title) out["title"] = *page.title;
  out["lines"] = page.lines;
  return out;
}

// Indices are always written (null when absent) while before, after and visual are left out when
// absent; the order here is the field order of the pair record.
Json toJson(const PagePair& pair) {
  Json out = Json::object();
  out["key"] = pair.key;
  out["index"] = pair.index;
  out["leftIndex"] = indexJson(pair.leftIndex);
  out["rightIndex"] = indexJson(pair.rightIndex);
  if (pair.before) out["before"] = toJson(*pair.before);
  if (pair.after) out["after"] = toJson(*pair.after);
  out["status"] = pair.status;
  out["missingText"] = pair.missingText;
  out["kind"] = pair.kind;
  out["moved"] = pair.moved;
  out["changed"] = pair.changed;
  out["location"] = pair.location;
  out["title"] = pair.title;
  if (pair.visual) out["visual"] = visualJson(*pair.visual);
  out["visualChange"] = pair.visualChange;
  return out;
}

Json toJson(const PageComparison& comparison) {
  Json out = Json::object();
  // With no options the key is still written, as null.
  if (comparison.options) {
    out["options"] = {{"ignoreSpace", comparison.options->ignoreSpace},
                      {"ignoreCase", comparison.options->ignoreCase}};
  } else {
    out["options"] = nullptr;
  }
  // The three lists share one conversion, each pair going through toJson(PagePair).
  const auto list = [](const std::vector<PagePair>& pairs) {
    Json out = Json::array();
    for (const auto& pair : pairs) out.push_back(toJson(pair));
    return out;
  };
  out["textPages"] = list(comparison.textPages);
  out["pages"] = list(comparison.pages);
  out["changes"] = list(comparison.changes);
  out["visualPending"] = comparison.visualPending;
  return out;
}

}  // namespace quillo::pages
