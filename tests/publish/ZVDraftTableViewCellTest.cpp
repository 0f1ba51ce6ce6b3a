/*
 * Tests the draft row cell. updateCellWithRemix fills the title, cover and update time from a
 * ZVRemix, layout places the cover, the edit badge and the texts, and a screenshot of a filled row
 * is kept.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "camera/ZVDraftTableViewCell.h"
#include "camera/ZVRemix.h"
#include "platform/foundation/Date.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "tests/publish/PublishTestSupport.h"
#include "tests/support/MediaFixtures.h"

namespace {

using DraftRowTest = zvtest::ComposeScreenTest;

TEST_F(DraftRowTest, TitleCoverAndTimeComeFromTheDraft) {
    const auto cover = zvtest::makeJpeg(home.path() / "cover.jpg", 80, 80);
    const long long now = static_cast<long long>(time.now());
    struct Case {
        std::optional<std::string> title, coverPath;
        std::string shownTitle;
        bool coverShown;
    };
    // A title is shown as is, and an empty or missing title falls back to the placeholder. A cover
    // path to a file that does not exist leaves the image empty.
    const Case cases[] = {
        {std::string("海边"), cover.string(), "海边", true},
        {std::string(""), cover.string(), "编辑中...", true},
        {std::nullopt, (home.path() / "deleted.jpg").string(), "编辑中...", false},
    };
    // One cell serves all cases, so each update must overwrite what the last left behind,
    // including clearing the cover.
    auto row = std::make_shared<ZVDraftTableViewCell>();
    row->setFrame({0, 64, 375, ZVDraftTableViewCell::kHeight});
    host->view()->addSubview(row);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownTitle);
        ZVRemix draft;
        draft.setTitle(c.title);
        draft.setCoverPath(c.coverPath);
        // Ten minutes before now gives a time label that starts with the today prefix.
        draft.setUpdateTime(now - 600);  // ten minutes ago
        row->updateCellWithRemix(draft);
        row->layoutIfNeeded();
        EXPECT_EQ(row->labelTitle()->text(), c.shownTitle);
        EXPECT_EQ(row->imageViewCover()->image() != nullptr, c.coverShown);
        EXPECT_TRUE(ui::testing::isVisible(*row->imageViewVideoTag()));
        // rfind at position 0 is a starts-with test.
        EXPECT_EQ(row->labelUpdateTime()->text().rfind("今天 ", 0), 0u)
            << row->labelUpdateTime()->text();
    }
    // Cover 50 points square at 12.5, badge 12.5 from the right, texts clear of the badge's end.
    EXPECT_EQ(row->imageViewCover()->frame(), (gfx::Rect{12.5, 12.5, 50, 50}));
    // The badge is 64 wide and ends 12.5 from the right edge, so its x is 375 - 12.5 - 64 = 298.5.
    EXPECT_EQ(row->labelEdit()->frame(), (gfx::Rect{375 - 12.5 - 64, 23, 64, 29}));
    EXPECT_LE(row->labelTitle()->frame().maxX(), row->labelEdit()->frame().maxX() - 25);
    EXPECT_DOUBLE_EQ(row->labelUpdateTime()->frame().minY(), 17);
    // The title ends 17 above the cell's bottom, matching the time label's 17 from the top.
    EXPECT_DOUBLE_EQ(row->labelTitle()->frame().maxY(), ZVDraftTableViewCell::kHeight - 17);

    ZVRemix shown;
    shown.setTitle("周末的海边");
    shown.setCoverPath(cover.string());
    shown.setUpdateTime(now - 600);
    row->updateCellWithRemix(shown);
    window.advance(0.1);
    shoot("draft-row.png");
}

}  // namespace
