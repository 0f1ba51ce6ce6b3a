/*
 * Tests ZVBuyMembershipResultViewController and its ZVMembershipCardView on the shared
 * PaidScreenTest window. It covers the day-count text, a model with no fields, avatar
 * placeholders, and the two modes that setNotForBuyResult chooses. Each screen test presents its
 * controller inside a ZVBaseNavigationController, runs the window until idle, checks labels and
 * frames, then dismisses so the next case starts with nothing presented.
 */
#include "paid/ZVBuyMembershipResultViewController.h"

#include <gtest/gtest.h>

#include "app/ZVBaseNavigationController.h"
#include "paid/ZVMembershipCardView.h"
#include "paid/ZVMembershipModel.h"
#include "platform/foundation/Date.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Label.h"
#include "tests/paid/PaidScreenTest.h"

namespace {

using namespace paidtest;

// Builds a membership whose expireTime lies inMs from the current clock; a negative inMs gives one
// that has already ended.
std::shared_ptr<ZVMembershipModel> membershipEnding(long long inMs) {
    return ZVMembershipModel::initWithDictionary(
        {{"fromNickName", "小鱼"},
         {"toNickName", "阿飞"},
         {"no", 27},
         {"status", 1},
         {"expireTime", foundation::nowMilliseconds() + inMs}});
}

// Counts calls to onCloseBuyMembershipResult, so a test can tell whether the delegate was told and
// how often.
class Closed : public ZVBuyMembershipResultDelegate {
  public:
    void onCloseBuyMembershipResult() override { ++count; }
    int count = 0;
};

class ZVBuyMembershipResultViewControllerTest : public PaidScreenTest {};

// Whole days to the end, truncated, plus one; what has just ended still shows 1.
TEST_F(ZVBuyMembershipResultViewControllerTest, DaysLeftAreCountedFromNow) {
    // Worked cases: 36 hours is 1.5 days, truncated to 1, plus one gives "2天"; -12 hours truncates
    // to 0, giving "1天"; -36 hours gives -1 + 1 = 0; -72 hours would give -2, yet shows "0天", so
    // the count never goes below zero.
    constexpr long long kHour = 3'600'000;
    struct Case {
        long long ahead;
        std::string shown;
    } cases[] = {{36 * kHour, "2天"},  {kHour, "1天"},
                 {12 * kHour, "1天"},  {24 * kHour, "2天"},
                 {-12 * kHour, "1天"}, {-36 * kHour, "0天"},
                 {-72 * kHour, "0天"}, {-1'700'000'000'000LL, "0天"}};
    for (const auto& c : cases)
        EXPECT_EQ(ZVMembershipCardView::remainingDaysText(*membershipEnding(c.ahead)), c.shown)
            << c.ahead;
}

// A purchase reply without "membershipInfo": the result shows no member
// number and no day count it was not given.
TEST_F(ZVBuyMembershipResultViewControllerTest, AReplyWithoutTheMembershipShowsNoNumbers) {
    // An empty dictionary leaves nickname, number and expiry unset; the banner then keeps two
    // spaces where the name would be.
    auto card = std::make_shared<ZVBuyMembershipResultViewController>(
        ZVMembershipModel::initWithDictionary(json::object()));
    host->presentViewController(std::make_shared<ZVBaseNavigationController>(card), false);
    window.runUntilIdle();
    EXPECT_TRUE(window.viewWithText("恭喜你成为  的会员。"));
    EXPECT_EQ(card->card()->labelNumber()->text(), "");
    EXPECT_EQ(card->card()->labelDays()->text(), "");
    shoot("membership_card_result_without_membership.png");
    host->dismissViewController(false);
    window.runUntilIdle();
}

TEST_F(ZVBuyMembershipResultViewControllerTest, AvatarsWithoutAddressesShowThePlaceholder) {
    // Built without a controller; the model has no avatar addresses, so both image views hold
    // "headpic_defult".
    ZVMembershipCardView card("membership_card_bg", membershipEnding(3'600'000));
    const auto placeholder = gfx::Image::named("headpic_defult");
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(card.fromAvatar()->image(), placeholder);
    EXPECT_EQ(card.toAvatar()->image(), placeholder);
}

// Card mode is pushed and plain; result mode is presented with the banner and
// a close button.
TEST_F(ZVBuyMembershipResultViewControllerTest, CardModeAndResultMode) {
    // The result banner pushes the card from 26 down to 26 + 40 + 26 = 92.
    struct Case {
        bool notForBuyResult;
        std::string title;
        std::optional<std::string> banner;
        double cardTop;
        const char* shot;
    } cases[] = {
        {true, "会员卡", std::nullopt, 26, "membership_card.png"},
        {false, "兑换会员", "恭喜你成为 阿飞 的第27号会员。", 26 + 40 + 26,
         "membership_card_result.png"},
    };
    for (const auto& c : cases) {
        auto card = std::make_shared<ZVBuyMembershipResultViewController>(
            membershipEnding(36 * 3'600'000LL));
        card->setNotForBuyResult(c.notForBuyResult);
        if (c.notForBuyResult) {
            auto nav = std::make_shared<ZVBaseNavigationController>(
                std::make_shared<zvtest::PlainScreen>());
            host->presentViewController(nav, false);
            card->setHidesBottomBarWhenPushed(true);
            nav->pushViewController(card, false);
        } else {
            host->presentViewController(std::make_shared<ZVBaseNavigationController>(card), false);
        }
        window.runUntilIdle();
        EXPECT_EQ(card->title(), c.title);
        EXPECT_EQ(card->navigationItem().leftBarButtonItem() != nullptr, !c.notForBuyResult);
        EXPECT_EQ(card->banner() != nullptr, c.banner.has_value());
        if (c.banner) {
            EXPECT_TRUE(window.viewWithText(*c.banner));
        }
        // 11 points in from each side of the 375-point window gives a width of 353, and a height
        // of 353 * 2 / 5 = 141.2.
        EXPECT_EQ(card->card()->frame(), (gfx::Rect{11, c.cardTop, 353, 353 * 2 / 5.0}));
        EXPECT_EQ(card->card()->labelDays()->text(), "2天");
        shoot(c.shot);
        host->dismissViewController(false);
        window.runUntilIdle();
    }
}

TEST_F(ZVBuyMembershipResultViewControllerTest, ClosingDismissesThenTellsTheDelegate) {
    // Closing must work with no delegate set, and must tell a set delegate exactly once.
    for (bool withDelegate : {true, false}) {
        auto closed = std::make_shared<Closed>();
        auto card = std::make_shared<ZVBuyMembershipResultViewController>(membershipEnding(0));
        if (withDelegate) card->setDelegate(closed);
        host->presentViewController(std::make_shared<ZVBaseNavigationController>(card), false);
        window.runUntilIdle();
        ASSERT_TRUE(window.tap(window.viewWithText("关闭")));
        window.runUntilIdle();
        EXPECT_FALSE(host->presentedViewController()) << "dismissed without animation";
        EXPECT_EQ(closed->count, withDelegate ? 1 : 0);
    }
}

}  // namespace
