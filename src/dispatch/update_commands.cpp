// download_page_address, read_download_page: the update check's view of the product's download
// page. The address is fixed by the build (the page cannot ask for another), and the page is
// read by the system's HTTP client: only its first 128 KiB, without cookies, credentials or a
// referrer, past any cache, within 10 seconds. It blocks on the network, so it runs on the
// worker pool; a window that stops waiting simply drops the answer.
#include <string>
#include <vector>

#include "core/model/download_page.h"
#include "core/model/model_request.h"
#include "dispatch/commands.h"

namespace quillo::dispatch {

namespace {

// The client's exit code when its time limit was reached.
constexpr int kClientTimedOut = 28;
// Redirects followed at most (http → https, a moved page).
constexpr int kMaxRedirects = 5;

std::vector<std::string> clientArguments(const std::string& url) {
  return {"-q",  // first: the user's personal configuration file is not read
          "--silent", "--proto", "=https,http", "--proto-redir", "=https,http", "--location",
          "--max-redirs", std::to_string(kMaxRedirects), "--max-time",
          std::to_string(model::kPageTimeLimitSeconds),
          // The heads come first, so the status survives a body cut at the limit.
          "--include", "--suppress-connect-headers", "--header",
          "Range: bytes=0-" + std::to_string(model::kPageBytes - 1), "--header",
          "Cache-Control: no-cache", "--header", "Pragma: no-cache", "--url", url};
}

Reply readDownloadPage(const ModelClient& client, const std::string& page) {
  // The address comes from the build; one the client must not reach is as good as offline.
  auto url = model::endpointUrl(page);
  if (!url) return fail(model::text::kPageUnreachable);
  platform::PipeLimits limits;
  limits.maxOutputBytes = model::kPageHeadBytes + model::kPageBytes;
  limits.timeLimit = std::chrono::seconds(model::kPageTimeLimitSeconds) + client.grace;
  auto run = platform::runPiped(client.program, clientArguments(url.value()), {}, limits);

  using Outcome = platform::PipedRun::Outcome;
  switch (run.outcome) {
    case Outcome::TimedOut:
      return fail(model::text::kPageTimedOut);
    case Outcome::OutputTooLarge:
      // A page larger than asked for: its start is all the check needs.
      break;
    case Outcome::Finished:
      if (run.status.exitedNormally && run.status.code == kClientTimedOut) {
        return fail(model::text::kPageTimedOut);
      }
      if (!run.status.success()) return fail(model::text::kPageUnreachable);
      break;
    default:
      return fail(model::text::kPageUnreachable);
  }
  auto answer = model::parsePageOutput(run.output);
  if (!answer) return fail(answer.error());
  Json out = Json::object();
  out["url"] = url.value();
  out["status"] = answer->status;
  out["text"] = std::move(answer->text);
  return Value{std::move(out)};
}

}  // namespace

void addUpdateCommands(CommandTable& table, const HostServices& host) {
  table.add(
      {"download_page_address", {}, Runs::Inline, [page = host.downloadPage](const Json&) -> Reply {
         return Value{Json(page)};
       }});
  table.add({"read_download_page",
             {},
             Runs::Worker,
             [client = host.modelClient, page = host.downloadPage](const Json&) {
               return readDownloadPage(client, page);
             }});
}

}  // namespace quillo::dispatch
