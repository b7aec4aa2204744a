// The Markdown document: header, file list, progress, the optional disagreement summary and
// one section per item, each text either escaped inline or fenced as a block.
#include "core/report/escape.h"
#include "core/report/marks.h"
#include "core/report/render.h"

namespace quillo::report {

namespace {

class Lines {
 public:
  void add(std::string_view line) {
    text_.append(line);
    text_ += '\n';
  }
  void blank() { text_ += '\n'; }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

}  // namespace

std::string renderMarkdown(const Report& report) {
  Lines md;
  md.add("# " + escapeMarkdownInline(report.title));
  md.blank();
  md.add(escapeMarkdownInline(report.date) + " · " + escapeMarkdownInline(report.view));
  md.blank();
  for (const auto& file : report.files) md.add("- " + escapeMarkdownInline(file));
  md.blank();
  md.add(progressText(report.items));
  if (report.disagreement) {
    md.blank();
    md.add("## 版本分歧汇总（已缓存 · 仅供参考）");
    md.blank();
    md.add(markdownBlock(*report.disagreement));
  }
  for (const auto& item : report.items) {
    md.blank();
    md.add("## " + escapeMarkdownInline(item.location));
    md.blank();
    md.add(markLine(item));
    md.blank();
    md.add("原文");
    md.blank();
    md.add(markdownBlock(item.before));
    md.blank();
    md.add("修订");
    md.blank();
    md.add(markdownBlock(item.after));
    if (item.note) {
      md.blank();
      md.add("AI 解读（已缓存 · 仅供参考）");
      md.blank();
      md.add(markdownBlock(*item.note));
    }
  }
  return md.take();
}

}  // namespace quillo::report
