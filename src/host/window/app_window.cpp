#include "host/window/app_window.h"

#include <cstdio>

#include "dispatch/identity.h"
#include "host/app/application.h"
#include "host/app/invoke_trace.h"

namespace quillo::host {

namespace {

constexpr const char* kEntryPage = "quillo://app/index.html";

// The page may only ever show our own scheme; links elsewhere are not followed inside the
// window, and pages never open windows of their own.
gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // The page's own frames (a drawn document's isolated frame) start as about:srcdoc or
    // about:blank, which load nothing from outside; everything else stays in the app scheme.
    const bool ownFrame = uri != nullptr && (g_strcmp0(uri, "about:srcdoc") == 0 ||
                                             g_strcmp0(uri, "about:blank") == 0);
    if (!ownFrame && (uri == nullptr || g_ascii_strncasecmp(uri, "quillo:", 7) != 0)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

Json pathsOf(const GValue* value) {
  Json paths = Json::array();
  auto* list = static_cast<GdkFileList*>(g_value_get_boxed(value));
  if (list == nullptr) return paths;
  GSList* files = gdk_file_list_get_files(list);
  for (GSList* item = files; item != nullptr; item = item->next) {
    if (char* path = g_file_get_path(G_FILE(item->data))) {
      paths.push_back(path);
      g_free(path);
    }
  }
  g_slist_free(files);
  return paths;
}

}  // namespace

Result<std::unique_ptr<AppWindow>> AppWindow::create(GtkApplication* app, WebKitWebContext* context,
                                                     WebKitNetworkSession* session,
                                                     WebKitWebView* related,
                                                     const std::string& label, Application& owner) {
  if (!gtk_is_initialized()) return fail("图形界面尚未就绪");
  std::unique_ptr<AppWindow> self(new AppWindow(label, owner));

  self->window_ = GTK_WINDOW(gtk_application_window_new(app));
  gtk_window_set_title(self->window_, identity::kWindowTitle);
  gtk_widget_set_name(GTK_WIDGET(self->window_), label.c_str());

  // No header bar of our own: the system's title bar (or GTK's default one, where the window
  // draws its own decorations) shows the title and the window buttons, and the page's toolbar
  // starts at the window's left edge below it, so the window has one bar and no gap.

  // A related view brings its context and session along.
  self->view_ =
      related != nullptr
          ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, nullptr))
          : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                         "network-session", session, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(self->view_);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  // The page's console in the host's output, for the desktop tests' logs.
  if (g_getenv("QUILLO_WEB_CONSOLE") != nullptr)
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  gtk_widget_set_size_request(GTK_WIDGET(self->view_), identity::kWindowMinWidth,
                              identity::kWindowMinHeight);
  gtk_window_set_child(self->window_, GTK_WIDGET(self->view_));

  gtk_window_set_default_size(self->window_, identity::kWindowWidth, identity::kWindowHeight);

  g_signal_connect(self->view_, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr);
  self->destroyHandler_ =
      g_signal_connect(self->window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         auto* window = static_cast<AppWindow*>(data);
                         window->window_ = nullptr;
                         window->owner_.forget(window->label_);
                       }),
                       self.get());
  self->installDropTarget();

  webkit_web_view_load_uri(self->view_, kEntryPage);
  gtk_window_present(self->window_);
  return self;
}

AppWindow::~AppWindow() {
  if (window_ != nullptr) {
    g_signal_handler_disconnect(window_, destroyHandler_);
    gtk_window_destroy(window_);
  }
}

void AppWindow::emit(const std::string& name, const Json& payload) {
  if (view_ == nullptr) return;
  const std::string script = "window.__quilloHostEvent&&window.__quilloHostEvent(" +
                             dumpCompact(Json(name)) + "," + dumpCompact(payload) + ");";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

Json AppWindow::pagePosition(double windowX, double windowY) const {
  double x = windowX;
  double y = windowY;
  // Drop positions arrive relative to the window, whose own decorations (if any) come before the
  // page.
  gtk_widget_translate_coordinates(GTK_WIDGET(window_), GTK_WIDGET(view_), windowX, windowY, &x,
                                   &y);
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(view_));
  return Json{{"x", x * scale}, {"y", y * scale}};
}

void AppWindow::installDropTarget() {
  GtkDropTarget* target = gtk_drop_target_new(GDK_TYPE_FILE_LIST, GDK_ACTION_COPY);
  // In the bubble phase the web view swallows the drop; capture sees it first.
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(target), GTK_PHASE_CAPTURE);

  g_signal_connect(
      target, "enter", G_CALLBACK(+[](GtkDropTarget*, double x, double y, gpointer data) {
        auto* self = static_cast<AppWindow*>(data);
        self->emit("quillo://drag-enter", Json{{"position", self->pagePosition(x, y)}});
        return GDK_ACTION_COPY;
      }),
      this);
  g_signal_connect(target, "motion",
                   G_CALLBACK(+[](GtkDropTarget*, double x, double y, gpointer data) {
                     auto* self = static_cast<AppWindow*>(data);
                     self->emit("quillo://drag-over", Json{{"position", self->pagePosition(x, y)}});
                     return GDK_ACTION_COPY;
                   }),
                   this);
  g_signal_connect(target, "leave", G_CALLBACK(+[](GtkDropTarget*, gpointer data) {
                     static_cast<AppWindow*>(data)->emit("quillo://drag-leave", Json(nullptr));
                   }),
                   this);
  g_signal_connect(
      target, "drop",
      G_CALLBACK(+[](GtkDropTarget*, const GValue* value, double x, double y, gpointer data) {
        auto* self = static_cast<AppWindow*>(data);
        if (tracingInvokes()) std::fprintf(stderr, "quillo: drop at %.1f ms\n", traceClockMs());
        const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(self->view_));
        self->emit("quillo://drag-drop", Json{{"paths", pathsOf(value)},
                                              {"position", self->pagePosition(x, y)},
                                              {"scaleFactor", scale}});
        return TRUE;
      }),
      this);
  gtk_widget_add_controller(GTK_WIDGET(window_), GTK_EVENT_CONTROLLER(target));
}

}  // namespace quillo::host
