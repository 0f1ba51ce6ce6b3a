/*
 * Tests HttpClient::download, which streams a response body into a file and reports through three
 * callbacks: progress, success or error. The fixture's start helper records each callback into a
 * Run. Each test then waits on the test clock until the run has ended before checking the file and
 * the recorded values.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/http/HttpError.h"
#include "tests/http/HttpFixture.h"

using zvtest::FixtureReply;

namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string payload(std::size_t size) {
    std::string bytes;
    // Bytes follow i × 31 mod 256, so a lost, repeated or misplaced chunk changes the content; for
    // example byte 9 is 279 mod 256 = 23.
    for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>(i * 31 % 256));
    return bytes;
}

}  // namespace

class DownloadTest : public HttpTest {
  protected:
    struct Run {
        bool succeeded = false;
        std::optional<foundation::Error> error;
        std::int64_t done = 0;
        std::int64_t total = 0;
        bool progressOnMain = true;
        // Only the success or error callback ends a run; progress alone does not.
        bool ended() const { return succeeded || error.has_value(); }
    };

    std::shared_ptr<http::Task> start(const std::string& path, const std::filesystem::path& file,
                                      Run& run) {
        // The callbacks capture run by reference, so run must outlive the task; each test keeps it
        // on its stack until the run has ended.
        return client.download(
            server.url(path), file,
            [&run](std::int64_t done, std::int64_t total) {
                run.done = done;
                run.total = total;
                // Once any progress call arrives off the main thread, &= keeps the flag false.
                run.progressOnMain &= foundation::RunLoop::main().isCurrentThread();
            },
            [&run] { run.succeeded = true; },
            [&run](const foundation::Error& e) { run.error = e; });
    }

    http::HttpClient client;
};

TEST_F(DownloadTest, StreamsTheBodyIntoATruncatedFileWithProgress) {
    const std::string bytes = payload(500'000);
    server.on("GET", "/v/clip.mp4", FixtureReply::text(bytes, "video/mp4"));
    const auto file = home.path() / "clip.mp4";
    // The file starts longer than the body, so reading back exactly the body shows the download
    // truncates it rather than writing over its start.
    std::ofstream(file) << std::string(900'000, 'o');  // longer than the download

    Run run;
    start("/v/clip.mp4", file, run);
    ASSERT_TRUE(time.waitFor([&] { return run.ended(); }));
    ASSERT_TRUE(run.succeeded) << run.error->text;
    EXPECT_EQ(readFile(file), bytes);
    EXPECT_EQ(run.done, 500'000);
    EXPECT_EQ(run.total, 500'000);
    EXPECT_TRUE(run.progressOnMain);
}

TEST_F(DownloadTest, StatusOutsideSuccessFailsAndLeavesTheBodyInTheFile) {
    server.on("GET", "/gone", FixtureReply::text("not here", "text/plain", 404));
    const auto file = home.path() / "gone";
    Run run;
    start("/gone", file, run);
    ASSERT_TRUE(time.waitFor([&] { return run.ended(); }));
    ASSERT_TRUE(run.error);
    EXPECT_EQ(run.error->code, http::kErrorBadServerResponse);
    EXPECT_EQ(run.error->httpStatus, 404);
    // A 404 still leaves its body in the file while failing with bad server response and the
    // status.
    EXPECT_EQ(readFile(file), "not here");
}

TEST_F(DownloadTest, CancelStopsMidwayAndKeepsWhatArrived) {
    const std::string bytes = payload(200'000);
    FixtureReply reply = FixtureReply::text(bytes, "audio/amr");
    // The server sends the first 50,000 bytes and then holds the rest until releaseStalled.
    reply.stallAfterBytes = 50'000;
    server.on("GET", "/a.amr", reply);
    const auto file = home.path() / "a.amr";

    Run run;
    auto task = start("/a.amr", file, run);
    // At the stall point, progress already reports the full 200,000-byte total.
    ASSERT_TRUE(time.waitFor([&] { return run.done >= 50'000; }));
    EXPECT_EQ(run.total, 200'000);
    task->cancel();
    ASSERT_TRUE(time.waitFor([&] { return run.ended(); }));
    // Released only after the run has ended, so the held bytes arrive after the cancel has taken
    // effect.
    server.releaseStalled();
    ASSERT_TRUE(run.error);
    EXPECT_EQ(run.error->code, http::kErrorCancelled);
    // The file keeps exactly the bytes that arrived before the cancel.
    EXPECT_EQ(readFile(file), bytes.substr(0, 50'000));
}

TEST_F(DownloadTest, FileThatCannotBeCreatedFails) {
    server.on("GET", "/x", FixtureReply::text("x", "text/plain"));
    Run run;
    start("/x", home.path() / "no-such-dir" / "x", run);
    ASSERT_TRUE(time.waitFor([&] { return run.ended(); }));
    ASSERT_TRUE(run.error);
    EXPECT_EQ(run.error->code, http::kErrorCannotCreateFile);
    // A file that cannot be created fails before any request reaches the server.
    EXPECT_TRUE(server.requests().empty());
}
