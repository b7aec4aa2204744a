// File: application.h
//
// The desktop process: one web context and one persistent network session shared by every
// window (so storage, its change events and named locks are shared), the window registry by
// label, the command dispatcher, and host events delivered to every window. Everything here
// runs on the GLib main thread.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dispatch/command.h"
#include "host/platform/linux/main_executor.h"

namespace quillo::host {

class AppWindow;

class Application {
 public:
  explicit Application(GtkApplication* gtkApp);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Builds a window with this label and loads the UI into it. `launchPaths` (absolute) are
  // what the window's page stages and compares first, as if dropped on its home screen.
  Result<Unit> createWindow(const std::string& label, std::vector<std::string> launchPaths = {});
  // The paths the window labelled `label` was opened with, once; none afterwards.
  std::vector<std::string> takeLaunchPaths(const std::string& label);
  // Runs `done` once the window labelled `label` has closed (at once when it is not open).
  void whenClosed(const std::string& label, std::function<void()> done);
  bool hasWindows() const { return !windows_.empty(); }

  // Delivers a host event to every open window.
  void emitToAll(const std::string& name, const Json& payload);

  dispatch::Dispatcher& dispatcher() { return *dispatcher_; }
  GtkWindow* windowOf(WebKitWebView* view) const;
  // The window labelled `label`, or null when it is not open.
  GtkWindow* windowByLabel(const std::string& label) const;
  // The label of the window showing `view`; empty if none.
  std::string labelOf(WebKitWebView* view) const;
  void forget(const std::string& label);

 private:
  GtkApplication* gtkApp_;
  WebKitWebContext* context_ = nullptr;
  WebKitNetworkSession* session_ = nullptr;
  platform::MainExecutor executor_;
  std::unique_ptr<dispatch::Dispatcher> dispatcher_;
  std::map<std::string, std::unique_ptr<AppWindow>> windows_;
  std::map<std::string, std::vector<std::string>> launchPaths_;
  std::multimap<std::string, std::function<void()>> closeWatchers_;
};

}  // namespace quillo::host
