// File: secret_store.h
//
// The user's keyring as the model presets use it: one item per preset, found by the service
// `kPresetSecretService` and the account (the preset's identifier), holding the key's bytes.
// The desktop app and quillo-bridge reach it through this interface; the system implementation
// speaks to the keyring service of the session and never keeps a key anywhere else: when the
// keyring cannot be reached, every call fails.
//
// Failures are the user's text, naming the keyring and the keyring's own failure code, e.g.
// "无法访问系统密钥环（2），请解锁后重试". "No item" is not a failure: a read answers nothing
// and a removal succeeds.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/util/result.h"

namespace quillo::platform {

inline constexpr const char* kPresetSecretService = "com.quillo.app.model-presets";

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // The stored bytes for `account` exactly as written, or nothing when there is no item.
  virtual Result<std::optional<std::string>> read(const std::string& account) = 0;
  // Creates the item, or replaces the data of the one that exists: never two items for one
  // account.
  virtual Result<Unit> write(const std::string& account, std::string_view secret) = 0;
  // Removes the item; succeeds also when there was none.
  virtual Result<Unit> remove(const std::string& account) = 0;
};

// The session's Secret Service (Linux: libsecret over D-Bus). Connects on first use.
std::shared_ptr<SecretStore> systemSecretStore();

// The failure text for the keyring's failure `code`.
std::string keyringFailureText(long code);

}  // namespace quillo::platform
