/*
 * Wraps a window's GTK clipboard: it writes text, lists the offered formats and reads one format
 * asynchronously. Each read moves its callback to the heap as the GLib user data. The finishing
 * callback takes it back into a unique_ptr, so it is freed on every path after answering. Non-text
 * formats arrive as a stream, which readAll splices into a growable memory stream.
 */
#include "host/platform/linux/clipboard.h"

#include <memory>

namespace quillo::platform {

namespace {

using Done = std::function<void(Result<std::string>)>;

GdkClipboard* clipboardOf(GtkWindow* window) {
  return gtk_widget_get_clipboard(GTK_WIDGET(window));
}

// Takes ownership of `error` and frees it. A null error yields the fixed fallback message.
std::string messageOf(GError* error) {
  std::string message = error != nullptr ? error->message : "无法读取剪贴板";
  g_clear_error(&error);
  return message;
}

// Splices a content stream into memory and answers with its bytes.
void readAll(GInputStream* input, Done done) {
  GOutputStream* memory = g_memory_output_stream_new_resizable();
  auto* pending = new Done(std::move(done));
  // Both streams are closed when the splice ends, so the clipboard stream is not closed
  // separately.
  g_output_stream_splice_async(
      memory, input,
      static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE |
                                            G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET),
      G_PRIORITY_DEFAULT, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Done> finish(static_cast<Done*>(data));
        GError* error = nullptr;
        auto* out = G_OUTPUT_STREAM(source);
        if (g_output_stream_splice_finish(out, result, &error) < 0) {
          (*finish)(fail(messageOf(error)));
        } else {
          // Stealing leaves the memory stream empty. Passing the size keeps any NUL bytes in the
          // answered string.
          GBytes* bytes = g_memory_output_stream_steal_as_bytes(G_MEMORY_OUTPUT_STREAM(out));
          gsize size = 0;
          const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
          (*finish)(std::string(data != nullptr ? data : "", size));
          g_bytes_unref(bytes);
        }
        g_object_unref(out);
      },
      pending);
  g_object_unref(input);
}

}  // namespace

void writeClipboardText(GtkWindow* window, const std::string& text) {
  gdk_clipboard_set_text(clipboardOf(window), text.c_str());
}

std::vector<std::string> clipboardTypes(GtkWindow* window) {
  GdkContentFormats* formats = gdk_clipboard_get_formats(clipboardOf(window));
  std::vector<std::string> types;
  gsize count = 0;
  const char* const* mimeTypes = gdk_content_formats_get_mime_types(formats, &count);
  for (gsize i = 0; i < count; ++i) {
    const std::string type = mimeTypes[i];
    // Text variants are folded into one entry below, and atom-style names without a slash are
    // dropped. For example, text/plain;charset=utf-8, text/html and UTF8_STRING give text/html,
    // then text/plain.
    if (type.rfind("text/plain", 0) == 0 || type.find('/') == std::string::npos) continue;
    types.push_back(type);
  }
  // Added last and only once, whichever form of text is present.
  if (gdk_content_formats_contain_gtype(formats, G_TYPE_STRING) ||
      gdk_content_formats_contain_mime_type(formats, "text/plain;charset=utf-8") ||
      gdk_content_formats_contain_mime_type(formats, "text/plain")) {
    types.emplace_back("text/plain");
  }
  return types;
}

void readClipboard(GtkWindow* window, const std::string& mimeType, Done done) {
  GdkClipboard* clipboard = clipboardOf(window);
  auto* pending = new Done(std::move(done));
  // Text goes through GDK's text read, which answers a string rather than the raw bytes of one
  // MIME type.
  if (mimeType == "text/plain") {
    gdk_clipboard_read_text_async(
        clipboard, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Done> finish(static_cast<Done*>(data));
          GError* error = nullptr;
          char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, &error);
          if (text == nullptr) {
            (*finish)(fail(messageOf(error)));
            return;
          }
          (*finish)(std::string(text));
          g_free(text);
        },
        pending);
    return;
  }
  // A one-entry, null-terminated list, so only that type is accepted.
  const char* mimeTypes[] = {mimeType.c_str(), nullptr};
  gdk_clipboard_read_async(
      clipboard, mimeTypes, G_PRIORITY_DEFAULT, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Done> finish(static_cast<Done*>(data));
        GError* error = nullptr;
        GInputStream* input =
            gdk_clipboard_read_finish(GDK_CLIPBOARD(source), result, nullptr, &error);
        if (input == nullptr) {
          (*finish)(fail(messageOf(error)));
          return;
        }
        // The callback moves on to the splice, which answers once the stream has been read.
        readAll(input, std::move(*finish));
      },
      pending);
}

}  // namespace quillo::platform
