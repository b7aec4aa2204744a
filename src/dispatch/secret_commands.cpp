// read_preset_secret, write_preset_secret, delete_preset_secret: each model preset's API key in
// the user's keyring, never in the settings, a file or a log. The keyring may ask the user to
// unlock it; the calls run inline, one at a time.
#include <string>
#include <string_view>

#include "core/model/utf8_check.h"
#include "dispatch/commands.h"

namespace quillo::dispatch {

namespace {

constexpr const char* kInvalidPresetId = "无效的模型预设标识";
constexpr const char* kSecretNotText = "密钥编码异常";

// Preset identifiers are random UUIDs or fixed migration names: 1 to 80 ASCII letters,
// digits, "-" and "_". Anything else never reaches the keyring.
constexpr std::size_t kMaxPresetIdBytes = 80;

bool validPresetId(std::string_view id) {
  if (id.empty() || id.size() > kMaxPresetIdBytes) return false;
  for (char c : id) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!allowed) return false;
  }
  return true;
}

}  // namespace

void addSecretCommands(CommandTable& table, const HostServices& host) {
  const auto store = host.secrets;
  table.add({"read_preset_secret",
             {{"id", ArgKind::String}},
             Runs::Inline,
             [store](const Json& args) -> Reply {
               const auto& id = args.at("id").get_ref<const std::string&>();
               if (!validPresetId(id)) return fail(kInvalidPresetId);
               auto secret = store->read(id);
               if (!secret) return fail(secret.error());
               if (!secret->has_value()) return Value{Json("")};
               if (!model::wellFormedUtf8(**secret)) return fail(kSecretNotText);
               return Value{Json(std::move(**secret))};
             }});

  table.add({"write_preset_secret",
             {{"id", ArgKind::String}, {"key", ArgKind::String}},
             Runs::Inline,
             [store](const Json& args) -> Reply {
               const auto& id = args.at("id").get_ref<const std::string&>();
               if (!validPresetId(id)) return fail(kInvalidPresetId);
               auto written = store->write(id, args.at("key").get_ref<const std::string&>());
               if (!written) return fail(written.error());
               return Value{Json(nullptr)};
             }});

  table.add({"delete_preset_secret",
             {{"id", ArgKind::String}},
             Runs::Inline,
             [store](const Json& args) -> Reply {
               const auto& id = args.at("id").get_ref<const std::string&>();
               if (!validPresetId(id)) return fail(kInvalidPresetId);
               auto removed = store->remove(id);
               if (!removed) return fail(removed.error());
               return Value{Json(nullptr)};
             }});
}

}  // namespace quillo::dispatch
