#include "host/app/application.h"

#include <cstdio>
#include <thread>

#include "dispatch/commands.h"
#include "dispatch/identity.h"
#include "host/app/host_facilities.h"
#include "host/scheme/scheme_handler.h"
#include "host/window/app_window.h"

namespace quillo::host {

namespace {

std::string userDir(const char* base) {
  gchar* path = g_build_filename(base, "quillo", nullptr);
  std::string out(path);
  g_free(path);
  return out;
}

}  // namespace

Application::Application(GtkApplication* gtkApp)
    : gtkApp_(gtkApp), executor_(std::max(2u, std::thread::hardware_concurrency())) {
  // One persistent session for all windows: localStorage, its `storage` events and Web Locks
  // are shared between them, and survive restarts.
  session_ = webkit_network_session_new(userDir(g_get_user_data_dir()).c_str(),
                                        userDir(g_get_user_cache_dir()).c_str());
  context_ = webkit_web_context_new();
  registerAppScheme(context_, *this);

  dispatch::HostServices services;
  services.createCompareWindow = [this](const std::string& label) { return createWindow(label); };
  // Events may come from worker threads (a read's progress): they reach the windows on the
  // main context, which owns them.
  services.emitEvent = [this](const std::string& name, const Json& payload) {
    executor_.runOnMain([this, name, payload] { emitToAll(name, payload); });
  };
  services.facilities = makeHostFacilities(*this);
  dispatcher_ =
      std::make_unique<dispatch::Dispatcher>(dispatch::buildCommandTable(services), executor_);
}

Application::~Application() {
  executor_.finish();
  windows_.clear();
  auto watchers = std::move(closeWatchers_);
  for (auto& [label, watcher] : watchers) watcher();
  g_clear_object(&context_);
  g_clear_object(&session_);
}

Result<Unit> Application::createWindow(const std::string& label,
                                       std::vector<std::string> launchPaths) {
  // Set before the page loads: it asks for them as it starts.
  if (!launchPaths.empty()) launchPaths_[label] = std::move(launchPaths);
  // Every window's page runs in one web process: each web process keeps its own copy of
  // localStorage and learns of another's writes only later, so two windows in two processes
  // could each read a stale list under the shared lock and overwrite the other's change (the
  // recent list, the settings and the explanation cache are written that way).
  WebKitWebView* related = nullptr;
  for (const auto& [other, window] : windows_)
    if (window->webView() != nullptr) related = window->webView();
  auto window = AppWindow::create(gtkApp_, context_, session_, related, label, *this);
  if (!window) {
    launchPaths_.erase(label);
    return fail(window.error());
  }
  windows_[label] = std::move(window).value();
  std::fprintf(stderr, "quillo: window %s opened\n", label.c_str());
  return Unit{};
}

void Application::emitToAll(const std::string& name, const Json& payload) {
  for (const auto& [label, window] : windows_) window->emit(name, payload);
}

GtkWindow* Application::windowOf(WebKitWebView* view) const {
  for (const auto& [label, window] : windows_) {
    if (window->webView() == view) return window->gtkWindow();
  }
  return nullptr;
}

GtkWindow* Application::windowByLabel(const std::string& label) const {
  const auto it = windows_.find(label);
  return it != windows_.end() ? it->second->gtkWindow() : nullptr;
}

std::string Application::labelOf(WebKitWebView* view) const {
  for (const auto& [label, window] : windows_) {
    if (window->webView() == view) return label;
  }
  return {};
}

std::vector<std::string> Application::takeLaunchPaths(const std::string& label) {
  const auto it = launchPaths_.find(label);
  if (it == launchPaths_.end()) return {};
  auto paths = std::move(it->second);
  launchPaths_.erase(it);
  return paths;
}

void Application::whenClosed(const std::string& label, std::function<void()> done) {
  if (windows_.count(label) == 0) {
    done();
    return;
  }
  closeWatchers_.emplace(label, std::move(done));
}

void Application::forget(const std::string& closing) {
  // A copy: `closing` is usually the window's own label, freed with the window just below.
  const std::string label = closing;  // NOLINT(performance-unnecessary-copy-initialization)
  windows_.erase(label);
  launchPaths_.erase(label);
  // Closing a window discards its comparison, and with it the file bytes it read.
  dispatch::releaseWindowDocuments(label);
  auto [first, last] = closeWatchers_.equal_range(label);
  std::vector<std::function<void()>> watchers;
  for (auto it = first; it != last; ++it) watchers.push_back(std::move(it->second));
  closeWatchers_.erase(first, last);
  for (auto& watcher : watchers) watcher();
}

}  // namespace quillo::host
