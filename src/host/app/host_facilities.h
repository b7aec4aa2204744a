// File: host_facilities.h — the desktop app's work behind the host-facility rows of the
// command table (dispatch/host_facilities.h): GTK dialogs, the window's clipboard, atomic file
// writes, window moves. Everything runs and answers on the GLib main thread.
#pragma once

#include "dispatch/host_facilities.h"

namespace quillo::host {

class Application;

dispatch::HostFacilities makeHostFacilities(Application& app);

}  // namespace quillo::host
