/*
 * Builds the whole command table by letting each group add its rows, so a name used by two groups
 * stops at CommandTable::add's uniqueness check. Also hands out comparison window labels and words
 * argument refusals.
 */
#include "dispatch/commands.h"

#include <atomic>
#include <cstdint>

namespace quillo::dispatch {

CommandTable buildCommandTable(const HostServices& host) {
  CommandTable table;
  addFileCommands(table, host);
  addWindowCommands(table, host);
  addEngineCommands(table);
  addIntakeCommands(table, host);
  addFolderCommands(table);
  addReportCommands(table);
  addPixelCommands(table);
  addTableCommands(table);
  addHostCommands(table, host.facilities);
  addPdfCommands(table);
  addPageCommands(table);
  addVisualCheckCommands(table, host);
  addSlideCommands(table);
  addModelCommands(table, host);
  addSecretCommands(table, host);
  addUpdateCommands(table, host);
  return table;
}

std::string takeCompareWindowLabel() {
  static std::atomic<std::uint64_t> counter{1};
  // fetch_add returns the value before the increment, so the first call gives "compare-1"; relaxed
  // order suffices because only uniqueness matters.
  const std::uint64_t number = counter.fetch_add(1, std::memory_order_relaxed);
  return std::string("compare-") + std::to_string(number);
}

std::string invalidArgs(const std::string& command, const std::string& arg,
                        const std::string& reason) {
  return "invalid args `" + arg + "` for command `" + command + "`: " + reason;
}

}  // namespace quillo::dispatch
