// Commands of the engine module. The group is empty until its module lands; a call answers the
// dispatcher's "not found" text meanwhile.
#include "host/dispatch/commands.h"

namespace quillo::dispatch {

void addEngineCommands(CommandTable& /*table*/) {}

}  // namespace quillo::dispatch
