/*
 * Renders the personal centre's screens with content as screenshots for people to check.
 * PersonalCentreScreenshotsTest extends the shared PeopleScreenTest and uses its server,
 * navigation, window and clock. Each screen follows the same order. First answerPage registers
 * every reply and picture on the fixture server. Then the page is created and shown, and
 * waitLoaded blocks until tags, album and rows are all in before a shot is taken. The single test
 * walks from the user's own centre, to another user's home page, to that user's follower list.
 */
#include <gtest/gtest.h>

#include "people/ZVFellowListViewController.h"
#include "people/ZVUserHomeViewController.h"
#include "tests/people/PeopleScreenTestSupport.h"

namespace {

using namespace peopletest;
using Page = ZVUserHomeViewController;

// The personal centre's screens with content, rendered for a person to look at.
class PersonalCentreScreenshotsTest : public PeopleScreenTest {
  protected:
    // Builds a 150×150 solid-colour PNG at scale 1 and serves it at the path and at each style
    // suffix. Whichever size variant a screen asks for then gets the same image; the empty suffix
    // covers the bare path. Returns the URL of the bare path.
    std::string picture(const std::string& path, unsigned rgb) {
        const auto png = *gfx::Image::withColor(gfx::Color::fromRGB(rgb), {150, 150}, 1)->pngData();
        const auto reply = FixtureReply::text(std::string(png.begin(), png.end()), "image/png");
        for (const char* style : {"", "@!thumb-150-150", "@!300-300", "@!80-80"})
            server.on("GET", path + style, reply);
        return server.url(path);
    }
    // Registers tags, album and profile replies for one user before the page asks for them. The
    // counts of five tags and six photos must match what waitLoaded waits for, or the wait never
    // ends.
    void answerPage(long long uid, const std::string& nick, long long relationship) {
        json tags = json::array();
        const char* colours[] = {"57d0f3", "f5a623", "e75d59", "7ed321", "9013fe"};
        const char* texts[] = {"摄影", "旅行", "猫奴", "咖啡", "夜跑"};
        for (int i = 0; i < 5; ++i) tags.push_back({{"tag", texts[i]}, {"color", colours[i]}});
        answerTags(uid, tags);
        json photos = json::array();
        const unsigned tints[] = {0xf5a623, 0x57d0f3, 0x7ed321, 0xe75d59, 0x9013fe, 0x4a90e2};
        for (int i = 0; i < 6; ++i)
            photos.push_back(
                {{"photoId", i + 1},
                 {"resourceUrl", picture("/p" + std::to_string(i) + ".jpg", tints[i])}});
        answerAlbum(photos);
        // membershipInfo status is 0 only for relationship 0 and 1 otherwise. The lastPost avatar
        // reuses the URL of the avatar picture registered just above rather than serving a new
        // one.
        answerProfile(
            uid,
            userJson(uid, nick,
                     {{"avatarUrl", picture("/avatar" + std::to_string(uid) + ".jpg", 0x4a90e2)},
                      {"sign", "喜欢拍照，也喜欢把日子过得慢一点。"},
                      {"birthday", 694224000000LL}}),
            {{"relationship", relationship},
             {"membershipsCount", 3},
             {"recentlyMemberships",
              {{{"avatarUrl", picture("/r1.jpg", 0xf5a623)}},
               {{"avatarUrl", picture("/r2.jpg", 0x7ed321)}},
               {{"avatarUrl", picture("/r3.jpg", 0x9013fe)}}}},
             {"membershipInfo", {{"status", relationship == 0 ? 0 : 1}}},
             {"lastPost",
              {{"postId", 5},
               {"channelId", 50},
               {"content", "今天的晚霞"},
               {"uid", uid},
               {"nickName", nick},
               {"avatarUrl", server.url("/avatar" + std::to_string(uid) + ".jpg")}}}});
    }
    // A page counts as loaded only when it has rows, 6 album photos, 5 tags and no overlay over
    // its view.
    void waitLoaded(const std::shared_ptr<Page>& page) {
        ASSERT_TRUE(waitFor([&] {
            return page->hasRows() && page->arrayAlbumPhoto().size() == 6 &&
                   page->arrayUserTags().size() == 5 && !overlayShown(page->view());
        }));
        settleScreen();
        // The predicate is never true, so this just lets half a second of the test clock pass
        // before settling again.
        time.waitFor([] { return false; }, 0.5);  // pictures from the fixture
        settleScreen();
    }
};

// Replies are registered before each page is created so its first requests find them. User 7 is
// shown with relationship 1, the own centre with 0.
TEST_F(PersonalCentreScreenshotsTest, OwnCentreAnotherUsersPageAndAFollowList) {
    answerPage(kMe, "我自己", 0);
    auto centre = Page::initForMyPersonalCenter();
    nav->setViewControllers({centre}, false);
    window.runUntilIdle();
    waitLoaded(centre);
    shoot("own_centre.png");

    answerPage(7, "七号", 1);
    auto other = Page::initWithUid(7);
    push(other);
    waitLoaded(other);
    shoot("user_home.png");

    json users = json::array();
    // Uid 10000 gets its own nickname and uid 12 gets authenticationAuditStatus 2, so the shot
    // shows those row variants beside plain ones.
    for (long long uid : {11, 12, 10000, 14})
        users.push_back({{"uid", uid},
                         {"nickName", uid == 10000 ? "官方小助手" : "用户" + std::to_string(uid)},
                         {"avatarUrl", picture("/u" + std::to_string(uid) + ".jpg", 0xf5a623)},
                         {"authenticationAuditStatus", uid == 12 ? 2 : 0}});
    server.on("POST", "/user/7/followers",
              FixtureReply::json(
                  accounttest::okReply({{"users", users}, {"context", "c"}, {"hasMore", false}})));
    auto list = std::make_shared<ZVFellowListViewController>(7, 2);
    push(list);
    // Four rows can only appear from the followers reply registered above.
    ASSERT_TRUE(waitFor([&] { return list->userRecommendList().size() == 4; }));
    settleScreen();
    time.waitFor([] { return false; }, 0.5);
    settleScreen();
    shoot("follow_list.png");
}

}  // namespace
