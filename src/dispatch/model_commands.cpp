// post_model: a model request carried by the system's HTTP client. The URL and headers are
// checked, the request is written as the client's configuration text to its standard input
// (the only place the credentials go), and the client's output is read back as the HTTP
// status and the response text. It blocks on the network, so it runs on the worker pool.
#include <string.h>  // explicit_bzero

#include <string>
#include <utility>
#include <vector>

#include "core/model/model_request.h"
#include "dispatch/commands.h"

namespace quillo::dispatch {

namespace {

// The client's exit code when its time limit was reached.
constexpr int kClientTimedOut = 28;

std::vector<std::string> clientArguments(const ModelClient& client) {
  return {"-q",  // first: the user's personal configuration file is not read
          "--silent",
          "--proto",
          "=https,http",
          "--max-time",
          std::to_string(client.timeLimitSeconds),
          "--max-filesize",
          std::to_string(model::kMaxResponseBytes),
          "--write-out",
          "\n%{http_code}",
          "--config",
          "-"};
}

Reply postModel(const ModelClient& client, const Json& args) {
  auto config = model::clientConfig(args.at("url").get_ref<const std::string&>(),
                                    args.at("headers"), args.at("body"));
  if (!config) return fail(config.error());

  // The client refuses a body over the limit only when the server declares its length; a
  // body sent in chunks is cut here, at the limit plus the status line the client adds.
  platform::PipeLimits limits;
  limits.maxOutputBytes = model::kMaxResponseBytes + model::kStatusTrailerBytes;
  limits.timeLimit = std::chrono::seconds(client.timeLimitSeconds) + client.grace;
  auto run = platform::runPiped(client.program, clientArguments(client), config.value(), limits);
  // The request text carries the key: it does not outlive the call in this process's memory.
  explicit_bzero(config.value().data(), config.value().size());

  using Outcome = platform::PipedRun::Outcome;
  switch (run.outcome) {
    case Outcome::CannotStart:
      return fail(model::text::kCannotStart);
    case Outcome::NoInputPipe:
      return fail(model::text::kNoInputPipe);
    case Outcome::WriteFailed:
      return fail(model::text::kSendFailed);
    case Outcome::ReadFailed:
      return fail(model::text::kReadFailed);
    case Outcome::TimedOut:
      return fail(model::text::kTimedOut);
    case Outcome::OutputTooLarge:
      return fail(model::text::kConnectionFailed);
    case Outcome::Finished:
      break;
  }
  if (run.status.exitedNormally && run.status.code == kClientTimedOut) {
    return fail(model::text::kTimedOut);
  }
  if (!run.status.success()) return fail(model::text::kConnectionFailed);

  auto answer = model::parseClientOutput(std::move(run.output));
  if (!answer) return fail(answer.error());
  Json out = Json::array();
  out.push_back(answer->first);
  out.push_back(std::move(answer->second));
  return Value{std::move(out)};
}

}  // namespace

void addModelCommands(CommandTable& table, const HostServices& host) {
  table.add({"post_model",
             {{"url", ArgKind::String}, {"headers", ArgKind::StringMap}, {"body", ArgKind::Any}},
             Runs::Worker,
             [client = host.modelClient](const Json& args) { return postModel(client, args); }});
}

}  // namespace quillo::dispatch
