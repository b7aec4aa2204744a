// File: host_facilities.h
//
// What the desktop app does for the page beyond documents: file dialogs, writing a text file,
// the window's clipboard, saving a held version's bytes, moving the window. These are rows of
// the command table like every other command (`addHostCommands` declares them, with their
// argument kinds and nested fields checked before anything runs); the work that needs windows
// is handed in here by the app, as plain functions over already-read arguments. A facility left
// empty (quillo-bridge has no windows) answers "此功能仅在桌面应用中可用".
//
// Every function gets the calling window's label (empty when the transport names none) and
// answers exactly once: the synchronous ones by returning, the others through their Answer,
// possibly later on the main context.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dispatch/command.h"

namespace quillo::dispatch {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without dots
};

struct OpenDialogOptions {
  bool directory = false;
  bool multiple = false;
  std::optional<FileFilter> filter;
};

struct SaveDialogOptions {
  std::string defaultName;
  std::optional<FileFilter> filter;
};

struct HostFacilities {
  // Answers the chosen absolute paths, or null when cancelled.
  std::function<void(const std::string& window, const OpenDialogOptions&, Answer)> openDialog;
  // Answers the chosen path, or null when cancelled.
  std::function<void(const std::string& window, const SaveDialogOptions&, Answer)> saveDialog;
  std::function<Result<Unit>(const std::string& path, const std::string& contents)> writeTextFile;
  std::function<Result<Unit>(const std::string& window, const std::string& text)> writeClipboard;
  // The MIME types on the clipboard; none where there is no window.
  std::function<std::vector<std::string>(const std::string& window)> clipboardTypes;
  // Answers the clipboard's content as `mimeType` in bytes.
  std::function<void(const std::string& window, const std::string& mimeType, Answer)> readClipboard;
  // Offers `bytes` for saving under `name`; answers true when written, false when cancelled.
  std::function<void(const std::string& window, const std::string& name,
                     std::shared_ptr<const std::vector<std::uint8_t>> bytes, Answer)>
      saveFile;
  // Starts moving the window with the pointer, as if its title bar were dragged by `button`.
  std::function<void(const std::string& window, int button)> startWindowDrag;
  // The paths the window was opened with from the command line (`quillo a.md b.md`), handed
  // out once: later calls answer none.
  std::function<std::vector<std::string>(const std::string& window)> takeLaunchPaths;
};

}  // namespace quillo::dispatch
