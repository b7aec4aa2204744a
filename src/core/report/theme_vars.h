// File: theme_vars.h
//
// The theme colours an exported HTML report carries. The input is the UI's declaration text
// ("--surface:#fff;--text:rgb(20,20,20);…"); only declarations of the seven report colour
// variables whose value is a hex colour or an rgb()/rgba() list survive. Everything else —
// other notations, other properties, anything that could close the rule or load a resource —
// is dropped, so the output is always safe inside a `:root{…}` rule of a <style> element.
#pragma once

#include <string>
#include <string_view>

namespace quillo::report {

// The kept declarations, unchanged and in input order, joined with ";".
std::string filterThemeVars(std::string_view declarations);

}  // namespace quillo::report
