/*
 * Tests the home page's membership row. The row is set at full width 64 points down in a host view
 * with a grey background, then filled from account-extension JSON through
 * updateCellWithUserInfoExt. Checks cover the avatar slots, texts and geometry and the join
 * button's image. Each update is followed by runUntilIdle, so image loads and layout finish before
 * anything is read.
 */
#include "paid/ZVUserHomeMembershipTableViewCell.h"

#include <gtest/gtest.h>

#include "people/AccountExtModel.h"
#include "people/UserInfoExt.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/paid/MembershipScreensTestSupport.h"

namespace {

using namespace paidtest;

// Parses the JSON through AccountExtModel and wraps the result in a UserInfoExt. The parsed model
// is dereferenced directly, so it must be non-null.
std::shared_ptr<UserInfoExt> ext(const json& data) {
    return std::make_shared<UserInfoExt>(*AccountExtModel::initWithDictionary(data));
}

// The row as the home page shows it: full width under the bar.
class ZVUserHomeMembershipTableViewCellTest : public MembershipScreensTest {
  protected:
    std::shared_ptr<ZVUserHomeMembershipTableViewCell> row =
        std::make_shared<ZVUserHomeMembershipTableViewCell>();

    ZVUserHomeMembershipTableViewCellTest() {
        // The row is 375 wide at y 64, and its height comes from the row's own cellHeight.
        row->setFrame({0, 64, 375, ZVUserHomeMembershipTableViewCell::cellHeight()});
        host->view()->setBackgroundColor(gfx::Color::fromRGB(0xf2f2f2));
        host->view()->addSubview(row);
        window.runUntilIdle();
    }
    gfx::ImagePtr buttonImage() const { return row->buttonBeMembership()->currentImage(); }
    // Rects are converted into the content view so that positions compare apart from the content
    // view's own 12-point top offset.
    gfx::Rect inContent(const std::shared_ptr<ui::View>& v) const {
        return v->convertRectToView(v->bounds(), row->contentView().get());
    }
};

// Two recent members fill slots 0 and 1 with the images picture cached for their URLs. Slots 2 to
// 4 show the empty image and take no touches. The count label shows membershipsCount with a unit
// after it.
TEST_F(ZVUserHomeMembershipTableViewCellTest, RecentMembersFillTheFirstSlotsAndTheRestStayEmpty) {
    const auto first = picture("http://avatar.zorvel.invalid/r1.jpg", 0xf5a623);
    const auto second = picture("http://avatar.zorvel.invalid/r2.jpg", 0x57d0f3);
    row->updateCellWithUserInfoExt(
        ext({{"recentlyMemberships", {{{"avatarUrl", first}}, {{"avatarUrl", second}}}},
             {"membershipsCount", 12}}),
        false);
    window.runUntilIdle();
    const auto& slots = row->imageViewMemberships();
    ASSERT_EQ(slots.size(), 5u);
    auto& cache = kits::ImageCache::sharedImageCache();
    EXPECT_EQ(slots[0]->image(), cache.imageFromMemoryCache(first));
    EXPECT_EQ(slots[1]->image(), cache.imageFromMemoryCache(second));
    for (std::size_t i = 2; i < slots.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(slots[i]->image(), gfx::Image::named("membership_empty"));
        EXPECT_FALSE(slots[i]->isUserInteractionEnabled());
    }
    EXPECT_EQ(row->labelTitle()->text(), "会员");
    EXPECT_EQ(row->labelCount()->text(), "12位");
    EXPECT_EQ(ZVUserHomeMembershipTableViewCell::cellHeight(), 113.5);

    // Slots 35 points wide, 10 apart, from the title's left edge; the arrow
    // on the fifth's middle; the button 12 points in from the top right.
    const auto title = inContent(row->labelTitle());
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const auto slot = inContent(slots[i]);
        EXPECT_EQ(slot.size, (gfx::Size{35, 35}));
        // The step is 45 points, a 35-point slot plus a 10-point gap, so the fifth slot sits 180
        // points right of the title.
        EXPECT_EQ(slot.x(), title.x() + 45.0 * static_cast<double>(i));
        EXPECT_EQ(slot.y(), title.maxY() + 25);
    }
    EXPECT_EQ(inContent(row->imageViewArrow()).midY(), inContent(slots[4]).midY());
    const auto button = inContent(row->buttonBeMembership());
    EXPECT_EQ(button.y(), 12);
    EXPECT_EQ(button.maxX(), row->contentView()->bounds().width() - 12);
    EXPECT_EQ(row->contentView()->frame().y(), 12) << "under the grey strip";
}

// All cases run on one row in this order. The own page hides the button whatever the status. No
// record or status 0 shows join, status 1 shows card and status 2 shows overdue. Status 5 only
// passes because the case before it left the card, so reordering the cases changes that
// expectation.
TEST_F(ZVUserHomeMembershipTableViewCellTest, TheButtonFollowsTheViewersStatusOnAnotherUsersPage) {
    // In order on one row: an unknown status keeps what the one before set.
    struct Case {
        const char* name;
        json data;
        bool isMy;
        const char* image;  // none: hidden
    } cases[] = {
        {"own page", {{"membershipInfo", {{"status", 1}}}}, true, nullptr},
        {"no membership record", json::object(), false, "membership_join"},
        {"member", {{"membershipInfo", {{"status", 1}}}}, false, "membership_card"},
        {"unknown status", {{"membershipInfo", {{"status", 5}}}}, false, "membership_card"},
        {"expired", {{"membershipInfo", {{"status", 2}}}}, false, "membership_overdue"},
        {"not a member", {{"membershipInfo", {{"status", 0}}}}, false, "membership_join"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        row->updateCellWithUserInfoExt(ext(c.data), c.isMy);
        window.runUntilIdle();
        EXPECT_EQ(ui::testing::isVisible(*row->buttonBeMembership()), c.image != nullptr);
        if (c.image) {
            EXPECT_EQ(buttonImage(), gfx::Image::named(c.image));
        }
    }
}

// Three tinted avatars with a count of 3 are shot on the own page, then on another user's page
// with status 2.
TEST_F(ZVUserHomeMembershipTableViewCellTest, Screenshots) {
    json recent = json::array();
    const unsigned tints[] = {0xf5a623, 0x57d0f3, 0x7ed321};
    for (int i = 0; i < 3; ++i)
        recent.push_back(
            {{"avatarUrl",
              picture("http://avatar.zorvel.invalid/s" + std::to_string(i) + ".jpg", tints[i])}});
    row->updateCellWithUserInfoExt(ext({{"recentlyMemberships", recent}, {"membershipsCount", 3}}),
                                   true);
    shoot("membership_row_own.png");
    row->updateCellWithUserInfoExt(ext({{"recentlyMemberships", recent},
                                        {"membershipsCount", 3},
                                        {"membershipInfo", {{"status", 2}}}}),
                                   false);
    shoot("membership_row_other.png");
}

}  // namespace
