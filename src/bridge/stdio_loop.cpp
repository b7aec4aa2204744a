#include "bridge/stdio_loop.h"

#include <initializer_list>
#include <mutex>
#include <string_view>
#include <thread>

#include "bridge/bridge_host.h"
#include "core/util/base64.h"
#include "core/util/json_parse.h"
#include "dispatch/commands.h"
#include "dispatch/worker_pool.h"

namespace quillo::bridge {

Json replyValueToJson(const dispatch::Value& value) {
  if (const auto* bytes = std::get_if<dispatch::Bytes>(&value)) {
    return Json{{"$bytes", base64Encode(bytes->data)}};
  }
  return dispatch::answerJson(value);
}

namespace {

// Worker answers arrive from pool threads; every write to `out` holds the lock, so lines never
// interleave.
class StdioExecutor final : public dispatch::Executor {
 public:
  explicit StdioExecutor(dispatch::WorkerPool& pool) : pool_(pool) {}
  void runOnWorker(std::function<void()> job) override { pool_.post(std::move(job)); }
  void runOnMain(std::function<void()> job) override { job(); }

 private:
  dispatch::WorkerPool& pool_;
};

// The message of a failed reply, followed by `,"code":…` when the failure has a code.
std::string errorFields(const dispatch::Reply& reply) {
  std::string fields = dumpCompact(Json(reply.error()));
  if (!reply.errorCode().empty()) fields += ",\"code\":" + dumpCompact(Json(reply.errorCode()));
  return fields;
}

}  // namespace

int runStdioLoop(std::istream& in, std::ostream& out) {
  std::mutex outLock;
  auto writeText = [&](std::initializer_list<std::string_view> pieces) {
    std::lock_guard lock(outLock);
    for (const auto piece : pieces)
      out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    out.put('\n');
    out.flush();
  };
  auto writeLine = [&](const Json& line) { writeText({dumpCompact(line)}); };

  auto services = makeBridgeServices([&](const std::string& name, const Json& payload) {
    writeLine(Json{{"event", name}, {"payload", payload}});
  });
  dispatch::WorkerPool pool(std::max(2u, std::thread::hardware_concurrency()));
  StdioExecutor executor(pool);
  dispatch::Dispatcher dispatcher(dispatch::buildCommandTable(services), executor);

  std::string line;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    auto parsed = parseJson(line);
    // A big request's text is not needed once parsed: give its memory back before the work.
    if (line.capacity() > (std::size_t{1} << 20)) std::string().swap(line);
    if (!parsed || !parsed->is_object()) {
      writeLine(
          Json{{"id", nullptr}, {"error", parsed ? "请求不是有效的 JSON 对象" : parsed.error()}});
      continue;
    }
    Json& request = *parsed;
    // As in JSON-RPC, an id is a number, a string or null; anything else is not echoed (a
    // structured id would be copied and written with every answer).
    Json id(nullptr);
    if (auto given = request.find("id"); given != request.end()) {
      if (!given->is_number() && !given->is_string() && !given->is_null()) {
        writeLine(Json{{"id", nullptr}, {"error", "请求的 id 只能是数字、字符串或 null"}});
        continue;
      }
      id = std::move(*given);
    }
    if (!request.contains("cmd") || !request.at("cmd").is_string()) {
      writeLine(Json{{"id", id}, {"error", "请求缺少 cmd"}});
      continue;
    }
    Json args = request.contains("args") ? std::move(request.at("args")) : Json::object();
    dispatcher.call(
        request.at("cmd").get<std::string>(), std::move(args),
        [idText = dumpCompact(id), &writeText](dispatch::Reply reply) {
          // Large answers are serialised once and written in place, not copied into the line.
          if (!reply) {
            writeText({"{\"id\":", idText, ",\"error\":", errorFields(reply), "}"});
          } else if (std::holds_alternative<dispatch::Bytes>(reply.value())) {
            writeText({"{\"id\":", idText, ",\"ok\":", dumpCompact(replyValueToJson(reply.value())),
                       "}"});
          } else if (const auto* text = std::get_if<dispatch::JsonText>(&reply.value())) {
            writeText({"{\"id\":", idText, ",\"ok\":", text->text, "}"});
          } else {
            writeText(
                {"{\"id\":", idText, ",\"ok\":", dumpCompact(std::get<Json>(reply.value())), "}"});
          }
        });
  }
  // Queued worker jobs use the dispatcher's rows and the output lock: let them answer first.
  pool.finish();
  return 0;
}

}  // namespace quillo::bridge
