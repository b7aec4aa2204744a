// Showing a file in a fake desktop: XDG directories of our own (one desktop entry, the default
// for text/plain, whose program writes a marker file), a stand-in opener program, and a fake
// file manager on the session bus that records what it was asked to show. Run under
// dbus-run-session, so the bus is private to the test; main() points the XDG variables at the
// fake desktop before anything reads them.
#include "dispatch/platform/preview.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using quillo::platform::DesktopPrograms;
using quillo::platform::previewFile;

namespace {

// Root of the fake desktop; every path the test writes, and the XDG variables set in
// makeFakeDesktop, are built from it, and main() removes it after the tests.
fs::path gRoot;  // the fake desktop, made by main()

// A missing file reads as empty text, because the stream fails to open and the iterator starts at
// its end; the test relies on this for markers that must not exist.
std::string slurp(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Parent directories are made first; `executable` adds read, write and execute for the owner so
// the scripts can be started directly.
void writeFile(const fs::path& path, const std::string& text, bool executable = false) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
  if (executable) fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
}

// Waits for a program started without waiting for it to write its marker.
std::string awaitMarker(const fs::path& path) {
  // Polls every 50 ms, up to 100 times (about five seconds), since the viewer may still be
  // starting when previewFile returns.
  for (int i = 0; i < 100 && !fs::exists(path); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The shell's `>` creates the marker before printf writes to it, so a short pause lets the write
  // finish before the file is read.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return fs::exists(path) ? slurp(path) : "";
}

// Lays out the data, config and system directories, the two marker-writing scripts, one desktop
// entry and its mimeapps.list default, plus one text file and one file of no known type.
void makeFakeDesktop() {
  char pattern[] = "/tmp/quillo-desktop-XXXXXX";
  // mkdtemp fills in the XXXXXX in place; without a directory no test can run, so the process
  // stops.
  if (::mkdtemp(pattern) == nullptr) std::abort();
  gRoot = pattern;
  // The system's MIME database, so content types are known, and no system applications.
  fs::create_directories(gRoot / "system");
  fs::create_directory_symlink("/usr/share/mime", gRoot / "system" / "mime");
  // Both scripts write their first argument, with no newline, to their own marker, so a marker's
  // text equals the path the program was given.
  writeFile(gRoot / "viewer.sh",
            "#!/bin/sh\nprintf '%s' \"$1\" > '" + (gRoot / "viewer.marker").string() + "'\n", true);
  writeFile(gRoot / "opener.sh",
            "#!/bin/sh\nprintf '%s' \"$1\" > '" + (gRoot / "opener.marker").string() + "'\n", true);
  // `%f` in Exec hands the viewer the file's path, which then lands in viewer.marker.
  writeFile(gRoot / "data" / "applications" / "quillo-test-viewer.desktop",
            "[Desktop Entry]\nType=Application\nName=Test viewer\nExec=" +
                (gRoot / "viewer.sh").string() + " %f\nMimeType=text/plain;\n");
  writeFile(gRoot / "config" / "mimeapps.list",
            "[Default Applications]\ntext/plain=quillo-test-viewer.desktop\n");
  // An empty system config directory, so no system mimeapps.list can name another default.
  fs::create_directories(gRoot / "system-config");
  writeFile(gRoot / "notes.txt", "plain words\n");
  // No type anyone handles.
  writeFile(gRoot / "blob.quillo-unknown", std::string("\x01\x02\x03\x00\xff", 5));

  // The last argument 1 overwrites whatever the environment held, so only the fake desktop's
  // directories are searched.
  setenv("XDG_DATA_HOME", (gRoot / "data").c_str(), 1);
  setenv("XDG_DATA_DIRS", (gRoot / "system").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (gRoot / "config").c_str(), 1);
  setenv("XDG_CONFIG_DIRS", (gRoot / "system-config").c_str(), 1);
  // Without a current desktop no desktop-specific mimeapps list is chosen over the one written
  // above.
  unsetenv("XDG_CURRENT_DESKTOP");
}

// A file manager on the session bus, on a connection and thread of its own, recording the
// items it is asked to show.
class FakeFileManager {
 public:
  // Starts the bus thread, then waits up to 200 × 25 ms for the name to be acquired; the lock is
  // dropped while sleeping so the name callback can set owned_.
  FakeFileManager() {
    thread_ = std::thread([this] { run(); });
    std::unique_lock lock(mutex_);
    for (int i = 0; i < 200 && !owned_; i++) {
      lock.unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      lock.lock();
    }
  }
  ~FakeFileManager() {
    // The quit runs on the loop's own context, inside the bus thread; run() then tears down the
    // name, object and connection before join returns.
    g_main_context_invoke(
        context_,
        [](gpointer loop) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
    thread_.join();
  }
  // Copying is removed because the thread and the bus callbacks hold `this`.
  FakeFileManager(const FakeFileManager&) = delete;
  FakeFileManager& operator=(const FakeFileManager&) = delete;

  bool owned() {
    std::lock_guard lock(mutex_);
    return owned_;
  }
  std::vector<std::string> shown() {
    std::lock_guard lock(mutex_);
    return shown_;
  }

 private:
  void run() {
    // Making context_ the thread default means the connection and the name callbacks are
    // dispatched on it, and so run by this thread's loop.
    g_main_context_push_thread_default(context_);
    // A connection built from the address rather than the shared session connection; the flags
    // make it authenticate and register with the bus so it can own a name.
    char* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
    // Declares only ShowItems, taking a list of URIs and a startup id.
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.freedesktop.FileManager1'><method name='ShowItems'>"
        "<arg type='as' name='uris' direction='in'/><arg type='s' name='startup' direction='in'/>"
        "</method></interface></node>",
        nullptr);
    static const GDBusInterfaceVTable vtable = {
        [](GDBusConnection*, const char*, const char*, const char*, const char* method,
           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
          auto* manager = static_cast<FakeFileManager*>(self);
          if (g_strcmp0(method, "ShowItems") == 0) {
            GVariantIter* uris = nullptr;
            const char* startup = nullptr;
            // `as` yields an iterator that must be freed; `&s` borrows the string from
            // `parameters` without copying.
            g_variant_get(parameters, "(as&s)", &uris, &startup);
            const char* uri = nullptr;
            // shown_ is shared with the test thread, so each URI is appended under the mutex.
            std::lock_guard lock(manager->mutex_);
            while (g_variant_iter_next(uris, "&s", &uri)) manager->shown_.emplace_back(uri);
            g_variant_iter_free(uris);
          }
          // Every call, to any method, gets an empty reply, so the caller never waits for a
          // timeout.
          g_dbus_method_invocation_return_value(invocation, nullptr);
        },
        nullptr,
        nullptr,
        {}};
    // `this` is the user data for each call; the object is unregistered before run() returns, so
    // it never outlives the FakeFileManager.
    const guint object = g_dbus_connection_register_object(
        bus, "/org/freedesktop/FileManager1", node->interfaces[0], &vtable, this, nullptr, nullptr);
    // The name-acquired callback is what the constructor waits for; losing the name is not
    // handled.
    const guint name = g_bus_own_name_on_connection(
        bus, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const char*, gpointer self) {
          auto* manager = static_cast<FakeFileManager*>(self);
          std::lock_guard lock(manager->mutex_);
          manager->owned_ = true;
        },
        nullptr, this, nullptr);
    // Blocks until the destructor's quit; the teardown below runs only after that.
    g_main_loop_run(loop_);
    g_bus_unown_name(name);
    g_dbus_connection_unregister_object(bus, object);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    g_dbus_node_info_unref(node);
    g_main_context_pop_thread_default(context_);
  }

  // Declared before thread_, so the context and loop exist before the constructor body starts the
  // thread that uses them.
  GMainContext* context_ = g_main_context_new();
  GMainLoop* loop_ = g_main_loop_new(context_, FALSE);
  std::thread thread_;
  // Guards owned_ and shown_, which the bus thread writes and the test thread reads.
  std::mutex mutex_;
  bool owned_ = false;
  std::vector<std::string> shown_;
};

std::string fileUri(const fs::path& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  char* uri = g_file_get_uri(file);
  std::string out = uri;
  g_free(uri);
  g_object_unref(file);
  return out;
}

TEST(PreviewFile, TriesDefaultApplicationThenOpenerThenFileManager) {
  const struct {
    const char* reason;
    const char* file;
    // An opener path starting with '/' is used as is, for example "/bin/false"; otherwise it is
    // joined to gRoot.
    std::string opener;  // relative to the fake desktop, or absolute
    bool fileManager;
    bool fallbacks;
    std::string error;      // "" when shown
    bool viewerRuns;        // the default application got the file
    bool openerRuns;        // the opener program got the file
    bool fileManagerShows;  // the file manager was asked to show it
  } cases[] = {
      {"the type's default application opens it; nothing else is asked", "notes.txt", "opener.sh",
       true, true, "", true, false, false},
      {"no application for the type: the opener", "blob.quillo-unknown", "opener.sh", true, true,
       "", false, true, false},
      {"no application and the opener fails: shown in the file manager", "blob.quillo-unknown",
       "/bin/false", true, true, "", false, false, true},
      {"nothing can show it", "blob.quillo-unknown", "/bin/false", false, true, "无法打开系统预览",
       false, false, false},
      {"the opener cannot be started and nothing else works: the system error",
       "blob.quillo-unknown", "/no/such/opener", false, true,
       "No such file or directory (os error 2)", false, false, false},
      {"without the desktop's fallbacks only the opener is asked", "notes.txt", "opener.sh", true,
       false, "", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    // Markers from an earlier case are removed so they cannot count for this one.
    fs::remove(gRoot / "viewer.marker");
    fs::remove(gRoot / "opener.marker");
    // The fake file manager exists only in cases that want it, and is destroyed at the end of each
    // pass, releasing the bus name.
    std::optional<FakeFileManager> manager;
    if (c.fileManager) {
      manager.emplace();
      // The name must be owned before previewFile runs, or the file manager step could find no
      // service.
      ASSERT_TRUE(manager->owned());
    }
    DesktopPrograms programs;
    programs.previewer = c.opener.front() == '/' ? c.opener : (gRoot / c.opener).string();
    programs.desktopFallbacks = c.fallbacks;
    const fs::path file = gRoot / c.file;

    auto shown = previewFile(programs, file.string());
    // A success is compared as empty text, so one expectation covers both outcomes.
    EXPECT_EQ(shown.ok() ? "" : shown.error(), c.error);
    // The viewer is started without waiting, so its marker is awaited only when it should run;
    // otherwise it is read at once and must be absent.
    EXPECT_EQ(c.viewerRuns ? awaitMarker(gRoot / "viewer.marker") : slurp(gRoot / "viewer.marker"),
              c.viewerRuns ? file.string() : "");
    // Read at once, so this relies on the opener having ended by the time previewFile returns.
    EXPECT_EQ(slurp(gRoot / "opener.marker"), c.openerRuns ? file.string() : "");
    if (manager) {
      // Either exactly one URI, that of the file, or nothing at all.
      EXPECT_EQ(manager->shown(), c.fileManagerShows ? std::vector<std::string>{fileUri(file)}
                                                     : std::vector<std::string>{});
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Runs before anything reads the XDG variables, since GIO reads them when it first needs them.
  makeFakeDesktop();
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  // The fake desktop is removed whatever the tests' outcome, and their status is still returned.
  fs::remove_all(gRoot);
  return status;
}
