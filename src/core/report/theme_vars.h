// File: theme_vars.h
//
// The theme colours an exported HTML report carries. The input is the UI's declaration text
// ("--surface:#fff;--text:rgb(20,20,20);…"); only declarations of the seven report colour
// variables whose value is a hex colour or an rgb()/rgba() list survive. Everything else —
// other notations, other properties, anything that could close the rule or load a resource —
// is dropped, so the output is always safe inside a `:root{…}` rule of a <style> element.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quillo::report {

// The report's colour variables, in the order the UI reads them from the theme. The UI's list
// is generated from this one.
inline constexpr std::array<std::string_view, 7> kReportThemeVariables = {
    "--surface", "--text", "--border", "--del-bg", "--add-bg", "--add-ink", "--del-ink"};

// The kept declarations, unchanged and in input order, joined with ";".
std::string filterThemeVars(std::string_view declarations);

}  // namespace quillo::report
