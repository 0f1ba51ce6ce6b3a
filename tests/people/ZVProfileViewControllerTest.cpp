/*
 * Tests the own profile screen: header labels and table rows built from the user record and the
 * server-control switch, the authentication row by audit status, the screen each row, count and
 * header opens, the sample remix, and the error tip after a failed query. ProfileTest reads the
 * shared switch when constructed and writes it back in its destructor, so a test that flips it
 * does not leak into the next. open() sets the switch, serves the record built by me() and waits
 * until its dNo has been applied. The row helpers read texts through the screen's data-source
 * method and find rows by text.
 */
#include "people/ZVFellowListViewController.h"
#include "people/ZVProfileViewController.h"
#include "settings/SettingViewController.h"

#include <gtest/gtest.h>

#include "account/UserInfo.h"
#include "app/ZVBaseNavigationController.h"
#include "app/ZVConfig.h"
#include "camera/ZVRemix.h"
#include "camera/ZVVideoEditViewController.h"
#include "camera/ZVVideoItem.h"
#include "feed/screens/ZVSquareViewController.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "settings/ZVAuthenticationViewController.h"
#include "tests/people/PeopleTestSupport.h"
#include "ui/ZVErrorTipView.h"
#include "wallet/ZVIncomeViewController.h"
#include "wallet/ZVPublishTicketViewController.h"
#include "wallet/ZVPurchaseViewController.h"

namespace {

using namespace peopletest;
using zvtest::FixtureReply;

constexpr const char* kInfoPath = "/user/42";

// Keys in extra replace or add fields of the user object before it is wrapped in okReply under
// "user".
std::string me(const json& extra = json::object()) {
    json user = {{"uid", 42},          {"nickName", "小黄"},    {"dNo", 10042},
                 {"followsCount", 12}, {"followersCount", 345}, {"authenticationAuditStatus", 0}};
    for (auto& [k, v] : extra.items()) user[k] = v;
    return feedtest::okReply({{"user", user}});
}

// The profile screen in a navigation controller; the server switch as each
// test sets it, restored afterwards.
class ProfileTest : public ScreenTest {
  protected:
    // Read as the fixture is built, before any test body changes the switch.
    bool control = ZVConfig::sharedConfig().isServerControlOpen();
    std::shared_ptr<ZVProfileViewController> page = std::make_shared<ZVProfileViewController>();
    std::shared_ptr<ZVBaseNavigationController> nav =
        std::make_shared<ZVBaseNavigationController>(page);

    ~ProfileTest() override { ZVConfig::sharedConfig().setIsServerControlOpen(control); }

    // The wait checks dNo 10042, the value me() serves, so the labels reflect the reply and not an
    // earlier record.
    void open(bool switchOn, const std::string& reply = me()) {
        ZVConfig::sharedConfig().setIsServerControlOpen(switchOn);
        server.on("GET", kInfoPath, FixtureReply::json(reply));
        show(nav);
        ASSERT_TRUE(until([&] { return asked(kInfoPath) >= 1 && page->myInfo()->dNo == 10042; }));
    }
    std::vector<std::string> rowTexts() {
        std::vector<std::string> out;
        auto& table = *page->tableView();
        for (long row = 0; row < table.numberOfRowsInSection(0); ++row)
            out.push_back(
                page->tableViewCellForRowAtIndexPath(table, {0, row})->textLabel()->text());
        return out;
    }
    // When the text is missing this returns the row count, one past the last row.
    long rowOf(const std::string& text) {
        const auto texts = rowTexts();
        return static_cast<long>(std::find(texts.begin(), texts.end(), text) - texts.begin());
    }
    std::shared_ptr<ui::TableViewCell> rowCell(const std::string& text) {
        return page->tableViewCellForRowAtIndexPath(*page->tableView(), {0, rowOf(text)});
    }
};

TEST_F(ProfileTest, HeaderCountsAndRowsFollowTheRecordAndTheSwitch) {
    open(true);
    EXPECT_EQ(page->labelNickname()->text(), "小黄");
    // The label joins a fixed prefix with dNo.
    EXPECT_EQ(page->labelId()->text(), "ZorvelID：10042");
    EXPECT_EQ(page->labelIdolCount()->text(), "12");
    EXPECT_EQ(page->labelFanCount()->text(), "345");
    EXPECT_EQ(page->labelIdolInfo()->text(), "偶像");
    EXPECT_EQ(page->labelFanInfo()->text(), "粉丝");
    EXPECT_TRUE(page->imageAuthenticationView()->isHidden());
    // The relation view sits 20 points below the id label, and the table starts right at its
    // bottom.
    EXPECT_EQ(page->relationView()->frame().y(), page->labelId()->frame().maxY() + 20);
    EXPECT_EQ(page->tableView()->frame().y(), page->relationView()->frame().maxY());
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"发放聊天券", "收益", "充值", "认证", "设置",
                                                    "视频编辑", "广场"}));
    shoot("profile.png");

    // With the switch off, updateData rebuilds the rows and reloadData applies them: 收益, 视频编辑 and
    // 广场 drop out, leaving four.
    ZVConfig::sharedConfig().setIsServerControlOpen(false);
    page->updateData();
    page->tableView()->reloadData();
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"发放聊天券", "充值", "认证", "设置"}));

    // Absent counts read 0.
    page->userInfoUpdate(std::make_shared<UserInfo>());
    EXPECT_EQ(page->labelIdolCount()->text(), "0");
    EXPECT_EQ(page->labelFanCount()->text(), "0");
    // The id label reads 0 as well when dNo is absent.
    EXPECT_EQ(page->labelId()->text(), "ZorvelID：0");
}

TEST_F(ProfileTest, AuthenticationRowFollowsTheStatus) {
    struct Case {
        json status;
        const char* detail;
        bool choosable;
    };
    // Statuses 2 and 1 show a detail and cannot be chosen; -1 and a missing status can.
    const Case cases[] = {
        {2, "已通过", false}, {1, "等待审核", false}, {-1, "被拒绝", true}, {nullptr, "", true}};
    open(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status.dump());
        // The null case sets 0 and then clears the stored value, so the row sees no status rather
        // than 0.
        AccountManager::sharedAccountManager().setMyAuthenticationAuditStatus(
            c.status.is_null() ? 0 : c.status.get<long long>());
        if (c.status.is_null())
            AccountManager::sharedAccountManager().myInfo()->authenticationAuditStatus.reset();
        auto cell = rowCell("认证");
        EXPECT_EQ(cell->detailTextLabel()->text(), c.detail);
        EXPECT_EQ(cell->accessoryType() == ui::TableViewCellAccessoryType::DisclosureIndicator,
                  c.choosable);
        // willSelect gives no index path for rows that cannot be chosen.
        EXPECT_EQ(page->tableViewWillSelectRowAtIndexPath(*page->tableView(), {0, rowOf("认证")})
                      .has_value(),
                  c.choosable);
    }

    // A submission the server took turns the row to waiting at once.
    AccountManager::sharedAccountManager().setMyAuthenticationAuditStatus(-1);
    page->tableView()->reloadData();
    // The commit sets status 1 on both the screen's record and the account's, and the row then
    // reads "等待审核".
    page->onAuthenticationCommit();
    EXPECT_EQ(page->myInfo()->authenticationAuditStatus, 1);
    EXPECT_EQ(AccountManager::sharedAccountManager().myInfo()->authenticationAuditStatus, 1);
    EXPECT_EQ(rowCell("认证")->detailTextLabel()->text(), "等待审核");
}

TEST_F(ProfileTest, EachRowOpensItsScreen) {
    open(true);
    struct Case {
        const char* text;
        std::function<bool(const std::shared_ptr<ui::ViewController>&)> opened;
    };
    // Each case checks the pushed screen's type; the authentication screen must have this page as
    // delegate, and the video editor must hold a remix of two videos.
    const Case cases[] = {
        {"认证",
         [&](auto top) {
             auto screen = std::dynamic_pointer_cast<ZVAuthenticationViewController>(top);
             return screen &&
                    screen->delegate().get() == static_cast<ZVAuthenticationDelegate*>(page.get());
         }},
        {"充值",
         [](auto top) { return !!std::dynamic_pointer_cast<ZVPurchaseViewController>(top); }},
        {"发放聊天券",
         [](auto top) { return !!std::dynamic_pointer_cast<ZVPublishTicketViewController>(top); }},
        {"收益", [](auto top) { return !!std::dynamic_pointer_cast<ZVIncomeViewController>(top); }},
        {"广场", [](auto top) { return !!std::dynamic_pointer_cast<ZVSquareViewController>(top); }},
        {"设置", [](auto top) { return !!std::dynamic_pointer_cast<SettingViewController>(top); }},
        {"视频编辑",
         [](auto top) {
             auto editor = std::dynamic_pointer_cast<ZVVideoEditViewController>(top);
             return editor && editor->remix() && editor->remix()->videos().size() == 2;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        page->tableViewDidSelectRowAtIndexPath(*page->tableView(), {0, rowOf(c.text)});
        window->advance(1);
        // Exactly one screen pushed above the profile.
        ASSERT_EQ(nav->viewControllers().size(), 2u);
        EXPECT_TRUE(c.opened(nav->topViewController()));
        nav->popToRootViewController(false);
        window->runUntilIdle();
    }
    // The follows and fans counts open the own lists.
    for (const std::int64_t type : {1, 2}) {
        SCOPED_TRACE(type);
        // Type 1 goes through fellowListAction and type 2 through fellowerAction; each must open
        // the list for uid 42 with that type.
        type == 1 ? page->fellowListAction() : page->fellowerAction();
        window->advance(1);
        auto list = std::dynamic_pointer_cast<ZVFellowListViewController>(nav->topViewController());
        ASSERT_TRUE(list);
        EXPECT_EQ(list->uid(), 42);
        EXPECT_EQ(list->userListType(), type);
        nav->popToRootViewController(false);
        window->runUntilIdle();
    }
    // The header opens the own home page.
    ASSERT_TRUE(window->tap(page->profileButton()));
    window->advance(1);
    auto home = std::dynamic_pointer_cast<ZVUserHomeViewController>(nav->topViewController());
    ASSERT_TRUE(home);
    // The profile button opens the home page of the signed-in uid 42.
    EXPECT_EQ(home->uid(), 42);
}

TEST_F(ProfileTest, TheSampleRemixHoldsTwoClipsAVoiceEachASoundAndASubtitle) {
    auto remix = ZVProfileViewController::sampleRemix();
    ASSERT_EQ(remix->videos().size(), 2u);
    ASSERT_EQ(remix->audios().size(), 2u);
    EXPECT_EQ(remix->sounds().size(), 1u);
    EXPECT_EQ(remix->titles().size(), 1u);
    const auto& first = remix->videos()[0];
    const auto& second = remix->videos()[1];
    EXPECT_NEAR(ZVSeconds(first->timeRange().duration), 2, 0.1);
    // The second clip starts where the first ends, so two clips of about 2 seconds give a total of
    // about 4.
    EXPECT_EQ(second->startTimeInTimeline(),
              first->startTimeInTimeline() + first->timeRange().duration);
    EXPECT_NEAR(ZVSeconds(remix->getTotalTime()), 4, 0.2);
}

TEST_F(ProfileTest, AFailedQueryAddsAnErrorTip) {
    ZVConfig::sharedConfig().setIsServerControlOpen(false);
    // The error reply is served for every query, and the wait ends once an error tip view is in
    // the window.
    server.on("GET", kInfoPath, FixtureReply::json(feedtest::errorReply(5, "服务器忙")));
    show(nav);
    ASSERT_TRUE(until([&] { return window->findView<ZVErrorTipView>() != nullptr; }));
    EXPECT_TRUE(window->viewWithText("服务器忙"));
    // The nickname keeps "我" since no record was applied.
    EXPECT_EQ(page->labelNickname()->text(), "我");
}

}  // namespace
