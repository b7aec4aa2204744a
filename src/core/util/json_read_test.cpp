/*
 * Checks the wording of `describeJsonValue` and the error text of `JsonReader`'s typed reads. It
 * checks how signed, unsigned and float values are told apart, and that null counts as missing. It
 * checks the dotted and bracketed places built while walking members and elements, and that a walk
 * stops at the first refusal.
 */
#include "core/util/json_read.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace quillo {
namespace {

// Success shows as "<ok>", so a read that should have failed still prints a readable mismatch.
std::string errorText(const auto& result) { return result ? "<ok>" : result.error(); }

TEST(JsonRead, DescribesValuesAsTheDecoderDoes) {
  const struct {
    Json value;
    const char* expected;
  } cases[] = {
      {nullptr, "null"},
      {true, "boolean `true`"},
      {-5, "integer `-5`"},
      {std::numeric_limits<std::uint64_t>::max(), "integer `18446744073709551615`"},
      {1.5, "floating point `1.5`"},
      {"a\"b", "string \"a\\\"b\""},
      {"\xFF", "string \"\xEF\xBF\xBD\""},  // invalid UTF-8 is replaced, never thrown on
      {Json::array(), "sequence"},
      {Json::object(), "map"},
  };
  for (const auto& c : cases) EXPECT_EQ(describeJsonValue(c.value), c.expected);
}

TEST(JsonRead, IntegersNumbersAndUnsignedAreToldApart) {
  const Json values = {{"half", 1.5},
                       {"whole", 2.0},
                       {"negative", -1},
                       {"big", std::numeric_limits<std::uint64_t>::max()},
                       {"text", "3"}};
  const JsonReader r(values, "v");
  EXPECT_EQ(errorText(r.integer("half")),
            "v.half: invalid type: floating point `1.5`, expected an integer");
  // A float with no fraction is still a float: the field asks for an integer.
  EXPECT_EQ(errorText(r.integer("whole")),
            "v.whole: invalid type: floating point `2.0`, expected an integer");
  EXPECT_EQ(*r.integer("negative"), -1);
  EXPECT_EQ(errorText(r.unsignedInteger("negative")),
            "v.negative: invalid type: integer `-1`, expected u64");
  EXPECT_EQ(*r.unsignedInteger("big"), std::numeric_limits<std::uint64_t>::max());
  // The largest u64 is above INT64_MAX, so `integer` refuses it while `unsignedInteger` takes it.
  EXPECT_EQ(errorText(r.integer("big")),
            "v.big: invalid type: integer `18446744073709551615`, expected an integer");
  // `number` accepts a float here; the string "3" is refused even though it reads as a number.
  EXPECT_EQ(*r.member("half")->number(), 1.5);
  EXPECT_EQ(errorText(r.member("text")->number()),
            "v.text: invalid type: string \"3\", expected a number");
}

TEST(JsonRead, MissingNullAndOptionalMembers) {
  const Json record = {{"name", "a"}, {"gone", nullptr}, {"flag", "yes"}};
  const JsonReader r(record, "item");
  // A member present as null is reported as missing, in the same words as an absent one.
  EXPECT_EQ(errorText(r.string("gone")), "item: missing field `gone`");  // null is absent
  EXPECT_EQ(errorText(r.string("other")), "item: missing field `other`");
  EXPECT_FALSE(r.optionalString("gone")->has_value());
  EXPECT_EQ(**r.optionalString("name"), "a");
  // Optional reads still refuse a wrong type, at the member's place "item.flag".
  EXPECT_EQ(errorText(r.optionalBoolean("flag")),
            "item.flag: invalid type: string \"yes\", expected a boolean");
  // Members of something that is not an object are refused where it stands.
  const Json text = "x";
  // The object check comes before the lookup, so the refusal names "stub", not "stub.name".
  EXPECT_EQ(errorText(JsonReader(text, "stub").optionalString("name")),
            "stub: invalid type: string \"x\", expected a map");
  // At the unnamed root the reason stands alone.
  EXPECT_EQ(errorText(JsonReader(record, "").string("other")), "missing field `other`");
}

TEST(JsonRead, PlacesOfElementsAndMembersAndTheFirstRefusalStops) {
  const Json value = {{"rows", {{{"id", "a"}}, {{"id", 2}}, {{"id", 3}}}},
                      {"map", {{"k", {{"n", "x"}}}}}};
  const JsonReader r(value, "arg");
  int visited = 0;
  // `QUILLO_TRY` returns the refusal of `string("id")` out of the visitor, which ends the walk.
  auto rows = r.member("rows")->eachElement([&](const JsonReader& row) -> Result<Unit> {
    ++visited;
    QUILLO_TRY(auto id, row.string("id"));
    return Unit{};
  });
  // The place grows as "arg" plus ".rows", then "[1]", then ".id".
  EXPECT_EQ(errorText(rows), "arg.rows[1].id: invalid type: integer `2`, expected a string");
  // Two visits: the walk stopped at the second row and never reached the third.
  EXPECT_EQ(visited, 2);
  // The member "n" of "k" holds "x", so `integer` fails and the visitor refuses at "arg.map.k".
  auto map = r.member("map")->eachMember([](const std::string&, const JsonReader& entry) {
    return entry.member("n")->integer().ok() ? Result<Unit>(Unit{})
                                             : Result<Unit>(entry.refuse("bad entry"));
  });
  EXPECT_EQ(errorText(map), "arg.map.k: bad entry");
  // `strings` checks through `eachElement`, whose array check refuses the map at its own place.
  EXPECT_EQ(errorText(r.member("map")->strings()),
            "arg.map: invalid type: map, expected a sequence");
  const Json lines = {"a", "b"};
  EXPECT_EQ(*JsonReader(lines, "lines").strings(), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace quillo
