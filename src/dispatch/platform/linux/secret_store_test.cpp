// The preset key commands against a real Secret Service (gnome-keyring in a private session
// bus, see secret_store_test.sh), and without one. Keys are compared without printing them.
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <string>

#include "dispatch/commands.h"
#include "dispatch/test_executor.h"

namespace quillo::dispatch {
namespace {

// The executor is declared before the dispatcher, so it exists when the dispatcher's constructor
// receives it.
struct Commands {
  Commands() : dispatcher(buildCommandTable({}), executor) {}
  Reply call(const std::string& name, const Json& args) { return dispatcher.callNow(name, args); }
  // The stored key, or the failure text.
  std::string read(const std::string& id) {
    auto reply = call("read_preset_secret", {{"id", id}});
    // A key never written reads back as empty text; a failure is prefixed with "failed: " so it
    // can never equal a stored key.
    return reply ? answerJson(reply.value()).get<std::string>() : "failed: " + reply.error();
  }
  ImmediateExecutor executor;
  Dispatcher dispatcher;
};

// The items the keyring holds for `account`, looked up by the two attributes alone.
GList* itemsFor(const std::string& account) {
  // The table owns neither keys nor values, so `account` must stay alive until the search returns.
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attributes, const_cast<char*>("service"),
                      const_cast<char*>(platform::kPresetSecretService));
  g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>(account.c_str()));
  GError* error = nullptr;
  // SECRET_SEARCH_ALL returns every matching item, not just the first, so duplicates would show in
  // the count.
  GList* items =
      secret_service_search_sync(nullptr, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, &error);
  g_hash_table_unref(attributes);
  // A search error fails the test but still returns the list, possibly empty, which the caller
  // must free.
  if (error != nullptr) {
    ADD_FAILURE() << error->message;
    g_error_free(error);
  }
  return items;
}

TEST(SecretService, KeepsOneItemPerPresetWithTheKeyExactlyAsGiven) {
  Commands c;
  // Leading and trailing spaces, a tab and non-ASCII text would show any trimming or re-encoding.
  const std::string first = "  sk-first 密钥\twith spaces  ";
  // The length is given so the string keeps its embedded NUL and the bytes after it.
  const std::string second = std::string("sk-second\0tail", 14);
  EXPECT_EQ(c.read("never-written"), "");

  ASSERT_TRUE(c.call("write_preset_secret", {{"id", "preset-1"}, {"key", first}}));
  EXPECT_TRUE(c.read("preset-1") == first) << "the first key did not come back unchanged";
  ASSERT_TRUE(c.call("write_preset_secret", {{"id", "preset-1"}, {"key", second}}));
  ASSERT_TRUE(c.call("write_preset_secret", {{"id", "preset_2"}, {"key", first}}));
  EXPECT_TRUE(c.read("preset-1") == second) << "the second write did not replace the first";
  EXPECT_TRUE(c.read("preset_2") == first) << "another preset's key changed";

  GList* items = itemsFor("preset-1");
  // Two writes for preset-1 must leave a single item.
  ASSERT_EQ(g_list_length(items), 1u);
  auto* item = static_cast<SecretItem*>(items->data);
  gchar* label = secret_item_get_label(item);
  EXPECT_NE(std::string(label).find("preset-1"), std::string::npos);
  g_free(label);
  g_list_free_full(items, g_object_unref);

  // The second delete finds nothing and must still succeed with a null answer.
  for (int i = 0; i < 2; ++i) {
    auto removed = c.call("delete_preset_secret", {{"id", "preset-1"}});
    ASSERT_TRUE(removed) << removed.error();
    EXPECT_TRUE(answerJson(removed.value()).is_null());
  }
  EXPECT_EQ(c.read("preset-1"), "");
  EXPECT_EQ(g_list_length(itemsFor("preset-1")), 0u);
  EXPECT_TRUE(c.read("preset_2") == first) << "deleting one preset touched another";
  ASSERT_TRUE(c.call("delete_preset_secret", {{"id", "preset_2"}}));
}

TEST(SecretService, DataThatIsNotTextIsRefusedOnRead) {
  // Written by another program under the same attributes.
  static const SecretSchema schema = {"org.example.Other",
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
  // Stored under a different schema name; matching ignores the name, so the preset commands still
  // find it.
  SecretValue* value = secret_value_new("\xff\xfe\x00", 3, "application/octet-stream");
  GError* error = nullptr;
  ASSERT_TRUE(secret_password_store_binary_sync(
      &schema, SECRET_COLLECTION_DEFAULT, "binary", value, nullptr, &error, "service",
      platform::kPresetSecretService, "account", "binary", nullptr));
  secret_value_unref(value);
  Commands c;
  // The read is refused with the encoding text rather than returning the bytes.
  EXPECT_EQ(c.read("binary"), "failed: 密钥编码异常");
  ASSERT_TRUE(c.call("delete_preset_secret", {{"id", "binary"}}));
}

// Run where no Secret Service can be reached: every command fails with the keyring text, and
// nothing is kept anywhere instead.
TEST(NoSecretService, EveryCallFailsWithTheKeyringText) {
  Commands c;
  const std::string prefix = "无法访问系统密钥环（";
  const std::string suffix = "），请解锁后重试";
  // All three commands are tried, and each must fail the same way.
  const Reply replies[] = {
      c.call("write_preset_secret", {{"id", "p"}, {"key", "k"}}),
      c.call("read_preset_secret", {{"id", "p"}}),
      c.call("delete_preset_secret", {{"id", "p"}}),
  };
  for (const auto& reply : replies) {
    ASSERT_FALSE(reply);
    EXPECT_TRUE(reply.error().starts_with(prefix) && reply.error().ends_with(suffix))
        << reply.error();
    const std::string code =
        reply.error().substr(prefix.size(), reply.error().size() - prefix.size() - suffix.size());
    EXPECT_EQ(code.find_first_not_of("-0123456789"), std::string::npos) << reply.error();
  }
}

}  // namespace
}  // namespace quillo::dispatch
