// Commands of the page comparison of PDFs and slide decks: pairing pages, the distinctive lines
// of a version's pages, and the page comparison with the visual check's results merged in.
// A side gives its pages, or names a version this process read and still holds
// ({"id", "heldPages": true}); a released version is refused with the lines-not-held code and
// the caller sends the pages. Pages are read with JsonReader (dispatch/args.h) and refused with
// their place in the dispatcher's wording; each page is handed back in page pairs exactly as
// it was given (or held).
#include <cstdint>

#include "core/pages/pages.h"
#include "dispatch/args.h"
#include "dispatch/commands.h"

namespace quillo::dispatch {
namespace {

using pages::Page;
using pages::readPage;
using pages::readPages;

const char* pageListField(const std::string& family) {
  return family == "pdf" ? "pages" : family == "presentation" ? "slides" : nullptr;
}

// Whether a side names a held version ({id, heldPages: true}) rather than giving its pages.
Result<bool> namesHeldVersion(const JsonReader& value) {
  if (!value.json().is_object()) return false;
  QUILLO_TRY(const auto held, value.optionalBoolean("heldPages"));
  return held.value_or(false);
}

// The pages of the held version `id`, read as if they had been given at `place`; a released
// version is refused with the lines-not-held code, and the caller sends the pages.
Result<pages::PagedVersion> heldVersion(const std::string& id, const std::string& place) {
  auto held = heldVersionPages(id);
  if (!held) return linesNotHeld();
  pages::PagedVersion out{id, held->family, std::nullopt};
  const char* field = pageListField(out.family);
  if (held->list && field != nullptr) {
    QUILLO_TRY(out.pages, readPages(JsonReader(*held->list, place + "." + field)));
  }
  return out;
}

// A side of pair_pages: a page list, or a held version by id.
Result<std::vector<Page>> readPageList(const JsonReader& value) {
  QUILLO_TRY(const bool held, namesHeldVersion(value));
  if (!held) return readPages(value);
  QUILLO_TRY(const auto id, value.string("id"));
  QUILLO_TRY(auto version, heldVersion(id, value.place()));
  if (!version.pages) return value.refuseMember("id", "the version has no pages");
  return std::move(*version.pages);
}

// A version: {id, family, pages (PDF) or slides (deck)}, or {id, heldPages: true} for a
// version the core holds; the list of the other family, or of a family without pages, is not
// read.
Result<pages::PagedVersion> readVersion(const JsonReader& value) {
  pages::PagedVersion out;
  QUILLO_TRY(out.id, value.string("id"));
  QUILLO_TRY(const bool held, namesHeldVersion(value));
  if (held) return heldVersion(out.id, value.place());
  QUILLO_TRY(out.family, value.string("family"));
  const char* field = pageListField(out.family);
  if (!field) return out;
  QUILLO_TRY(const auto list, value.optionalMember(field));
  if (list && !list->json().is_null()) {
    QUILLO_TRY(out.pages, readPages(*list));
  }
  return out;
}

Result<pages::VisualState> readVisualState(const JsonReader& value) {
  if (value.json().is_string()) {
    QUILLO_TRY(auto state, value.string());
    if (state != "pending" && state != "failed") {
      return value.refuse("expected \"pending\", \"failed\" or statistics, got `" + state + "`");
    }
    return pages::VisualState{std::move(state)};
  }
  if (auto checked = value.object(); !checked) return errorOf(checked);
  pages::VisualStats stats;
  QUILLO_TRY(const auto width, value.unsignedInteger("width"));
  QUILLO_TRY(const auto height, value.unsignedInteger("height"));
  QUILLO_TRY(stats.changedPixels, value.unsignedInteger("changedPixels"));
  QUILLO_TRY(const auto percent, value.member("diffPercent"));
  QUILLO_TRY(stats.diffPercent, percent.number());
  if (width > UINT32_MAX || height > UINT32_MAX) return value.refuse("canvas too large");
  stats.width = static_cast<std::uint32_t>(width);
  stats.height = static_cast<std::uint32_t>(height);
  return pages::VisualState{stats};
}

Result<pages::VisualResults> readVisualResults(const JsonReader& value) {
  pages::VisualResults out;
  auto read =
      value.eachMember([&](const std::string& key, const JsonReader& state) -> Result<Unit> {
        QUILLO_TRY(auto parsed, readVisualState(state));
        out.emplace(key, std::move(parsed));
        return Unit{};
      });
  if (!read) return errorOf(read);
  return out;
}

Result<pages::Family> familyArg(const std::string& command, const Json& args) {
  const auto& family = args.at("family").get_ref<const std::string&>();
  if (family == "pdf") return pages::Family::Pdf;
  if (family == "presentation") return pages::Family::Presentation;
  return fail(invalidArgs(command, "family", "expected \"pdf\" or \"presentation\""));
}

Command pageCommand(const std::string& name, std::vector<ArgSpec> args,
                    std::function<Reply(const std::string& name, const Json& args)> body) {
  return Command{name, std::move(args), Runs::Worker,
                 [name, body = std::move(body)](Json& a) { return body(name, a); }};
}

}  // namespace

void addPageCommands(CommandTable& table) {
  table.add(pageCommand(
      "pair_pages", {{"left", ArgKind::Any}, {"right", ArgKind::Any}, {"family", ArgKind::String}},
      [](const std::string& name, const Json& a) -> Reply {
        QUILLO_TRY(const auto family, familyArg(name, a));
        QUILLO_TRY(const auto left, readArg(name, a, "left", readPageList));
        QUILLO_TRY(const auto right, readArg(name, a, "right", readPageList));
        Json out = Json::array();
        for (const auto& match : pages::pairPages(left, right, family)) {
          out.push_back(pages::toJson(match));
        }
        return Value{std::move(out)};
      }));

  table.add(pageCommand("distinct_lines", {{"pages", ArgKind::Array}},
                        [](const std::string& name, const Json& a) -> Reply {
                          QUILLO_TRY(const auto list, readArg(name, a, "pages", readPages));
                          Json out = Json::array();
                          for (const auto& page : pages::distinctLines(list)) {
                            out.push_back(pages::toJson(page));
                          }
                          return Value{std::move(out)};
                        }));

  // After a page is read again (an OCR re-run), the page the UI keeps in its copy of the
  // version replaces the held one, so comparisons by id see what the UI shows.
  table.add(
      pageCommand("replace_held_page",
                  {{"id", ArgKind::String}, {"index", ArgKind::UInt}, {"page", ArgKind::Object}},
                  [](const std::string& name, const Json& a) -> Reply {
                    QUILLO_TRY(const auto page, readArg(name, a, "page", readPage));
                    const std::string id = a.at("id").get<std::string>();
                    const auto index = a.at("index").get<std::uint64_t>();
                    if (!heldVersionPages(id)) return linesNotHeld();
                    if (!replaceHeldPage(id, static_cast<std::size_t>(index), page.record))
                      return fail(invalidArgs(name, "index",
                                              "the version has no page " + std::to_string(index)));
                    return Value{Json(true)};
                  }));

  table.add(
      pageCommand("compare_pages",
                  {{"left", ArgKind::Object},
                   {"right", ArgKind::Object},
                   {"options", ArgKind::Object, true},
                   {"visualResults", ArgKind::Object, true}},
                  [](const std::string& name, const Json& a) -> Reply {
                    QUILLO_TRY(const auto left, readArg(name, a, "left", readVersion));
                    QUILLO_TRY(const auto right, readArg(name, a, "right", readVersion));
                    std::optional<engine::CompareOptions> options;
                    if (a.contains("options") && !a.at("options").is_null()) {
                      QUILLO_TRY(options, optionsArg(name, a));
                    }
                    std::optional<pages::VisualResults> visual;
                    if (a.contains("visualResults") && !a.at("visualResults").is_null()) {
                      QUILLO_TRY(visual, readArg(name, a, "visualResults", readVisualResults));
                    }
                    return Value{pages::toJson(pages::comparePages(left, right, options, visual))};
                  }));
}

}  // namespace quillo::dispatch
