/*
 * Drives the PDF commands through the command harness. Each fixture test first reads a drawn
 * two-page text PDF as a version, then renders, compares or re-reads its pages by id, checking the
 * answers and the pictures left on the served-image route. Refusals are table-driven and compared
 * by exact message. A separate test runs a scanned read on its own thread to check ticket progress
 * events and cancellation. Pictures served to the "main" window are released at the end of each
 * test that makes them.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "core/pdf/read_pages.h"
#include "core/pdf/test_pdfs.h"
#include "dispatch/commands.h"
#include "dispatch/read_tickets.h"
#include "dispatch/served_images.h"
#include "dispatch/test_executor.h"

namespace quillo::dispatch {
namespace {

// Fixture mixing gtest with the command harness, so call and answerJson come from CommandHarness
// and each test reads its own version.
struct PdfCommands : ::testing::Test, CommandHarness {
  // Reads a two-page text PDF as a version; answers its id.
  std::string readVersion() {
    // Each lambda draws one page; the second page's distinct text lets read_pdf_page show which
    // page was read.
    const auto bytes = pdf::testing::drawPdf(
        {[](cairo_t* cr) { pdf::testing::showText(cr, 72, 100, "First page"); },
         [](cairo_t* cr) { pdf::testing::showText(cr, 72, 100, "Second page"); }});
    // The bytes travel as a plain JSON array of integers, one per byte.
    auto reply =
        call("read_version_bytes",
             {{"name", "two.pdf"}, {"bytes", Json(std::vector<int>(bytes.begin(), bytes.end()))}});
    // error() is read only on a failed reply, hence the conditional.
    EXPECT_TRUE(reply.ok()) << (reply.ok() ? "" : reply.error());
    const Json record = answerJson(reply.value());
    EXPECT_EQ(record["family"], "pdf");
    EXPECT_EQ(record["pages"].size(), 2u);
    return record["id"].get<std::string>();
  }

  // Reads width and height from a PNG header: after the eight-byte signature and the IHDR chunk's
  // length and type, the width sits big-endian at offset 16 and the height at 20, so at least 24
  // bytes are needed.
  static std::pair<std::uint32_t, std::uint32_t> pngSize(const std::vector<std::uint8_t>& png) {
    EXPECT_GE(png.size(), 24u);
    // Bytes 1 to 3 of the PNG signature spell "PNG"; byte 0 is skipped.
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    // Assembles four bytes most significant first; for example bytes 0, 0, 4, 226 give 1024 + 226
    // = 1250.
    auto be32 = [&](std::size_t at) {
      return (std::uint32_t{png[at]} << 24) | (std::uint32_t{png[at + 1]} << 16) |
             (std::uint32_t{png[at + 2]} << 8) | png[at + 3];
    };
    return {be32(16), be32(20)};
  }
};

// Pages are zero-based, so page 1 is the second page.
TEST_F(PdfCommands, PagesAreDrawnAtTheRequestedWidth) {
  const std::string id = readVersion();
  auto page =
      call("render_pdf_page", {{"id", id}, {"page", 1}, {"width", 1250}, {"$window", "main"}});
  ASSERT_TRUE(page.ok()) << page.error();
  const Json answer = answerJson(page.value());
  // US Letter at 1250 / 612 pixels per point.
  EXPECT_EQ(answer["width"], 1250);
  // 792 points × 1250 / 612 = 1617.6, which the answer rounds to 1618.
  EXPECT_EQ(answer["height"], 1618);
  // The picture itself is served by path, not sent in the answer.
  const auto served = servedImage(answer["path"].get<std::string>());
  ASSERT_TRUE(served.has_value());
  EXPECT_EQ(served->contentType, "image/png");
  EXPECT_EQ(pngSize(*served->bytes), (std::pair<std::uint32_t, std::uint32_t>{1250, 1618}));
  // Releasing the window's images removes the path, as the next check confirms.
  releaseWindowImages("main");
  EXPECT_FALSE(servedImage(answer["path"].get<std::string>()).has_value());

  auto thumbnail = call("version_thumbnail", {{"id", id}});
  ASSERT_TRUE(thumbnail.ok());
  // The thumbnail comes back as raw PNG bytes rather than JSON, 180 pixels wide.
  EXPECT_EQ(pngSize(std::get<Bytes>(thumbnail.value()).data).first, 180u);
}

TEST_F(PdfCommands, TwoPagesComparedAtTheCheckScaleServeTheirDifferencePicture) {
  const std::string id = readVersion();
  const auto compare = [&](int leftPage, int rightPage) {
    auto reply = call("compare_pdf_page_pixels", {{"left", id},
                                                  {"leftPage", leftPage},
                                                  {"right", id},
                                                  {"rightPage", rightPage},
                                                  {"$window", "main"}});
    EXPECT_TRUE(reply.ok()) << (reply.ok() ? "" : reply.error());
    return reply.ok() ? answerJson(reply.value()) : Json();
  };
  // Page 0 against itself must match exactly; page 0 against page 1, both the same size, must
  // differ in some pixels but under 5%.
  const Json same = compare(0, 0);
  // US Letter at 1.5 pixels per point.
  EXPECT_EQ(same["width"], 918);
  EXPECT_EQ(same["height"], 1188);
  EXPECT_EQ(same["changedPixels"], 0);
  EXPECT_EQ(same["share"], "0%");

  const Json other = compare(0, 1);
  EXPECT_GT(other["changedPixels"].get<std::uint64_t>(), 0u);
  // The two pages differ only in a short line of text, so the changed share stays small.
  EXPECT_LT(other["diffPercent"].get<double>(), 5.0);
  const auto served = servedImage(other["diffImage"].get<std::string>());
  ASSERT_TRUE(served.has_value());
  EXPECT_EQ(served->contentType, "image/png");
  // The difference picture covers the whole canvas, the same 918 × 1188 as the rendered pages.
  EXPECT_EQ(pngSize(*served->bytes), (std::pair<std::uint32_t, std::uint32_t>{918, 1188}));
  releaseWindowImages("main");
}

TEST_F(PdfCommands, OnePageReadAgain) {
  const std::string id = readVersion();
  auto reply = call("read_pdf_page", {{"id", id}, {"page", 1}});
  ASSERT_TRUE(reply.ok()) << reply.error();
  const Json answer = answerJson(reply.value());
  // read_pdf_page answers the read lines under "page" and the positioned text blocks under
  // "layout".
  EXPECT_EQ(answer["page"], Json::parse(R"({"lines":["Second page"]})"));
  ASSERT_EQ(answer["layout"].size(), 1u);
  EXPECT_EQ(answer["layout"][0]["text"], "Second page");
}

TEST_F(PdfCommands, Refusals) {
  const std::string id = readVersion();
  // A page index past the end gets the same general read failure as an unreadable file, not a
  // range message; only width has its own argument error, naming the 1 to 3000 range.
  const std::string general =
      "无法读取「two.pdf」的 PDF 正文，请确认文件可打开，或重新导出 PDF 后重试";
  // Each case carries its reason for SCOPED_TRACE, so a failing case is named in the output.
  const struct {
    const char* why;
    const char* command;
    Json args;
    std::string error;
  } cases[] = {
      {"page past the end", "render_pdf_page", {{"id", id}, {"page", 2}, {"width", 180}}, general},
      {"page past the end", "read_pdf_page", {{"id", id}, {"page", 7}}, general},
      {"no width",
       "render_pdf_page",
       {{"id", id}, {"page", 0}, {"width", 0}},
       "invalid args `width` for command `render_pdf_page`: expected 1 to 3000 pixels"},
      {"left page past the end",
       "compare_pdf_page_pixels",
       {{"left", id}, {"leftPage", 2}, {"right", id}, {"rightPage", 0}},
       general},
      {"right version released",
       "compare_pdf_page_pixels",
       {{"left", id}, {"leftPage", 0}, {"right", "ver-gone"}, {"rightPage", 0}},
       "版本「ver-gone」的文件已释放"},
      {"released",
       "read_pdf_page",
       {{"id", "ver-gone"}, {"page", 0}},
       "版本「ver-gone」的文件已释放"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto reply = call(c.command, c.args);
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), c.error);
  }
}

// A read under a ticket tells its page's progress by events naming the ticket; giving it up
// by the ticket ends it before its next page, and the recognition queue is free again.
TEST(ReadTickets, ProgressNamesTheTicketAndCancellingEndsTheRead) {
  // events is filled from the reading thread through emitEvent and read by the test thread, so
  // every access takes the mutex.
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<Json> events;
  HostServices host;
  host.emitEvent = [&](const std::string& name, const Json& payload) {
    std::lock_guard lock(mutex);
    // Only progress events are kept, but arrived is notified for any event.
    if (name == kReadProgressEvent) events.push_back(payload);
    arrived.notify_all();
  };
  ImmediateExecutor executor;
  Dispatcher dispatcher(buildCommandTable(host), executor);
  // Each page is a picture of text, so reading it needs recognition and reports progress page by
  // page.
  auto scannedPage = [](cairo_t* cr) {
    pdf::testing::pasteTextPicture(cr, 0, 0, pdf::testing::kPageWidth, 160, {"Scanned words"}, 24);
  };
  const auto bytes = pdf::testing::drawPdf({scannedPage, scannedPage});
  const Json args = {{"name", "scan.pdf"},
                     {"bytes", Json(std::vector<int>(bytes.begin(), bytes.end()))},
                     {"read", "ticket-1"},
                     {"$window", "main"}};
  // The read runs on its own thread so the test thread can cancel it while it is still working.
  auto reading = std::async(std::launch::async,
                            [&] { return dispatcher.callNow("read_version_bytes", args); });
  {
    std::unique_lock lock(mutex);
    // Waits up to 120 seconds for the first progress event, proving the read is under way before
    // it is cancelled.
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(120), [&] { return !events.empty(); }));
  }
  // cancel_read answers true while the ticket names a running read.
  EXPECT_EQ(answerJson(dispatcher.callNow("cancel_read", {{"read", "ticket-1"}}).value()),
            Json(true));
  const Reply answer = reading.get();
  ASSERT_FALSE(answer.ok());
  EXPECT_NE(answer.error().find(pdf::kReadCancelled), std::string::npos) << answer.error();
  {
    std::lock_guard lock(mutex);
    // Exactly two events: progress for page 1 of 2, then a final one whose text is null; no event
    // for page 2 shows the read stopped before it.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (Json{{"read", "ticket-1"}, {"text", "正在识别「scan.pdf」第 1 / 2 页"}}));
    EXPECT_EQ(events[1], (Json{{"read", "ticket-1"}, {"text", nullptr}}));
  }
  // The read is over: its ticket names nothing any more.
  EXPECT_EQ(answerJson(dispatcher.callNow("cancel_read", {{"read", "ticket-1"}}).value()),
            Json(false));
}

}  // namespace
}  // namespace quillo::dispatch
