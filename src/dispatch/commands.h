// File: commands.h
//
// The one function that builds the command table, and what it needs from the process that
// hosts it (desktop app or quillo-bridge). Each group of commands lives in its own
// `*_commands.cpp` and is added here, so the whole surface reads in one place.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/intake/document_cache.h"
#include "core/pixels/pixel_compare.h"
#include "core/sheets/sheet.h"
#include "dispatch/command.h"
#include "dispatch/host_facilities.h"
#include "dispatch/identity.h"
#include "dispatch/platform/process.h"
#include "dispatch/platform/secret_store.h"

namespace quillo::dispatch {

// The system's HTTP client that carries model requests (post_model). Tests shorten the time
// limit; the app and the bridge keep these values.
struct ModelClient {
  std::string program = "/usr/bin/curl";
  // The client's own whole-transfer limit (its exit code 28 when reached).
  int timeLimitSeconds = 45;
  // A client still running this long after its own limit is stopped by the host and the call
  // answered as timed out: the client's limit covers the transfer, not a stuck start-up.
  std::chrono::milliseconds grace{15000};
};

struct HostServices {
  // Builds the comparison window labelled `label` (already taken from the counter). Fails
  // with the host's reason text.
  std::function<Result<Unit>(const std::string& label)> createCompareWindow;
  // Delivers an event to every window.
  std::function<void(const std::string& name, const Json& payload)> emitEvent;
  platform::DesktopPrograms programs;
  // Dialogs, clipboard, file saving and window moves: only the desktop app fills these in.
  HostFacilities facilities;
  ModelClient modelClient;
  // The product's download page: read by the update check, opened in the browser. The build
  // sets it; quillo-bridge lets its tests point it at a loopback page.
  std::string downloadPage = identity::downloadPage();
  // The keyring holding each model preset's key.
  std::shared_ptr<platform::SecretStore> secrets = platform::systemSecretStore();
};

CommandTable buildCommandTable(const HostServices& host);

// The next comparison window label, "compare-" + the process-wide counter (1, 2, 3, …). The
// number is taken before the window is built and never handed out twice.
std::string takeCompareWindowLabel();

// Command groups, each in its own file.
void addFileCommands(CommandTable& table, const HostServices& host);
void addWindowCommands(CommandTable& table, const HostServices& host);
void addEngineCommands(CommandTable& table);
void addIntakeCommands(CommandTable& table, const HostServices& host);
void addFolderCommands(CommandTable& table);
void addReportCommands(CommandTable& table);
void addPixelCommands(CommandTable& table);
void addTableCommands(CommandTable& table);
void addHostCommands(CommandTable& table, const HostFacilities& host);
void addPdfCommands(CommandTable& table);
void addPageCommands(CommandTable& table);
void addVisualCheckCommands(CommandTable& table, const HostServices& host);
void addSlideCommands(CommandTable& table);
void addModelCommands(CommandTable& table, const HostServices& host);
void addSecretCommands(CommandTable& table, const HostServices& host);
void addUpdateCommands(CommandTable& table, const HostServices& host);

// Drops what the core keeps for the window `label` (the file bytes of the versions it read,
// the pictures served to it).
// The host calls it when the window closes.
void releaseWindowDocuments(const std::string& label);

// The refusal of a comparison side that names a version by id (`heldLines`) when the version's
// lines are no longer held; the UI then sends the lines themselves. It is recognised by its
// code, never by its text.
inline constexpr const char* kLinesNotHeld = "这个版本的内容已释放，请重新导入";
inline constexpr const char* kLinesNotHeldCode = "lines-not-held";
inline Error linesNotHeld() { return Error{kLinesNotHeld, kLinesNotHeldCode}; }

// HTTP transports send a failure's code in this response header beside the message body; the
// JSON-lines transport sends it as the answer's "code".
inline constexpr const char* kFailureCodeHeader = "X-Quillo-Failure";

// The refusal of a workbook comparison's token that is no longer kept; the view asks for the
// comparison again.
inline constexpr const char* kComparisonNotHeldCode = "comparison-not-held";

// Every failure code a command may answer, for the UI's generated list.
inline constexpr std::array<const char*, 2> kFailureCodes = {kLinesNotHeldCode,
                                                             kComparisonNotHeldCode};

// Results of the visual check of PDF page pairs: {check, results: {pair key: statistics or
// "failed"}, done, total, finished}, every result so far in each event.
inline constexpr const char* kVisualCheckEvent = "quillo://visual-check";

// The file (name, type, bytes) of a version this process read and still holds.
std::optional<intake::CachedFile> heldVersionFile(const std::string& versionId);

// Two drawn pages compared by the pixel rule, for the window in `args`: the statistics, their
// share text and the path of the difference picture (PNG) on the served-image route. `release`
// runs once the comparison is done, before the picture is encoded, so the pages' bitmaps are
// gone by then.
Reply servedPixelComparison(const pixels::BitmapView& left, const pixels::BitmapView& right,
                            const std::function<void()>& release, const Json& args);

// The refusal of a command that needs a version's file after the window released it.
inline Error fileReleased(const std::string& versionId) {
  return fail("版本「" + versionId + "」的文件已释放");
}

// A deck version's first slide drawn as a PNG card picture (180 pixels wide); nothing for any
// other file, or a deck whose first slide cannot be drawn.
std::optional<std::vector<std::uint8_t>> deckThumbnail(const std::string& versionId,
                                                       const intake::CachedFile& file);

// The refusal of a slide that cannot be drawn; the page shows it in the slide's place.
inline constexpr const char* kSlideNotDrawn = "此页无法渲染，可打开原件核对";

// The file bytes of a version this process read and still holds, or null.
std::shared_ptr<const std::vector<std::uint8_t>> heldVersionBytes(const std::string& versionId);

// The lines of a version this process read and still holds, or null.
std::shared_ptr<const std::vector<std::string>> heldVersionLines(const std::string& versionId);

// The sheets of a table version this process read and still holds, or null.
std::shared_ptr<const std::vector<sheets::Sheet>> heldVersionSheets(const std::string& versionId);

// The page records of a PDF (`pages`) or deck (`slides`) version this process read and still
// holds, with the version's family; nothing when the version is not held.
struct HeldPages {
  std::shared_ptr<const Json> list;  // null for a version of another family
  std::string family;
};
std::optional<HeldPages> heldVersionPages(const std::string& versionId);
// Puts `page` in place of the held page `index` of the version (after a page is read again);
// false when the version holds no such page.
bool replaceHeldPage(const std::string& versionId, std::size_t index, const Json& page);

// Reads optional/required fields of a command's nested records with the dispatcher's wording,
// so a bad nested field is reported like a bad argument.
std::string invalidArgs(const std::string& command, const std::string& arg,
                        const std::string& reason);

}  // namespace quillo::dispatch
