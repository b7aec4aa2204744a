// File: clipboard.h — the window's system clipboard for the page. A page's own clipboard
// access in the web view needs a fresh user gesture and refuses reads without a paste prompt;
// the GTK clipboard has neither rule. Reads answer once, on the main context.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "core/util/result.h"

namespace quillo::platform {

void writeClipboardText(GtkWindow* window, const std::string& text);

// The MIME types the clipboard offers; text in any form is listed as "text/plain".
std::vector<std::string> clipboardTypes(GtkWindow* window);

// The clipboard's content as `mimeType` ("text/plain" answers UTF-8 text), or why not.
void readClipboard(GtkWindow* window, const std::string& mimeType,
                   std::function<void(Result<std::string>)> done);

}  // namespace quillo::platform
