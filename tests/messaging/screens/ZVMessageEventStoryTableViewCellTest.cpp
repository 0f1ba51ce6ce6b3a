// The story row: page count, cover and reuse.
#include <gtest/gtest.h>

#include "messaging/screens/ZVMessageEventStoryTableViewCell.h"
#include "tests/messaging/screens/MessageRowsTestSupport.h"

namespace rowstest {
namespace {

using ZVMessageEventStoryTableViewCellTest = MessageRowsTest;

// Each case pairs a page count with the label text the row must show. Positive counts read as the
// number followed by "P", and zero or negative counts leave the label empty, so 6 gives "6P" while
// -3 gives "".
TEST_F(ZVMessageEventStoryTableViewCellTest, PageCountReadsAsPages) {
    const std::pair<long long, std::string> cases[] = {{6, "6P"}, {1, "1P"}, {0, ""}, {-3, ""}};
    for (const auto& [pages, text] : cases) {
        // Each case gets a fresh message and a fresh screen, so no label text from an earlier case
        // can carry into the next.
        auto m = received<ZVEventStoryMessage>();
        m->pageCount = pages;
        auto& screen = show({storyRow(m)});
        EXPECT_EQ(screen.cellAs<ZVMessageEventStoryTableViewCell>(0)->labelPageCount()->text(),
                  text);
    }
}

TEST_F(ZVMessageEventStoryTableViewCellTest, CoverIsTheThumbnailAfterThePlaceholder) {
    // The server holds the "@!300-300" thumbnail request until releaseStalled, so the cell stays
    // on its placeholder while the request is out.
    stallImage("/img/cover.png@!300-300");
    auto m = received<ZVEventStoryMessage>();
    m->resourceUrl = imageUrl("cover.png");
    auto& screen = show({storyRow(m)});
    auto cell = screen.cellAs<ZVMessageEventStoryTableViewCell>(0);
    ASSERT_TRUE(waitFor([&] { return !server.requests("/img/cover.png@!300-300").empty(); }));
    EXPECT_EQ(cell->pictureView()->image(), gfx::Image::named("pic_placeholder"));

    // Reuse cancels the download: the late cover never lands.
    cell->prepareForReuse();
    // prepareForReuse empties the picture at once, and it stays empty even after the held
    // thumbnail is released and half a second passes.
    EXPECT_FALSE(cell->pictureView()->image());
    server.releaseStalled();
    time.waitFor([] { return false; }, 0.5);
    EXPECT_FALSE(cell->pictureView()->image());

    // Without a cover address the placeholder stays.
    auto bare = received<ZVEventStoryMessage>();
    // With no resourceUrl the cell keeps the placeholder for at least the 0.2 seconds waited.
    cell->setMessage(bare);
    time.waitFor([] { return false; }, 0.2);
    EXPECT_EQ(cell->pictureView()->image(), gfx::Image::named("pic_placeholder"));
}

}  // namespace
}  // namespace rowstest
