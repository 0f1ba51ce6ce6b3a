/*
 * Shared fixture for people screens. It signs in as kMe and holds one navigation stack over a
 * plain root inside a test window. It also registers fixture replies for profile, album and tag
 * requests, pushes screens, finds text and takes screenshots. Shown alerts are cleared at both
 * construction and destruction, so alerts from one test do not carry into the next.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/ui/ViewsTestSupport.h"

namespace peopletest {

using json = nlohmann::json;
using zvtest::FixtureReply;

inline constexpr long long kMe = 42;

// A user object of the profile reply.
inline json userJson(long long uid, const std::string& nick, json extra = json::object()) {
    // dNo is derived as 100000 plus uid, so uid 7 gives 100007.
    json user = {{"uid", uid},
                 {"nickName", nick},
                 {"dNo", 100000 + uid},
                 {"sex", 1},
                 {"followersCount", 10},
                 {"followsCount", 5},
                 {"likedCount", 9},
                 {"sign", "签名"},
                 {"city", "杭州"},
                 {"avatarUrl", "http://avatar.zorvel.invalid/" + std::to_string(uid) + ".jpg"}};
    // update overwrites the defaults with the top-level keys of extra.
    user.update(extra);
    return user;
}

// A reply held back until the server's releaseStalled().
inline FixtureReply stalled(const json& data) {
    FixtureReply reply = FixtureReply::json(accounttest::okReply(data));
    // The stall flag holds this reply back until the server releases it.
    reply.stall = true;
    return reply;
}

// The screens of these tests on one navigation stack over a root screen,
// signed in as kMe, against the fixture server.
class PeopleScreenTest : public accounttest::AccountTest {
  protected:
    zvtest::NamedImages images;
    std::shared_ptr<zvtest::PlainScreen> root = std::make_shared<zvtest::PlainScreen>();
    std::shared_ptr<ui::NavigationController> nav =
        std::make_shared<ui::NavigationController>(root);
    // Members are built in declaration order, so nav exists before the window is made from it.
    ui::testing::TestWindow window{nav};

    PeopleScreenTest() {
        signIn(accounttest::accountData(kMe, "tok42", "lc42"));
        ui::testing::clearShownAlerts();
        window.runUntilIdle();
    }
    ~PeopleScreenTest() override { ui::testing::clearShownAlerts(); }

    void push(const std::shared_ptr<ui::ViewController>& screen) {
        nav->pushViewController(screen, false);
        window.runUntilIdle();
    }
    std::shared_ptr<ui::ViewController> top() const { return nav->topViewController(); }
    bool shows(const std::string& text) const { return window.viewWithText(text) != nullptr; }
    // A HUD only counts if its alpha is above 0.01, so one that has faded almost out counts as
    // gone.
    static bool overlayShown(const std::shared_ptr<ui::View>& view) {
        for (const auto& hud : ui::ProgressHUD::allHUDsForView(view))
            if (hud->alpha() > 0.01) return true;
        return false;
    }
    // The answer to the profile, album and tag requests of one user.
    void answerProfile(long long uid, const json& user, json ext = json::object()) {
        // Any user key already in ext is replaced by user before the reply is registered.
        ext["user"] = user;
        server.on("GET", "/user/" + std::to_string(uid),
                  FixtureReply::json(accounttest::okReply(ext)));
    }
    void answerAlbum(const json& photos) {
        server.on("GET", "/personalAlbumPhoto/list",
                  FixtureReply::json(accounttest::okReply(photos)));
    }
    void answerTags(long long uid, const json& tags) {
        server.on("GET", "/user/" + std::to_string(uid) + "/tags",
                  FixtureReply::json(accounttest::okReply(tags)));
    }
    // Lets banners and animations end.
    void settleScreen() { window.advance(5); }
    void shoot(const std::string& name) {
        window.runUntilIdle();
        // Screenshots are written under the test home's shots folder, and the path is printed if
        // writing fails.
        const auto path = zvtest::screenshotPath(home.path() / "shots", name);
        ASSERT_TRUE(ui::testing::screenshot(window.window(), path.string())) << path;
    }
};

}  // namespace peopletest
