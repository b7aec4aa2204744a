/*
 * Serves a sheet comparison in parts as JSON text and searches the texts its cells show. isListed
 * is the one listing rule, so a position in the summary, in a page and in a find hit names the
 * same row for the same changedOnly value. Find folds the query once. It then folds each shown
 * text into one reused buffer, whose map from folded bytes back to UTF-16 offsets gives each hit's
 * start and end.
 */
#include "core/sheets/comparison_view.h"

#include <algorithm>

#include "core/engine/text_rules.h"
#include "core/util/json_write.h"
#include "core/util/utf8.h"

namespace quillo::sheets {
namespace {

// The header row is never listed, even when it holds changes, so its changes sit at position -1.
// Under the filter a moved row stays listed even when its status is Same.
bool isListed(const RowComparison& row, bool changedOnly) {
  return !row.header && (!changedOnly || row.moved || row.status != RowStatus::Same);
}

void appendPosition(std::string& out, std::int64_t position) {
  if (position < 0) {
    out += "-1";
  } else {
    appendJsonNumber(out, static_cast<std::size_t>(position));
  }
}

// What the grid draws for a cell: its segments' texts joined.
std::string shownText(const RowComparison& row, const CellEntry& entry) {
  // Added and removed rows ask for their cells as whole rows. Other rows get their segments, so a
  // price edited from 5 to 6 shows both values and reads "56" to find.
  const bool wholeRow = row.status == RowStatus::Added || row.status == RowStatus::Removed;
  std::string out;
  for (const auto& segment : cellSegments(entry, wholeRow)) out += segment.text;
  return out;
}

// A text lower-cased code point by code point, with the UTF-16 offset in the original text of
// the character each folded byte came from (one more entry for the end).
struct Folded {
  std::string text;
  std::vector<std::uint32_t> origin;
};

// Each folded byte records the UTF-16 offset of the source character it came from, so a match maps
// back even when lower-casing changes byte lengths. For "Är", ä gives two bytes with origin 0 and
// r one byte with origin 1, and the end entry is 2, giving [0, 0, 1, 2].
void fold(std::string_view text, Folded& out) {
  out.text.clear();
  out.origin.clear();
  std::uint32_t offset = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t c;
    const std::size_t next = nextCodePoint(text, pos, c);
    const std::size_t before = out.text.size();
    if (c < 0x80) {
      out.text += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    } else {
      out.text += engine::toLowerFull(text.substr(pos, next - pos));
    }
    out.origin.insert(out.origin.end(), out.text.size() - before, offset);
    // A code point outside the BMP counts two UTF-16 units, so "New" after an emoji starts at
    // offset 2.
    offset += static_cast<std::uint32_t>(utf16Units(c));
    pos = next;
  }
  out.origin.push_back(offset);
}

}  // namespace

std::vector<std::size_t> listedRowIndices(const SheetComparison& comparison, bool changedOnly) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < comparison.rows.size(); ++i) {
    if (isListed(comparison.rows[i], changedOnly)) out.push_back(i);
  }
  return out;
}

void appendSummary(std::string& out, const SheetComparison& comparison) {
  appendComparisonFields(out, comparison, SheetsInJson::NameOnly, false);
  const auto header = std::find_if(comparison.rows.begin(), comparison.rows.end(),
                                   [](const RowComparison& row) { return row.header; });
  out += ",\"header\":";
  if (header == comparison.rows.end()) {
    out += "null";
  } else {
    appendJson(out, *header);
  }
  // Each change's place, found in one walk over the rows.
  struct Place {
    std::int64_t position = -1, changedPosition = -1;
    std::size_t column = 0;
  };
  // A change that no row's cell points to keeps [-1, -1, 0]. An index past the change list is
  // skipped.
  std::vector<Place> places(comparison.changes.size());
  std::int64_t all = 0, changed = 0;
  for (const auto& row : comparison.rows) {
    const bool listed = isListed(row, false);
    const bool listedChanged = isListed(row, true);
    for (const auto& [column, entry] : row.cells) {
      if (!entry.changeIndex || *entry.changeIndex >= places.size()) continue;
      places[*entry.changeIndex] = {listed ? all : -1, listedChanged ? changed : -1, column};
    }
    // Counting after the row's cells makes a row's position the number of listed rows before it.
    // The edited 苹果 row follows 桃, so it gets 1 without the filter and 0 with it.
    all += listed ? 1 : 0;
    changed += listedChanged ? 1 : 0;
  }
  out += ",\"rowCount\":";
  appendJsonNumber(out, static_cast<std::size_t>(all));
  out += ",\"changedRowCount\":";
  appendJsonNumber(out, static_cast<std::size_t>(changed));
  out += ",\"changePlaces\":[";
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (i > 0) out += ',';
    out += '[';
    appendPosition(out, places[i].position);
    out += ',';
    appendPosition(out, places[i].changedPosition);
    out += ',';
    appendJsonNumber(out, places[i].column);
    out += ']';
  }
  out += "],\"movedRows\":[";
  bool first = true;
  for (const auto& row : comparison.rows) {
    if (!row.moved || !row.fromRow || !row.toRow) continue;
    if (!first) out += ',';
    first = false;
    out += '[' + std::to_string(*row.fromRow) + ',' + std::to_string(*row.toRow) + ']';
  }
  out += "]}";
}

void appendRowsPage(std::string& out, const SheetComparison& comparison, bool changedOnly,
                    std::size_t from, std::size_t count) {
  const auto listed = listedRowIndices(comparison, changedOnly);
  out += "{\"total\":";
  appendJsonNumber(out, listed.size());
  out += ",\"rows\":[";
  // Taking the smaller of count and what remains keeps from + count from overflowing. From 4 and
  // count 80 over 6 listed rows gives end 4 + min(80, 2) = 6. A from at or past the total gives no
  // rows, while total still counts every listed row.
  const std::size_t end = from < listed.size() ? from + std::min(count, listed.size() - from) : 0;
  for (std::size_t i = from; i < end; ++i) {
    if (i > from) out += ',';
    appendJson(out, comparison.rows[listed[i]]);
  }
  out += "]}";
}

std::vector<FindHit> findCells(const std::vector<SheetComparison>& sheets, std::string_view query,
                               bool changedOnly, std::size_t limit) {
  std::vector<FindHit> hits;
  if (query.empty() || limit == 0) return hits;
  Folded needle, hay;
  fold(query, needle);
  auto search = [&](std::string_view text, std::uint32_t sheet, std::int64_t position,
                    std::uint32_t column) {
    fold(text, hay);
    // Resuming at the previous match's end keeps hits from overlapping, so "aa" is found twice in
    // "aaaa". The limit is checked before each find, so hits never pass it.
    for (std::size_t from = 0; hits.size() < limit;) {
      const std::size_t at = hay.text.find(needle.text, from);
      if (at == std::string::npos) return;
      const std::size_t end = at + needle.text.size();
      hits.push_back({sheet, position, column, hay.origin[at], hay.origin[end]});
      from = end;
    }
  };
  for (std::size_t s = 0; s < sheets.size() && hits.size() < limit; ++s) {
    const auto& sheet = sheets[s];
    const auto sheetIndex = static_cast<std::uint32_t>(s);
    const auto header = std::find_if(sheet.rows.begin(), sheet.rows.end(),
                                     [](const RowComparison& row) { return row.header; });
    // Header texts come first, at position -1. A header cell that is a change is searched in its
    // shown text. Every other column is searched in its label, even where the header row holds an
    // unchanged cell.
    for (std::size_t c = 0; c < sheet.columns.size(); ++c) {
      const CellEntry* entry = nullptr;
      if (header != sheet.rows.end()) {
        for (const auto& [column, cell] : header->cells) {
          if (column == c) entry = &cell;
        }
      }
      const auto column = static_cast<std::uint32_t>(c);
      if (entry != nullptr && entry->changeIndex) {
        search(shownText(*header, *entry), sheetIndex, -1, column);
      } else {
        search(sheet.columns[c].label, sheetIndex, -1, column);
      }
    }
    std::int64_t position = 0;
    for (const auto& row : sheet.rows) {
      if (!isListed(row, changedOnly)) continue;
      for (const auto& [column, entry] : row.cells)
        search(shownText(row, entry), sheetIndex, position, static_cast<std::uint32_t>(column));
      ++position;
    }
  }
  return hits;
}

}  // namespace quillo::sheets
