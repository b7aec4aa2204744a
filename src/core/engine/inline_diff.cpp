/*
 * Compares two single lines token by token and turns the edit runs into three segment lists: the
 * left side ('e' and 'd'), the right side ('e' and 'a') and a merged reading. Tokens are slices of
 * the inputs; they are interned to integer ids and handed to diffIds, and cursors into both token
 * lists turn each run back into text. Without options, neighbours of one type are joined and tiny
 * equal islands between changes become a deletion plus an addition. With options, tokens are
 * compared in normalised form but every segment keeps the original text.
 */
#include "core/engine/inline_diff.h"

#include "core/engine/interner.h"
#include "core/engine/sequence_diff.h"

namespace quillo::engine {

namespace {

// '.' counts as a word byte so "3.14" and "1.2.3" stay one token; bytes of a multi-byte UTF-8
// sequence are at least 0x80 and never match.
bool isWordByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.';
}

// Each non-whitespace character with the whitespace directly before it; trailing whitespace
// is one last token.
std::vector<std::string_view> splitSpaceAttachedTokens(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  // start stays put across whitespace, so a gap is carried into the next token: "a  b " gives "a",
  // "  b" and " ".
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t c;
    const std::size_t next = nextCodePoint(text, pos, c);
    if (!isWhitespace(c)) {
      out.push_back(text.substr(start, next - start));
      start = next;
    }
    pos = next;
  }
  // Only trailing whitespace can remain here; with no character after it, it forms its own token.
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

std::string join(const std::vector<std::string_view>& tokens, std::size_t from, std::size_t count) {
  std::string out;
  for (std::size_t i = from; i < from + count; ++i) out.append(tokens[i]);
  return out;
}

char typeOf(EditKind kind) {
  return kind == EditKind::Added ? 'a' : kind == EditKind::Removed ? 'd' : 'e';
}

std::vector<EditRun> diffTokens(const std::vector<std::string_view>& a,
                                const std::vector<std::string_view>& b) {
  // One interner for both sides gives equal token texts on either side the same id; sizing it to
  // the combined token count means it never needs to grow. The views point into the caller's
  // lines, which outlive the interner.
  Interner interner(a.size() + b.size());
  std::vector<std::uint32_t> aIds, bIds;
  aIds.reserve(a.size());
  bIds.reserve(b.size());
  for (auto t : a) aIds.push_back(interner.intern(t));
  for (auto t : b) bIds.push_back(interner.intern(t));
  return *diffIds(aIds, bIds);
}

// Appends to the list's last segment when it has the same type; empty texts are skipped.
void appendJoined(std::vector<Segment>& list, char type, const std::string& text) {
  if (text.empty()) return;
  if (!list.empty() && list.back().type == type) {
    list.back().text += text;
  } else {
    list.push_back({type, text});
  }
}

InlineDiff diffInlinePlain(std::string_view left, std::string_view right) {
  const auto a = splitInlineTokens(left);
  const auto b = splitInlineTokens(right);
  std::vector<Segment> segments;
  std::size_t i = 0, j = 0;
  // i walks a and j walks b: Removed text comes from a, Added and Equal text from b, and an equal
  // run advances both cursors.
  for (const auto& run : diffTokens(a, b)) {
    std::string text;
    if (run.kind == EditKind::Removed) {
      text = join(a, i, run.count);
      i += run.count;
    } else {
      text = join(b, j, run.count);
      j += run.count;
      if (run.kind == EditKind::Equal) i += run.count;
    }
    const char type = typeOf(run.kind);
    if (!segments.empty() && segments.back().type == type) {
      segments.back().text += text;
    } else {
      segments.push_back({type, std::move(text)});
    }
  }

  // A lone equal character (or a whitespace-only run) between two changes reads better as part
  // of the change than as a one-letter island.
  std::vector<Segment> absorbed;
  // An equal segment is an island only with a change on both sides, so the first and last segments
  // never qualify. "B" in "A-B-C" vs "A+B+C" and " a " in "x a y" vs "z a w" trim to one code
  // point, and whitespace-only text trims to none.
  for (std::size_t s = 0; s < segments.size(); ++s) {
    const Segment& seg = segments[s];
    const bool island = seg.type == 'e' && s > 0 && s + 1 < segments.size() &&
                        segments[s - 1].type != 'e' && segments[s + 1].type != 'e' &&
                        codePointCount(trimWhitespace(seg.text)) <= 1;
    if (island) {
      absorbed.push_back({'d', seg.text});
      absorbed.push_back({'a', seg.text});
    } else {
      absorbed.push_back(seg);
    }
  }

  // appendJoined fuses an absorbed island with its neighbours: d«-» d«B» d«-» becomes d«-B-» in
  // segsA, while merged keeps them apart because 'd' and 'a' alternate there.
  InlineDiff out;
  for (const auto& seg : absorbed) {
    appendJoined(out.merged, seg.type, seg.text);
    if (seg.type != 'a') appendJoined(out.segsA, seg.type, seg.text);
    if (seg.type != 'd') appendJoined(out.segsB, seg.type, seg.text);
  }
  return out;
}

InlineDiff diffInlineNormalised(std::string_view left, std::string_view right,
                                const CompareOptions& options) {
  // Under ignoreSpace each token carries its leading whitespace, so a change of spacing alone
  // leaves tokens that normalise equal; otherwise whitespace runs are compared as tokens of their
  // own.
  const auto a = options.ignoreSpace ? splitSpaceAttachedTokens(left) : splitInlineTokens(left);
  const auto b = options.ignoreSpace ? splitSpaceAttachedTokens(right) : splitInlineTokens(right);
  std::vector<std::string> aNorm, bNorm;
  aNorm.reserve(a.size());
  bNorm.reserve(b.size());
  for (auto t : a) aNorm.push_back(normalizeForCompare(t, options));
  for (auto t : b) bNorm.push_back(normalizeForCompare(t, options));
  std::vector<std::uint32_t> aIds, bIds;
  // The normalised copies are interned, not the token views, so ids reflect equality after the
  // options are applied.
  internBoth(aNorm, bNorm, aIds, bIds);

  InlineDiff out;
  // A text is significant when something survives normalisation; otherwise it is reported as equal
  // whatever its run.
  auto significant = [&](const std::string& text) {
    return !normalizeForCompare(text, options).empty();
  };
  std::size_t i = 0, j = 0;
  const auto runs = diffIds(aIds, bIds);  // uncapped: always answers
  for (const auto& run : *runs) {
    std::string leftText, rightText;
    if (run.kind != EditKind::Added) {
      leftText = join(a, i, run.count);
      i += run.count;
    }
    if (run.kind != EditKind::Removed) {
      rightText = join(b, j, run.count);
      j += run.count;
    }
    const char type = typeOf(run.kind);
    if (!leftText.empty()) out.segsA.push_back({significant(leftText) ? type : 'e', leftText});
    if (!rightText.empty()) out.segsB.push_back({significant(rightText) ? type : 'e', rightText});
    // Merged follows the right side for equal and added runs; a removed run appears only when
    // significant. Nothing is joined on this path, so one equal run yields one segment with its
    // own spacing.
    if (!rightText.empty()) {
      out.merged.push_back({significant(rightText) ? type : 'e', rightText});
    } else if (run.kind == EditKind::Removed && significant(leftText)) {
      out.merged.push_back({type, leftText});
    }
  }
  return out;
}

}  // namespace

std::vector<std::string_view> splitInlineTokens(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto b = static_cast<unsigned char>(text[pos]);
    std::size_t end = pos;
    if (isWordByte(b)) {
      while (end < text.size() && isWordByte(static_cast<unsigned char>(text[end]))) ++end;
    } else {
      char32_t c;
      end = nextCodePoint(text, pos, c);
      // A whitespace code point is extended over the whitespace after it; on the first other code
      // point end steps back to where that one starts, and at the text's end it is already
      // text.size().
      if (isWhitespace(c)) {
        for (std::size_t next = end; next < text.size(); next = end) {
          end = nextCodePoint(text, next, c);
          if (!isWhitespace(c)) {
            end = next;
            break;
          }
        }
      }
    }
    out.push_back(text.substr(pos, end - pos));
    pos = end;
  }
  return out;
}

double tokenSimilarity(std::string_view a, std::string_view b) {
  const auto ta = splitInlineTokens(a);
  const auto tb = splitInlineTokens(b);
  // With only one side empty the denominator stays positive and the result is 0.
  if (ta.empty() && tb.empty()) return 1.0;
  std::size_t equal = 0;
  for (const auto& run : diffTokens(ta, tb)) {
    if (run.kind == EditKind::Equal) equal += run.count;
  }
  // Example: "version 1.2.3" and "version 1.2.4" give three tokens each ("version", " ", the
  // number), two equal, so 2·2/6.
  return 2.0 * static_cast<double>(equal) / static_cast<double>(ta.size() + tb.size());
}

InlineDiff diffInline(std::string_view left, std::string_view right,
                      const CompareOptions& options) {
  return options.any() ? diffInlineNormalised(left, right, options) : diffInlinePlain(left, right);
}

}  // namespace quillo::engine
