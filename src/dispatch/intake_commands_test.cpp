/*
 * Exercises the intake commands through the CommandHarness helpers `call` and `json`, asserting
 * exact reply values and exact error wording. Argument checks report a path into nested records,
 * and check commands answer null or a message. Read versions are cached under an id until
 * `release_versions` or a window close drops them. Comparisons can name cached lines by id, big
 * arguments are not taken from the caller, and slim text records hand out their lines by range.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "dispatch/commands.h"
#include "dispatch/test_executor.h"

namespace quillo::dispatch {
namespace {

// Mixes gtest's fixture with CommandHarness, whose `call`, `json` and `dispatcher` members the
// TEST_F bodies below use directly.
struct IntakeCommands : ::testing::Test, CommandHarness {};

TEST_F(IntakeCommands, NestedRecordsAreCheckedWithTheDispatcherWording) {
  // Each case pairs a command and its arguments with the full refusal text: errors inside a nested
  // value name a path such as items[0] or stub.formatLabel after the argument, while a missing
  // top-level key gets the shorter "missing required key" wording.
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
    // SCOPED_TRACE labels any failure with the case's reason, since all cases share one loop.
    SCOPED_TRACE(c.reason);
    auto reply = call(c.command, c.args);
    // ASSERT returns from the whole test, so a case that unexpectedly succeeds ends the loop
    // instead of calling error() on an ok reply.
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), c.error);
  }
}

TEST_F(IntakeCommands, ChecksAnswerNullOrTheirMessage) {
  // An accepted name answers JSON null; a refused one answers its message as a string.
  EXPECT_EQ(json(call("check_file_name", {{"name", "a.txt"}})), nullptr);
  EXPECT_EQ(json(call("check_file_name", {{"name", "a.zip"}})),
            "「a.zip」是压缩包，请解压后选择其中的文件。");
  // Two records of the text family that differ in name and in whether `lines` is present still
  // pass the family check, which answers null.
  const Json versions =
      Json::array({{{"name", "data.yml"},
                    {"family", "text"},
                    {"formatLabel", "YAML"},
                    {"lines", Json::array()}},
                   {{"name", "config.yaml"}, {"family", "text"}, {"formatLabel", "YAML"}}});
  EXPECT_EQ(json(call("check_same_family", {{"items", versions}})), nullptr);
  // The name has no extension, so family, label and imageMime all come from the given mime.
  EXPECT_EQ(json(call("classify_file", {{"name", "scan"}, {"mime", "image/png"}})),
            Json::parse(R"({"family":"image","label":"图片","imageMime":"image/png"})"));
  // Bytes are passed as a JSON array of integers, and the answer is the sniffed mime string.
  EXPECT_EQ(json(call("sniff_file_type", {{"bytes", Json::array({37, 80, 68, 70, 45})}})),
            "application/pdf");
}

TEST_F(IntakeCommands, VersionBytesStayInTheCacheUntilReleased) {
  const auto path = std::filesystem::path(QUILLO_FIXTURE_DIR) / "intake/plain.docx";
  auto read = call("read_version", {{"path", path.string()}});
  ASSERT_TRUE(read.ok()) << read.error();
  // The id in the read answer is the only handle later calls use to reach the cached file.
  const std::string id = json(read)["id"];
  EXPECT_EQ(json(read)["lines"], Json::array({"第一段", "second paragraph"}));

  auto file = call("read_version_file", {{"id", id}});
  ASSERT_TRUE(file.ok());
  // read_version_file answers a Bytes value rather than JSON, holding the whole file, so its size
  // equals the size on disk.
  EXPECT_EQ(std::get<Bytes>(file.value()).data.size(), std::filesystem::file_size(path));

  // The answer counts the ids actually dropped; the unknown id is skipped without failing, so the
  // count is 1.
  EXPECT_EQ(json(call("release_versions", {{"ids", Json::array({id, "ver-unknown"})}})), 1);
  auto gone = call("read_version_file", {{"id", id}});
  ASSERT_FALSE(gone.ok());
  // A released id is refused with a message that names it.
  EXPECT_EQ(gone.error(), "版本「" + id + "」的文件已释放");

  // Raw bytes travel as an object with a `$bytes` key; with an image platform type, bytes that do
  // not decode as an image fail the read and the message names the file.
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
  // Builds its own dispatcher over default host services outside the fixture, so the window
  // tagging and release are seen through the public calls only.
  Dispatcher dispatcher{buildCommandTable({}), executor};
  auto readAs = [&](const std::string& window) {
    Json args = {{"name", "note.txt"}, {"bytes", {{"$bytes", "aGk="}}}};
    // kCallerWindowKey tags the read with the window that made it; releaseWindowDocuments later
    // selects by this tag.
    args[kCallerWindowKey] = window;
    auto reply = dispatcher.callNow("read_version_bytes", args);
    // The guard keeps error() from being called on an ok reply.
    EXPECT_TRUE(reply.ok()) << (reply.ok() ? "" : reply.error());
    return answerJson(reply.value()).at("id").get<std::string>();
  };
  const std::string mine = readAs("compare-7");
  const std::string other = readAs("main");

  // Only versions read under "compare-7" are dropped; the one read under "main" must still be
  // served.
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

  // The left side is given once with its lines spelled out and once by id with heldLines, and both
  // alignments must match.
  auto byLines = call("align_versions",
                      {{"left", {{"id", id}, {"lines", version.at("lines")}}}, {"right", other}});
  auto byId =
      call("align_versions", {{"left", {{"id", id}, {"heldLines", true}}}, {"right", other}});
  ASSERT_TRUE(byLines.ok() && byId.ok());
  EXPECT_EQ(json(byId), json(byLines));
  // The right side's lines differ, so a non-empty change list shows the held lines were really
  // used.
  EXPECT_FALSE(json(byId).at("changes").empty());

  // Lines given win over the held ones; without either a side is empty, as before.
  auto given = call("align_versions",
                    {{"left", {{"id", id}, {"heldLines", true}, {"lines", other.at("lines")}}},
                     {"right", other}});
  // The given lines equal the right side's, so no change proves they were used instead of the held
  // ones.
  EXPECT_TRUE(json(given).at("changes").empty());

  ASSERT_TRUE(call("release_versions", {{"ids", Json::array({id})}}).ok());
  auto released =
      call("build_overview",
           {{"versions", Json::array({{{"id", id}, {"heldLines", true}}, other, other})},
            {"baseId", id}});
  ASSERT_FALSE(released.ok());
  // A heldLines reference to a released id fails with kLinesNotHeld and also carries
  // kLinesNotHeldCode, which lets a caller tell this case apart.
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
  // A copy taken before the calls, compared afterwards to show neither call emptied or changed the
  // caller's arguments.
  const Json before = args;
  auto direct = call("align_versions", args);
  ASSERT_TRUE(direct.ok()) << direct.error();
  EXPECT_EQ(args, before);
  // Two two-line versions sharing their first line align into two rows with a single change.
  EXPECT_EQ(json(direct).at("rows").size(), 2U);
  EXPECT_EQ(json(direct).at("changes").size(), 1U);

  std::optional<Reply> queued;
  // The assert right after requires the callback to have run before `call` returns.
  dispatcher.call("align_versions", args, [&](Reply reply) { queued = std::move(reply); });
  ASSERT_TRUE(queued.has_value() && queued->ok());
  EXPECT_EQ(json(*queued), json(direct));
  EXPECT_EQ(args, before);
}

// A text read with `linesUpTo` travels with its line count and first lines only; the others
// come by range from the held list, clipped to it, until the version is released.
TEST_F(IntakeCommands, TextLinesTravelByRangeWhenTheRecordIsSlim) {
  // 250 newline-ended lines split into 251 lines, the last one empty, as expectedAll spells out.
  std::string text;
  for (int i = 0; i < 250; ++i) text += "line " + std::to_string(i) + "\n";
  // The text's chars become a JSON integer array, the plain form of the `bytes` argument.
  const Json bytes(std::vector<int>(text.begin(), text.end()));
  const Json expectedAll = [&] {
    Json all = Json::array();
    for (int i = 0; i < 250; ++i) all.push_back("line " + std::to_string(i));
    all.push_back("");
    return all;
  }();

  auto full = call("read_version_bytes", {{"name", "a.md"}, {"bytes", bytes}});
  ASSERT_TRUE(full.ok()) << full.error();
  EXPECT_EQ(json(full)["lineCount"], 251);
  EXPECT_EQ(json(full)["lines"], expectedAll);

  auto slim = call("read_version_bytes", {{"name", "b.md"}, {"bytes", bytes}, {"linesUpTo", 3}});
  ASSERT_TRUE(slim.ok()) << slim.error();
  EXPECT_EQ(json(slim)["lineCount"], 251);
  EXPECT_EQ(json(slim)["lines"], Json::array({"line 0", "line 1", "line 2"}));
  const std::string id = json(slim)["id"];

  // Fetches a range from the cached list of the slim read; a failed call gives null JSON so the
  // comparison fails visibly.
  const auto range = [&](std::uint64_t from, std::uint64_t count) {
    auto reply = call("version_lines", {{"id", id}, {"from", from}, {"count", count}});
    EXPECT_TRUE(reply.ok()) << reply.error();
    return reply.ok() ? json(reply).at("lines") : Json();
  };
  // Half-open slice of the expected lines, [from, to).
  const auto slice = [&](std::size_t from, std::size_t to) {
    return Json(std::vector<Json>(expectedAll.begin() + from, expectedAll.begin() + to));
  };
  EXPECT_EQ(range(0, 251), expectedAll);
  EXPECT_EQ(range(200, 10), slice(200, 210));
  EXPECT_EQ(range(245, 100), slice(245, 251));  // clipped at the end
  // A start equal to lineCount gives an empty list rather than an error.
  EXPECT_EQ(range(251, 5), Json::array());
  // A start and count both far beyond the list still answer an empty list.
  EXPECT_EQ(range(9999999999ULL, 9999999999ULL), Json::array());
  // A zero count gives an empty list even inside the range.
  EXPECT_EQ(range(3, 0), Json::array());

  // A Word record keeps its lines beside its paragraphs; a pasted text carries its count too.
  const auto docx = std::filesystem::path(QUILLO_FIXTURE_DIR) / "intake/plain.docx";
  // For the Word record linesUpTo 1 still leaves more than one line in place, and lineCount
  // matches the lines carried.
  auto word = call("read_version", {{"path", docx.string()}, {"linesUpTo", 1}});
  ASSERT_TRUE(word.ok()) << word.error();
  ASSERT_GT(json(word)["lines"].size(), 1U);
  EXPECT_EQ(json(word)["lineCount"], json(word)["lines"].size());
  // "a\nb" has no trailing newline, so it counts 2 lines, unlike the 251 above where the final
  // newline adds an empty line.
  auto pasted = call("pasted_text_version", {{"text", "a\nb"}, {"letter", "A"}});
  ASSERT_TRUE(pasted.ok()) << pasted.error();
  EXPECT_EQ(json(pasted)["lineCount"], 2);

  // Both `from` and `count` are required keys.
  auto missing = call("version_lines", {{"id", id}, {"from", 0}});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "command version_lines missing required key count");
  // A negative start is refused as an argument.
  auto negative = call("version_lines", {{"id", id}, {"from", -1}, {"count", 2}});
  EXPECT_FALSE(negative.ok());

  ASSERT_TRUE(call("release_versions", {{"ids", Json::array({id})}}).ok());
  // A released id and one never read get the same kLinesNotHeld refusal and code.
  for (const std::string& gone : {id, std::string("never-read")}) {
    auto refused = call("version_lines", {{"id", gone}, {"from", 0}, {"count", 1}});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), kLinesNotHeld);
    EXPECT_EQ(refused.errorCode(), kLinesNotHeldCode);
  }
}

}  // namespace
}  // namespace quillo::dispatch
