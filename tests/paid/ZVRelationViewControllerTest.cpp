/*
 * Tests the relation info screen. A non-member sees only a user row. A member also gets a second
 * section with the member number and the days left. Taps on rows push either the user's home page
 * or the purchase-rules page. Each test builds the screen from one fixed user and an ext-info
 * record parsed from JSON, then opens it through the shared membership fixture. The window runs
 * until idle before any cell is read.
 */
#include "paid/ZVRelationViewController.h"

#include <gtest/gtest.h>

#include "account/UserExtInfo.h"
#include "account/UserInfo.h"
#include "people/ZVRelationUserTableViewCell.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Label.h"
#include "tests/paid/MembershipScreensTestSupport.h"
#include "ui/StaticHtmlViewController.h"

namespace {

using namespace paidtest;

// One hour in milliseconds, so expiry offsets read as hours: 36 * kHourMs is 129,600,000.
constexpr long long kHourMs = 3'600'000;

// The one user every test opens; its uid 77 and nickname are what the user row and the pushed home
// page are checked against.
std::shared_ptr<UserInfo> someone() {
    auto user = std::make_shared<UserInfo>();
    user->uid = 77;
    user->nickName = "小满";
    return user;
}

// Builds the record through the model's dictionary initializer, so the JSON is parsed the same way
// the screen's real data would be.
std::shared_ptr<UserExtInfo> relation(const json& data) {
    return std::make_shared<UserExtInfo>(*UserExtInfoModel::initWithDictionary(data));
}

// The expiry is relative to the current clock, so only the offset matters: 36 hours shows one
// whole day and 20 hours shows zero, as the cases below assert.
json member(long long status, long long expireInMs) {
    return {{"membershipInfo",
             {{"memberNo", 27},
              {"status", status},
              {"expireTime", foundation::nowMilliseconds() + expireInMs}}}};
}

class ZVRelationViewControllerTest : public MembershipScreensTest {
  protected:
    std::shared_ptr<ZVRelationViewController> screen;

    // Replaces any earlier screen, so each loop iteration in the member test works on a fresh
    // controller.
    void open(const json& ext) {
        screen = std::make_shared<ZVRelationViewController>(someone(), relation(ext));
        MembershipScreensTest::open(screen);
    }
    // Running the window until idle first lets layout and cell loading finish before the cell is
    // fetched.
    std::shared_ptr<ui::TableViewCell> cell(long section, long row) {
        window.runUntilIdle();
        return screen->tableView()->cellForRowAtIndexPath({section, row});
    }
};

TEST_F(ZVRelationViewControllerTest, ANonMemberSeesOnlyTheUser) {
    open({{"relationship", 1}});
    EXPECT_EQ(screen->title(), "信息");
    ASSERT_TRUE(screen->navigationItem().backBarButtonItem());
    EXPECT_EQ(screen->navigationItem().backBarButtonItem()->title(), "返回");
    EXPECT_EQ(screen->tableView()->numberOfSections(), 1);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 1);
    auto user = std::dynamic_pointer_cast<ZVRelationUserTableViewCell>(cell(0, 0));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->labelNickName()->text(), "小满");
    EXPECT_EQ(user->frame().height(), 73);
}

TEST_F(ZVRelationViewControllerTest, AMemberSeesTheNumberAndTheDaysLeft) {
    struct Case {
        const char* name;
        long long status;
        long long expireInMs;
        const char* days;
    } cases[] = {
        {"36 hours left", 1, 36 * kHourMs, "1天 续费"},
        {"under a day left", 1, 20 * kHourMs, "0天 续费"},
        {"expired", 2, 36 * kHourMs, "过期 续费"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(member(c.status, c.expireInMs));
        ASSERT_EQ(screen->tableView()->numberOfSections(), 2);
        ASSERT_EQ(screen->tableView()->numberOfRowsInSection(1), 2);
        auto number = cell(1, 0), days = cell(1, 1);
        ASSERT_TRUE(number && days);
        EXPECT_EQ(number->textLabel()->text(), "我的会员编号");
        EXPECT_EQ(number->detailTextLabel()->text(), "第27号会员");
        EXPECT_EQ(number->accessoryType(), ui::TableViewCellAccessoryType::None);
        EXPECT_EQ(days->textLabel()->text(), "会员剩余天数");
        EXPECT_EQ(days->detailTextLabel()->text(), c.days);
        EXPECT_EQ(days->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);
        EXPECT_EQ(days->frame().height(), 48);
        // Dismisses the screen and advances the clock so the next case opens from the host alone.
        host->dismissViewController(false);
        window.advance(1);
    }
}

TEST_F(ZVRelationViewControllerTest, RowsOpenTheUserAndTheRulesButNotTheNumber) {
    open(member(1, 36 * kHourMs));

    // The number row has no disclosure indicator; tapping it must push nothing and leave no row
    // selected.
    ASSERT_TRUE(window.tap(cell(1, 0)));
    window.advance(1);
    EXPECT_EQ(top(), screen) << "the number row opens nothing";
    EXPECT_FALSE(screen->tableView()->indexPathForSelectedRow());

    ASSERT_TRUE(window.tap(cell(1, 1)));
    window.advance(1);
    auto rules = std::dynamic_pointer_cast<StaticHtmlViewController>(top());
    ASSERT_TRUE(rules);
    // The expected URL is built from the web_host setting, so the check follows whatever that
    // setting holds.
    EXPECT_EQ(rules->url(), "http://" + foundation::Settings::shared().string("web_host", "") +
                                "/static/memberbuy.html");
    EXPECT_EQ(rules->titleForVC(), "会员购买规则");
    // Pops back so the user row can then be tapped on the relation screen itself.
    nav->popViewController(false);
    window.advance(1);

    ASSERT_TRUE(window.tap(cell(0, 0)));
    window.advance(1);
    auto home = std::dynamic_pointer_cast<ZVUserHomeViewController>(top());
    ASSERT_TRUE(home);
    EXPECT_EQ(home->uid(), 77);
}

TEST_F(ZVRelationViewControllerTest, Screenshot) {
    // Forty days out keeps the screenshot's days-left text far from the whole-day boundary.
    open(member(1, 40 * 24 * kHourMs));
    shoot("relation.png");
}

}  // namespace
