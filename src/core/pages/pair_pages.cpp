// Pairing the pages of two versions: keyed passes (hash lookups), the bigram pass, gap filling
// for PDFs, moved pages and the order of the result.
#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <unordered_set>

#include "core/engine/sequence_diff.h"
#include "core/pages/pages.h"
#include "core/util/utf8.h"

namespace quillo::pages {

// A page with no lines counts as unreadable whatever its OCR state; pairKind applies this only to
// PDFs.
bool isUnreadable(const Page& page) {
  return page.lines.empty() || page.ocr == "empty" || page.ocr == "failed";
}

namespace {

// Added to scores before comparing against thresholds, so a likeness of exactly 0.55 or a lead of
// exactly 0.1 passes despite rounding.
constexpr double kEpsilon = 1e-9;
// The lowest bigram likeness at which two pages may pair, in both bigramPass and diffGap.
constexpr double kPairScore = 0.55;
// How far the best score must exceed the runner-up, on both sides, for bigramPass to pair.
constexpr double kLead = 0.1;
// Passed to engine::diffSequences for gap diffs; when that diff yields no components the gap stays
// unpaired.
constexpr std::size_t kGapEditLength = 128;

std::string trimmed(std::string_view text) { return std::string(trimWhitespace(text)); }

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Skips whitespace from `pos`; returns the new position.
std::size_t skipWhitespace(std::string_view text, std::size_t pos) {
  while (pos < text.size()) {
    // whitespaceLength gives the byte length of one whitespace character at pos, 0 when there is
    // none, so multi-byte spaces are skipped whole.
    const auto length = whitespaceLength(text, pos);
    if (length == 0) break;
    pos += length;
  }
  return pos;
}

// Only ASCII digits count; any other character ends the run.
std::size_t skipDigits(std::string_view text, std::size_t pos) {
  while (pos < text.size() && isAsciiDigit(text[pos])) ++pos;
  return pos;
}

// "12", "第 12 页", "第12", "12 页", "Page 12" (any letter case): a printed page number.
bool looksLikePageNumber(std::string_view line) {
  static constexpr std::string_view kDi = "第";
  static constexpr std::string_view kYe = "页";
  std::size_t pos = 0;
  // A line starting with "page" in any case must go on with whitespace and then digits to its end:
  // "Page 12" passes, "Page12" and "Page 12a" fail, and such a line never tries the other forms.
  if (line.size() >= 4) {
    std::string head(line.substr(0, 4));
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (head == "page") {
      const auto afterSpace = skipWhitespace(line, 4);
      if (afterSpace == 4) return false;
      const auto end = skipDigits(line, afterSpace);
      return end > afterSpace && end == line.size();
    }
  }
  // Otherwise an optional leading 第 and whitespace, then digits, then either the end of the line
  // or whitespace and exactly 页: "第 12 页", "第12" and "12 页" pass; a digit-free line fails.
  if (line.substr(0, kDi.size()) == kDi) pos = skipWhitespace(line, kDi.size());
  const auto digitsEnd = skipDigits(line, pos);
  if (digitsEnd == pos) return false;
  if (digitsEnd == line.size()) return true;
  const auto tail = skipWhitespace(line, digitsEnd);
  return line.substr(tail) == kYe;
}

// How many pages of the version each trimmed, non-blank line occurs on.
std::unordered_map<std::string, std::size_t> pageCounts(const std::vector<Page>& pages) {
  std::unordered_map<std::string, std::size_t> counts;
  for (const auto& page : pages) {
    // A per-page set makes a line repeated on one page count once, so a header printed twice on a
    // page still adds only 1.
    std::unordered_set<std::string> seen;
    for (const auto& line : page.lines) {
      auto text = trimmed(line);
      if (text.empty() || !seen.insert(text).second) continue;
      ++counts[std::move(text)];
    }
  }
  return counts;
}

// The titles and distinctive lines pairing works with (a PDF drops its page number line).
std::vector<DistinctPage> pairingTitles(const std::vector<Page>& pages, Family family) {
  auto distinct = distinctLines(pages);
  // Slides keep distinctLines as is, bodyTitle included even when it is not among the lines.
  if (family == Family::Presentation) return distinct;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const auto& page = pages[i];
    auto& entry = distinct[i];
    if (!page.lines.empty()) {
      const auto last = trimmed(page.lines.back());
      // Only the last raw line is checked; std::erase then drops every equal distinct line, and
      // does nothing when that line was not distinct.
      if (looksLikePageNumber(last)) {
        std::erase(entry.lines, last);
      }
    }
    entry.title.reset();
    // Unlike distinctLines, a PDF's bodyTitle becomes the title only when it is one of the
    // distinct lines; otherwise the first distinct line is the title.
    if (page.bodyTitle &&
        std::find(entry.lines.begin(), entry.lines.end(), *page.bodyTitle) != entry.lines.end()) {
      entry.title = *page.bodyTitle;
    } else if (!entry.lines.empty()) {
      entry.title = entry.lines.front();
    }
  }
  return distinct;
}

Json optionalText(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

Json linesJson(const Page& page) { return Json(page.lines); }

// Lines are joined with no separator, so ["ab", "c"] and ["a", "bc"] give the same text.
std::string joinedLines(const Page& page) {
  std::string out;
  for (const auto& line : page.lines) out += line;
  return out;
}

// Character bigrams of a text, one key per pair of adjacent code points.
void addBigrams(std::string_view text, std::unordered_set<std::uint64_t>& out) {
  char32_t previous = 0;
  bool havePrevious = false;
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t c = 0;
    pos = nextCodePoint(text, pos, c);
    // The previous code point goes in the high 32 bits and the current one in the low 32; as a
    // set, a repeated bigram counts once, and a text of one code point gives none.
    if (havePrevious) out.insert((static_cast<std::uint64_t>(previous) << 32) | c);
    previous = c;
    havePrevious = true;
  }
}

std::unordered_set<std::uint64_t> lineBigrams(const std::vector<std::string>& lines) {
  std::unordered_set<std::uint64_t> out;
  for (const auto& line : lines) {
    // Each line is lowercased and stripped of whitespace and punctuation separately, so no bigram
    // spans two lines.
    addBigrams(engine::removePunctuation(engine::removeWhitespace(engine::toLowerFull(line))), out);
  }
  return out;
}

// The Dice coefficient of two bigram sets, 2 × shared / (left + right): 6 shared of 8 and 8 gives
// 0.75.
double likeness(std::size_t shared, std::size_t leftSize, std::size_t rightSize) {
  return 2.0 * static_cast<double>(shared) / static_cast<double>(leftSize + rightSize);
}

// True only when both pages have ids and they differ; a missing id on either side never blocks
// pairing.
bool differentCreationIds(const Page& a, const Page& b) {
  return a.creationId && b.creationId && *a.creationId != *b.creationId;
}

// leftPartner_ and rightPartner_ mirror each other through pair(); each pass looks only at pages
// still unpaired, so an earlier pass's pairs take precedence over later ones.
class Pairing {
 public:
  Pairing(const std::vector<Page>& left, const std::vector<Page>& right, Family family)
      : left_(left),
        right_(right),
        family_(family),
        leftPartner_(left.size()),
        rightPartner_(right.size()) {}

  // Passes go from strictest to loosest: for slides creation id, then [id, lines, picture]; for
  // every family [lines, picture] with duplicates allowed, then punctuation- and whitespace-free
  // text, then titles with the creation-id check; then bigram likeness, and for PDFs gap filling.
  std::vector<PageMatch> run() {
    const bool slides = family_ == Family::Presentation;
    if (slides) {
      keyedPass(true, [](const Page& p, std::size_t, bool) { return p.creationId.value_or(""); });
      keyedPass(true, [](const Page& p, std::size_t, bool) {
        return dumpCompact(Json::array(
            {p.id ? Json(*p.id) : Json(nullptr), linesJson(p), optionalText(p.imageKey)}));
      });
    }
    // Duplicates allowed, so two identical pages on each side pair first with first; PDF pages
    // without lines are left out here, while a slide without lines can still pair by picture.
    keyedPass(false, [slides](const Page& p, std::size_t, bool) -> std::string {
      if (!slides && p.lines.empty()) return "";
      return dumpCompact(Json::array({linesJson(p), optionalText(p.imageKey)}));
    });
    keyedPass(true, [](const Page& p, std::size_t, bool) -> std::string {
      // Whitespace and punctuation are removed but case is kept.
      auto stripped = engine::removePunctuation(engine::removeWhitespace(joinedLines(p)));
      if (stripped.empty()) return "";
      return dumpCompact(Json::array({stripped, optionalText(p.imageKey)}));
    });
    const auto leftTitles = pairingTitles(left_, family_);
    const auto rightTitles = pairingTitles(right_, family_);
    keyedPass(
        true,
        [&](const Page&, std::size_t index, bool isLeft) {
          return (isLeft ? leftTitles : rightTitles)[index].title.value_or("");
        },
        true);
    bigramPass(leftTitles, rightTitles);
    if (!slides) fillGaps();
    return ordered();
  }

 private:
  void pair(std::size_t l, std::size_t r) {
    // Callers pass only unpaired indices; an earlier partner of either page would not be cleared.
    leftPartner_[l] = r;
    rightPartner_[r] = l;
  }

  // Groups the unpaired pages of each side by key (key(page, index, isLeft); an empty key takes
  // no part) and pairs equal keys position by position; a unique pass pairs only keys held by
  // exactly one page on each side.
  template <class Key>
  void keyedPass(bool unique, Key key, bool checkCreationIds = false) {
    std::unordered_map<std::string, std::vector<std::size_t>> leftGroups;
    for (std::size_t i = 0; i < left_.size(); ++i) {
      if (leftPartner_[i]) continue;
      auto k = key(left_[i], i, true);
      if (!k.empty()) leftGroups[std::move(k)].push_back(i);
    }
    std::unordered_map<std::string, std::vector<std::size_t>> rightGroups;
    for (std::size_t j = 0; j < right_.size(); ++j) {
      if (rightPartner_[j]) continue;
      auto k = key(right_[j], j, false);
      // Only keys also present on the left are grouped on the right.
      if (k.empty() || !leftGroups.contains(k)) continue;
      rightGroups[std::move(k)].push_back(j);
    }
    for (const auto& [k, rights] : rightGroups) {
      const auto& lefts = leftGroups.at(k);
      // A unique pass skips any key held by more than one page on either side; otherwise the first
      // min(n, m) pages pair in index order and the rest stay unpaired.
      if (unique && (lefts.size() != 1 || rights.size() != 1)) continue;
      for (std::size_t n = 0; n < std::min(lefts.size(), rights.size()); ++n) {
        // A pair rejected for its creation ids is skipped, not retried with another index of the
        // same group.
        if (checkCreationIds && differentCreationIds(left_[lefts[n]], right_[rights[n]])) continue;
        pair(lefts[n], rights[n]);
      }
    }
  }

  // Keeps the highest and second-highest scores offered; a score equal to the best leaves the
  // partner and becomes the runner-up, so a tie gives a lead of 0.
  struct Best {
    double best = 0;
    double runnerUp = 0;
    std::optional<std::size_t> partner;
    void offer(double score, std::size_t candidate) {
      if (score > best) {
        runnerUp = best;
        best = score;
        partner = candidate;
      } else if (score > runnerUp) {
        runnerUp = score;
      }
    }
  };

  void bigramPass(const std::vector<DistinctPage>& leftTitles,
                  const std::vector<DistinctPage>& rightTitles) {
    // Right pages already paired keep an empty set and are not indexed, so they are never
    // candidates.
    std::vector<std::unordered_set<std::uint64_t>> rightSets(right_.size());
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> byBigram;
    for (std::size_t j = 0; j < right_.size(); ++j) {
      if (rightPartner_[j]) continue;
      rightSets[j] = lineBigrams(rightTitles[j].lines);
      for (const auto bigram : rightSets[j]) byBigram[bigram].push_back(j);
    }
    std::vector<Best> leftBest(left_.size());
    std::vector<Best> rightBest(right_.size());
    std::vector<std::size_t> shared(right_.size(), 0);
    std::vector<std::size_t> touched;
    for (std::size_t i = 0; i < left_.size(); ++i) {
      if (leftPartner_[i]) continue;
      const auto set = lineBigrams(leftTitles[i].lines);
      touched.clear();
      for (const auto bigram : set) {
        const auto it = byBigram.find(bigram);
        if (it == byBigram.end()) continue;
        for (const auto j : it->second) {
          // Each right page appears once per bigram list, so shared[j] ends as the size of the
          // intersection of the two sets; touched records which counters to reset.
          if (shared[j]++ == 0) touched.push_back(j);
        }
      }
      // Sorting makes offers come in right-index order, so among equal scores the lowest right
      // index stays the partner.
      std::sort(touched.begin(), touched.end());
      for (const auto j : touched) {
        const auto count = shared[j];
        shared[j] = 0;
        // Resetting here readies the counters for the next left page; candidates sharing fewer
        // than two bigrams or with differing creation ids are not offered.
        if (count < 2 || differentCreationIds(left_[i], right_[j])) continue;
        const double score = likeness(count, set.size(), rightSets[j].size());
        leftBest[i].offer(score, j);
        rightBest[j].offer(score, i);
      }
    }
    for (std::size_t i = 0; i < left_.size(); ++i) {
      const auto& l = leftBest[i];
      if (!l.partner) continue;
      const auto& r = rightBest[*l.partner];
      // Pairs only mutual bests scoring at least kPairScore whose lead over the runner-up is at
      // least kLead on both sides.
      if (r.partner != i || l.best + kEpsilon < kPairScore) continue;
      if (l.best - l.runnerUp + kEpsilon < kLead || r.best - r.runnerUp + kEpsilon < kLead)
        continue;
      pair(i, *l.partner);
    }
  }

  // Pairs the unpaired pages between consecutive paired pages: in order when both gaps hold as
  // many pages, else by a diff of the gaps comparing the pages' texts by bigram likeness.
  void fillGaps() {
    // Anchors in right order, plus a sentinel past both ends that closes the last gap.
    std::vector<std::pair<std::size_t, std::size_t>> anchors;  // (right, left)
    for (std::size_t j = 0; j < right_.size(); ++j) {
      if (rightPartner_[j]) anchors.emplace_back(j, *rightPartner_[j]);
    }
    anchors.emplace_back(right_.size(), left_.size());
    std::size_t leftCursor = 0;
    std::size_t rightCursor = 0;
    for (const auto& [anchorRight, anchorLeft] : anchors) {
      // An anchor whose left index lies before the cursor is crossed by an earlier one; it is
      // skipped and its gap merges into the next, whose right range then runs past it.
      if (anchorLeft < leftCursor) continue;
      std::vector<std::size_t> lefts;
      for (std::size_t i = leftCursor; i < anchorLeft; ++i) {
        if (!leftPartner_[i]) lefts.push_back(i);
      }
      std::vector<std::size_t> rights;
      for (std::size_t j = rightCursor; j < anchorRight; ++j) {
        if (!rightPartner_[j]) rights.push_back(j);
      }
      // Equal counts pair in order whatever their content; a gap empty on one side pairs nothing.
      if (lefts.size() == rights.size()) {
        for (std::size_t n = 0; n < lefts.size(); ++n) pair(lefts[n], rights[n]);
      } else if (!lefts.empty() && !rights.empty()) {
        diffGap(lefts, rights);
      }
      leftCursor = anchorLeft + 1;
      rightCursor = anchorRight + 1;
    }
  }

  // Texts here are the whole joined lines with whitespace removed and case and punctuation kept,
  // unlike the distinct lines bigramPass uses.
  void diffGap(const std::vector<std::size_t>& lefts, const std::vector<std::size_t>& rights) {
    struct Text {
      std::string compact;
      std::unordered_set<std::uint64_t> bigrams;
    };
    auto texts = [](const std::vector<Page>& pages, const std::vector<std::size_t>& indices) {
      std::vector<Text> out;
      for (const auto i : indices) {
        Text text{engine::removeWhitespace(joinedLines(pages[i])), {}};
        addBigrams(text.compact, text.bigrams);
        out.push_back(std::move(text));
      }
      return out;
    };
    const auto leftTexts = texts(left_, lefts);
    const auto rightTexts = texts(right_, rights);
    // The diff compares items by position: each item is its index in its gap.
    std::vector<std::string> oldItems;
    for (std::size_t n = 0; n < lefts.size(); ++n) oldItems.push_back(std::to_string(n));
    std::vector<std::string> newItems;
    for (std::size_t n = 0; n < rights.size(); ++n) newItems.push_back(std::to_string(n));
    const auto same = [&](const std::string& a, const std::string& b) {
      const auto& x = leftTexts[std::stoul(a)];
      const auto& y = rightTexts[std::stoul(b)];
      // A text of fewer than two code points has no bigrams and matches only an identical text, so
      // two pages without text match.
      if (x.bigrams.empty() || y.bigrams.empty()) return x.compact == y.compact;
      std::size_t shared = 0;
      for (const auto bigram : x.bigrams) shared += y.bigrams.contains(bigram) ? 1 : 0;
      return likeness(shared, x.bigrams.size(), y.bigrams.size()) + kEpsilon >= kPairScore;
    };
    const auto components = engine::diffSequences(oldItems, newItems, kGapEditLength, same);
    if (!components) return;
    std::size_t l = 0;
    std::size_t r = 0;
    // Removed runs advance the left position, added runs the right, and common runs pair position
    // by position.
    for (const auto& c : *components) {
      if (c.removed) {
        l += c.count;
      } else if (c.added) {
        r += c.count;
      } else {
        for (std::size_t n = 0; n < c.count; ++n) pair(lefts[l + n], rights[r + n]);
        l += c.count;
        r += c.count;
      }
    }
  }

  // The left pages whose partner sits out of order: those a diff of the paired left indices in
  // ascending order against the same indices in right order adds.
  std::vector<bool> movedLeftPages() const {
    std::vector<std::string> ascending;
    for (std::size_t i = 0; i < left_.size(); ++i) {
      if (leftPartner_[i]) ascending.push_back(std::to_string(i));
    }
    std::vector<std::string> inRightOrder;
    for (std::size_t j = 0; j < right_.size(); ++j) {
      if (rightPartner_[j]) inRightOrder.push_back(std::to_string(*rightPartner_[j]));
    }
    std::vector<bool> moved(left_.size(), false);
    const auto components = engine::diffSequences(ascending, inRightOrder);
    if (!components) return moved;
    for (const auto& c : *components) {
      if (!c.added) continue;
      // Items are left indices as strings, parsed back to mark them.
      for (const auto& item : c.value) moved[std::stoul(item)] = true;
    }
    return moved;
  }

  std::string pairKind(std::size_t l, std::size_t r) const {
    const auto& a = left_[l];
    const auto& b = right_[r];
    // For PDFs a pair with a page lacking text is unreadable whatever its content; slides never
    // get this kind.
    if (family_ == Family::Pdf && (isUnreadable(a) || isUnreadable(b))) return "unreadable";
    // Same needs equal picture keys and identical raw lines, so pages paired by stripped text,
    // title, bigrams or gap are modified unless their lines match exactly.
    return a.imageKey == b.imageKey && a.lines == b.lines ? "same" : "modified";
  }

  // Right pages in order; an unpaired left page goes just before the partner of the next
  // paired left page after it, or to the end.
  std::vector<PageMatch> ordered() const {
    const auto moved = movedLeftPages();
    std::vector<std::vector<std::size_t>> removedBefore(right_.size() + 1);
    std::optional<std::size_t> nextPartner;
    std::vector<std::size_t> pending;
    // Walking left backwards keeps nextPartner as the partner of the nearest paired page after i;
    // each slot collects its pages in descending order, which the reverse below restores.
    for (std::size_t i = left_.size(); i-- > 0;) {
      if (leftPartner_[i]) {
        nextPartner = leftPartner_[i];
        continue;
      }
      // Slot right_.size() is emitted after every right page.
      removedBefore[nextPartner.value_or(right_.size())].push_back(i);
    }
    for (auto& list : removedBefore) std::reverse(list.begin(), list.end());
    std::vector<PageMatch> out;
    out.reserve(left_.size() + right_.size());
    auto emitRemoved = [&](std::size_t slot) {
      for (const auto i : removedBefore[slot]) out.push_back({i, std::nullopt, "removed", false});
    };
    for (std::size_t j = 0; j < right_.size(); ++j) {
      emitRemoved(j);
      if (const auto l = rightPartner_[j]) {
        out.push_back({*l, j, pairKind(*l, j), moved[*l]});
      } else {
        out.push_back({std::nullopt, j, "added", false});
      }
    }
    emitRemoved(right_.size());
    return out;
  }

  // Only references are held; pairPages builds and runs a Pairing in one expression.
  const std::vector<Page>& left_;
  const std::vector<Page>& right_;
  Family family_;
  std::vector<std::optional<std::size_t>> leftPartner_;
  std::vector<std::optional<std::size_t>> rightPartner_;
};

}  // namespace

// Keeps the trimmed lines found on exactly one page of the list, in page order; bodyTitle is the
// title even when not among them, else the first distinct line, else none. counts.at cannot miss
// since pageCounts counted every trimmed non-empty line.
std::vector<DistinctPage> distinctLines(const std::vector<Page>& pages) {
  const auto counts = pageCounts(pages);
  std::vector<DistinctPage> out;
  out.reserve(pages.size());
  for (const auto& page : pages) {
    DistinctPage entry;
    for (const auto& line : page.lines) {
      auto text = trimmed(line);
      if (text.empty() || counts.at(text) != 1) continue;
      entry.lines.push_back(std::move(text));
    }
    if (page.bodyTitle) {
      entry.title = *page.bodyTitle;
    } else if (!entry.lines.empty()) {
      entry.title = entry.lines.front();
    }
    out.push_back(std::move(entry));
  }
  return out;
}

std::vector<PageMatch> pairPages(const std::vector<Page>& left, const std::vector<Page>& right,
                                 Family family) {
  return Pairing(left, right, family).run();
}

}  // namespace quillo::pages
