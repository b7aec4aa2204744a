/*
 * Writes the TypeScript declarations the UI shares with the core into the given stream. These are
 * an object of view mode labels, the report theme variables and failure codes as const arrays, a
 * FailureCode type, and the failure code header name. writeList lays out each array, and tsString
 * quotes and escapes every string value.
 */
#include "shared_rules.h"

#include <string>
#include <string_view>
#include <vector>

#include "core/report/theme_vars.h"
#include "core/report/view_modes.h"
#include "dispatch/commands.h"

namespace quillo::tools {

namespace {

// Lines as the UI's formatter leaves them, so the generated file passes its format check.
constexpr std::size_t kLineWidth = 110;

// A single-quoted TypeScript string.
std::string tsString(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    // Backslashes and single quotes get a leading backslash, so it's becomes 'it\'s'. Every other
    // character, newlines included, is copied as it is.
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out + "'";
}

void writeList(std::ostream& out, std::string_view comment, std::string_view name,
               const std::vector<std::string>& items) {
  out << "\n// " << comment << "\n";
  const std::string head = "export const " + std::string(name) + " = [";
  // The list is first built on one line. If that exceeds kLineWidth (110 characters), it is
  // written with one item per line and trailing commas instead. An empty list gives "export const
  // NAME = [] as const;".
  std::string oneLine = head;
  for (std::size_t i = 0; i < items.size(); ++i)
    oneLine += (i > 0 ? ", " : "") + tsString(items[i]);
  oneLine += "] as const;";
  if (oneLine.size() <= kLineWidth) {
    out << oneLine << "\n";
    return;
  }
  out << head << "\n";
  for (const auto& item : items) out << "  " << tsString(item) << ",\n";
  out << "] as const;\n";
}

}  // namespace

void writeSharedRules(std::ostream& out) {
  out << "\n// View mode → the label the view switch and the reports show.\n"
         "export const VIEW_MODE_LABELS = {\n";
  // Mode keys are written unquoted, as identifiers, while labels go through tsString.
  for (const auto& [mode, label] : report::kViewModeLabels)
    out << "  " << mode << ": " << tsString(label) << ",\n";
  out << "} as const;\n";

  std::vector<std::string> variables(report::kReportThemeVariables.begin(),
                                     report::kReportThemeVariables.end());
  writeList(out, "The theme variables an exported HTML report keeps, in the order they are read.",
            "REPORT_THEME_VARIABLES", variables);

  std::vector<std::string> codes(dispatch::kFailureCodes.begin(), dispatch::kFailureCodes.end());
  writeList(
      out,
      "Codes of the failures the UI acts on instead of showing them (sent beside the message).",
      "FAILURE_CODES", codes);
  // FailureCode is derived from FAILURE_CODES, so it must be written after that list.
  out << "\nexport type FailureCode = (typeof FAILURE_CODES)[number];\n";
  out << "\n// The response header that carries a failure's code.\n"
         "export const FAILURE_CODE_HEADER = "
      << tsString(dispatch::kFailureCodeHeader) << ";\n";
}

}  // namespace quillo::tools
