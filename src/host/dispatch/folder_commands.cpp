// Commands of the folder module. The group is empty until its module lands; a call answers the
// dispatcher's "not found" text meanwhile.
#include "host/dispatch/commands.h"

namespace quillo::dispatch {

void addFolderCommands(CommandTable& /*table*/) {}

}  // namespace quillo::dispatch
