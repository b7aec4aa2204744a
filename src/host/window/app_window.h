// File: app_window.h
//
// One application window: a GTK window with the system's title bar ("Quillo · 织痕" and the
// window buttons) above one web view that loads the embedded entry page. Files dropped on the
// window reach the page as absolute paths with the position in physical pixels and the scale
// factor; the page can ask to be moved by its toolbar (used where the title bar overlays it).
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>
#include <string>

#include "core/util/json.h"
#include "core/util/result.h"

namespace quillo::host {

class Application;

class AppWindow {
 public:
  // `related` (may be null) is a view of another open window: the new view then shares its web
  // process, so that every window sees one localStorage at once (see Application::createWindow).
  static Result<std::unique_ptr<AppWindow>> create(GtkApplication* app, WebKitWebContext* context,
                                                   WebKitNetworkSession* session,
                                                   WebKitWebView* related, const std::string& label,
                                                   Application& owner);
  ~AppWindow();
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

  void emit(const std::string& name, const Json& payload);
  GtkWindow* gtkWindow() const { return window_; }
  WebKitWebView* webView() const { return view_; }
  const std::string& label() const { return label_; }

  // Pointer position over the web view in physical pixels.
  Json pagePosition(double windowX, double windowY) const;

 private:
  AppWindow(std::string label, Application& owner) : label_(std::move(label)), owner_(owner) {}
  void installDropTarget();

  std::string label_;
  Application& owner_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  gulong destroyHandler_ = 0;
};

}  // namespace quillo::host
