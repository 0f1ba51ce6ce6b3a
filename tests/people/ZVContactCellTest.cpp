/*
 * Tests ZVContactCell, the user row shared by billboards and lists. The helpers build a record
 * from the peopletest user fixture, a 375-wide cell, and a fill step that updates the cell and
 * lays it out, so frames are final before they are checked. The tests cover how the place sets the
 * rank number, medal and avatar offset; how record fields become texts and icons; how followAction
 * posts, stores and announces the new relationship; and a screenshot of stacked rows.
 */
#include "people/ZVContactCell.h"

#include <gtest/gtest.h>

#include "people/UserRecommendServerModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/people/PeopleTestSupport.h"
#include "ui/ZVAvatarView.h"

namespace {

using namespace peopletest;
using zvtest::FixtureReply;

// extra adds to or overrides the fixture's default user fields.
std::shared_ptr<UserRecommendServerModel> record(long long uid, const json& extra = {}) {
    return UserRecommendServerModel::initWithDictionary(user(uid, extra));
}

// A fixed 375-point width and a 68-point default height make the frame checks below exact.
std::shared_ptr<ZVContactCell> row(double height = 68) {
    auto cell = std::make_shared<ZVContactCell>(ui::TableViewCellStyle::Subtitle, "cell");
    cell->setFrame({0, 0, 375, height});
    return cell;
}

// layoutIfNeeded runs right after the update, so frames reflect this record.
void fill(ZVContactCell& cell, const std::shared_ptr<UserRecommendServerModel>& user, long place,
          bool likes) {
    cell.updateCellByUserRecommendServerModel(user, place, likes);
    cell.layoutIfNeeded();
}

class ZVContactCellTest : public ScreenTest {};

TEST_F(ZVContactCellTest, PlaceShowsNumberMedalAndMovesTheAvatar) {
    struct Case {
        long place;
        bool number;
        const char* medal;  // none: hidden
        double avatarX;
    };
    // Any positive place shows its number and shifts the avatar from x 12 to x 38. Only places 1
    // and 3 here get a medal, while 4 and 21 show none. Place 0 and -1 hide the number.
    const Case cases[] = {
        {1, true, "billboard_top1", 38}, {3, true, "billboard_top3", 38}, {4, true, nullptr, 38},
        {21, true, nullptr, 38},         {0, false, nullptr, 12},         {-1, false, nullptr, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        // Every row has shown place 2 before, as a reused row would.
        auto cell = row();
        // Filling place 2 first means each case must clear or replace what that earlier place left
        // on the reused cell.
        fill(*cell, record(7), 2, false);
        fill(*cell, record(8), c.place, false);
        EXPECT_EQ(!cell->labelTopIndex()->isHidden(), c.number);
        if (c.number) {
            EXPECT_EQ(cell->labelTopIndex()->text(), std::to_string(c.place));
        }
        EXPECT_EQ(!cell->imageViewTopIndex()->isHidden(), c.medal != nullptr);
        if (c.medal) {
            EXPECT_EQ(cell->imageViewTopIndex()->image(), gfx::Image::named(c.medal));
        }
        // A 50-point avatar at y 9 leaves 9 points above and below in the 68-point row.
        EXPECT_EQ(cell->imageViewHead()->frame(), (gfx::Rect{c.avatarX, 9, 50, 50}));
    }
    // The short form is the same as no place and no likes.
    auto cell = row();
    fill(*cell, record(7), 1, true);
    // The one-argument update after a place-1 row with likes must hide number, medal and likes
    // label together.
    cell->updateCellByUserRecommendServerModel(record(9));
    EXPECT_TRUE(cell->labelTopIndex()->isHidden());
    EXPECT_TRUE(cell->imageViewTopIndex()->isHidden());
    EXPECT_TRUE(cell->labelLike()->isHidden());
}

TEST_F(ZVContactCellTest, TextsFollowTheRecord) {
    struct Case {
        const char* name;
        json extra;
        bool likes;
        const char* counts;
        const char* sign;
        const char* sexImage;
    };
    // Sex 1 and 2 give the boy icon; 0 and a null sex give the girl icon. A null sign shows as
    // empty text. A nullptr counts value skips that check.
    const Case cases[] = {
        {"likes shown",
         {{"followersCount", 3}, {"postsCount", 5}, {"likedCount", 12}, {"sex", 1}},
         true,
         "3 粉丝  |  5 作品  |",
         "签名7",
         "mine_boy"},
        {"likes hidden",
         {{"followersCount", 3}, {"postsCount", 5}, {"sex", 0}},
         false,
         "3 粉丝  |  5 作品",
         "签名7",
         "mine_girl"},
        {"no sign, sex 2", {{"sign", nullptr}, {"sex", 2}}, false, nullptr, "", "mine_boy"},
        {"no sex", {{"sex", nullptr}}, false, nullptr, "签名7", "mine_girl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = row();
        // Place -1 keeps the rank out of these layouts, so only the texts vary.
        fill(*cell, record(7, c.extra), -1, c.likes);
        EXPECT_EQ(cell->labelNickname()->text(), "用户7");
        EXPECT_EQ(cell->labelId()->text(), "ID · 100007");
        EXPECT_EQ(cell->uid(), 7);
        if (c.counts) {
            EXPECT_EQ(cell->labelFollower()->text(), c.counts);
        }
        EXPECT_EQ(cell->labelSign()->text(), c.sign);
        EXPECT_EQ(cell->imageViewSexIcon()->image(), gfx::Image::named(c.sexImage));
        EXPECT_EQ(!cell->imageViewLike()->isHidden(), c.likes);
        EXPECT_EQ(!cell->labelLike()->isHidden(), c.likes);
        if (c.likes) {
            EXPECT_EQ(cell->labelLike()->text(), "12");
            // The like icon follows the counts line on its baseline row.
            EXPECT_GT(cell->imageViewLike()->frame().x(), cell->labelFollower()->frame().maxX());
        }
        // Three lines right of the avatar: name on top, counts on the bottom.
        const auto avatar = cell->imageViewHead()->frame();
        // The name sits 2 points above the avatar's top, the counts line ends on its bottom, and
        // the sign starts 16 points to its right.
        EXPECT_EQ(cell->labelNickname()->frame().y(), avatar.y() - 2);
        EXPECT_EQ(cell->labelFollower()->frame().maxY(), avatar.maxY());
        EXPECT_EQ(cell->labelSign()->frame().x(), avatar.maxX() + 16);
    }
}

TEST_F(ZVContactCellTest, FollowActionStoresAndAnnouncesTheNewRelationship) {
    struct Case {
        const char* name;
        json relationship;
        const char* path;
        std::string reply;
        long long posted;
        const char* image;
        std::size_t followEvents;
    };
    // Both replies name channel 5, the follow as an object and the unfollow as an id, since each
    // endpoint is answered in its own form.
    const auto followed = feedtest::okReply({{"defaultChannel", {{"id", 5}, {"uid", 7}}}});
    const auto unfollowed = feedtest::okReply({{"defaultChannelId", 5}});
    // Relationship 0 follows and posts 1 with the filled icon and one Follow_search event.
    // Relationship 2 unfollows, posts 0, restores the plain icon and sends no event.
    const Case cases[] = {
        {"follow", 0, "/user/follow", followed, 1, "up_follow_d", 1},
        {"unfollow", 2, "/user/unfollow", unfollowed, 0, "up_follow", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kits::Analytics::shared().reset();
        server.once("POST", c.path, FixtureReply::json(c.reply));
        auto cell = row();
        fill(*cell, record(7, {{"relationship", c.relationship}}), -1, false);
        std::vector<long long> heard;
        auto token = foundation::NotificationCenter::defaultCenter().addObserver(
            ZVContactCell::kRelationshipNotification, cell, [&](const foundation::Notification& n) {
                heard.push_back(n.userInfo.integerValue("relationship"));
            });
        // Counting the path's requests before the call lets the wait see this call's request only.
        const auto before = asked(c.path);
        cell->followAction();
        ASSERT_TRUE(waitFor([&] { return asked(c.path) > before; }));
        EXPECT_EQ(lastForm(c.path).at("toUid"), "7");
        ASSERT_TRUE(waitFor([&] { return !heard.empty(); }));
        // Exactly one notification must arrive for one action, and the cell's model must hold the
        // same relationship it announced.
        EXPECT_EQ(heard, std::vector<long long>{c.posted});
        EXPECT_EQ(cell->model()->relationship, c.posted);
        EXPECT_EQ(cell->followImageName(), c.image);
        EXPECT_EQ(kits::Analytics::shared().count("Follow_search"), c.followEvents);
    }
}

// Places, medals and the likes of the popularity billboard, then a plain row.
TEST_F(ZVContactCellTest, Screenshot) {
    auto screen = std::make_shared<zvtest::PlainScreen>();
    show(screen);
    // Places 1–4 show the medals and plain numbers, and -1 gives a row without place or likes.
    // Uids 39 and 41–44 keep the users apart, and each cell is placed 68 points below the last,
    // from y 20.
    const long places[] = {1, 2, 3, 4, -1};
    double y = 20;
    for (long place : places) {
        auto cell = std::make_shared<ZVContactCell>();
        cell->setFrame({0, y, 375, 68});
        fill(*cell, record(40 + place, {{"relationship", 0}}), place, place > 0);
        screen->view()->addSubview(cell);
        y += 68;
    }
    shoot("contact-cells.png");
}

}  // namespace
