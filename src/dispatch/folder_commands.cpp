// compare_folders: walks both folders and compares them entry by entry. The walk and the
// content reads block, so it runs on the worker pool.
#include <utility>

#include "core/folders/folder_compare.h"
#include "dispatch/commands.h"

namespace quillo::dispatch {

void addFolderCommands(CommandTable& table) {
  table.add({"compare_folders",
             {{"left", ArgKind::String}, {"right", ArgKind::String}},
             Runs::Worker,
             [](const Json& args) -> Reply {
               auto entries = folders::compareFolders(args.at("left").get<std::string>(),
                                                      args.at("right").get<std::string>());
               if (!entries) return fail(entries.error());
               return Value{folders::toJson(std::move(entries).value())};
             }});
}

}  // namespace quillo::dispatch
