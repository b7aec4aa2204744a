// Times the page comparison in-process on two generated PDF-like documents of 500 pages (a
// shared header, a section title, body lines, a printed page number): the right one has pages
// inserted, deleted, moved and edited, so that every pairing pass has work. A round pairs the
// pages, builds the page comparison and aligns the text of every changed pair; the best round
// counts.
//
// Prints one line: "<best ms> <page pairs> <changed pairs>".
// Usage: pages_bench [pages] [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/engine/align.h"
#include "core/pages/pages.h"

namespace {

using Clock = std::chrono::steady_clock;
using quillo::pages::Page;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

Page makePage(std::size_t section) {
  Page page;
  page.lines.push_back("某某集团年度报告");
  page.lines.push_back("第 " + std::to_string(section) + " 节 经营情况与风险说明（" +
                       std::to_string(section * 7 % 113) + "）");
  for (std::size_t line = 0; line < 30; ++line) {
    page.lines.push_back(
        "第" + std::to_string(section) + "节第" + std::to_string(line) +
        "行：本期营业收入较上年同期有所变动，主要原因是市场需求与成本结构的调整。");
  }
  return page;
}

void number(std::vector<Page>& pages) {
  for (std::size_t i = 0; i < pages.size(); ++i) pages[i].lines.push_back(std::to_string(i + 1));
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillo;
  const std::size_t count = argc > 1 ? std::max(10, std::atoi(argv[1])) : 500;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

  pages::PagedVersion left{"L", "pdf", std::vector<Page>()};
  for (std::size_t i = 0; i < count; ++i) left.pages->push_back(makePage(i));
  std::vector<Page> right = *left.pages;
  // Edits on every 50th page, then deletions, insertions and moves.
  for (std::size_t i = 5; i < right.size(); i += 50) right[i].lines[10] += "（已修订）";
  for (std::size_t n = 0; n < 5; ++n) right.erase(right.begin() + static_cast<long>(40 + n * 90));
  for (std::size_t n = 0; n < 5; ++n) {
    right.insert(right.begin() + static_cast<long>(70 + n * 80), makePage(10000 + n));
  }
  for (std::size_t n = 0; n < 3; ++n) {
    const auto from = 100 + n * 120;
    Page moved = right[from];
    right.erase(right.begin() + static_cast<long>(from));
    right.insert(right.begin() + static_cast<long>(from + 37), std::move(moved));
  }
  number(*left.pages);
  number(right);
  pages::PagedVersion rightVersion{"R", "pdf", std::move(right)};

  double best = 1e300;
  std::size_t pairs = 0;
  std::size_t changed = 0;
  for (int round = 0; round < rounds; ++round) {
    const auto start = Clock::now();
    const auto result = pages::comparePages(left, rightVersion, std::nullopt, std::nullopt);
    std::size_t blocks = 0;
    for (const auto& pair : result.changes) {
      const engine::Side a{pair.key + "/A",
                           pair.before ? pair.before->lines : std::vector<std::string>()};
      const engine::Side b{pair.key + "/B",
                           pair.after ? pair.after->lines : std::vector<std::string>()};
      blocks += engine::alignVersions(a, b).changes.size();
    }
    best = std::min(best, msSince(start));
    pairs = result.pages.size();
    changed = result.changes.size();
    if (blocks == 0) return 1;
  }
  std::printf("%.2f %zu %zu\n", best, pairs, changed);
  return 0;
}
