#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <string>

#include "account/UserInfo.h"
#include "account/ZVUserInfoSimpleModel.h"
#include "app/ZVConfig.h"
#include "app/ZVLocalStorage.h"
#include "feed/ZVChannelModel.h"
#include "feed/screens/ZVChannelListViewController.h"
#include "feed/screens/ZVDiscoveryViewController.h"
#include "feed/screens/ZVSquareParentViewController.h"
#include "messaging/ZVMessageManager.h"
#include "people/UserRecommendServerModel.h"
#include "people/ZVAlbumPhotoModel.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/ui/ButtonBadge.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/render/Screenshot.h"
#include "settings/LoginViewController.h"
#include "settings/ZVTagModel.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "ui/ZVErrorTipView.h"

namespace {

using json = nlohmann::json;
using zvtest::FixtureReply;

constexpr long long kA = 7, kB = 43;

std::string ok(const json& data) {
    return json{{"status", 0}, {"data", data}}.dump();
}

FixtureReply refused() {
    return FixtureReply::json(json{{"status", -1}, {"message", "失败"}}.dump());
}

// One user's lists as the server holds them: a followed channel, the profile
// (nickname), a tag and an album photo, each named after the user.
struct Account {
    long long uid;
    std::string name;
    long long channelId;
    long long photoId;

    std::string channelTitle() const { return name + "的频道"; }
    std::string tag() const { return name + "的标签"; }
    json channels() const {
        return json::array({{{"id", channelId},
                             {"title", channelTitle()},
                             {"lastUpdateTime", 1'700'000'000'000LL}}});
    }
    json profile() const {
        return {{"user", {{"uid", uid}, {"nickName", name}, {"dNo", 100000 + uid}, {"sex", 1}}}};
    }
    json tags() const { return json::array({{{"tag", tag()}, {"color", "57d0f3"}}}); }
    json album() const {
        return json::array({{{"photoId", photoId},
                             {"uid", uid},
                             {"resourceUrl", "http://image.invalid/" + std::to_string(photoId)}}});
    }
    json login() const {
        return {{"accountInfo", {{"uid", uid}, {"nickName", name}}},
                {"tokenInfo", {{"token", "tok" + std::to_string(uid)}, {"tokenExpireTime", 86400}}},
                {"leancloudClientId", "lc" + std::to_string(uid)},
                {"defaultChannelId", channelId}};
    }
};

const Account kFormer{kA, "甲", 101, 500};
const Account kNext{kB, "乙", 201, 600};

// The shell signed in as the former user, whose lists the server answers.
class AccountSwitchTest : public zvtest::ShellTest {
  protected:
    AccountSwitchTest() {
        ZVLocalStorage::hiddenNewUserGuide();
        answer(kFormer, [](const std::string& body) { return FixtureReply::json(body); });
        auto me = std::make_shared<UserInfo>();
        me->uid = kA;
        me->token = "tok7";
        me->nickName = kFormer.name;
        me->leancloudClientId = "lc7";
        AccountManager::sharedAccountManager().updateCurrentUserForLogin(me);
        window.runUntilIdle();
    }

    // Scripts every list request with the account's data, in the reply form given.
    void answer(const Account& a, const std::function<FixtureReply(const std::string&)>& reply) {
        const std::string user = "/user/" + std::to_string(a.uid);
        server.on("POST", "/channel/list", reply(ok(a.channels())));
        server.on("GET", user, reply(ok(a.profile())));
        server.on("GET", user + "/tags", reply(ok(a.tags())));
        server.on("GET", "/personalAlbumPhoto/list", reply(ok(a.album())));
    }
    void answerAll(FixtureReply r) {
        for (const auto& [method, path] : {std::pair{"POST", "/channel/list"},
                                           {"GET", "/user/43"},
                                           {"GET", "/user/43/tags"},
                                           {"GET", "/personalAlbumPhoto/list"}})
            server.on(method, path, r);
    }

    template <class T>
    std::shared_ptr<T> root(std::size_t index) const {
        return std::dynamic_pointer_cast<T>(tab(index)->viewControllers().front());
    }
    bool waitFor(const std::function<bool()>& pred) { return time.waitFor(pred); }
    void select(std::size_t index) {
        ASSERT_TRUE(window.tap(shell->tabButton(index)));
        window.advance(1);
    }
    void signInOnTheLoginScreen(const Account& a) {
        ShellTest::signInOnTheLoginScreen(ok(a.login()));
    }
    void shoot(const std::string& name) {
        window.runUntilIdle();
        const auto path = zvtest::screenshotPath(home.path() / "shots", name);
        ASSERT_TRUE(ui::testing::screenshot(window.window(), path.string())) << path;
    }
};

// Signed out from the settings menu the way a person does it: the login
// screen comes as at first start, and no tab is reachable until a sign-in.
TEST_F(AccountSwitchTest, SignOutFromTheSettingsMenuShowsTheLoginScreenAsAtFirstStart) {
    select(3);
    auto centre = root<ZVUserHomeViewController>(3);
    ASSERT_TRUE(window.tap(centre->buttonSetting()));
    window.advance(1);
    ASSERT_TRUE(window.tapText("退出登录"));
    ASSERT_TRUE(window.visibleAlert());
    window.visibleAlert()->pressButton(0);  // "退出"
    window.advance(1);

    EXPECT_FALSE(AccountManager::sharedAccountManager().isLogined());
    EXPECT_EQ(shell->selectedIndex(), 0u);
    auto screen = login();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(window.firstResponder(), screen->textFieldUserName()->textField());
    EXPECT_TRUE(tab(0)->isNavigationBarHidden()) << "no bar and no back control";
    EXPECT_TRUE(shell->footerView()->isHidden());
    EXPECT_TRUE(shell->buttonNew()->isHidden());
    EXPECT_EQ(screen->view()->convertRectToView(screen->view()->bounds(), nullptr),
              (gfx::Rect{0, 0, 375, 667}))
        << "the fields sit where they do at first start";
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(tab(i)->viewControllers().size(), i == 0 ? 2u : 1u) << "tab " << i;

    // Where the tab buttons were, a tap reaches the login screen only.
    EXPECT_TRUE(window.tapAt({330, 640}));
    window.advance(1);
    EXPECT_EQ(shell->selectedIndex(), 0u);
    EXPECT_EQ(login(), screen);
    EXPECT_TRUE(shell->footerView()->isHidden());
    shoot("login_after_sign_out.png");
}

// The former user opens a screen below every tab's root and loads the lists;
// after the switch nothing of that user shows on any tab, whether the next
// user's lists fail or come late, and each stack is back at its root.
TEST_F(AccountSwitchTest, NothingOfTheFormerUserShowsOnAnyTabAfterTheSwitch) {
    struct Tab {
        std::size_t index;
        std::function<void()> openBelowRoot;
        // Whether the root shows anything of the former user.
        std::function<bool()> showsFormer;
    };
    auto channels = [&] { return root<ZVChannelListViewController>(1); };
    auto centre = [&] { return root<ZVUserHomeViewController>(3); };
    const Tab tabs[] = {
        {0, [&] { ASSERT_TRUE(window.tap(root<ZVSquareParentViewController>(0)->bellButton())); },
         [] { return false; }},
        {1,
         [&] {
             ASSERT_TRUE(waitFor([&] { return channels()->channelArray().size() == 1; }));
             window.runUntilIdle();
             ASSERT_TRUE(window.tapText(kFormer.channelTitle()));
         },
         [&] {
             const auto& list = channels()->channelArray();
             return window.viewWithText(kFormer.channelTitle()) != nullptr ||
                    std::any_of(list.begin(), list.end(),
                                [](const auto& c) { return c->channelId == kFormer.channelId; });
         }},
        {2,
         [&] {
             auto grid = root<ZVDiscoveryViewController>(2)->collectionView();
             ASSERT_TRUE(window.tap(grid->cellForItemAtIndexPath({0, 0})));
         },
         [] { return false; }},
        {3,
         [&] {
             ASSERT_TRUE(waitFor([&] {
                 return centre()->hasRows() && !centre()->arrayAlbumPhoto().empty() &&
                        !centre()->arrayUserTags().empty();
             }));
             window.runUntilIdle();
             // A failure tip of the earlier round covers the page until tapped.
             if (auto tip = window.findView<ZVErrorTipView>()) {
                 ASSERT_TRUE(window.tap(tip));
             }
             ASSERT_TRUE(window.tap(centre()->labelFollowerInfo()));
         },
         [&] {
             auto page = centre();
             const auto& photos = page->arrayAlbumPhoto();
             const auto& tags = page->arrayUserTags();
             return window.viewWithText(kFormer.name) != nullptr ||
                    window.viewWithText(kFormer.tag()) != nullptr ||
                    (page->userInfo() && page->userInfo()->uid == kA) ||
                    std::any_of(photos.begin(), photos.end(),
                                [](const auto& p) { return p->photoId == kFormer.photoId; }) ||
                    std::any_of(tags.begin(), tags.end(),
                                [](const auto& t) { return t->tag == kFormer.tag(); });
         }},
    };
    // At every look, on every tab as it shows: its stack at the root (the
    // square's under the login screen while signed out) and nothing of the
    // former user.
    auto expectNothingOfTheFormer = [&](const std::string& when) {
        const auto shown = shell->selectedIndex();
        for (const auto& t : tabs) {
            SCOPED_TRACE(when + ", tab " + std::to_string(t.index));
            const bool signedIn = AccountManager::sharedAccountManager().isLogined();
            if (signedIn) {
                shell->setSelectedIndex(t.index);
                window.runUntilIdle();
            }
            const auto depth = tab(t.index)->viewControllers().size();
            EXPECT_EQ(depth, !signedIn && t.index == 0 ? 2u : 1u);
            EXPECT_FALSE(t.showsFormer());
        }
        shell->setSelectedIndex(shown);
        window.runUntilIdle();
    };

    for (const bool late : {false, true}) {
        SCOPED_TRACE(late ? "next user's lists come late" : "next user's lists fail");
        for (const auto& t : tabs) {
            // A pushed screen hides the footer: the shell switches, as for a link.
            shell->setSelectedIndex(t.index);
            window.advance(1);
            t.openBelowRoot();
            window.advance(1);
            ASSERT_EQ(tab(t.index)->viewControllers().size(), 2u) << "tab " << t.index;
        }
        // What the former user loaded is on screen, or the test proves nothing.
        ASSERT_TRUE(tabs[1].showsFormer());
        ASSERT_TRUE(tabs[3].showsFormer());

        server.clearRequests();
        if (late)
            answer(kNext, [](const std::string& body) {
                FixtureReply r = FixtureReply::json(body);
                r.stall = true;
                return r;
            });
        else
            answerAll(refused());
        AccountManager::sharedAccountManager().logout(nullptr, nullptr);
        window.advance(1);
        expectNothingOfTheFormer("signed out");

        signInOnTheLoginScreen(kNext);
        ASSERT_TRUE(waitFor([&] {
            return server.requests("/channel/list").size() == 1 &&
                   server.requests("/user/43").size() == 1 &&
                   server.requests("/user/43/tags").size() == 1 &&
                   server.requests("/personalAlbumPhoto/list").size() == 1;
        }));
        window.advance(1);
        expectNothingOfTheFormer(late ? "next user's lists pending" : "next user's lists failed");

        if (late) {
            server.releaseStalled();
            ASSERT_TRUE(waitFor([&] {
                return channels()->channelArray().size() == 1 &&
                       centre()->arrayAlbumPhoto().size() == 1 && centre()->hasRows() &&
                       centre()->arrayUserTags().size() == 1;
            }));
            window.advance(1);
            expectNothingOfTheFormer("next user's lists answered");
            EXPECT_EQ(channels()->channelArray()[0]->channelId, kNext.channelId);
            EXPECT_EQ(centre()->labelNickName()->text(), kNext.name);
            EXPECT_EQ(centre()->arrayAlbumPhoto()[0]->photoId, kNext.photoId);
        }
        // Only the next user's ids went out.
        EXPECT_TRUE(server.requests("/user/7").empty());
        EXPECT_TRUE(server.requests("/user/7/tags").empty());
        for (const auto& r : server.requests("/personalAlbumPhoto/list"))
            EXPECT_EQ(r.queryItems.at("uid"), "43");
        EXPECT_TRUE(server.requests("/personalAlbumPhoto/delete").empty());
        if (!late) {
            // The former user comes back for the second round.
            answer(kFormer, [](const std::string& body) { return FixtureReply::json(body); });
            AccountManager::sharedAccountManager().logout(nullptr, nullptr);
            window.advance(1);
            signInOnTheLoginScreen(kFormer);
        }
    }
}

// The former user searched on the discovery tab, with the reply to the last
// text still on its way, and has unread notices behind the bell. After the
// switch the next user's discovery tab shows no search and the bell no dot;
// the late reply shows nowhere, not even when the next user searches for the
// same text.
TEST_F(AccountSwitchTest, TheNextUserFindsNoSearchOrUnreadDotOfTheFormer) {
    auto found = [](long long uid, const std::string& name) {
        return FixtureReply::json(
            ok({{"users", json::array({{{"uid", uid}, {"nickName", name}}})}, {"hasMore", false}}));
    };
    server.on("POST", "/user/billboard/3", FixtureReply::json(ok({{"users", json::array()}})));
    server.once("POST", "/search/user", found(900, "甲找到的"));
    FixtureReply late = found(901, "甲迟到的");
    late.stall = true;
    server.once("POST", "/search/user", late);

    auto discovery = root<ZVDiscoveryViewController>(2);
    // The tab's view, and with it the bar, loads when the tab is first shown.
    auto bar = [&] { return discovery->searchController()->searchBar(); };
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& u : discovery->searchList())
            out.push_back(u->userInfoSimple ? u->userInfoSimple->nickName.value_or("") : "");
        return out;
    };
    auto bellDot = [&] {
        auto badge = ui::ButtonBadge::of(*root<ZVSquareParentViewController>(0)->bellButton());
        return badge && badge->isShown();
    };

    // The former user: a push of three unread notices, then a search.
    ZVMessageManager::sharedInstance().processSystemInfo({{"subType", 1}, {"msg", {{"total", 3}}}});
    window.runUntilIdle();
    ASSERT_TRUE(bellDot());
    select(2);
    ASSERT_TRUE(window.tap(bar()->searchField()));
    ASSERT_TRUE(window.typeText("朋"));
    ASSERT_TRUE(waitFor([&] { return names() == std::vector<std::string>{"甲找到的"}; }));
    ASSERT_TRUE(window.typeText("友"));
    ASSERT_TRUE(waitFor([&] { return server.requests("/search/user").size() == 2; }));
    window.runUntilIdle();

    AccountManager::sharedAccountManager().logout(nullptr, nullptr);
    window.advance(1);
    signInOnTheLoginScreen(kNext);
    select(2);
    EXPECT_FALSE(discovery->searchController()->isActive());
    EXPECT_EQ(bar()->text(), "");
    EXPECT_TRUE(discovery->searchList().empty());
    EXPECT_TRUE(discovery->tableView()->isHidden());
    EXPECT_TRUE(ui::testing::isVisible(*discovery->collectionView()));
    EXPECT_EQ(ZVConfig::sharedConfig().noReadNotifyCount(), 0);
    select(0);
    EXPECT_FALSE(bellDot());
    shoot("bell_after_switch.png");

    // The next user searches the same text; the former user's reply comes last.
    server.on("POST", "/search/user", found(902, "乙找到的"));
    select(2);
    ASSERT_TRUE(window.tap(bar()->searchField()));
    ASSERT_TRUE(window.typeText("朋友"));
    ASSERT_TRUE(waitFor([&] { return names() == std::vector<std::string>{"乙找到的"}; }));
    server.releaseStalled();
    ASSERT_TRUE(waitFor([&] {
        return discovery->searchRepliesArrived() == server.requests("/search/user").size();
    }));
    window.runUntilIdle();
    EXPECT_EQ(names(), std::vector<std::string>{"乙找到的"});
    EXPECT_FALSE(window.viewWithText("甲迟到的"));
    shoot("discovery_after_switch.png");
}

}  // namespace
