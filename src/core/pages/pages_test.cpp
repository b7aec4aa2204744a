/*
 * Tests page pairing and the page comparison built on it. pdfPage and slide build pages with only
 * the fields a case needs, version wraps them with a version id and family, and expectRows checks
 * the status, location, kind and moved flag of each entry of the comparison's pages list. Cases
 * call pairPages to check match kinds and indices, comparePages to check status texts, locations,
 * keys, the change list and visual results, and toJson for the field order of a pair record.
 */
#include "core/pages/pages.h"

#include <gtest/gtest.h>

namespace quillo::pages {
namespace {

Page pdfPage(std::vector<std::string> lines) {
  // Every field but the lines is left empty.
  return Page{std::move(lines), {}, {}, {}, {}, {}, {}};
}

Page slide(std::int64_t id, std::string creationId, std::vector<std::string> lines,
           std::optional<std::string> imageKey = {}) {
  Page page{std::move(lines), {}, std::move(imageKey), std::move(creationId), id, {}, {}};
  // An empty creation id argument becomes an absent id, so such a slide takes part in no
  // creation-id pass and never blocks a pairing through differentCreationIds.
  if (page.creationId->empty()) page.creationId.reset();
  return page;
}

PagedVersion version(std::string id, std::string family, std::vector<Page> pages) {
  return {std::move(id), std::move(family), std::move(pages)};
}

struct Row {
  std::string status;
  std::string location;
  std::string kind;
  bool moved;
};

// Only comparison.pages is read, not textPages.
std::vector<Row> rows(const PageComparison& comparison) {
  std::vector<Row> out;
  for (const auto& p : comparison.pages) out.push_back({p.status, p.location, p.kind, p.moved});
  return out;
}

void expectRows(const PageComparison& comparison, const std::vector<Row>& expected) {
  const auto actual = rows(comparison);
  // Asserting the size first stops the loop before it indexes past the actual rows.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(actual[i].status, expected[i].status);
    EXPECT_EQ(actual[i].location, expected[i].location);
    EXPECT_EQ(actual[i].kind, expected[i].kind);
    EXPECT_EQ(actual[i].moved, expected[i].moved);
  }
}

// Creation ids 1, 3 and 4 appear on both sides and pair in the first pass; left slide 2 (id 2) and
// right slide 4 (id 9) stay alone. Right order gives left indices [0, 3, 2], and left index 2 is
// the one marked moved. The removed slide is listed just before the partner of the next paired
// left slide, right slide 3.
TEST(PagePairing, SlidesFollowCreationIdsThroughEditsDeletionsAndMoves) {
  const auto left = version("A", "presentation",
                            {slide(256, "1", {"封面", "旧副标题"}), slide(257, "2", {"议程"}),
                             slide(258, "3", {"结论"}), slide(259, "4", {"数据", "旧数字"})});
  const auto right =
      version("B", "presentation",
              {slide(256, "1", {"封面", "新副标题"}), slide(259, "4", {"数据", "新数字"}),
               slide(258, "3", {"结论"}), slide(300, "9", {"附录"})});
  const auto result = comparePages(left, right, std::nullopt, std::nullopt);
  expectRows(result, {{"正文修改", "第 1 页 → 第 1 页", "modified", false},
                      {"正文修改", "第 4 页 → 第 2 页", "modified", false},
                      {"删除页", "第 2 页 → —", "removed", false},
                      {"调序", "第 3 页 → 第 3 页", "same", true},
                      {"新增页", "— → 第 4 页", "added", false}});
  // The key holds a family tag, both version ids and the zero-based left and right indices, null
  // for a missing side.
  EXPECT_EQ(result.pages[1].key, R"(["slide","A","B",3,1])");
  EXPECT_EQ(result.pages[2].key, R"(["slide","A","B",1,null])");
  EXPECT_EQ(result.pages[0].title, "封面");
  // Everything but the unchanged slide that stayed in place is a change; here all are.
  EXPECT_EQ(result.changes.size(), 5u);
  EXPECT_FALSE(result.pages[0].missingText);
}

TEST(PagePairing, SlideIdentitiesGuardTitlesAndPictures) {
  // Same only title, different creation ids: the title does not pair them.
  auto byTitle = pairPages({slide(1, "10", {"标题", "甲乙丙丁"})},
                           {slide(1, "11", {"标题", "戊己庚辛"})}, Family::Presentation);
  // The numeric ids are equal but the lines differ, the title pass checks creation ids and the
  // bigram pass refuses differing ids, so nothing pairs; the removed slide goes last because no
  // paired left slide follows it.
  ASSERT_EQ(byTitle.size(), 2u);
  EXPECT_EQ(byTitle[0].kind, "added");
  EXPECT_EQ(byTitle[1].kind, "removed");

  // Two slides with the same text and different pictures keep their own partners.
  const auto twins = pairPages({slide(1, "", {"产品图"}, "aa"), slide(2, "", {"产品图"}, "bb")},
                               {slide(5, "", {"产品图"}, "bb"), slide(6, "", {"产品图"}, "aa")},
                               Family::Presentation);
  // Without creation ids and with different numeric ids, the [lines, imageKey] pass pairs by
  // picture: left 0 with right 1 and left 1 with right 0, and the result follows right order.
  ASSERT_EQ(twins.size(), 2u);
  EXPECT_EQ(twins[0].left, 1u);
  EXPECT_EQ(twins[0].kind, "same");
  EXPECT_EQ(twins[1].left, 0u);
  EXPECT_EQ(twins[1].kind, "same");

  // A picture-only slide, paired by its creation id.
  for (const auto& [key, status] : {std::pair{"aa", "图片相同"}, std::pair{"cc", "页面修改"}}) {
    // With no lines the slides pair by creation id; pairKind calls them same only when the image
    // keys match, which the status text reflects.
    const auto result = comparePages(version("A", "presentation", {slide(1, "7", {}, "aa")}),
                                     version("B", "presentation", {slide(1, "7", {}, key)}),
                                     std::nullopt, std::nullopt);
    ASSERT_EQ(result.pages.size(), 1u);
    EXPECT_EQ(result.pages[0].status, status);
    EXPECT_EQ(result.pages[0].title, "图片页");
  }
}

// Both pages pair by their exact lines in crossed order; of ascending left indices [0, 1] against
// right order [1, 0], the diff marks left 0, now second, as moved, and that move is the single
// change.
TEST(PagePairing, PdfSwapMarksTheLaterPageAsMoved) {
  const auto result = comparePages(version("A", "pdf", {pdfPage({"甲页"}), pdfPage({"乙页"})}),
                                   version("B", "pdf", {pdfPage({"乙页"}), pdfPage({"甲页"})}),
                                   std::nullopt, std::nullopt);
  expectRows(result, {{"正文相同", "第 2 页 → 第 1 页", "same", false},
                      {"调序", "第 1 页 → 第 2 页", "same", true}});
  EXPECT_EQ(result.changes.size(), 1u);
}

TEST(PagePairing, PdfInsertionRenumberingAndDeletion) {
  // A page is inserted, so the chapter page's footer number changes; the chapter body is
  // edited too, so only its title can pair it. The last page is deleted.
  const std::vector<Page> left = {
      pdfPage({"年度报告", "公司简介", "1"}),
      pdfPage({"年度报告", "第三章 风险管理", "本年度风险总体可控。", "第 2 页"}),
      pdfPage({"年度报告", "附录 旧表格", "3"})};
  const std::vector<Page> right = {
      pdfPage({"年度报告", "公司简介", "1"}),
      pdfPage({"年度报告", "新增的董事会致辞，内容完全不同", "2"}),
      pdfPage({"年度报告", "第三章 风险管理", "风险基本受控，另有说明。", "第 3 页"})};
  // The shared header is on every page and the footers are dropped as page numbers, so both
  // chapter pages get their chapter heading as title and pair by it. The appendix and the new page
  // are too unlike for the bigram pass, and fillGaps leaves them because each gap is empty on one
  // side.
  const auto matches = pairPages(left, right, Family::Pdf);
  ASSERT_EQ(matches.size(), 4u);
  EXPECT_EQ(matches[0].kind, "same");
  EXPECT_EQ(matches[1].kind, "added");
  EXPECT_EQ(matches[1].right, 1u);
  EXPECT_EQ(matches[2].left, 1u);
  EXPECT_EQ(matches[2].right, 2u);
  EXPECT_EQ(matches[2].kind, "modified");
  EXPECT_EQ(matches[3].left, 2u);
  EXPECT_EQ(matches[3].kind, "removed");
}

TEST(PagePairing, PageNumbersAndRepeatedLinesAreNotDistinctive) {
  Page titled = pdfPage({"页眉", "  真正的标题 ", "页眉", "7"});
  titled.bodyTitle = "别处的标题";
  // The header occurs on both pages and is dropped, the title line is trimmed, "7" stays because
  // only pairingTitles drops page numbers, and bodyTitle becomes the title although it is not
  // among the lines.
  const auto distinct = distinctLines({titled, pdfPage({"页眉", "另一页", "8"})});
  ASSERT_EQ(distinct.size(), 2u);
  EXPECT_EQ(distinct[0].lines, (std::vector<std::string>{"真正的标题", "7"}));
  EXPECT_EQ(distinct[0].title, "别处的标题");
  EXPECT_EQ(distinct[1].title, "另一页");
  // A line on both pages counts 2, so neither page has a distinct line or a title.
  EXPECT_FALSE(distinctLines({pdfPage({"同"}), pdfPage({"同"})})[0].title.has_value());

  // Left pages carry only a printed page number besides a shared header; were the numbers
  // titles, the unique "4" would pair the removed page with the inserted one.
  for (const auto* number : {"4", "第 4 页", "第4", "Page 4", "PAGE  4", "4 页"}) {
    // Each form is one looksLikePageNumber accepts, including letter case and repeated spaces
    // after "Page". The removed page comes first because it is placed before the partner of the
    // next paired left page, right page 0, and the added page comes last.
    SCOPED_TRACE(number);
    const auto matches = pairPages(
        {pdfPage({"页眉", "旧内容甲乙丙", number}), pdfPage({"页眉", "共同页", "9"})},
        {pdfPage({"页眉", "共同页", "9"}), pdfPage({"页眉", "新内容丁戊己", number})}, Family::Pdf);
    ASSERT_EQ(matches.size(), 3u);
    EXPECT_EQ(matches[0].kind, "removed");
    EXPECT_EQ(matches[2].kind, "added");
  }
}

TEST(PagePairing, BigramPassNeedsAClearLead) {
  const auto left = std::vector<Page>{slide(1, "", {"季度销售额增长明显"})};
  // One clear candidate: paired as modified.
  auto clear = pairPages(left, {slide(2, "", {"季度销售额增长显著"})}, Family::Presentation);
  // The two texts share 6 of their 8 bigrams each, a likeness of 2·6/16 = 0.75, with no runner-up,
  // so the lead is 0.75.
  ASSERT_EQ(clear.size(), 1u);
  EXPECT_EQ(clear[0].kind, "modified");
  // Two equally good candidates: the runner-up equals the best, nothing is paired.
  auto tie =
      pairPages(left, {slide(2, "", {"季度销售额增长显著"}), slide(3, "", {"季度销售额增长迅猛"})},
                Family::Presentation);
  // Both candidates score 0.75, so the left page's runner-up is 0.75 too and its lead of 0 falls
  // below kLead.
  ASSERT_EQ(tie.size(), 3u);
  EXPECT_EQ(tie[0].kind, "added");
  EXPECT_EQ(tie[1].kind, "added");
  EXPECT_EQ(tie[2].kind, "removed");
  // Too little in common.
  auto weak = pairPages(left, {slide(2, "", {"季度利润下降"})}, Family::Presentation);
  // Only one bigram is shared, and the bigram pass ignores candidates sharing fewer than two.
  EXPECT_EQ(weak.size(), 2u);
}

TEST(PagePairing, PdfGapsPairInOrderOrByLikeness) {
  // Equal gaps pair whatever their content.
  auto equal = pairPages({pdfPage({"首"}), pdfPage({"完全不同一"}), pdfPage({"尾"})},
                         {pdfPage({"首"}), pdfPage({"毫无关系二"}), pdfPage({"尾"})}, Family::Pdf);
  // The middle pages lie between the same anchors with one page in each gap, so they pair in order
  // and differ in their lines.
  ASSERT_EQ(equal.size(), 3u);
  EXPECT_EQ(equal[1].kind, "modified");

  // A scanned page beside an inserted one: the unreadable pages pair, the other is added.
  Page scan = pdfPage({});
  scan.ocr = "empty";
  const auto result = comparePages(
      version("A", "pdf", {pdfPage({"首页"}), scan, pdfPage({"末页"})}),
      version("B", "pdf",
              {pdfPage({"首页"}), scan, pdfPage({"插入的一页新内容"}), pdfPage({"末页"})}),
      std::nullopt, std::nullopt);
  // The scan has no lines, so every keyed and bigram pass skips it; fillGaps diffs the gap [scan]
  // against [scan, new page], where pages without bigrams compare by their whitespace-free text,
  // so the two empty scans pair and pairKind calls the pair unreadable.
  expectRows(result, {{"正文相同", "第 1 页 → 第 1 页", "same", false},
                      {"正文待核对", "第 2 页 → 第 2 页", "unreadable", false},
                      {"新增页", "— → 第 3 页", "added", false},
                      {"正文相同", "第 3 页 → 第 4 页", "same", false}});
  EXPECT_EQ(result.pages[1].title, "无可提取文字");
  EXPECT_TRUE(result.pages[1].missingText);
  EXPECT_FALSE(result.pages[1].changed);
  // Lacking text puts the pair among the changes although it is not changed.
  EXPECT_EQ(result.changes.size(), 2u);
}

TEST(PagePairing, OptionsPairNormalisedCopiesButKeepThePagesAsRead) {
  const auto left = version("A", "pdf", {pdfPage({"Hello  World", "", "x"})});
  const auto right = version("B", "pdf", {pdfPage({"hello world", "x"})});
  // Without options the doubled space, the case and the blank line make the pages differ.
  const auto plain = comparePages(left, right, std::nullopt, std::nullopt);
  EXPECT_EQ(plain.pages.at(0).kind, "modified");
  const auto loose = comparePages(left, right, engine::CompareOptions{true, true}, std::nullopt);
  EXPECT_EQ(loose.pages.at(0).kind, "same");
  // With both options on the pair is same, yet before still holds the line as read.
  EXPECT_EQ(loose.pages.at(0).before->lines.at(0), "Hello  World");
  EXPECT_EQ(loose.pages.at(0).title, "hello world");
  // Different families, or a version without pages, give no page pairs.
  EXPECT_TRUE(comparePages(left, version("B", "presentation", {}), std::nullopt, std::nullopt)
                  .pages.empty());
  // A version whose page list is std::nullopt gives no pairs, unlike an empty list, which still
  // lets the left page be listed as removed.
  EXPECT_TRUE(comparePages(left, PagedVersion{"B", "pdf", std::nullopt}, std::nullopt, std::nullopt)
                  .pages.empty());
}

TEST(PagePairing, VisualCheckResultsExtendStatuses) {
  Page scan = pdfPage({});
  scan.ocr = "failed";
  const auto left = version(
      "A", "pdf", {pdfPage({"一"}), pdfPage({"二"}), scan, pdfPage({"四"}), pdfPage({"五"})});
  const auto right = version(
      "B", "pdf", {pdfPage({"一"}), pdfPage({"二"}), scan, pdfPage({"四"}), pdfPage({"五"})});
  // Visual results are looked up by pair key; here every page pairs with the same index.
  const auto key = [](int i) {
    return "[\"pdf\",\"A\",\"B\"," + std::to_string(i) + "," + std::to_string(i) + "]";
  };
  // Results: a 0.5% difference; no changed pixel; one changed pixel at 0 percent, shown as under
  // 0.01%; a failed check; and no entry for the fifth pair, which counts as pending.
  VisualResults results;
  results[key(0)] = VisualStats{100, 100, 50, 0.5};
  results[key(1)] = VisualStats{100, 100, 0, 0};
  results[key(2)] = VisualStats{100, 100, 1, 0};
  results[key(3)] = std::string("failed");
  const auto result = comparePages(left, right, std::nullopt, results);
  const std::vector<std::string> statuses = {"视觉差异 0.5%", "正文与外观相同",
                                             "正文待核对 · 视觉差异 <0.01%",
                                             "正文相同 · 外观待核对", "正文相同 · 正在核对外观"};
  ASSERT_EQ(result.pages.size(), statuses.size());
  for (std::size_t i = 0; i < statuses.size(); ++i) EXPECT_EQ(result.pages[i].status, statuses[i]);
  EXPECT_TRUE(result.pages[0].changed);
  EXPECT_TRUE(result.pages[0].visualChange);
  EXPECT_FALSE(result.pages[1].changed);
  // textPages keeps the text-only status while pages carries the visual one.
  EXPECT_EQ(result.textPages[0].status, "正文相同");
  EXPECT_EQ(result.visualPending, 1u);
  EXPECT_EQ(result.changes.size(), 3u);  // the visual change, the pair lacking text, the failure
  // Without visual results, nothing of the check shows.
  const auto textOnly = comparePages(left, right, std::nullopt, std::nullopt);
  EXPECT_FALSE(textOnly.pages[0].visual.has_value());
  EXPECT_EQ(toJson(textOnly.pages[0]).contains("visual"), false);
}

TEST(PagePairing, PairRecordFieldOrder) {
  // The pairs point into the versions, which must outlive them.
  const auto left = version("A", "pdf", {pdfPage({"一"})});
  const auto right = version("B", "pdf", {});
  const auto result = comparePages(left, right, std::nullopt, std::nullopt);
  // The right version's page list is empty but present, so the left page is listed as removed.
  const Json pair = toJson(result.pages.at(0));
  std::vector<std::string> keys;
  for (const auto& [k, v] : pair.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"key", "index", "leftIndex", "rightIndex", "before",
                                            "status", "missingText", "kind", "moved", "changed",
                                            "location", "title", "visualChange"}));
  // The absent after is left out while the absent right index is written as null; before holds
  // only lines because the page has no other field.
  EXPECT_EQ(pair.at("rightIndex"), nullptr);
  EXPECT_EQ(pair.at("before"), Json::parse(R"({"lines":["一"]})"));
}

}  // namespace
}  // namespace quillo::pages
