// File: dialogs.h — the open and save dialogs the UI asks for (GtkFileChooserNative; the
// newer GtkFileDialog needs GTK 4.10). Each answers once: the chosen absolute paths, or
// nothing when cancelled.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillo::platform {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without dots
};

struct OpenDialogOptions {
  bool directory = false;
  bool multiple = false;
  std::optional<FileFilter> filter;
};

void showOpenDialog(GtkWindow* parent, const OpenDialogOptions& options,
                    std::function<void(std::optional<std::vector<std::string>>)> done);

// `title` names what is saved ("保存报告", "保存原件").
void showSaveDialog(GtkWindow* parent, const std::string& title, const std::string& defaultName,
                    const std::optional<FileFilter>& filter,
                    std::function<void(std::optional<std::string>)> done);

}  // namespace quillo::platform
