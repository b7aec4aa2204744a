// open_new_compare_window, emit_open_settings.
#include "dispatch/commands.h"
#include "dispatch/identity.h"

namespace quillo::dispatch {

// Copies of the host's callbacks are captured, so each row keeps working after `host` is gone.
void addWindowCommands(CommandTable& table, const HostServices& host) {
  auto create = host.createCompareWindow;
  table.add({"open_new_compare_window", {}, Runs::Inline, [create](const Json&) -> Reply {
               // The number is consumed before building, also when building fails.
               const std::string label = takeCompareWindowLabel();
               // Without a window factory every call fails with a fixed message, after the label
               // number has been taken.
               auto built = create ? create(label) : Result<Unit>(fail("此进程没有窗口"));
               if (!built) return fail("无法新建窗口：" + built.error());
               return Value{Json(nullptr)};
             }});

  auto emit = host.emitEvent;
  table.add({"emit_open_settings", {}, Runs::Inline, [emit](const Json&) -> Reply {
               // Without an event sink the command still succeeds and delivers nothing.
               if (emit) emit(identity::kOpenSettingsEvent, Json(nullptr));
               return Value{Json(nullptr)};
             }});
}

}  // namespace quillo::dispatch
