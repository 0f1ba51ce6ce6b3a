/*
 * Checks that the event photo cell lays out a square thumbnail with a title row beneath it, and
 * that each event update shows or hides the description, keeps the formatted creation time
 * right-aligned below the title, and asks the server for the 300 × 300 thumbnail. One cell is
 * reused across the cases, so each case starts from the state the previous one left.
 */
#include "feed/screens/ZVPublishEventPhotoCollectionViewCell.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/ZVHelp.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "story/StoryCoverInfoServerModle.h"
#include "tests/support/ApiServerTest.h"

namespace {

using json = nlohmann::json;

class EventPhotoCellTest : public zvtest::ApiServerTest {};

TEST_F(EventPhotoCellTest, DescriptionTimeAndSquareThumbnail) {
    ZVPublishEventPhotoCollectionViewCell cell({0, 0, 160, 220});
    cell.layoutIfNeeded();
    // The thumbnail is square: 160 wide minus a 7-point inset on each side gives 146, and the
    // title sits 9 points under the image, at 10 + 146 + 9 = 165.
    EXPECT_EQ(cell.imageView()->frame(), (gfx::Rect{7, 10, 146, 146}));
    EXPECT_EQ(cell.labelTitle()->frame(), (gfx::Rect{7, 165, 146, 16}));

    struct Case {
        json description;
        bool shown;
        std::string title;
    };
    const Case cases[] = {
        {"去海边", true, "去海边"},
        {nullptr, false, "去海边"},  // hidden, the old text kept
        {"", false, "去海边"},
        {"看日出", true, "看日出"},
    };
    // All cases share one creation time, so the time label's text should never change between
    // them.
    const long long created = 1'700'000'000'000LL;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description.dump());
        json event = {{"id", 1}, {"resourceUrl", server.url("/e.jpg")}, {"createTime", created}};
        // A null description omits the key entirely, which is different from sending an empty
        // string, though both hide the title.
        if (!c.description.is_null()) event["description"] = c.description;
        cell.updateCellByEvent(*StoryCoverInfoServerModle::initWithDictionary(event));
        cell.layoutIfNeeded();
        EXPECT_EQ(!cell.labelTitle()->isHidden(), c.shown);
        EXPECT_EQ(cell.labelTitle()->text(), c.title);
        EXPECT_EQ(cell.labelPublishTime()->text(), ZVHelp::dateFormatMillSeconds(created));
        const auto time = cell.labelPublishTime()->frame();
        EXPECT_DOUBLE_EQ(time.maxX(), 153);
        // The time row starts 12 points below the title row: 165 + 16 + 12 = 193, with its right
        // edge at 153, the 7-point inset from 160.
        EXPECT_DOUBLE_EQ(time.origin.y, 165 + 16 + 12);
    }
    // The picture asked is the 300 × 300 thumbnail.
    EXPECT_TRUE(time.waitFor([&] { return !server.requests("/e.jpg@!300-300").empty(); }));
}

}  // namespace
