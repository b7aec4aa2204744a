// File: pages.h
//
// Page-by-page comparison of two PDFs or two slide decks. Pages are paired through a cascade of
// ever more tolerant passes (slide creation ids, slide id with content, identical content,
// identical text without spacing and punctuation, unique titles, character-bigram likeness,
// and for PDFs ordered filling of the gaps between paired pages); pages whose partner sits at
// another place are flagged as moved. Each match becomes a page pair record (key, status text,
// title, location) that the page view, its navigation and the report show, and for PDFs the
// results of the visual check are merged in, so pages with equal text but a different look are
// still flagged.
//
// The module takes its own page records, so it does not depend on the PDF or slide readers.
// Pure: equal inputs give equal results.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/engine/text_rules.h"
#include "core/util/json.h"
#include "core/util/json_read.h"
#include "core/util/result.h"

namespace quillo::pages {

enum class Family { Pdf, Presentation };

// A page of a PDF or a slide of a deck. PDF pages have neither `id`, `creationId` nor
// `imageKey`; slides have no `ocr`.
struct Page {
  std::vector<std::string> lines;
  std::optional<std::string> bodyTitle;
  std::optional<std::string> imageKey;    // digests of the slide's pictures
  std::optional<std::string> creationId;  // the slide's creation identity
  std::optional<std::int64_t> id;         // the slide's id within the deck
  std::optional<std::string> ocr;         // "recognized", "empty" or "failed"
  // The page as read, written back unchanged into page pairs; null: built from the fields.
  Json record;
};

// No lines, or recognition that ran and found nothing or failed.
bool isUnreadable(const Page& page);

struct PageMatch {
  std::optional<std::size_t> left;
  std::optional<std::size_t> right;
  std::string kind;  // "same", "modified", "added", "removed" or "unreadable"
  bool moved = false;
};

std::vector<PageMatch> pairPages(const std::vector<Page>& left, const std::vector<Page>& right,
                                 Family family);

// The lines of a page that occur on no other page of its version, trimmed, in page order, and
// the page's title: its `bodyTitle`, else its first such line (absent when it has neither).
struct DistinctPage {
  std::optional<std::string> title;
  std::vector<std::string> lines;
};

std::vector<DistinctPage> distinctLines(const std::vector<Page>& pages);

// A version as the page comparison sees it.
struct PagedVersion {
  std::string id;
  std::string family;                      // "pdf", "presentation", …
  std::optional<std::vector<Page>> pages;  // `pages` of a PDF, `slides` of a deck
};

// Statistics of the pixel comparison of a page pair.
struct VisualStats {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t changedPixels = 0;
  double diffPercent = 0;
};

// What the visual check said about one pair: "pending", "failed" or its statistics.
using VisualState = std::variant<std::string, VisualStats>;

struct PagePair {
  std::string key;
  std::size_t index = 0;
  std::optional<std::size_t> leftIndex;
  std::optional<std::size_t> rightIndex;
  const Page* before = nullptr;  // into the versions given to comparePages
  const Page* after = nullptr;
  std::string status;
  bool missingText = false;
  std::string kind;
  bool moved = false;
  bool changed = false;
  std::string location;
  std::string title;
  std::optional<VisualState> visual;
  bool visualChange = false;
};

struct PageComparison {
  std::optional<engine::CompareOptions> options;
  std::vector<PagePair> textPages;  // before the visual check is merged in
  std::vector<PagePair> pages;
  std::vector<PagePair> changes;
  std::size_t visualPending = 0;
};

// Visual check results by page pair key. Given (even empty) for two PDFs whose files can be
// rendered: then every pair with two pages has a `visual`, "pending" until its result is here.
using VisualResults = std::map<std::string, VisualState>;

// Pairs the pages of two versions of one paged family; any other pair of versions gives no
// page pairs. The pairs keep pointers into `left` and `right`.
PageComparison comparePages(const PagedVersion& left, const PagedVersion& right,
                            const std::optional<engine::CompareOptions>& options,
                            const std::optional<VisualResults>& visualResults);

// A page record as a version holds it (a PDF's `pages`, a deck's `slides`), read with
// JsonReader: an ill-typed field or an unknown recognition state is refused with its place.
// The record is kept as given.
Result<Page> readPage(const JsonReader& value);
Result<std::vector<Page>> readPages(const JsonReader& list);

Json toJson(const Page& page);
Json toJson(const PageMatch& match);
Json toJson(const DistinctPage& page);
Json toJson(const PagePair& pair);
Json toJson(const PageComparison& comparison);

}  // namespace quillo::pages
