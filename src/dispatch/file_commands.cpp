// read_local_file, inspect_paths, preview_original, open_download_page.
#include "core/files/local_files.h"
#include "dispatch/commands.h"
#include "dispatch/platform/preview.h"

namespace quillo::dispatch {

void addFileCommands(CommandTable& table, const HostServices& host) {
  table.add(
      {"read_local_file", {{"path", ArgKind::String}}, Runs::Inline, [](const Json& args) -> Reply {
         // An error from readLocalFile goes back as the failure unchanged; on success the bytes
         // are moved, not copied, into a Bytes reply.
         auto bytes = files::readLocalFile(args.at("path").get<std::string>());
         if (!bytes) return fail(bytes.error());
         return Value{Bytes{std::move(bytes).value()}};
       }});

  table.add({"inspect_paths",
             {{"paths", ArgKind::StringArray}},
             Runs::Inline,
             [](const Json& args) -> Reply {
               auto kinds = files::inspectPaths(args.at("paths").get<std::vector<std::string>>());
               if (!kinds) return fail(kinds.error());
               return Value{Json(kinds.value())};
             }});

  // Showing the file may wait on the desktop's opener and the file manager, so it runs on the
  // worker pool.
  const auto programs = host.programs;
  // The handler captures its own copy of host.programs, so it keeps no reference into `host` while
  // it runs on a worker.
  table.add({"preview_original",
             {{"path", ArgKind::String}},
             Runs::Worker,
             [programs](const Json& args) -> Reply {
               // The path is resolved before any program is started; a path that cannot be
               // resolved fails without opening anything.
               auto target = files::resolvePreviewTarget(args.at("path").get<std::string>());
               if (!target) return fail(target.error());
               auto shown = platform::previewFile(programs, target.value());
               if (!shown) return fail(shown.error());
               return Value{Json(nullptr)};
             }});

  const auto browser = host.programs.browserOpener;
  table.add({"open_download_page",
             {},
             Runs::Worker,
             [browser, page = host.downloadPage](const Json&) -> Reply {
               // Runs the browser opener with the page as its only argument and waits for it: a
               // launch error keeps its own message, while an exit that is not a success gets the
               // fixed could-not-open message.
               auto status = platform::runAndWait(browser, {page}, platform::Stdio::Inherit);
               if (!status) return fail(status.error());
               if (!status->success()) return fail("无法打开官网下载页");
               return Value{Json(nullptr)};
             }});
}

}  // namespace quillo::dispatch
