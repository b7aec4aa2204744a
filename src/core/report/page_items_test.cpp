// Page reports as the window asks for them: the page comparison's changed pairs read from JSON,
// then compiled into items keyed by the page pair.
#include <gtest/gtest.h>

#include "core/report/compile.h"
#include "core/report/marks.h"
#include "core/report/report_json.h"

namespace quillo::report {
namespace {

// This is the key of the default pair. Every produced item must carry it, and the marks of the
// counting test are keyed by it.
const char* kKey = R"(["pdf","L","R",2,2])";

// Two versions, "L" and "R", both of family "pdf". Their names "L.pdf" and "R.pdf" appear in the
// texts of the visual-change item.
Json versions() {
  Json list = Json::array();
  for (const char* id : {"L", "R"}) {
    list.push_back({{"id", id},
                    {"name", std::string(id) + ".pdf"},
                    {"formatLabel", "PDF 文档"},
                    {"sizeBytes", 10},
                    {"family", "pdf"}});
  }
  return list;
}

// A page in the shape readPageLines reads: an object holding its lines.
Json page(std::vector<std::string> lines) { return {{"lines", std::move(lines)}}; }

// Visual statistics. readPageChange takes only changedPixels and diffPercent from them and leaves
// width and height unread.
Json stats(std::uint64_t changed, double percent) {
  return {{"width", 100}, {"height", 100}, {"changedPixels", changed}, {"diffPercent", percent}};
}

// A page pair at the third page of both sides, with the given fields over these.
Json pair(const Json& fields) {
  // The default sides share the title and differ only in the second line, "甲" against "乙", so
  // aligning them gives one block labelled 第 2 行.
  Json out = {{"key", kKey},
              {"location", "第 3 页 → 第 3 页"},
              {"status", "正文修改"},
              {"leftIndex", 2},
              {"rightIndex", 2},
              {"before", page({"标题", "甲"})},
              {"after", page({"标题", "乙"})},
              {"missingText", false},
              {"visualChange", false}};
  // Each given field overrides or adds a member, so a case states only what differs from the
  // default. A null value stays in place as an explicit null member.
  for (const auto& [name, value] : fields.items()) out[name] = value;
  return out;
}

// Wraps the page comparison in a comparison whose active family is "pdf", so readComparison takes
// the page branch, and the missing leftId and rightId fall back to L and R. A failed read is
// reported and yields no items.
std::vector<ReportItem> items(const Json& pageComparison, const Marks& marks = {}) {
  const Json comparison = {{"versions", versions()},
                           {"currentMode", "original"},
                           {"activeFamily", "pdf"},
                           {"pageComparison", pageComparison}};
  auto input = reportInputFromJson(comparison, marks, "now");
  EXPECT_TRUE(input) << input.error();
  return input ? compileReport(*input).items : std::vector<ReportItem>{};
}

struct Expected {
  std::string location, before, after;
};

TEST(PageItems, EachChangedPairBecomesItsLineChangesOrOneItem) {
  const struct {
    const char* name;
    Json comparison;
    std::vector<Expected> expected;
  } cases[] = {
      {"a text change: one item per changed block",
       {{"changes", {pair({})}}},
       {{"第 3 页 → 第 3 页 · 正文修改 · 第 2 行", "甲", "乙"}}},
      {"equal text with a visual change names both pages and the share",
       {{"changes",
         {pair({{"status", "视觉差异 2.5%"},
                {"after", page({"标题", "甲"})},
                {"visualChange", true},
                {"visual", stats(250, 2.5)}})}}},
       {{"第 3 页 → 第 3 页 · 视觉差异 2.5%", "L.pdf · 第 3 页",
         "R.pdf · 第 3 页，2.5% 的像素不同"}}},
      {"a text change whose pixels differ too adds the share to the label",
       {{"changes", {pair({{"visual", stats(1, 0)}})}}},
       {{"第 3 页 → 第 3 页 · 正文修改 · 像素差异 <0.01% · 第 2 行", "甲", "乙"}}},
      {"a pair lacking text lists both pages' lines and asks to check the original",
       {{"changes",
         {pair({{"status", "正文待核对"},
                {"missingText", true},
                {"before", page({"扫描"})},
                {"after", page({})}})}}},
       {{"第 3 页 → 第 3 页 · 正文待核对 · 缺少文字，请核对原件", "扫描", ""}}},
      {"a page lacking text with a visual change still lists its lines",
       {{"changes",
         {pair({{"status", "正文待核对 · 视觉差异 3%"},
                {"missingText", true},
                {"visualChange", true},
                {"visual", stats(300, 3)},
                {"after", page({"标题", "甲"})}})}}},
       {{"第 3 页 → 第 3 页 · 正文待核对 · 视觉差异 3% · 缺少文字，请核对原件", "标题\n甲",
         "标题\n甲"}}},
      {"a moved page with equal lines is one item with its lines",
       {{"changes",
         {pair({{"status", "调序"},
                {"location", "第 1 页 → 第 3 页"},
                {"after", page({"标题", "甲"})}})}}},
       {{"第 1 页 → 第 3 页 · 调序", "标题\n甲", "标题\n甲"}}},
      {"a failed visual check with equal lines",
       {{"changes",
         {pair({{"status", "正文相同 · 外观待核对"},
                {"visual", "failed"},
                {"after", page({"标题", "甲"})}})}}},
       {{"第 3 页 → 第 3 页 · 正文相同 · 外观待核对", "标题\n甲", "标题\n甲"}}},
      {"lines equal under the comparison's options are no line change",
       {{"options", {{"ignoreCase", true}}},
        {"changes",
         {pair(
             {{"before", page({"Title"})}, {"after", page({"TITLE"})}, {"status", "正文修改"}})}}},
       {{"第 3 页 → 第 3 页 · 正文修改", "Title", "TITLE"}}},
      {"an added page is one block of its lines",
       {{"changes",
         {pair({{"status", "新增页"},
                {"location", "— → 第 3 页"},
                {"leftIndex", nullptr},
                {"before", nullptr},
                {"after", page({"新", "页"})}})}}},
       // The block's left text has one empty line per added row, joined.
       {{"— → 第 3 页 · 新增页 · 第 1–2 行", "\n", "新\n页"}}},
      {"no page comparison yet lists nothing", Json::object(), {}},
  };
  // The size is asserted first so that indexing the expected list below stays in range.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = items(c.comparison);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].key, kKey);
      EXPECT_EQ(got[i].location, c.expected[i].location);
      EXPECT_EQ(got[i].before, c.expected[i].before);
      EXPECT_EQ(got[i].after, c.expected[i].after);
      EXPECT_FALSE(got[i].structural);
    }
  }
}

TEST(PageItems, APageWithThreeChangedLinesCountsAsOneJudgedChange) {
  const Json comparison = {{"changes",
                            {pair({{"before", page({"一", "同", "二", "同", "三"})},
                                   {"after", page({"壹", "同", "贰", "同", "叁"})}})}}};
  // The mark is keyed by the pair, and each of the three items takes it through markOf.
  const auto got = items(comparison, {{kKey, Mark::Ok}});
  ASSERT_EQ(got.size(), 3u);
  for (const auto& item : got) EXPECT_EQ(item.mark, Mark::Ok);
  EXPECT_EQ(got[2].location, "第 3 页 → 第 3 页 · 正文修改 · 第 5 行");
  const auto counts = countMarks(got);
  EXPECT_EQ(counts.ok, 1);
  EXPECT_EQ(counts.total, 1);
  EXPECT_EQ(progressText(got), "已判断 1 / 1 · 认可 1 · 存疑 0 · 未判断 0");
}

}  // namespace
}  // namespace quillo::report
