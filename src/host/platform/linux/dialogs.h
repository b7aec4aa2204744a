// File: dialogs.h — the open and save dialogs the UI asks for (GtkFileChooserNative; the
// newer GtkFileDialog needs GTK 4.10). Each answers once: the chosen absolute paths, or
// nothing when cancelled.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dispatch/host_facilities.h"

namespace quillo::platform {

// The options as the command table reads them from the page.
using FileFilter = dispatch::FileFilter;
using OpenDialogOptions = dispatch::OpenDialogOptions;

void showOpenDialog(GtkWindow* parent, const OpenDialogOptions& options,
                    std::function<void(std::optional<std::vector<std::string>>)> done);

// `title` names what is saved ("保存报告", "保存原件").
void showSaveDialog(GtkWindow* parent, const std::string& title, const std::string& defaultName,
                    const std::optional<FileFilter>& filter,
                    std::function<void(std::optional<std::string>)> done);

}  // namespace quillo::platform
