/*
 * Opens GTK native file choosers for opening and saving, and answers each through its callback
 * when the dialog responds. A heap Pending record pairs the chooser with the callback and travels
 * as the response handler's data. The handler answers, drops the chooser's reference and deletes
 * the record. Both dialogs are modal to `parent`, and both turn the choice into local paths with
 * chosenPaths.
 */
#include "host/platform/linux/dialogs.h"

#include "core/files/name_fit.h"

namespace quillo::platform {

namespace {

// An absent filter leaves the chooser's default in place. Otherwise the chooser gets one named
// filter matching the given suffixes, and our own reference is dropped once it has been added.
void applyFilter(GtkFileChooser* chooser, const std::optional<FileFilter>& filter) {
  if (!filter) return;
  GtkFileFilter* f = gtk_file_filter_new();
  gtk_file_filter_set_name(f, filter->name.c_str());
  for (const auto& extension : filter->extensions) gtk_file_filter_add_suffix(f, extension.c_str());
  gtk_file_chooser_add_filter(chooser, f);
  g_object_unref(f);
}

template <class Done>
struct Pending {
  // The reference from gtk_file_chooser_native_new, released in the response handler.
  GtkFileChooserNative* native;
  Done done;
};

// Only files with a local path are kept, so the list may be shorter than the selection. Locations
// that g_file_get_path cannot map, such as remote ones, are skipped.
std::vector<std::string> chosenPaths(GtkFileChooser* chooser) {
  std::vector<std::string> paths;
  GListModel* files = gtk_file_chooser_get_files(chooser);
  const guint count = g_list_model_get_n_items(files);
  for (guint i = 0; i < count; ++i) {
    // get_item returns a new reference, which is released below.
    auto* file = G_FILE(g_list_model_get_item(files, i));
    if (char* path = g_file_get_path(file)) {
      paths.emplace_back(path);
      g_free(path);
    }
    g_object_unref(file);
  }
  g_object_unref(files);
  return paths;
}

}  // namespace

void showOpenDialog(GtkWindow* parent, const OpenDialogOptions& options,
                    std::function<void(std::optional<std::vector<std::string>>)> done) {
  // Folder mode picks directories, and `multiple` applies to either mode.
  const auto action =
      options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkFileChooserNative* native = gtk_file_chooser_native_new(
      options.directory ? "选择文件夹" : "选择文件", parent, action, "打开", "取消");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(native), options.multiple);
  applyFilter(GTK_FILE_CHOOSER(native), options.filter);

  using Done = std::function<void(std::optional<std::vector<std::string>>)>;
  auto* pending = new Pending<Done>{native, std::move(done)};
  g_signal_connect(native, "response",
                   G_CALLBACK(+[](GtkNativeDialog* dialog, int response, gpointer data) {
                     auto* p = static_cast<Pending<Done>*>(data);
                     std::optional<std::vector<std::string>> result;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       auto paths = chosenPaths(GTK_FILE_CHOOSER(dialog));
                       // Accepting with no usable path answers nothing, just as cancelling does.
                       if (!paths.empty()) result = std::move(paths);
                     }
                     p->done(std::move(result));
                     // Released only after answering, so the chooser lives for as long as it is
                     // shown.
                     g_object_unref(p->native);
                     delete p;
                   }),
                   pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

void showSaveDialog(GtkWindow* parent, const std::string& title, const std::string& defaultName,
                    const std::optional<FileFilter>& filter,
                    std::function<void(std::optional<std::string>)> done) {
  GtkFileChooserNative* native = gtk_file_chooser_native_new(
      title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE, "保存", "取消");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  // The offered name must be one the file system will take (255 bytes per name here).
  const std::string offered = files::fitNameToBytes(defaultName);
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(native), offered.c_str());
  applyFilter(GTK_FILE_CHOOSER(native), filter);

  using Done = std::function<void(std::optional<std::string>)>;
  auto* pending = new Pending<Done>{native, std::move(done)};
  g_signal_connect(native, "response",
                   G_CALLBACK(+[](GtkNativeDialog* dialog, int response, gpointer data) {
                     auto* p = static_cast<Pending<Done>*>(data);
                     std::optional<std::string> result;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       auto paths = chosenPaths(GTK_FILE_CHOOSER(dialog));
                       // Save mode yields one file, and only the first path is taken.
                       if (!paths.empty()) result = paths.front();
                     }
                     p->done(std::move(result));
                     g_object_unref(p->native);
                     delete p;
                   }),
                   pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

}  // namespace quillo::platform
