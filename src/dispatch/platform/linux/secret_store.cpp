// The Secret Service through libsecret. Each preset's key is one item of the default
// collection with the attributes service and account; storing replaces an item with the same
// attributes, so a second write for a preset updates the first.
#include "dispatch/platform/secret_store.h"

#include <libsecret/secret.h>

#include <cstdio>

namespace quillo::platform {

namespace {

const SecretSchema* presetSchema() {
  // Items are matched by their two attributes only, whatever schema name another program
  // wrote them with.
  static const SecretSchema schema = {"com.quillo.app.ModelPresetKey",
                                      SECRET_SCHEMA_DONT_MATCH_NAME,
                                      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

// The keyring's reason goes to the log (it never holds a key); the user sees the code.
Error keyringFailure(GError* error, const char* operation) {
  const long code = error != nullptr ? error->code : -1;
  std::fprintf(stderr, "quillo: keyring %s failed: %s (%s %ld)\n", operation,
               error != nullptr ? error->message : "no reason given",
               error != nullptr ? g_quark_to_string(error->domain) : "-", code);
  if (error != nullptr) g_error_free(error);
  return fail(keyringFailureText(code));
}

class LibsecretStore final : public SecretStore {
 public:
  Result<std::optional<std::string>> read(const std::string& account) override {
    GError* error = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(presetSchema(), nullptr, &error,
                                                            "service", kPresetSecretService,
                                                            "account", account.c_str(), nullptr);
    if (error != nullptr) return keyringFailure(error, "read");
    if (value == nullptr) return std::optional<std::string>();
    gsize length = 0;
    const gchar* data = secret_value_get(value, &length);
    std::optional<std::string> secret(std::in_place, data, length);
    secret_value_unref(value);
    return secret;
  }

  Result<Unit> write(const std::string& account, std::string_view secret) override {
    const std::string label = "Quillo · 织痕 模型预设密钥 " + account;
    SecretValue* value = secret_value_new(secret.empty() ? "" : secret.data(),
                                          static_cast<gssize>(secret.size()), "text/plain");
    GError* error = nullptr;
    const gboolean stored = secret_password_store_binary_sync(
        presetSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value, nullptr, &error, "service",
        kPresetSecretService, "account", account.c_str(), nullptr);
    secret_value_unref(value);
    if (error != nullptr || !stored) return keyringFailure(error, "write");
    return Unit{};
  }

  Result<Unit> remove(const std::string& account) override {
    GError* error = nullptr;
    // FALSE without an error means there was nothing to remove.
    secret_password_clear_sync(presetSchema(), nullptr, &error, "service", kPresetSecretService,
                               "account", account.c_str(), nullptr);
    if (error != nullptr) return keyringFailure(error, "delete");
    return Unit{};
  }
};

}  // namespace

std::shared_ptr<SecretStore> systemSecretStore() { return std::make_shared<LibsecretStore>(); }

std::string keyringFailureText(long code) {
  return "无法访问系统密钥环（" + std::to_string(code) + "），请解锁后重试";
}

}  // namespace quillo::platform
