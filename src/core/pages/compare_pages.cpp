// Page pairs from page matches: status texts, titles, locations, keys, and the visual check
// merged in for PDFs.
#include "core/pages/pages.h"
#include "core/pixels/pixel_compare.h"
#include "core/util/utf8.h"

namespace quillo::pages {

namespace {

// A copy of the pages as the options see them: lines and titles normalised, and under
// ignoreSpace the lines that become empty dropped.
std::vector<Page> prepared(const std::vector<Page>& pages, const engine::CompareOptions& options) {
  // The output keeps one page for each input page, even when all of its lines are dropped, so
  // match indices point equally into the original vectors that textPair reads.
  std::vector<Page> out;
  out.reserve(pages.size());
  for (const auto& page : pages) {
    Page copy;
    copy.imageKey = page.imageKey;
    copy.creationId = page.creationId;
    copy.id = page.id;
    copy.ocr = page.ocr;
    if (page.bodyTitle) copy.bodyTitle = engine::normalizeForCompare(*page.bodyTitle, options);
    for (const auto& line : page.lines) {
      auto text = engine::normalizeForCompare(line, options);
      if (options.ignoreSpace && text.empty()) continue;
      copy.lines.push_back(std::move(text));
    }
    out.push_back(std::move(copy));
  }
  return out;
}

std::string pageLabel(const std::optional<std::size_t>& index) {
  // Index 0 is shown as page 1, and an absent side is shown as a dash.
  return index ? "第 " + std::to_string(*index + 1) + " 页" : "—";
}

Json indexJson(const std::optional<std::size_t>& index) {
  return index ? Json(*index) : Json(nullptr);
}

bool isImageOnly(const Page* a, const Page* b) {
  // A missing page counts as having neither pictures nor lines.
  const bool pictures = (a && a->imageKey) || (b && b->imageKey);
  const bool lines = (a && !a->lines.empty()) || (b && !b->lines.empty());
  return pictures && !lines;
}

std::optional<std::string> firstNonBlankLine(const Page* page) {
  if (!page) return std::nullopt;
  for (const auto& line : page->lines) {
    if (!isBlank(line)) return std::string(trimWhitespace(line));
  }
  return std::nullopt;
}

std::string kindStatus(const std::string& kind) {
  if (kind == "added") return "新增页";
  if (kind == "removed") return "删除页";
  if (kind == "modified") return "正文修改";
  if (kind == "same") return "正文相同";
  return "正文待核对";
}

// A moved "same" match gets the move text alone; any other moved match gets the move text before
// its status. A "modified" match whose imageKey differs between sides, including when only one
// side has one, gets the page status instead of the text status.
std::string pairStatus(const PageMatch& match, const Page* before, const Page* after) {
  std::string status;
  const bool imagesDiffer = before && after && before->imageKey != after->imageKey;
  if (match.kind == "modified" && imagesDiffer) {
    status = "页面修改";
  } else if (match.kind == "same" && isImageOnly(before, after)) {
    status = "图片相同";
  } else {
    status = kindStatus(match.kind);
  }
  if (match.moved) status = match.kind == "same" ? "调序" : "调序 · " + status;
  return status;
}

// The after page is preferred over the before page at each step: body titles first, then first
// non-blank trimmed lines, then fixed texts for image-only pages, pages without extractable text,
// and pages without body.
std::string pairTitle(const Page* before, const Page* after, bool missingText) {
  if (after && after->bodyTitle) return *after->bodyTitle;
  if (before && before->bodyTitle) return *before->bodyTitle;
  if (auto line = firstNonBlankLine(after)) return *line;
  if (auto line = firstNonBlankLine(before)) return *line;
  if (isImageOnly(before, after)) return "图片页";
  if (missingText) return "无可提取文字";
  return "无正文";
}

PagePair textPair(const PageMatch& match, std::size_t index, Family family,
                  const PagedVersion& left, const PagedVersion& right) {
  PagePair pair;
  pair.index = index;
  pair.leftIndex = match.left;
  pair.rightIndex = match.right;
  pair.before = match.left ? &(*left.pages)[*match.left] : nullptr;
  pair.after = match.right ? &(*right.pages)[*match.right] : nullptr;
  // The key is a compact JSON array, for example ["pdf","v1","v2",0,null] for a page removed from
  // v1; visual results are looked up by this exact key.
  pair.key = dumpCompact(Json::array({family == Family::Pdf ? "pdf" : "slide", left.id, right.id,
                                      indexJson(match.left), indexJson(match.right)}));
  pair.kind = match.kind;
  pair.moved = match.moved;
  pair.missingText = family == Family::Pdf && ((pair.before && isUnreadable(*pair.before)) ||
                                               (pair.after && isUnreadable(*pair.after)));
  pair.status = pairStatus(match, pair.before, pair.after);
  // "unreadable" matches count as unchanged unless moved, but they can still reach the changes
  // through missingText.
  pair.changed = match.moved || (match.kind != "same" && match.kind != "unreadable");
  pair.location = pageLabel(match.left) + " → " + pageLabel(match.right);
  pair.title = pairTitle(pair.before, pair.after, pair.missingText);
  return pair;
}

// Merges the visual check into a pair with two pages.
void mergeVisual(PagePair& pair, const VisualResults& results) {
  // A pair missing a side gets no visual state at all, so it never counts as pending.
  if (!pair.before || !pair.after) return;
  const auto found = results.find(pair.key);
  pair.visual = found == results.end() ? VisualState{std::string("pending")} : found->second;
  if (const auto* state = std::get_if<std::string>(&*pair.visual)) {
    if (*state == "failed") {
      pair.status += " · 外观待核对";
    } else if (pair.kind == "same" && !pair.moved) {
      pair.status = "正文相同 · 正在核对外观";
    }
    return;
  }
  const auto& stats = std::get<VisualStats>(*pair.visual);
  // Pixel differences raise a change only where the text did not, that is for "same" pairs or when
  // text is missing; a "modified" pair keeps its text status.
  pair.visualChange = stats.changedPixels > 0 && (pair.kind == "same" || pair.missingText);
  if (pair.visualChange) {
    auto text = "视觉差异 " + pixels::formatPixelShare(stats.changedPixels, stats.diffPercent);
    if (pair.missingText) {
      text = pair.status + " · " + text;
    } else if (pair.moved) {
      text = "调序 · " + text;
    }
    pair.status = std::move(text);
    pair.changed = true;
  } else if (pair.kind == "same" && !pair.moved) {
    pair.status = "正文与外观相同";
  }
}

bool isVisualFailure(const PagePair& pair) {
  const auto* state = pair.visual ? std::get_if<std::string>(&*pair.visual) : nullptr;
  return state && *state == "failed";
}

bool isVisualPending(const PagePair& pair) {
  const auto* state = pair.visual ? std::get_if<std::string>(&*pair.visual) : nullptr;
  return state && *state == "pending";
}

}  // namespace

PageComparison comparePages(const PagedVersion& left, const PagedVersion& right,
                            const std::optional<engine::CompareOptions>& options,
                            const std::optional<VisualResults>& visualResults) {
  PageComparison out;
  out.options = options;
  // Versions of different families, or versions without pages, give an empty comparison that still
  // carries the options.
  if (left.family != right.family || !left.pages || !right.pages) return out;
  Family family;
  if (left.family == "pdf") {
    family = Family::Pdf;
  } else if (left.family == "presentation") {
    family = Family::Presentation;
  } else {
    return out;
  }
  // With options, matching runs on normalised copies; without them, it runs on the pages as read.
  const auto matches =
      options ? pairPages(prepared(*left.pages, *options), prepared(*right.pages, *options), family)
              : pairPages(*left.pages, *right.pages, family);
  out.textPages.reserve(matches.size());
  for (std::size_t i = 0; i < matches.size(); ++i) {
    out.textPages.push_back(textPair(matches[i], i, family, left, right));
  }
  // textPages keep the text-only view, and pages is the copy into which visual results are merged.
  out.pages = out.textPages;
  for (auto& pair : out.pages) {
    if (family == Family::Pdf && visualResults) mergeVisual(pair, *visualResults);
    // A pair is listed among the changes when it changed, lacks text, or its visual check failed.
    if (pair.changed || pair.missingText || isVisualFailure(pair)) out.changes.push_back(pair);
    if (isVisualPending(pair)) ++out.visualPending;
  }
  return out;
}

}  // namespace quillo::pages
