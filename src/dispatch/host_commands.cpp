// version, open_dialog, save_dialog, write_text_file, write_clipboard, clipboard_types,
// read_clipboard, save_version_file, start_window_drag, take_launch_paths: the host facilities
// (host_facilities.h).
#include <utility>

#include "dispatch/args.h"
#include "dispatch/commands.h"
#include "dispatch/identity.h"

namespace quillo::dispatch {

namespace {

// The answer of every command whose facility the host left empty; the dialog and drag handlers
// reach this check only after reading their own arguments, so a malformed filter or button is
// still reported as such.
constexpr const char* kDesktopOnly = "此功能仅在桌面应用中可用";

// Mouse buttons as GDK numbers them; anything past this is no button a page can report.
constexpr std::uint64_t kMaxMouseButton = 255;

// True only for a present JSON boolean true: a missing key, null or any other type reads as false,
// so an omitted flag means off.
bool flag(const Json& args, const char* name) {
  const auto it = args.find(name);
  return it != args.end() && it->is_boolean() && it->get<bool>();
}

// The string under `name`, or an empty string when the key is missing or not a string; an omitted
// defaultName or name becomes "".
std::string text(const Json& args, const char* name) {
  const auto it = args.find(name);
  return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The optional `filter` ({name?, extensions?}); the dispatcher has checked it is an object.
Result<FileFilter> readFilter(const JsonReader& value) {
  FileFilter filter;
  // Each QUILLO_TRY hands back the first failing field's error; an absent name becomes the empty
  // string.
  QUILLO_TRY(auto name, value.optionalString("name"));
  filter.name = std::move(name).value_or(std::string());
  // Without `extensions` the list stays empty; with it, every element must be a string.
  QUILLO_TRY(const auto extensions, value.optionalMember("extensions"));
  if (extensions) {
    QUILLO_TRY(filter.extensions, extensions->strings());
  }
  return filter;
}

Result<std::optional<FileFilter>> filterArg(const std::string& command, const Json& args) {
  // A missing or null filter means no filter, never an error; anything else must read as a filter,
  // and its errors are named for the command and `filter`.
  if (!args.contains("filter") || args.at("filter").is_null()) return std::optional<FileFilter>();
  QUILLO_TRY(auto filter, readArg(command, args, "filter", readFilter));
  return std::optional<FileFilter>(std::move(filter));
}

Reply nothing() { return Value{Json(nullptr)}; }

}  // namespace

void addHostCommands(CommandTable& table, const HostFacilities& host) {
  table.add({"version", {}, Runs::Inline, [](const Json&) -> Reply {
               return Value{Json(identity::kVersion)};
             }});

  table.add({"open_dialog",
             {{"directory", ArgKind::Bool, true},
              {"multiple", ArgKind::Bool, true},
              {"filter", ArgKind::Object, true}},
             Runs::Deferred,
             nullptr,
             [open = host.openDialog](const Json& args, Answer answer) {
               // The filter is read before the facility check, and its error answers through the
               // same Answer, so the call still gets exactly one reply.
               auto filter = filterArg("open_dialog", args);
               if (!filter) return answer(errorOf(filter));
               if (!open) return answer(fail(kDesktopOnly));
               OpenDialogOptions options{flag(args, "directory"), flag(args, "multiple"),
                                         std::move(filter).value()};
               // The Answer is moved to the facility, which replies when the dialog closes;
               // nothing here answers afterwards.
               open(callerWindow(args), options, std::move(answer));
             }});

  table.add({"save_dialog",
             {{"defaultName", ArgKind::String, true}, {"filter", ArgKind::Object, true}},
             Runs::Deferred,
             nullptr,
             [save = host.saveDialog](const Json& args, Answer answer) {
               auto filter = filterArg("save_dialog", args);
               if (!filter) return answer(errorOf(filter));
               if (!save) return answer(fail(kDesktopOnly));
               SaveDialogOptions options{text(args, "defaultName"), std::move(filter).value()};
               save(callerWindow(args), options, std::move(answer));
             }});

  table.add({"write_text_file",
             {{"path", ArgKind::String}, {"contents", ArgKind::String}},
             Runs::Inline,
             [write = host.writeTextFile](const Json& args) -> Reply {
               if (!write) return fail(kDesktopOnly);
               // get_ref reads the strings in place instead of copying the contents; the
               // dispatcher's argument checks have already made sure both are strings.
               auto written = write(args.at("path").get_ref<const std::string&>(),
                                    args.at("contents").get_ref<const std::string&>());
               if (!written) return fail(written.error());
               return nothing();
             }});

  // The page's own clipboard needs a user gesture that an awaited core call has used up; the
  // window's clipboard has no such rule.
  table.add({"write_clipboard",
             {{"text", ArgKind::String}},
             Runs::Inline,
             [write = host.writeClipboard](const Json& args) -> Reply {
               if (!write) return fail(kDesktopOnly);
               auto written =
                   write(callerWindow(args), args.at("text").get_ref<const std::string&>());
               if (!written) return fail(written.error());
               return nothing();
             }});

  // Both returns are wrapped in Reply so that the lambda's deduced return type is the same on each
  // path.
  table.add({"clipboard_types", {}, Runs::Inline, [types = host.clipboardTypes](const Json& args) {
               if (!types) return Reply(fail(kDesktopOnly));
               return Reply(Value{Json(types(callerWindow(args)))});
             }});

  table.add(
      {"take_launch_paths", {}, Runs::Inline, [take = host.takeLaunchPaths](const Json& args) {
         if (!take) return Reply(fail(kDesktopOnly));
         return Reply(Value{Json(take(callerWindow(args)))});
       }});

  table.add({"read_clipboard",
             {{"type", ArgKind::String}},
             Runs::Deferred,
             nullptr,
             [read = host.readClipboard](const Json& args, Answer answer) {
               if (!read) return answer(fail(kDesktopOnly));
               // The Answer is handed on, and the reply comes from the facility, possibly later.
               read(callerWindow(args), args.at("type").get<std::string>(), std::move(answer));
             }});

  // A version without a path (pasted or dropped bytes) saved under a name the user picks, from
  // the bytes the core holds: the web view's own downloads are not offered in the app.
  table.add({"save_version_file",
             {{"id", ArgKind::String}, {"name", ArgKind::String, true}},
             Runs::Deferred,
             nullptr,
             [save = host.saveFile](const Json& args, Answer answer) {
               if (!save) return answer(fail(kDesktopOnly));
               // A null result means the core holds no bytes under this id, which is answered as
               // released content; here the facility check comes first, unlike in the dialogs.
               auto bytes = heldVersionBytes(args.at("id").get<std::string>());
               if (!bytes) return answer(linesNotHeld());
               // The shared bytes are handed over by pointer, so a large version is not copied in
               // order to be saved.
               save(callerWindow(args), text(args, "name"), std::move(bytes), std::move(answer));
             }});

  table.add({"start_window_drag",
             {{"button", ArgKind::UInt, true}},
             Runs::Inline,
             [drag = host.startWindowDrag](const Json& args) -> Reply {
               // A missing or null button means button 1.
               std::uint64_t button = 1;
               if (const auto it = args.find("button"); it != args.end() && !it->is_null()) {
                 button = it->get<std::uint64_t>();
                 // The dispatcher's UInt check has already refused negatives and fractions; this
                 // check keeps the value within 1..255, so the int cast below never meets a value
                 // like 4294967297.
                 if (button == 0 || button > kMaxMouseButton) {
                   return fail(invalidArgs("start_window_drag", "button",
                                           "invalid value: integer `" + it->dump() +
                                               "`, expected a mouse button from 1 to 255"));
                 }
               }
               // Checked after the button, so a bad button is refused even when there is no window
               // facility.
               if (!drag) return fail(kDesktopOnly);
               drag(callerWindow(args), static_cast<int>(button));
               return nothing();
             }});
}

}  // namespace quillo::dispatch
