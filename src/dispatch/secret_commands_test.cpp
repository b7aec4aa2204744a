// The preset key commands over a keyring double: the identifier rule, the answers for missing
// and non-text items, and keyring failures passed on. The real keyring's behaviour is tested
// against a running Secret Service (platform/linux/secret_store_test.cpp).
#include <gtest/gtest.h>

#include <map>

#include "dispatch/commands.h"
#include "dispatch/test_executor.h"

namespace quillo::dispatch {
namespace {

// An in-memory keyring. items maps accounts to bytes; failure, when set, makes every call fail
// with that text. calls counts every call, failed or not, so tests can prove the keyring was never
// reached.
class FakeKeyring final : public platform::SecretStore {
 public:
  Result<std::optional<std::string>> read(const std::string& account) override {
    ++calls;
    if (failure) return fail(*failure);
    auto it = items.find(account);
    // A missing account answers an empty optional, which read_preset_secret turns into an empty
    // string.
    if (it == items.end()) return std::optional<std::string>();
    return std::optional<std::string>(it->second);
  }
  Result<Unit> write(const std::string& account, std::string_view secret) override {
    ++calls;
    if (failure) return fail(*failure);
    items[account] = std::string(secret);
    return Unit{};
  }
  Result<Unit> remove(const std::string& account) override {
    ++calls;
    if (failure) return fail(*failure);
    items.erase(account);
    return Unit{};
  }
  std::map<std::string, std::string> items;
  std::optional<std::string> failure;
  int calls = 0;
};

// Builds the real command table with the fake as its secret store, so calls pass through the
// dispatcher's argument checks as well as the commands. fake and executor are declared before
// dispatcher, which is built from both.
struct Keyring {
  Keyring() : fake(std::make_shared<FakeKeyring>()), dispatcher(table(fake), executor) {}
  static CommandTable table(const std::shared_ptr<FakeKeyring>& fake) {
    HostServices services;
    services.secrets = fake;
    return buildCommandTable(services);
  }
  Reply call(const std::string& name, const Json& args) { return dispatcher.callNow(name, args); }
  std::shared_ptr<FakeKeyring> fake;
  ImmediateExecutor executor;
  Dispatcher dispatcher;
};

// Turns a success into "<ok>", so an EXPECT_EQ on error text still fails readably when a call
// succeeds unexpectedly.
std::string errorOf(const Reply& reply) { return reply.ok() ? "<ok>" : reply.error(); }

TEST(PresetSecretCommands, OnlyValidIdentifiersReachTheKeyring) {
  // 80 bytes is the longest accepted identifier; the refused list starts at 81.
  const std::string longest(80, 'a');
  for (const std::string& id : {longest, std::string("A"), std::string("Az09-_"),
                                std::string("3f2b8c1e-7d4a-4e8b-9c0d-1a2b3c4d5e6f")}) {
    Keyring k;
    EXPECT_TRUE(k.call("write_preset_secret", {{"id", id}, {"key", "k"}})) << id;
    EXPECT_EQ(answerJson(k.call("read_preset_secret", {{"id", id}}).value()), "k") << id;
    EXPECT_TRUE(k.call("delete_preset_secret", {{"id", id}})) << id;
  }
  for (const std::string& id :
       {longest + "a", std::string(), std::string("a.b"), std::string("a b"), std::string("a/b"),
        std::string("预设"), std::string("a\0b", 3), std::string("a\n")}) {
    // Covers empty, punctuation, space, slash, non-ASCII, an embedded NUL and a trailing newline.
    // Each must be refused before any keyring call.
    Keyring k;
    EXPECT_EQ(errorOf(k.call("read_preset_secret", {{"id", id}})), "无效的模型预设标识");
    EXPECT_EQ(errorOf(k.call("write_preset_secret", {{"id", id}, {"key", "k"}})),
              "无效的模型预设标识");
    EXPECT_EQ(errorOf(k.call("delete_preset_secret", {{"id", id}})), "无效的模型预设标识");
    EXPECT_EQ(k.fake->calls, 0) << "the keyring was reached for an invalid id";
  }
}

TEST(PresetSecretCommands, AnswersEmptyForNoItemAndRefusesNonTextData) {
  Keyring k;
  EXPECT_EQ(answerJson(k.call("read_preset_secret", {{"id", "p1"}}).value()), "");
  // Stored bytes that are not well-formed UTF-8 are refused rather than answered.
  k.fake->items["p1"] = "\xff\xfe";
  EXPECT_EQ(errorOf(k.call("read_preset_secret", {{"id", "p1"}})), "密钥编码异常");
  // A non-string key is refused by the argument check, before the command runs.
  EXPECT_EQ(errorOf(k.call("write_preset_secret", {{"id", "p1"}, {"key", 1}})),
            "invalid args `key` for command `write_preset_secret`: invalid type: integer `1`, "
            "expected a string");
}

TEST(PresetSecretCommands, PassKeyringFailuresOn) {
  Keyring k;
  // keyringFailureText(2) gives the sentence checked next, and all three commands pass it on
  // unchanged.
  k.fake->failure = platform::keyringFailureText(2);
  EXPECT_EQ(k.fake->failure, "无法访问系统密钥环（2），请解锁后重试");
  EXPECT_EQ(errorOf(k.call("read_preset_secret", {{"id", "p"}})), *k.fake->failure);
  EXPECT_EQ(errorOf(k.call("write_preset_secret", {{"id", "p"}, {"key", "k"}})), *k.fake->failure);
  EXPECT_EQ(errorOf(k.call("delete_preset_secret", {{"id", "p"}})), *k.fake->failure);
}

}  // namespace
}  // namespace quillo::dispatch
