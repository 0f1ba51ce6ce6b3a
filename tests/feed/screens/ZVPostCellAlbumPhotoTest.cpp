/*
 * Tests for the album post cell: row and card heights with and without a title, the photo-count
 * badge, the featured corner, and the price tag's text, icon and tap. Also the cover tap, the like
 * pill widening on a first like, and screenshots of four states. shown() builds each cell from a
 * post model, sizes it to getCellHeight for that model and adds it to the root view, so laid-out
 * frames can be compared with the static height.
 */
#include <gtest/gtest.h>

#include "feed/screens/ZVPostCellAlbumPhoto.h"
#include "paid/ZVPriceView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/feed/screens/ChannelPageTestSupport.h"

namespace {

using chantest::post;
using json = nlohmann::json;

// The square cover and card side, in points.
constexpr double kCard = 310;  // 375 - 65

class AlbumCellTest : public chantest::ChannelScreenTest {
  protected:
    // The row height comes from the static getCellHeight for the same model, set after the model.
    std::shared_ptr<ZVPostCellAlbumPhoto> shown(const std::shared_ptr<ZVPostModel>& p) {
        auto cell =
            ZVPostCellFrame::create<ZVPostCellAlbumPhoto>(ZVPostCellAlbumPhoto::kReuseIdentifier);
        cell->setPostModel(p);
        cell->setFrame({0, 0, 375, ZVPostCellAlbumPhoto::getCellHeight(*p)});
        root->view()->addSubview(cell);
        window.runUntilIdle();
        return cell;
    }
};

TEST_F(AlbumCellTest, RowAndCardFollowTheTitle) {
    auto untitled = shown(post(1, 6));
    // Without a title the row is card + 79 and the content card is card + 39, so 40 points lie
    // outside the card.
    EXPECT_DOUBLE_EQ(ZVPostCellAlbumPhoto::getCellHeight(*untitled->postModel()), kCard + 79);
    EXPECT_DOUBLE_EQ(untitled->postContentView()->frame().height(), kCard + 39);
    EXPECT_TRUE(untitled->labelContent()->isHidden());

    const std::string title = "周末去海边拍的一组照片，风很大，浪很高，天很蓝，人很少。";
    auto titled = shown(post(2, 6, {{"content", title}}));
    // The title is measured 30 points narrower than the card (280). With H, the row grows by H +
    // 20 over the untitled one: 79 becomes 99.
    const double H = ZVPostCellFrame::measureContent(title, kCard - 30);
    EXPECT_DOUBLE_EQ(ZVPostCellAlbumPhoto::getCellHeight(*titled->postModel()), kCard + H + 99);
    EXPECT_DOUBLE_EQ(titled->postContentView()->frame().height(), kCard + H + 59);
    EXPECT_FALSE(titled->labelContent()->isHidden());
    // The title sits 15 in from the card edge and 15 below the cover.
    EXPECT_EQ(titled->labelContent()->frame().origin, (gfx::Point{15, kCard + 15}));
    EXPECT_EQ(titled->coverImageView()->frame(), (gfx::Rect{0, 0, kCard, kCard}));
}

TEST_F(AlbumCellTest, BadgeCornerAndPriceTag) {
    const json three = json::array({{{"url", "a"}}, {{"url", "b"}}, {{"url", "c"}}});
    struct Case {
        const char* name;
        json extra;
        bool mine;
        std::string badge;
        bool corner;
        std::optional<std::string> tag;  // none: no tag
        bool tappable;
    };
    // The badge shows albumPhotosCount, else the number of photos (3), else 0. A price of -1 or no
    // price shows no tag. A price of 30 shows "30    " with trailing spaces and 0 shows 免费.
    // Another user's unlocked post shows 已解锁, while the owner's still shows the price with a grey
    // bean and does not react to a tap.
    const std::vector<Case> cases = {
        {"counted, no price", {{"albumPhotosCount", 12}}, false, "12", false, std::nullopt, false},
        {"photos, price -1",
         {{"photos", three}, {"price", -1}},
         false,
         "3",
         false,
         std::nullopt,
         false},
        {"featured, locked", {{"choice", 1}, {"price", 30}}, false, "0", true, "30    ", true},
        {"free", {{"price", 0}}, false, "0", false, "免费", true},
        {"own, unlocked", {{"price", 30}, {"unlocked", 1}}, true, "0", false, "30    ", false},
        {"another's, unlocked",
         {{"price", 30}, {"unlocked", 1}},
         false,
         "0",
         false,
         "已解锁",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json extra = c.extra;
        // Makes the signed-in user the author.
        if (c.mine) extra["uid"] = feedtest::kMyUid;
        auto cell = shown(post(5, 6, extra));
        EXPECT_EQ(cell->labelPhotoCount()->text(), c.badge);
        // The badge keeps the same place in every case: 30 in from the cover's right edge and 20
        // up from its foot, 22 × 12.
        EXPECT_EQ(cell->photoCountSpace()->frame(), (gfx::Rect{kCard - 30, kCard - 20, 22, 12}));
        EXPECT_EQ(!cell->imageViewChoiceCorner()->isHidden(), c.corner);
        auto tag = cell->priceView();
        EXPECT_EQ(!tag->isHidden(), c.tag.has_value());
        if (c.tag) {
            EXPECT_EQ(tag->labelPrice()->text(), *c.tag);
            EXPECT_DOUBLE_EQ(tag->frame().x(), 7);
            // The tag sits at x 7, level with the like pill.
            EXPECT_DOUBLE_EQ(tag->frame().y(), cell->likeSpace()->frame().y());
            if (c.mine) {
                EXPECT_EQ(tag->imageViewBean()->image(), gfx::Image::named("bean_grey"));
            }
            // Cleared so that only this tap's event is compared.
            events->log.clear();
            window.tap(tag);
            EXPECT_EQ(events->log,
                      c.tappable ? std::vector<std::string>{"unlock"} : std::vector<std::string>{});
        }
        // Removed so that the next case's cell is alone in the root view.
        cell->removeFromSuperview();
    }
}

TEST_F(AlbumCellTest, CoverTapAsksForTheDetailAndAFirstLikeWidensThePill) {
    auto cell = shown(post(5, 6,
                           {{"price", 30},
                            {"coverUrl", "http://image.zorvel.invalid/c.jpg"},
                            {"resourceUrl", "http://image.zorvel.invalid/r.jpg"}}));
    // The cover loads from coverUrl, not resourceUrl.
    EXPECT_EQ(cell->requestedCoverUrl(), "http://image.zorvel.invalid/c.jpg");
    ASSERT_TRUE(window.tap(cell->coverImageView()));
    EXPECT_EQ(events->log, std::vector<std::string>{"album"});
    EXPECT_EQ(events->lastPost, cell->postModel());

    const auto pill = cell->likeSpace()->frame();
    // A pill with no likes is 25 wide. After the tap it widens leftward, keeping its right edge,
    // and the operate area stays 12 points to its left.
    EXPECT_DOUBLE_EQ(pill.width(), 25);
    ASSERT_TRUE(window.tap(cell->likeSpace()));
    const auto wide = cell->likeSpace()->frame();
    EXPECT_GT(wide.width(), 25);
    EXPECT_DOUBLE_EQ(wide.maxX(), pill.maxX());
    EXPECT_DOUBLE_EQ(cell->operateSpace()->frame().maxX(), wide.x() - 12);
    EXPECT_EQ(cell->postModel()->likedCount, 1);
}

TEST_F(AlbumCellTest, Screenshots) {
    struct Shot {
        const char* name;
        json extra;
    };
    // Each shot is one cell, removed before the next is shown.
    for (const auto& s : {Shot{"photo_set_locked.png",
                               {{"price", 30},
                                {"choice", 1},
                                {"albumPhotosCount", 9},
                                {"content", "海边的一组照片"},
                                {"likedCount", 3}}},
                          Shot{"photo_set_free.png", {{"price", 0}, {"albumPhotosCount", 4}}},
                          Shot{"photo_set_own.png",
                               {{"price", 30}, {"uid", feedtest::kMyUid}, {"albumPhotosCount", 6}}},
                          Shot{"photo_set_unlocked.png",
                               {{"price", 30}, {"unlocked", 1}, {"albumPhotosCount", 12}}}}) {
        auto cell = shown(post(5, 6, s.extra));
        shoot(s.name);
        cell->removeFromSuperview();
    }
}

}  // namespace
