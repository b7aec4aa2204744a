#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "dispatch/commands.h"
#include "dispatch/test_executor.h"

namespace quillo::dispatch {
namespace {

struct IntakeCommands : ::testing::Test, CommandHarness {};

TEST_F(IntakeCommands, NestedRecordsAreCheckedWithTheDispatcherWording) {
  const struct {
    const char* reason;
    const char* command;
    Json args;
    const char* error;
  } cases[] = {
      {"item without family",
       "check_same_family",
       {{"items", Json::array({{{"name", "a"}}})}},
       "invalid args `items` for command `check_same_family`: items[0]: missing field `family`"},
      {"item not a record",
       "check_same_family",
       {{"items", Json::array({"a.md"})}},
       "invalid args `items` for command `check_same_family`: items[0]: invalid type: string "
       "\"a.md\", expected a map"},
      {"label not a string",
       "picker_extensions",
       {{"stub", {{"name", "a"}, {"family", "text"}, {"formatLabel", 3}}}},
       "invalid args `stub` for command `picker_extensions`: stub.formatLabel: invalid type: "
       "integer `3`, expected a string"},
      {"bytes missing",
       "read_version_bytes",
       {{"name", "a.txt"}},
       "command read_version_bytes missing required key bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    auto reply = call(c.command, c.args);
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), c.error);
  }
}

TEST_F(IntakeCommands, ChecksAnswerNullOrTheirMessage) {
  EXPECT_EQ(json(call("check_file_name", {{"name", "a.txt"}})), nullptr);
  EXPECT_EQ(json(call("check_file_name", {{"name", "a.zip"}})),
            "「a.zip」是压缩包，请解压后选择其中的文件。");
  const Json versions =
      Json::array({{{"name", "data.yml"},
                    {"family", "text"},
                    {"formatLabel", "YAML"},
                    {"lines", Json::array()}},
                   {{"name", "config.yaml"}, {"family", "text"}, {"formatLabel", "YAML"}}});
  EXPECT_EQ(json(call("check_same_family", {{"items", versions}})), nullptr);
  EXPECT_EQ(json(call("classify_file", {{"name", "scan"}, {"mime", "image/png"}})),
            Json::parse(R"({"family":"image","label":"图片","imageMime":"image/png"})"));
  EXPECT_EQ(json(call("sniff_file_type", {{"bytes", Json::array({37, 80, 68, 70, 45})}})),
            "application/pdf");
}

TEST_F(IntakeCommands, VersionBytesStayInTheCacheUntilReleased) {
  const auto path = std::filesystem::path(QUILLO_FIXTURE_DIR) / "intake/plain.docx";
  auto read = call("read_version", {{"path", path.string()}});
  ASSERT_TRUE(read.ok()) << read.error();
  const std::string id = json(read)["id"];
  EXPECT_EQ(json(read)["lines"], Json::array({"第一段", "second paragraph"}));

  auto file = call("read_version_file", {{"id", id}});
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(std::get<Bytes>(file.value()).data.size(), std::filesystem::file_size(path));

  EXPECT_EQ(json(call("release_versions", {{"ids", Json::array({id, "ver-unknown"})}})), 1);
  auto gone = call("read_version_file", {{"id", id}});
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error(), "版本「" + id + "」的文件已释放");

  auto pasted = call(
      "read_version_bytes",
      {{"name", "粘贴图片.png"}, {"platformType", "image/png"}, {"bytes", {{"$bytes", "AAAA"}}}});
  ASSERT_FALSE(pasted.ok());
  EXPECT_EQ(pasted.error(), "「粘贴图片.png」无法解码为图片，请确认格式受支持且文件完整。");
}

}  // namespace
}  // namespace quillo::dispatch

namespace quillo::dispatch {
namespace {

TEST(IntakeWindowDocuments, ClosingAWindowReleasesOnlyTheFilesItRead) {
  ImmediateExecutor executor;
  Dispatcher dispatcher{buildCommandTable({}), executor};
  auto readAs = [&](const std::string& window) {
    Json args = {{"name", "note.txt"}, {"bytes", {{"$bytes", "aGk="}}}};
    args[kCallerWindowKey] = window;
    auto reply = dispatcher.callNow("read_version_bytes", args);
    EXPECT_TRUE(reply.ok()) << (reply.ok() ? "" : reply.error());
    return answerJson(reply.value()).at("id").get<std::string>();
  };
  const std::string mine = readAs("compare-7");
  const std::string other = readAs("main");

  releaseWindowDocuments("compare-7");

  auto gone = dispatcher.callNow("read_version_file", {{"id", mine}});
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error(), "版本「" + mine + "」的文件已释放");
  EXPECT_TRUE(dispatcher.callNow("read_version_file", {{"id", other}}).ok());
}

TEST_F(IntakeCommands, ComparisonsNameHeldVersionsByIdUntilReleased) {
  const auto path = std::filesystem::path(QUILLO_FIXTURE_DIR) / "intake/plain.docx";
  auto read = call("read_version", {{"path", path.string()}});
  ASSERT_TRUE(read.ok()) << read.error();
  const Json& version = json(read);
  const std::string id = version.at("id").get<std::string>();
  const Json other = {{"id", "pasted"}, {"lines", Json::array({"something else"})}};

  auto byLines = call("align_versions",
                      {{"left", {{"id", id}, {"lines", version.at("lines")}}}, {"right", other}});
  auto byId =
      call("align_versions", {{"left", {{"id", id}, {"heldLines", true}}}, {"right", other}});
  ASSERT_TRUE(byLines.ok() && byId.ok());
  EXPECT_EQ(json(byId), json(byLines));
  EXPECT_FALSE(json(byId).at("changes").empty());

  // Lines given win over the held ones; without either a side is empty, as before.
  auto given = call("align_versions",
                    {{"left", {{"id", id}, {"heldLines", true}, {"lines", other.at("lines")}}},
                     {"right", other}});
  EXPECT_TRUE(json(given).at("changes").empty());

  ASSERT_TRUE(call("release_versions", {{"ids", Json::array({id})}}).ok());
  auto released =
      call("build_overview",
           {{"versions", Json::array({{{"id", id}, {"heldLines", true}}, other, other})},
            {"baseId", id}});
  ASSERT_FALSE(released.ok());
  EXPECT_EQ(released.error(), kLinesNotHeld);
  EXPECT_EQ(released.errorCode(), kLinesNotHeldCode);
  // Other refusals carry no code: the UI shows them.
  auto bad = call("align_versions", {{"left", {{"id", 5}}}, {"right", other}});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.errorCode(), "");
}

// Commands move big values out of the arguments they are given: a call through the dispatcher
// hands over its own, and callNow works on a copy, so the caller's value stays whole.
TEST_F(IntakeCommands, CommandsTakeOnlyTheCallsOwnArguments) {
  const Json args = {{"left", {{"id", "L"}, {"lines", Json::array({"a", "b"})}}},
                     {"right", {{"id", "R"}, {"lines", Json::array({"a", "c"})}}}};
  const Json before = args;
  auto direct = call("align_versions", args);
  ASSERT_TRUE(direct.ok()) << direct.error();
  EXPECT_EQ(args, before);
  EXPECT_EQ(json(direct).at("rows").size(), 2U);
  EXPECT_EQ(json(direct).at("changes").size(), 1U);

  std::optional<Reply> queued;
  dispatcher.call("align_versions", args, [&](Reply reply) { queued = std::move(reply); });
  ASSERT_TRUE(queued.has_value() && queued->ok());
  EXPECT_EQ(json(*queued), json(direct));
  EXPECT_EQ(args, before);
}

}  // namespace
}  // namespace quillo::dispatch
