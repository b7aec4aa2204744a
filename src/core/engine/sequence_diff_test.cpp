/*
 * Tests diffSequences and the id-level diff functions declared in sequence_diff.h. Table cases pin
 * the exact component layout, including tie breaks and the edit cap. A comparator test checks the
 * argument order and which side's items equal components carry. Two seeded random sweeps compare
 * the bounded search with diffIdsPlain run by run, and replay each script to rebuild the new
 * sequence. render flattens components to one string so that a whole expected diff fits in one
 * literal.
 */
#include "core/engine/sequence_diff.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace quillo::engine {
namespace {

// Splits on whitespace, so "A B" gives {"A","B"} and an empty string gives an empty sequence.
std::vector<std::string> letters(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// "-a b" removed, "+c" added, "=x" equal, joined by " | ".
std::string render(const std::optional<std::vector<Component>>& components) {
  if (!components) return "none";
  std::string out;
  for (const auto& c : *components) {
    if (!out.empty()) out += " | ";
    out += c.removed ? "-" : c.added ? "+" : "=";
    for (std::size_t i = 0; i < c.value.size(); ++i) out += (i ? " " : "") + c.value[i];
    // Checked for every component, so each case also verifies that count matches the number of
    // items carried.
    EXPECT_EQ(c.count, c.value.size());
  }
  return out;
}

TEST(DiffSequences, ExplorationOrderAndTieBreaks) {
  struct Case {
    const char* why;
    const char* oldSeq;
    const char* newSeq;
    std::optional<std::size_t> maxEdit;
    const char* expected;
  };
  // Turning "a b c" into "x y z" shares no item, so it takes 3 removals plus 3 additions: a cap of
  // 2 yields none, and a cap of 6 is just enough.
  const Case cases[] = {
      {"the classic example",
       "A B C A B B A",
       "C B A B A C",
       {},
       "-A B | =C | +B | =A B | -B | =A | +C"},
      {"removal comes before addition", "a b", "c d", {}, "-a b | +c d"},
      {"a swap keeps the later item", "x y", "y x", {}, "-x | =y | +x"},
      {"cap below the distance gives none", "a b c", "x y z", 2, "none"},
      {"cap equal to the distance suffices", "a b c", "x y z", 6, "-a b c | +x y z"},
      {"two empty sequences", "", "", {}, ""},
      {"empty old sequence", "", "a b", {}, "+a b"},
      {"empty new sequence", "a b", "", {}, "-a b"},
      {"identical", "a b", "a b", 0, "=a b"},
      {"cap 0 with a difference", "a", "b", 0, "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(render(diffSequences(letters(c.oldSeq), letters(c.newSeq), c.maxEdit)), c.expected);
  }
}

TEST(DiffSequences, ComparatorIsCalledOldFirstAndEqualTakesNewItems) {
  std::vector<std::pair<std::string, std::string>> calls;
  auto caseless = [&](const std::string& a, const std::string& b) {
    calls.emplace_back(a, b);
    // Matches on the first character regardless of case, so old "a" equals new "A" and old "B"
    // equals new "b"; the equal component then shows the new items "A b".
    return std::tolower(a[0]) == std::tolower(b[0]);
  };
  EXPECT_EQ(render(diffSequences({"a", "B", "x"}, {"A", "b"}, {}, caseless)), "=A b | -x");
  ASSERT_FALSE(calls.empty());
  // Every call must pass an old item first; neither new item ("A" or "b") is in this set, so a
  // swapped call fails here.
  for (const auto& [o, n] : calls) EXPECT_TRUE(o == "a" || o == "B" || o == "x") << o;
}

// The bounded search must give exactly the plain exploration's script. Small alphabets make
// ties, repeated items and boundary paths common; sizes straddle the pruning threshold.
TEST(DiffSequences, PruningNeverChangesTheScript) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 20000; ++round) {
    // Alphabets of 1 to 6 ids and lengths of 0 to 39 on each side; the fixed seed makes every
    // failing round reproducible by its number.
    const int alphabet = 1 + static_cast<int>(rng() % 6);
    const std::size_t n = rng() % 40, m = rng() % 40;
    std::vector<std::uint32_t> a(n), b(m);
    for (auto& x : a) x = rng() % alphabet;
    // Every seventh round shifts the new side up by 3. With an alphabet of at most 3 the two sides
    // then share no id, which exercises the disjoint-input path of diffIdsBounded.
    for (auto& x : b) x = rng() % alphabet + (round % 7 == 0 ? 3 : 0);
    std::optional<std::size_t> cap;
    // A cap of 0 to 29 on every fifth round, so both the none answer and scripts that just fit are
    // compared.
    if (round % 5 == 0) cap = rng() % 30;
    const auto plain = diffIdsPlain(a, b, cap);
    const auto bounded = diffIdsBounded(a, b, cap);
    ASSERT_EQ(plain.has_value(), bounded.has_value()) << "round " << round;
    if (!plain) continue;
    // The tightest valid bound (the shortest script's own length) prunes the most.
    std::size_t shortest = 0;
    // Insertions plus deletions of the plain script; this is the length of a valid script, so it
    // is allowed as knownUpperBound.
    for (const auto& run : *plain) shortest += run.kind == EditKind::Equal ? 0 : run.count;
    const auto tight = diffIdsBounded(a, b, cap, shortest);
    for (const auto* other : {&*bounded, &*tight}) {
      ASSERT_EQ(plain->size(), other->size()) << "round " << round;
      for (std::size_t i = 0; i < plain->size(); ++i) {
        ASSERT_EQ((*plain)[i].count, (*other)[i].count) << "round " << round;
        ASSERT_EQ((*plain)[i].kind, (*other)[i].kind) << "round " << round;
      }
    }
  }
}

// Replaying the script over the old sequence must give the new one, and the script must obey
// the run-order invariant (at most one removal then one addition between equal runs).
TEST(DiffSequences, ScriptReplaysAndRunsAlternate) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::uint32_t> a(200 + rng() % 300);
    for (auto& x : a) x = rng() % 500;
    std::vector<std::uint32_t> b;
    for (auto x : a) {
      const auto roll = rng() % 100;
      if (roll < 3) continue;
      // Ids of 1000 and above never occur in a, whose ids are all below 500, so they can only be
      // additions. A roll of 0-2 drops the item, 3-5 inserts one id and also replaces the item,
      // 6-8 replaces it, and any other roll keeps it.
      if (roll < 6) b.push_back(1000 + rng() % 50);
      b.push_back(roll < 9 ? 2000 + rng() % 10 : x);
    }
    const auto runs = diffIds(a, b);
    ASSERT_TRUE(runs.has_value());
    std::vector<std::uint32_t> rebuilt;
    std::size_t i = 0, j = 0;
    EditKind previous = EditKind::Equal;
    bool first = true;
    for (const auto& run : *runs) {
      ASSERT_GT(run.count, 0u);
      if (!first) {
        // Runs of one kind must be merged, and a removal never directly follows an addition.
        ASSERT_FALSE(previous == run.kind) << "two runs of one kind in a row";
        ASSERT_FALSE(previous == EditKind::Added && run.kind == EditKind::Removed);
      }
      first = false;
      previous = run.kind;
      for (std::size_t t = 0; t < run.count; ++t) {
        if (run.kind == EditKind::Equal) {
          ASSERT_EQ(a[i], b[j]);
          rebuilt.push_back(a[i]);
          ++i, ++j;
        } else if (run.kind == EditKind::Removed) {
          ++i;
        } else {
          rebuilt.push_back(b[j++]);
        }
      }
    }
    // All of the old side must be consumed, and the kept plus added items must rebuild b exactly.
    EXPECT_EQ(i, a.size());
    EXPECT_EQ(rebuilt, b);
    const auto plain = diffIdsPlain(a, b);
    ASSERT_TRUE(plain.has_value());
    // Only the number of runs is compared with the plain exploration here.
    ASSERT_EQ(plain->size(), runs->size());
  }
}

}  // namespace
}  // namespace quillo::engine
