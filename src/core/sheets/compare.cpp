/*
 * Compares two workbooks cell by cell and serialises the outcome as JSON text. compareWorkbooks
 * pairs sheets by case-folded name, or pairs the first sheets when one side came from text lines,
 * and runs compareSheets on each pair or lone sheet. compareSheets prepares both sides, matches
 * columns by first-row headers, picks a key column and lays out display columns. It then pairs
 * rows by address, by key or by content anchors and records an entry for every display column of
 * every row pair. markMoved flags paired rows that break left order, and the later functions turn
 * entries into labels, keys and JSON.
 */
#include "core/sheets/compare.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <unordered_map>

#include "core/engine/sequence_diff.h"
#include "core/util/json_write.h"
#include "core/util/utf8.h"

namespace quillo::sheets {
namespace {

using engine::CompareOptions;

// Row identities are compared by an edit script capped at this length; sheets of tens of
// thousands of very different rows fall back to greedy unique-identity anchors instead of a
// quadratic search.
constexpr std::size_t kAnchorEditCap = 512;
// Marks the missing side of a Pair. Pair indices are signed so that -1 can sit beside real row
// positions.
constexpr std::int64_t kNone = -1;

// An absent sheet's Side points here, so size() is 0 and callers need no null check.
const std::vector<Row> kNoRows;

// One side of a sheet pair: its rows and, under an option, the normalised value of each cell.
struct Side {
  const std::vector<Row>* rows = &kNoRows;
  // One vector per row, parallel index by index to that row's cells; filled only when normalised
  // is true.
  std::vector<std::vector<std::string>> norm;
  bool normalised = false;

  std::size_t size() const { return rows->size(); }
  const Row& row(std::size_t r) const { return (*rows)[r]; }
  const std::string& value(std::size_t r, std::size_t c) const {
    return normalised ? norm[r][c] : (*rows)[r].cells[c].value;
  }
};

// Side keeps a pointer to sheet->rows, so the sheet must outlive it. An absent sheet gives an
// empty side. With no option set, value() reads the cells directly and no normalised copy is
// built.
Side prepare(const Sheet* sheet, const CompareOptions& options) {
  Side side;
  if (sheet == nullptr) return side;
  side.rows = &sheet->rows;
  if (!options.any()) return side;
  side.normalised = true;
  side.norm.reserve(sheet->rows.size());
  for (const auto& row : sheet->rows) {
    std::vector<std::string> values;
    values.reserve(row.cells.size());
    for (const auto& cell : row.cells)
      values.push_back(engine::normalizeForCompare(cell.value, options));
    side.norm.push_back(std::move(values));
  }
  return side;
}

// Position of the cell in `column`, or npos.
std::size_t findCell(const Row& row, std::uint32_t column) {
  // Binary search assumes cells sorted by column. If that fails to find the column, the linear
  // scan below still finds it.
  const auto it = std::lower_bound(row.cells.begin(), row.cells.end(), column,
                                   [](const Cell& c, std::uint32_t n) { return c.column < n; });
  if (it != row.cells.end() && it->column == column)
    return static_cast<std::size_t>(it - row.cells.begin());
  for (std::size_t i = 0; i < row.cells.size(); ++i) {  // rows given out of order
    if (row.cells[i].column == column) return i;
  }
  return std::string::npos;
}

// Indices into a Side's rows, not sheet row numbers. kNone on one side means the row exists only
// on the other side.
struct Pair {
  std::int64_t left = kNone;
  std::int64_t right = kNone;
};

// Header texts of a side's first row: trimmed text → column, or nothing when ambiguous.
std::map<std::string, std::optional<std::uint32_t>> headerMap(const Side& side) {
  std::map<std::string, std::optional<std::uint32_t>> out;
  if (side.size() == 0) return out;
  const Row& first = side.row(0);
  for (std::size_t i = 0; i < first.cells.size(); ++i) {
    if (first.cells[i].type != CellType::Text) continue;
    // Uses the working value, so when compare options are on, headers are matched after
    // normalisation.
    const std::string text(trimWhitespace(side.value(0, i)));
    if (text.empty()) continue;
    auto [it, added] = out.emplace(text, first.cells[i].column);
    // A text found in two header cells becomes nullopt and can never match. Later repeats stay
    // nullopt, because emplace does not replace an existing entry.
    if (!added) it->second.reset();
  }
  return out;
}

// The key value of a row in a column: empty for no cell or a blank value, else the type and
// value (the value alone when type-blind), as one text that tells them apart.
std::string keyValue(const Side& side, std::size_t r, std::uint32_t column, bool typeBlind) {
  const Row& row = side.row(r);
  const std::size_t i = findCell(row, column);
  if (i == std::string::npos) return {};
  const std::string& value = side.value(r, i);
  if (isBlank(value)) return {};
  // The prefix is a digit derived from the cell type, so a number 5 and a text "5" get different
  // keys. Type-blind keys all use 'v' and compare by value alone.
  std::string key(1,
                  typeBlind ? 'v' : static_cast<char>('0' + static_cast<int>(row.cells[i].type)));
  key += value;
  return key;
}

// Accepts "id" in any letter case as the whole text, or any text ending with "编号" or "编码".
bool isIdHeader(std::string_view text) {
  if (text.size() == 2 && (text[0] == 'i' || text[0] == 'I') && (text[1] == 'd' || text[1] == 'D'))
    return true;
  return text.ends_with("编号") || text.ends_with("编码");
}

// Parses completely as a finite number: decimal with optional sign, fraction and exponent, or
// an unsigned 0x/0o/0b integer; white space around it allowed.
bool isNumeric(std::string_view raw) {
  const std::string_view s = trimWhitespace(raw);
  if (s.empty()) return false;
  // Needs at least one character after the prefix. "0x" alone goes to the decimal parser, which
  // fails on the x.
  if (s.size() > 2 && s[0] == '0' && std::strchr("xXoObB", s[1]) != nullptr) {
    const int base = (s[1] == 'x' || s[1] == 'X') ? 16 : (s[1] == 'o' || s[1] == 'O') ? 8 : 2;
    double value = 0;
    for (std::size_t i = 2; i < s.size(); ++i) {
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 99;
      if (digit >= base) return false;
      // A digit string long enough to overflow the double becomes infinity and is refused by the
      // check below.
      value = value * base + digit;
    }
    return std::isfinite(value);
  }
  std::size_t i = 0;
  if (s[i] == '+' || s[i] == '-') ++i;
  std::size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) != 0) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) != 0) ++i, ++digits;
  }
  // At least one digit is needed in the integer or fraction part: "." and "+" fail, while ".5" and
  // "5." pass.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) != 0) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != s.size()) return false;
  // The grammar has already matched. strtod here only rejects values such as 1e999 that overflow
  // to infinity.
  return std::isfinite(std::strtod(std::string(s).c_str(), nullptr));
}

// The column matching and key choice of a sheet pair.
struct Columns {
  bool headerMatched = false;
  // Both maps hold only header-matched columns, keyed by sheet column number. Each is the inverse
  // of the other.
  std::map<std::uint32_t, std::uint32_t> rightToLeft;
  std::map<std::uint32_t, std::uint32_t> leftToRight;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> key;  // left column, right column
};

// byAddress gives no header match and no key. Columns then pair by equal column number in
// displayColumns, and rows pair by row number.
Columns matchColumns(const Side& L, const Side& R, bool byAddress, bool typeBlind) {
  Columns out;
  if (byAddress) return out;
  const auto leftMap = headerMap(L);
  const auto rightMap = headerMap(R);
  struct Match {
    std::uint32_t left, right;
    std::string text;
  };
  std::vector<Match> matches;
  // Only texts unique on both sides are matched. The map iterates in text order, so matches are
  // sorted by left column afterwards to make later choices follow sheet order.
  for (const auto& [text, left] : leftMap) {
    if (!left) continue;
    const auto it = rightMap.find(text);
    if (it == rightMap.end() || !it->second) continue;
    matches.push_back({*left, *it->second, text});
    out.rightToLeft[*it->second] = *left;
    out.leftToRight[*left] = *it->second;
  }
  out.headerMatched = !matches.empty();
  if (!out.headerMatched) return out;
  std::sort(matches.begin(), matches.end(),
            [](const Match& a, const Match& b) { return a.left < b.left; });

  // Counts key values that occur exactly once below the header on each side and appear on both
  // sides. Blank keys are skipped.
  auto sharedUniqueKeys = [&](const Match& m) {
    auto uniques = [&](const Side& side, std::uint32_t column) {
      std::unordered_map<std::string, std::size_t> counts;
      for (std::size_t r = 1; r < side.size(); ++r) {
        auto key = keyValue(side, r, column, typeBlind);
        if (!key.empty()) ++counts[key];
      }
      return counts;
    };
    const auto left = uniques(L, m.left);
    const auto right = uniques(R, m.right);
    std::size_t shared = 0;
    for (const auto& [key, n] : left) {
      if (n != 1) continue;
      const auto it = right.find(key);
      if (it != right.end() && it->second == 1) ++shared;
    }
    return shared;
  };
  const Match* chosen = nullptr;
  std::size_t best = 0;
  // Among id-like headers, the one with the most shared unique values wins, and ties keep the
  // leftmost. An id header with zero shared values is still chosen over the fallbacks below.
  for (const auto& m : matches) {
    if (!isIdHeader(m.text)) continue;
    const std::size_t shared = sharedUniqueKeys(m);
    if (chosen == nullptr || shared > best) {
      chosen = &m;
      best = shared;
    }
  }
  if (chosen == nullptr) {
    for (const auto& m : matches) {
      if (m.text == "序号") {
        chosen = &m;
        break;
      }
    }
  }
  // Last fallback: the matched header in the column of the left first row's first cell. If none
  // matches, key stays empty and rows are paired by anchors.
  if (chosen == nullptr && L.size() > 0 && !L.row(0).cells.empty()) {
    const std::uint32_t firstColumn = L.row(0).cells.front().column;
    for (const auto& m : matches) {
      if (m.left == firstColumn) chosen = &m;
    }
  }
  if (chosen != nullptr) out.key = std::pair{chosen->left, chosen->right};
  return out;
}

// Sorted, distinct column numbers of every cell on the side.
std::vector<std::uint32_t> usedColumns(const Side& side) {
  std::vector<std::uint32_t> out;
  for (const auto& row : *side.rows) {
    for (const auto& cell : row.cells) out.push_back(cell.column);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The value of a first-row cell in `column` (working or raw), or nothing.
const std::string* headerValue(const Side& side, std::uint32_t column, bool raw) {
  if (side.size() == 0) return nullptr;
  const std::size_t i = findCell(side.row(0), column);
  if (i == std::string::npos) return nullptr;
  return raw ? &side.row(0).cells[i].value : &side.value(0, i);
}

// Right columns come first. Each takes its header-matched left column, or else the left column
// with the same number if that column is not header-matched elsewhere. Left columns not taken
// follow. Example without headers: left uses 0,1,2 and right uses 0,1, giving (0,0), (1,1), then
// (2,none) after sorting.
std::vector<DisplayColumn> displayColumns(const Side& L, const Side& R, const Columns& columns,
                                          const CompareOptions& options) {
  const auto leftColumns = usedColumns(L);
  const auto rightColumns = usedColumns(R);
  std::vector<DisplayColumn> out;
  std::vector<std::uint32_t> takenLeft;
  // Uses the working header text only when headers matched; otherwise, or when the cell is empty,
  // it uses column letters.
  auto label = [&](const Side& side, std::uint32_t column) {
    if (columns.headerMatched) {
      if (const auto* v = headerValue(side, column, false); v != nullptr && !v->empty()) return *v;
    }
    return columnLetters(column);
  };
  for (const auto rc : rightColumns) {
    DisplayColumn col;
    col.after = rc;
    if (const auto it = columns.rightToLeft.find(rc); it != columns.rightToLeft.end()) {
      col.before = it->second;
    } else if (std::binary_search(leftColumns.begin(), leftColumns.end(), rc) &&
               !columns.leftToRight.contains(rc)) {
      col.before = rc;
    }
    if (col.before) takenLeft.push_back(*col.before);
    col.label = label(R, rc);
    out.push_back(std::move(col));
  }
  std::sort(takenLeft.begin(), takenLeft.end());
  for (const auto lc : leftColumns) {
    if (std::binary_search(takenLeft.begin(), takenLeft.end(), lc)) continue;
    DisplayColumn col;
    col.before = lc;
    col.label = label(L, lc);
    out.push_back(std::move(col));
  }
  if (!columns.headerMatched) {
    // Without header matching, columns are ordered by sheet column, and the right number decides
    // when both exist. The stable sort keeps equal keys in insertion order.
    std::stable_sort(out.begin(), out.end(), [](const DisplayColumn& a, const DisplayColumn& b) {
      return (a.after ? *a.after : *a.before) < (b.after ? *b.after : *b.before);
    });
  }
  // Labels computed from normalised text are replaced by the raw header text, so the display keeps
  // the original spelling. The right side takes precedence.
  if (options.any() && columns.headerMatched) {
    for (auto& col : out) {
      const std::string* right = col.after ? headerValue(R, *col.after, true) : nullptr;
      const std::string* left = col.before ? headerValue(L, *col.before, true) : nullptr;
      if (right != nullptr && !right->empty()) {
        col.label = *right;
      } else if (left != nullptr && !left->empty()) {
        col.label = *left;
      }
    }
  }
  return out;
}

// --- Row pairing -------------------------------------------------------------------------

std::string cellIdentity(const Side& side, std::size_t r, std::size_t i) {
  const Cell& cell = side.row(r).cells[i];
  std::string out = std::to_string(cell.column);
  out += '\x1f';
  out += static_cast<char>('0' + static_cast<int>(cell.type));
  out += side.value(r, i);
  out += '\x1e';
  return out;
}

// Rows of two lists paired by content anchors, unpaired rows placed by row number around them.
std::vector<Pair> pairByAnchors(const Side& L, const std::vector<std::size_t>& ls, const Side& R,
                                const std::vector<std::size_t>& rs) {
  std::vector<Pair> out;
  // With one list empty, every row goes out unpaired, the left rows first.
  if (ls.empty() || rs.empty()) {
    for (const auto l : ls) out.push_back({static_cast<std::int64_t>(l), kNone});
    for (const auto r : rs) out.push_back({kNone, static_cast<std::int64_t>(r)});
    return out;
  }
  // Same count and the same row number at every position, as in two sheets numbered 1..n: rows
  // pair straight through without comparing content.
  if (ls.size() == rs.size()) {
    bool same = true;
    for (std::size_t i = 0; i < ls.size() && same; ++i)
      same = L.row(ls[i]).number == R.row(rs[i]).number;
    if (same) {
      for (std::size_t i = 0; i < ls.size(); ++i)
        out.push_back({static_cast<std::int64_t>(ls[i]), static_cast<std::int64_t>(rs[i])});
      return out;
    }
  }
  // Identities: the first cell when it is unique on both sides, else the whole row.
  std::unordered_map<std::string, std::pair<std::size_t, std::size_t>> firstCounts;
  auto firstCell = [](const Side& side, std::size_t r) {
    return side.row(r).cells.empty() ? std::string() : cellIdentity(side, r, 0);
  };
  // Counts of first-cell identities per side. A row with no cells counts under the empty string.
  for (const auto l : ls) ++firstCounts[firstCell(L, l)].first;
  for (const auto r : rs) ++firstCounts[firstCell(R, r)].second;
  auto identity = [&](const Side& side, std::size_t r) {
    std::string first = firstCell(side, r);
    const auto& counts = firstCounts[first];
    // A first cell unique on both sides acts as the row's key, so that row still anchors after
    // other cells change. The F and A prefixes keep such an identity from equalling a whole-row
    // identity.
    if (counts.first == 1 && counts.second == 1) return "F" + first;
    std::string all = "A";
    for (std::size_t i = 0; i < side.row(r).cells.size(); ++i) all += cellIdentity(side, r, i);
    return all;
  };
  std::vector<std::string> leftIds, rightIds;
  leftIds.reserve(ls.size());
  rightIds.reserve(rs.size());
  for (const auto l : ls) leftIds.push_back(identity(L, l));
  for (const auto r : rs) rightIds.push_back(identity(R, r));

  std::vector<std::pair<std::size_t, std::size_t>> anchors;  // positions in ls, rs
  std::vector<std::uint32_t> a, b;
  engine::internBoth(leftIds, rightIds, a, b);
  // Equal runs become anchors at matching positions. Removed runs advance only the left position,
  // and the remaining kind advances only the right.
  if (const auto runs = engine::diffIds(a, b, kAnchorEditCap)) {
    std::size_t i = 0, j = 0;
    for (const auto& run : *runs) {
      if (run.kind == engine::EditKind::Equal) {
        for (std::size_t k = 0; k < run.count; ++k) anchors.emplace_back(i + k, j + k);
        i += run.count;
        j += run.count;
      } else if (run.kind == engine::EditKind::Removed) {
        i += run.count;
      } else {
        j += run.count;
      }
    }
  } else {
    // Without an edit script, anchors are identities unique on both sides, taken in left order
    // while their right positions keep rising, a greedy increasing chain.
    std::unordered_map<std::uint32_t, std::pair<std::size_t, std::size_t>> counts;
    std::unordered_map<std::uint32_t, std::size_t> rightPosition;
    for (const auto id : a) ++counts[id].first;
    for (std::size_t j = 0; j < b.size(); ++j) {
      ++counts[b[j]].second;
      rightPosition[b[j]] = j;
    }
    std::int64_t last = -1;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const auto& c = counts[a[i]];
      if (c.first != 1 || c.second != 1) continue;
      const std::size_t j = rightPosition[a[i]];
      if (static_cast<std::int64_t>(j) > last) {
        anchors.emplace_back(i, j);
        last = static_cast<std::int64_t>(j);
      }
    }
  }

  // Right row number minus left row number at anchor k. Example: left row 5 anchored to right row
  // 7 gives 2.
  auto offsetOf = [&](std::size_t k) {
    return static_cast<std::int64_t>(R.row(rs[anchors[k].second]).number) -
           static_cast<std::int64_t>(L.row(ls[anchors[k].first]).number);
  };
  // Merges the unanchored rows between two anchors by row number, with left numbers shifted by the
  // offset. Equal numbers pair, and the smaller number goes out unpaired first. Example with
  // offset 2: left row 6 counts as 8, so it pairs with right row 8, but goes out alone before
  // right row 9.
  auto gap = [&](std::size_t li, std::size_t lEnd, std::size_t ri, std::size_t rEnd,
                 std::int64_t offset) {
    while (li < lEnd || ri < rEnd) {
      if (ri >= rEnd) {
        out.push_back({static_cast<std::int64_t>(ls[li++]), kNone});
        continue;
      }
      if (li >= lEnd) {
        out.push_back({kNone, static_cast<std::int64_t>(rs[ri++])});
        continue;
      }
      const std::int64_t x = static_cast<std::int64_t>(L.row(ls[li]).number) + offset;
      const std::int64_t y = R.row(rs[ri]).number;
      if (x < y) {
        out.push_back({static_cast<std::int64_t>(ls[li++]), kNone});
      } else if (x > y) {
        out.push_back({kNone, static_cast<std::int64_t>(rs[ri++])});
      } else {
        out.push_back({static_cast<std::int64_t>(ls[li++]), static_cast<std::int64_t>(rs[ri++])});
      }
    }
  };
  std::size_t li = 0, ri = 0;
  std::int64_t offset = 0;
  for (std::size_t k = 0; k < anchors.size(); ++k) {
    const auto [ai, aj] = anchors[k];
    // The gap before the first anchor uses that anchor's own offset. Later gaps, and the tail
    // after the loop, use the offset of the anchor just before them.
    gap(li, ai, ri, aj, k == 0 ? offsetOf(0) : offset);
    out.push_back({static_cast<std::int64_t>(ls[ai]), static_cast<std::int64_t>(rs[aj])});
    offset = offsetOf(k);
    li = ai + 1;
    ri = aj + 1;
  }
  gap(li, ls.size(), ri, rs.size(), offset);
  return out;
}

// Rows sharing a repeated key, paired by text cells found in exactly one row of each side.
void pairByDistinctiveText(const Side& L, const std::vector<std::size_t>& ls, const Side& R,
                           const std::vector<std::size_t>& rs, const Columns& columns,
                           std::vector<Pair>& pairs) {
  using TextKey = std::pair<std::uint32_t, std::string>;
  // For each (column, text) among non-blank, non-numeric text cells, counts the rows holding it
  // and keeps the last such row. Columns are translated to left numbers so both sides share keys.
  // Cells in columns without a header match are dropped.
  auto identifying = [](const Side& side, const std::vector<std::size_t>& rows,
                        const std::map<std::uint32_t, std::uint32_t>* toLeft) {
    std::map<TextKey, std::pair<std::size_t, std::size_t>> found;  // → (row count, row)
    for (const auto r : rows) {
      const Row& row = side.row(r);
      for (std::size_t i = 0; i < row.cells.size(); ++i) {
        const Cell& cell = row.cells[i];
        if (cell.type != CellType::Text) continue;
        std::uint32_t column = cell.column;
        if (toLeft != nullptr) {
          const auto it = toLeft->find(column);
          if (it == toLeft->end()) continue;
          column = it->second;
        }
        const std::string& value = side.value(r, i);
        if (isBlank(value) || isNumeric(value)) continue;
        auto& slot = found[{column, value}];
        ++slot.first;
        slot.second = r;
      }
    }
    return found;
  };
  std::map<std::uint32_t, std::uint32_t> leftMatched;
  // An identity map over the header-matched left columns, so left cells outside them are filtered
  // the same way as right cells.
  for (const auto& [l, r] : columns.leftToRight) leftMatched[l] = l;
  const auto left = identifying(L, ls, &leftMatched);
  const auto right = identifying(R, rs, &columns.rightToLeft);
  // A row linked to two different partners through different texts is set to -2 and cannot pair by
  // text.
  constexpr std::int64_t kConflict = -2;
  std::unordered_map<std::size_t, std::int64_t> leftLink, rightLink;
  auto link = [&](std::unordered_map<std::size_t, std::int64_t>& links, std::size_t from,
                  std::size_t to) {
    const auto [it, added] = links.emplace(from, static_cast<std::int64_t>(to));
    if (!added && it->second != static_cast<std::int64_t>(to)) it->second = kConflict;
  };
  for (const auto& [key, l] : left) {
    if (l.first != 1) continue;
    const auto it = right.find(key);
    if (it == right.end() || it->second.first != 1) continue;
    link(leftLink, l.second, it->second.second);
    link(rightLink, it->second.second, l.second);
  }
  std::vector<std::size_t> restL, restR;
  std::vector<bool> pairedRight(rs.size(), false);
  // A pair needs links in both directions pointing at each other. Anything else goes on to anchor
  // pairing.
  for (const auto l : ls) {
    const auto it = leftLink.find(l);
    if (it != leftLink.end() && it->second >= 0) {
      const auto back = rightLink.find(static_cast<std::size_t>(it->second));
      if (back != rightLink.end() && back->second == static_cast<std::int64_t>(l)) {
        pairs.push_back({static_cast<std::int64_t>(l), it->second});
        continue;
      }
    }
    restL.push_back(l);
  }
  for (const auto r : rs) {
    const auto it = rightLink.find(r);
    const bool mutual =
        it != rightLink.end() && it->second >= 0 &&
        leftLink.contains(static_cast<std::size_t>(it->second)) &&
        leftLink[static_cast<std::size_t>(it->second)] == static_cast<std::int64_t>(r);
    if (!mutual) restR.push_back(r);
  }
  // Keeps only the pairs that anchor pairing forms. Rows left unpaired are placed later by
  // pairByKey.
  for (const auto& p : pairByAnchors(L, restL, R, restR)) {
    if (p.left != kNone && p.right != kNone) pairs.push_back(p);
  }
}

// Needs columns.key. Row 0 of each side is the header and pairs first whenever both sides have
// rows. Body rows are grouped by key value, and groups are visited in left order. Keys present
// only on the right get no pairs here.
std::vector<Pair> pairByKey(const Side& L, const Side& R, const Columns& columns, bool typeBlind) {
  const auto [leftKey, rightKey] = *columns.key;
  std::vector<Pair> out;
  if (L.size() > 0 && R.size() > 0) out.push_back({0, 0});
  std::unordered_map<std::string, std::pair<std::vector<std::size_t>, std::vector<std::size_t>>>
      groups;
  std::vector<std::string> order;  // key values in left order, for a stable walk
  for (std::size_t r = 1; r < L.size(); ++r) {
    auto key = keyValue(L, r, leftKey, typeBlind);
    auto& g = groups[key];
    if (g.first.empty()) order.push_back(key);
    g.first.push_back(r);
  }
  for (std::size_t r = 1; r < R.size(); ++r)
    groups[keyValue(R, r, rightKey, typeBlind)].second.push_back(r);

  std::vector<Pair> pairs;
  for (const auto& key : order) {
    const auto& [ls, rs] = groups[key];
    if (rs.empty()) continue;
    // Rows with a blank key fall back to content anchors within that group.
    if (key.empty()) {
      for (const auto& p : pairByAnchors(L, ls, R, rs)) {
        if (p.left != kNone && p.right != kNone) pairs.push_back(p);
      }
    } else if (ls.size() == 1 && rs.size() == 1) {
      pairs.push_back({static_cast<std::int64_t>(ls[0]), static_cast<std::int64_t>(rs[0])});
    } else {
      pairByDistinctiveText(L, ls, R, rs, columns, pairs);
    }
  }
  // Emits rows in right order. Before each paired right row, unpaired left rows up to its partner
  // are flushed. Example: pairs (3,1) and (1,2) with left rows 1..3 give (2,none), (3,1), (1,2).
  // The crossing is left for markMoved.
  std::vector<std::int64_t> partnerOfRight(R.size(), kNone);
  std::vector<bool> leftPaired(L.size(), false);
  for (const auto& p : pairs) {
    partnerOfRight[static_cast<std::size_t>(p.right)] = p.left;
    leftPaired[static_cast<std::size_t>(p.left)] = true;
  }
  std::size_t cursor = 1;  // left rows before it are placed
  for (std::size_t r = 1; r < R.size(); ++r) {
    const std::int64_t p = partnerOfRight[r];
    if (p == kNone) {
      out.push_back({kNone, static_cast<std::int64_t>(r)});
      continue;
    }
    for (; cursor < static_cast<std::size_t>(p); ++cursor) {
      if (!leftPaired[cursor]) out.push_back({static_cast<std::int64_t>(cursor), kNone});
    }
    // The cursor never moves back, so a partner earlier than rows already flushed does not re-emit
    // them.
    cursor = std::max(cursor, static_cast<std::size_t>(p) + 1);
    out.push_back({p, static_cast<std::int64_t>(r)});
  }
  for (; cursor < L.size(); ++cursor) {
    if (!leftPaired[cursor]) out.push_back({static_cast<std::int64_t>(cursor), kNone});
  }
  return out;
}

// Merges by row number. Both sides must be in ascending number order for equal numbers to meet.
std::vector<Pair> pairByAddress(const Side& L, const Side& R) {
  std::vector<Pair> out;
  std::size_t i = 0, j = 0;
  while (i < L.size() || j < R.size()) {
    if (j >= R.size() || (i < L.size() && L.row(i).number < R.row(j).number)) {
      out.push_back({static_cast<std::int64_t>(i++), kNone});
    } else if (i >= L.size() || R.row(j).number < L.row(i).number) {
      out.push_back({kNone, static_cast<std::int64_t>(j++)});
    } else {
      out.push_back({static_cast<std::int64_t>(i++), static_cast<std::int64_t>(j++)});
    }
  }
  return out;
}

std::vector<std::size_t> allRows(const Side& side) {
  std::vector<std::size_t> out(side.size());
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = i;
  return out;
}

// --- Moved rows ----------------------------------------------------------------------------

void markMoved(SheetComparison& result) {
  std::vector<RowComparison*> paired;
  for (auto& row : result.rows) {
    if (row.fromRow && row.toRow) paired.push_back(&row);
  }
  bool increasing = true;
  for (std::size_t i = 1; i < paired.size() && increasing; ++i)
    increasing = *paired[i - 1]->fromRow < *paired[i]->fromRow;
  if (increasing) return;
  for (auto* row : paired) row->moved = true;
  // Patience sorting for a longest run of increasing left numbers.
  std::vector<std::vector<RowComparison*>> piles;
  std::vector<std::uint32_t> tops;
  for (auto* row : paired) {
    const auto at = static_cast<std::size_t>(
        std::lower_bound(tops.begin(), tops.end(), *row->fromRow) - tops.begin());
    if (at == piles.size()) {
      piles.emplace_back();
      // Placeholder for the new pile's top, overwritten just below.
      tops.push_back(0);
    }
    piles[at].push_back(row);
    tops[at] = *row->fromRow;
  }
  std::uint64_t leftLimit = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t rightLimit = leftLimit;
  // Rebuilds the chain from the last pile backwards: each step needs both numbers below the
  // previous choice. Example: from-rows 1,3,2 with to-rows 1,2,3 give piles [1] and [3,2]. Row
  // 3→2, then row 1→1, are cleared, so only row 2→3 stays moved.
  for (auto pile = piles.rbegin(); pile != piles.rend(); ++pile) {
    RowComparison* chosen = nullptr;
    for (auto* row : *pile) {
      // Within a pile, a row whose number did not change is preferred, so unshifted rows stay
      // unmarked.
      if (*row->fromRow < leftLimit && *row->toRow < rightLimit && *row->fromRow == *row->toRow) {
        chosen = row;
        break;
      }
    }
    if (chosen == nullptr) {
      for (auto* row : *pile) {
        if (*row->fromRow < leftLimit && *row->toRow < rightLimit) {
          chosen = row;
          break;
        }
      }
    }
    if (chosen == nullptr) continue;
    chosen->moved = false;
    leftLimit = *chosen->fromRow;
    rightLimit = *chosen->toRow;
  }
}

}  // namespace

SheetComparison compareSheets(const Sheet* left, const Sheet* right, bool byAddress,
                              const CompareOptions& options) {
  SheetComparison result;
  result.before = left;
  result.after = right;
  result.status = left && right ? SheetStatus::Paired
                  : left        ? SheetStatus::Removed
                                : SheetStatus::Added;
  if (right != nullptr) {
    // When the right sheet came from text lines and a left sheet exists, the comparison keeps the
    // left name.
    result.name = right->sourceLines && left != nullptr ? left->name : right->name;
  } else if (left != nullptr) {
    result.name = left->name;
  }
  const Side L = prepare(left, options);
  const Side R = prepare(right, options);
  // True when exactly one side carries sourceLines. Key values and cell equality then ignore cell
  // type.
  const bool typeBlind = (left != nullptr && left->sourceLines.has_value()) !=
                         (right != nullptr && right->sourceLines.has_value());

  const Columns columns = matchColumns(L, R, byAddress, typeBlind);
  result.columns = displayColumns(L, R, columns, options);
  // Sheet column → display column (every used column has one), sorted by sheet column.
  using ColumnMap = std::vector<std::pair<std::uint32_t, std::size_t>>;
  ColumnMap leftDisplay, rightDisplay;
  for (std::size_t d = 0; d < result.columns.size(); ++d) {
    if (result.columns[d].before) leftDisplay.emplace_back(*result.columns[d].before, d);
    if (result.columns[d].after) rightDisplay.emplace_back(*result.columns[d].after, d);
  }
  std::sort(leftDisplay.begin(), leftDisplay.end());
  std::sort(rightDisplay.begin(), rightDisplay.end());
  const auto displayOf = [](const ColumnMap& map, std::uint32_t column) {
    const auto it = std::lower_bound(map.begin(), map.end(), std::pair{column, std::size_t{0}});
    return it != map.end() && it->first == column ? it->second : std::size_t{0};
  };

  // Address mode pairs by row number; a key column pairs by key; otherwise content anchors pair
  // every row.
  const std::vector<Pair> pairs = byAddress     ? pairByAddress(L, R)
                                  : columns.key ? pairByKey(L, R, columns, typeBlind)
                                                : pairByAnchors(L, allRows(L), R, allRows(R));

  result.rows.reserve(pairs.size());
  // Each entry holds a display column plus a left or right cell index. Reused across rows, since
  // clear() keeps its capacity.
  std::vector<std::pair<std::size_t, std::pair<std::int64_t, std::int64_t>>> placed;
  for (const auto& pair : pairs) {
    RowComparison row;
    const Row* lr = pair.left != kNone ? &L.row(static_cast<std::size_t>(pair.left)) : nullptr;
    const Row* rr = pair.right != kNone ? &R.row(static_cast<std::size_t>(pair.right)) : nullptr;
    if (lr != nullptr) row.fromRow = lr->number;
    if (rr != nullptr) row.toRow = rr->number;
    // Only when headers matched and both first rows are paired together.
    row.header = columns.headerMatched && pair.left == 0 && pair.right == 0;
    // Cells placed at their display columns, in display order.
    placed.clear();
    if (lr != nullptr) {
      for (std::size_t i = 0; i < lr->cells.size(); ++i)
        placed.push_back(
            {displayOf(leftDisplay, lr->cells[i].column), {static_cast<std::int64_t>(i), kNone}});
    }
    if (rr != nullptr) {
      for (std::size_t j = 0; j < rr->cells.size(); ++j)
        placed.push_back(
            {displayOf(rightDisplay, rr->cells[j].column), {kNone, static_cast<std::int64_t>(j)}});
    }
    // The stable sort keeps each left cell ahead of a right cell at the same display column.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t changesBefore = result.changes.size();
    for (std::size_t k = 0; k < placed.size();) {
      const std::size_t d = placed[k].first;
      std::int64_t li = kNone, ri = kNone;
      for (; k < placed.size() && placed[k].first == d; ++k) {
        if (placed[k].second.first != kNone) li = placed[k].second.first;
        if (placed[k].second.second != kNone) ri = placed[k].second.second;
      }
      CellEntry entry;
      entry.before = li != kNone ? &lr->cells[static_cast<std::size_t>(li)] : nullptr;
      entry.after = ri != kNone ? &rr->cells[static_cast<std::size_t>(ri)] : nullptr;
      bool change = true;
      // With ignoreSpace, a blank text cell on one side only is not a change when both rows exist.
      if (lr != nullptr && rr != nullptr && options.ignoreSpace &&
          (entry.before == nullptr) != (entry.after == nullptr)) {
        const Cell* only = entry.before != nullptr ? entry.before : entry.after;
        if (only->type == CellType::Text && isBlank(only->value)) change = false;
      }
      if (change && entry.before != nullptr && entry.after != nullptr) {
        const std::string& a =
            L.value(static_cast<std::size_t>(pair.left), static_cast<std::size_t>(li));
        const std::string& b =
            R.value(static_cast<std::size_t>(pair.right), static_cast<std::size_t>(ri));
        // Compares working values, which are normalised when options are on. Types must also agree
        // unless typeBlind.
        if (a == b && (typeBlind || entry.before->type == entry.after->type)) change = false;
      }
      if (change) {
        entry.changeIndex = result.changes.size();
        // Inline segments are computed only when the raw values differ. A change in type alone
        // leaves them empty, and cellSegments then shows typed labels.
        if (entry.before != nullptr && entry.after != nullptr &&
            entry.before->value != entry.after->value) {
          entry.segments =
              engine::diffInline(entry.before->value, entry.after->value, options).merged;
        }
        result.changes.push_back(entry);
      }
      // Unchanged cells are stored too, just without changeIndex.
      row.cells.emplace_back(d, std::move(entry));
    }
    if (lr == nullptr) {
      row.status = RowStatus::Added;
    } else if (rr == nullptr) {
      row.status = RowStatus::Removed;
    } else {
      // Modified only if this row added changes. shiftedRows counts paired rows whose numbers
      // differ, and markMoved runs only when it is nonzero.
      row.status = result.changes.size() > changesBefore ? RowStatus::Modified : RowStatus::Same;
      if (*row.fromRow != *row.toRow) ++result.shiftedRows;
    }
    result.rows.push_back(std::move(row));
  }
  if (result.shiftedRows > 0) markMoved(result);
  return result;
}

std::vector<SheetComparison> compareWorkbooks(const std::vector<Sheet>& left,
                                              const std::vector<Sheet>& right, bool byAddress,
                                              const CompareOptions& options) {
  std::vector<SheetComparison> out;
  auto sameName = [](const std::string& a, const std::string& b) {
    return engine::toLowerFull(a) == engine::toLowerFull(b);
  };
  auto hasName = [&](const std::vector<Sheet>& sheets, const std::string& name) {
    return std::any_of(sheets.begin(), sheets.end(),
                       [&](const Sheet& s) { return sameName(s.name, name); });
  };
  // If the left first sheet came from text lines and no right sheet has its name, it pairs with
  // the right first sheet, and every other right sheet counts as added. The next branch mirrors
  // this for the right side.
  const bool leftText = !left.empty() && left.front().sourceLines.has_value();
  const bool rightText = !right.empty() && right.front().sourceLines.has_value();
  if (leftText && !right.empty() && !hasName(right, left.front().name)) {
    out.push_back(compareSheets(&left.front(), &right.front(), byAddress, options));
    for (std::size_t i = 1; i < right.size(); ++i)
      out.push_back(compareSheets(nullptr, &right[i], byAddress, options));
    return out;
  }
  if (rightText && !left.empty() && !hasName(left, right.front().name)) {
    out.push_back(compareSheets(&left.front(), &right.front(), byAddress, options));
    for (std::size_t i = 1; i < left.size(); ++i)
      out.push_back(compareSheets(&left[i], nullptr, byAddress, options));
    return out;
  }
  // Each right sheet takes the first unused left sheet with the same case-folded name. Output
  // follows right order; left sheets never taken follow as removed.
  std::vector<bool> used(left.size(), false);
  for (const auto& sheet : right) {
    const Sheet* partner = nullptr;
    for (std::size_t i = 0; i < left.size(); ++i) {
      if (!used[i] && sameName(left[i].name, sheet.name)) {
        used[i] = true;
        partner = &left[i];
        break;
      }
    }
    out.push_back(compareSheets(partner, &sheet, byAddress, options));
  }
  for (std::size_t i = 0; i < left.size(); ++i) {
    if (!used[i]) out.push_back(compareSheets(&left[i], nullptr, byAddress, options));
  }
  return out;
}

// Sheets from text lines return those lines unchanged. Other sheets become tab-separated rows with
// an empty field for each skipped column: cells at columns 0 and 2 with values a and b give
// "a\t\tb".
std::vector<std::string> sheetToLines(const Sheet* sheet) {
  std::vector<std::string> out;
  if (sheet == nullptr) return out;
  if (sheet->sourceLines) return *sheet->sourceLines;
  for (const auto& row : sheet->rows) {
    std::string line;
    std::uint32_t column = 0;
    bool first = true;
    for (const auto& cell : row.cells) {
      for (; column < cell.column; ++column) {
        if (!first) line += '\t';
        first = false;
      }
      if (!first) line += '\t';
      first = false;
      column = cell.column + 1;
      // Values containing a tab, CR, LF or quote are quoted with inner quotes doubled. The line is
      // then split at line breaks, so a multi-line value spans several output lines.
      if (cell.value.find_first_of("\t\r\n\"") != std::string::npos) {
        line += '"';
        for (const char c : cell.value) {
          if (c == '"') line += '"';
          line += c;
        }
        line += '"';
      } else {
        line += cell.value;
      }
    }
    std::size_t begin = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
      if (i == line.size() || line[i] == '\n' || line[i] == '\r') {
        out.push_back(line.substr(begin, i - begin));
        // CRLF counts as one break, not two.
        if (i < line.size() && line[i] == '\r' && i + 1 < line.size() && line[i + 1] == '\n') ++i;
        begin = i + 1;
      }
    }
  }
  return out;
}

std::string cellValueLabel(const Cell* cell) {
  if (cell == nullptr) return "—";
  // Indexed by the enum value of the type, so this order must follow the CellType order.
  static constexpr const char* kLabels[] = {"文本", "数值", "布尔值", "日期", "错误值", "公式"};
  return std::string(kLabels[static_cast<std::size_t>(cell->type)]) + " · " +
         (cell->value.empty() ? std::string("（空文本）") : cell->value);
}

// Both sides present at different addresses give "B2 → B3". Otherwise it gives the after address,
// then the before address, then empty.
std::string cellAddressLabel(const CellEntry& entry) {
  if (entry.before != nullptr && entry.after != nullptr &&
      entry.before->address != entry.after->address)
    return entry.before->address + " → " + entry.after->address;
  if (entry.after != nullptr) return entry.after->address;
  return entry.before != nullptr ? entry.before->address : std::string();
}

// An unchanged cell, or whole-row display, gives one 'e' segment with the after value, or else the
// before value. A changed cell uses its inline segments if any. Otherwise it gives 'd' and 'a'
// parts, typed via cellValueLabel when both sides exist, so a change of type alone shows.
std::vector<engine::Segment> cellSegments(const CellEntry& entry, bool wholeRow) {
  auto shown = [](const Cell* cell) {
    return cell->value.empty() ? std::string("（空文本）") : cell->value;
  };
  if (!entry.changeIndex || wholeRow) {
    const Cell* cell = entry.after != nullptr ? entry.after : entry.before;
    return {{'e', cell != nullptr ? shown(cell) : std::string("（空文本）")}};
  }
  if (entry.segments) return *entry.segments;
  std::vector<engine::Segment> out;
  if (entry.before != nullptr)
    out.push_back(
        {'d', entry.after != nullptr ? cellValueLabel(entry.before) : shown(entry.before)});
  if (entry.after != nullptr)
    out.push_back(
        {'a', entry.before != nullptr ? cellValueLabel(entry.after) : shown(entry.after)});
  return out;
}

// A compact JSON array such as ["cell","L","R","价格","B2","B3"], with null for a missing side.
// Marks are stored under this text.
std::string cellChangeKey(const std::string& leftId, const std::string& rightId,
                          const std::string& sheetName, const CellEntry& entry) {
  Json key = Json::array({"cell", leftId, rightId, sheetName,
                          entry.before != nullptr ? Json(entry.before->address) : Json(nullptr),
                          entry.after != nullptr ? Json(entry.after->address) : Json(nullptr)});
  return dumpCompact(key);
}

namespace {

// The type character is written unescaped. Only the text goes through JSON string escaping.
void appendSegments(std::string& out, const std::vector<engine::Segment>& segments) {
  out += '[';
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) out += ',';
    out += "{\"type\":\"";
    out += segments[i].type;
    out += "\",\"text\":";
    appendJsonString(out, segments[i].text);
    out += '}';
  }
  out += ']';
}

}  // namespace

// Writes only the members that are present. field() puts a comma before every member except the
// first.
void appendJson(std::string& out, const CellEntry& entry) {
  out += '{';
  bool first = true;
  auto field = [&](const char* name) {
    if (!first) out += ',';
    first = false;
    out += '"';
    out += name;
    out += "\":";
  };
  if (entry.before != nullptr) {
    field("before");
    appendJson(out, *entry.before);
  }
  if (entry.after != nullptr) {
    field("after");
    appendJson(out, *entry.after);
  }
  if (entry.changeIndex) {
    field("changeIndex");
    appendJsonNumber(out, *entry.changeIndex);
  }
  if (entry.segments) {
    field("segments");
    appendSegments(out, *entry.segments);
  }
  out += '}';
}

namespace {

// The trailing return covers values outside the enumerators.
const char* statusName(RowStatus status) {
  switch (status) {
    case RowStatus::Modified:
      return "modified";
    case RowStatus::Same:
      return "same";
    case RowStatus::Removed:
      return "removed";
    case RowStatus::Added:
      return "added";
  }
  return "same";
}

const char* statusName(SheetStatus status) {
  switch (status) {
    case SheetStatus::Paired:
      return "paired";
    case SheetStatus::Removed:
      return "removed";
    case SheetStatus::Added:
      return "added";
  }
  return "paired";
}

// Whole writes the full sheet; any other choice writes only its name.
void appendSheet(std::string& out, const Sheet& sheet, SheetsInJson sheets) {
  if (sheets == SheetsInJson::Whole) {
    appendJson(out, sheet);
    return;
  }
  out += "{\"name\":";
  appendJsonString(out, sheet.name);
  out += '}';
}

}  // namespace

// Cells go into an object keyed by display column index written as a string.
void appendJson(std::string& out, const RowComparison& row) {
  out += '{';
  if (row.fromRow) out += "\"fromRow\":" + std::to_string(*row.fromRow) + ",";
  if (row.toRow) out += "\"toRow\":" + std::to_string(*row.toRow) + ",";
  out += row.moved ? "\"moved\":true,\"cells\":{" : "\"moved\":false,\"cells\":{";
  for (std::size_t k = 0; k < row.cells.size(); ++k) {
    if (k > 0) out += ',';
    out += '"' + std::to_string(row.cells[k].first) + "\":";
    appendJson(out, row.cells[k].second);
  }
  out += row.header ? "},\"header\":true" : "},\"header\":false";
  out += ",\"status\":\"";
  out += statusName(row.status);
  out += "\"}";
}

// Leaves the object open so callers can add members. appendComparison closes it immediately.
void appendComparisonFields(std::string& out, const SheetComparison& c, SheetsInJson sheets,
                            bool rows) {
  out += '{';
  if (c.before != nullptr) {
    out += "\"before\":";
    appendSheet(out, *c.before, sheets);
    out += ',';
  }
  if (c.after != nullptr) {
    out += "\"after\":";
    appendSheet(out, *c.after, sheets);
    out += ',';
  }
  out += "\"name\":";
  appendJsonString(out, c.name);
  out += ",\"status\":\"";
  out += statusName(c.status);
  out += "\",\"changes\":[";
  for (std::size_t i = 0; i < c.changes.size(); ++i) {
    if (i > 0) out += ',';
    appendJson(out, c.changes[i]);
  }
  out += ']';
  if (rows) {
    out += ",\"rows\":[";
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      if (i > 0) out += ',';
      appendJson(out, c.rows[i]);
      reserveJson(out, 256);
    }
    out += ']';
  }
  out += ",\"columns\":[";
  for (std::size_t i = 0; i < c.columns.size(); ++i) {
    const auto& col = c.columns[i];
    if (i > 0) out += ',';
    out += '{';
    if (col.before) out += "\"before\":" + std::to_string(*col.before) + ",";
    if (col.after) out += "\"after\":" + std::to_string(*col.after) + ",";
    out += "\"label\":";
    appendJsonString(out, col.label);
    out += '}';
  }
  out += "],\"shiftedRows\":";
  appendJsonNumber(out, c.shiftedRows);
}

namespace {

void appendComparison(std::string& out, const SheetComparison& c, SheetsInJson sheets) {
  appendComparisonFields(out, c, sheets, true);
  out += '}';
}

}  // namespace

std::string toJsonText(const SheetComparison& comparison, SheetsInJson sheets) {
  std::string out;
  appendComparison(out, comparison, sheets);
  return out;
}

std::string toJsonText(const std::vector<SheetComparison>& comparisons, SheetsInJson sheets) {
  std::string out = "[";
  for (std::size_t i = 0; i < comparisons.size(); ++i) {
    if (i > 0) out += ',';
    appendComparison(out, comparisons[i], sheets);
  }
  out += ']';
  return out;
}

// Builds the text form, then parses it, so the Json holds exactly what appendJson writes.
Json toJson(const CellEntry& entry) {
  std::string text;
  appendJson(text, entry);
  return Json::parse(text);
}

}  // namespace quillo::sheets
