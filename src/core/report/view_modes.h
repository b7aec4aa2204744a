// File: view_modes.h
//
// The view modes a comparison can be shown in, each with the label the view switch and the
// reports show. One table: the UI's labels are generated from it.
#pragma once

#include <array>
#include <string_view>
#include <utility>

namespace quillo::report {

// Mode name → label. `split` and `plain` are the names two family groups give to their plain
// views ("并排" for texts and pictures, "纯文本" for workbooks), so two labels repeat.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kViewModeLabels = {{
    {"split", "并排"},
    {"uni", "合并校对"},
    {"ov", "总览"},
    {"original", "原件对照"},
    {"redline", "合稿红线"},
    {"body", "纯文本"},
    {"pixels", "页面视觉"},
    {"aligned", "智能表格"},
    {"address", "按行号"},
    {"plain", "纯文本"},
    {"curtain", "卷帘"},
    {"pixel", "像素差异"},
}};

}  // namespace quillo::report
