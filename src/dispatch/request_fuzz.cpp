// libFuzzer target for the dispatcher's entry: a request body as the transports receive it,
// parsed by parseJson, written back, and checked against a row of the real command table. The
// host-facility rows, which without windows do nothing outside the process, are also called
// through a dispatcher, nested fields and all, and must answer exactly once.
//
// The first byte picks the row, the rest is the body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/util/json_parse.h"
#include "dispatch/commands.h"
#include "dispatch/test_executor.h"

namespace {

using namespace quillo;
using namespace quillo::dispatch;

struct Tables {
  CommandTable all = buildCommandTable({});
  std::vector<std::string> names = all.names();
  ImmediateExecutor executor;
  Dispatcher host{hostOnly(), executor};

  static CommandTable hostOnly() {
    CommandTable table;
    addHostCommands(table, {});
    return table;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Tables tables;
  if (size == 0) return 0;
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  auto parsed = parseJson(body);
  if (!parsed) return 0;
  // What was parsed writes and parses back to the same value.
  auto again = parseJson(dumpCompact(*parsed));
  if (!again || *again != *parsed) std::abort();

  const std::string& name = tables.names[data[0] % tables.names.size()];
  (void)checkArguments(*tables.all.find(name), *parsed);
  if (tables.host.table().find(name) != nullptr) {
    int answers = 0;
    tables.host.call(name, std::move(*parsed), [&answers](Reply) { ++answers; });
    if (answers != 1) std::abort();
  }
  return 0;
}
