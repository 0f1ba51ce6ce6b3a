// Work a user starts outlives a token refresh, a sign-out or another user's
// sign-in: after a refresh it goes out as that user with the fresh token;
// after a sign-out or a switch it never goes out as anyone, but for gathered
// likes, which the sign-out sends first as their user.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "app/ZVLocalStorage.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ZVCustomTabBarController.h"
#include "calls/ZVCallViewController.h"
#include "calls/ZVPreCallView.h"
#include "feed/ZVPostChannelManager.h"
#include "feed/ZVPostModel.h"
#include "messaging/ZVMessageKinds.h"
#include "net/ZVRequestExecutor.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/av/AssetsLibrary.h"
#include "platform/foundation/DispatchQueueTesting.h"
#include "platform/foundation/FileManager.h"
#include "platform/kits/push/PushClient.h"
#include "platform/kits/push/PushInstallation.h"
#include "platform/kits/store/SandboxStore.h"
#include "platform/ui/Application.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/ApiServerTest.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/StorageBucket.h"
#include "tests/ui/ViewsTestSupport.h"

// Named: the test binary is built as one unit with its neighbours.
namespace workacross {

using json = nlohmann::json;
using zvtest::FixtureReply;

// kMe is the user each run signs in with its first token "tok7"; kNext is the user who signs in in
// the switch event.
constexpr long long kMe = 7, kNext = 43;
// The token-refresh path; the refresh event stalls its reply so the refresh stays outstanding
// while work starts.
const char* const kRefresh = "/account/getUserInfoByToken";

// Wraps data in the success envelope; for example, ok(nullptr) dumps as {"data":null,"status":0},
// because nlohmann orders object keys.
std::string ok(const json& data) {
    return json{{"status", 0}, {"data", data}}.dump();
}

// For example, user(43, "tok43") gets client id "lc43"; every user built here has default channel
// 11.
std::shared_ptr<UserInfo> user(long long uid, const std::string& token) {
    auto me = std::make_shared<UserInfo>();
    me->uid = uid;
    me->token = token;
    me->leancloudClientId = "lc" + std::to_string(uid);
    me->defaultChannelId = 11;
    return me;
}

// The launched app, signed in as user 7, its personal centre on screen.
class WorkAcrossSignInTest : public zvtest::ApiServerTest {
  protected:
    // The push client, payment queue, application and account manager are set before launch, so
    // the launched app picks up these test doubles.
    WorkAcrossSignInTest() {
        kits::PushClient::setShared(std::make_shared<kits::LocalPushClient>());
        kits::PaymentQueue::setDefaultQueue(store);
        ui::Application::shared().reset();
        AccountManager::resetSharedAccountManagerForTesting();
        ZVLocalStorage::hiddenNewUserGuide();
        bucket.setPublicRead(true);
        // Both users' home pages and tag lists answer, so the centre loads whichever user is
        // signed in.
        for (long long uid : {kMe, kNext}) {
            const std::string path = "/user/" + std::to_string(uid);
            server.on("GET", path,
                      FixtureReply::json(ok({{"user", {{"uid", uid}, {"nickName", "用户"}}}})));
            server.on("GET", path + "/tags", FixtureReply::json(ok(json::array())));
        }
        server.on("GET", "/personalAlbumPhoto/list", FixtureReply::json(ok(json::array())));
        server.on("POST", "/channel/list", FixtureReply::json(ok(json::array())));
        // The album add waits for photo id 501 from the /personalAlbumPhoto reply; /post answers
        // post 900.
        server.on("POST", "/post", FixtureReply::json(ok({{"postId", 900}, {"indexId", 1}})));
        server.on("POST", "/post/5/like", FixtureReply::json(ok(nullptr)));
        server.on("POST", "/personalAlbumPhoto", FixtureReply::json(ok({501})));
        server.on("POST", "/logout", FixtureReply::json(ok(nullptr)));
        // Answered for sendMarker.
        server.on("POST", "/marker", FixtureReply::json(ok(nullptr)));

        // The launch is run past kLaunchWait and then to idle, so the tab bar controller exists
        // before the window is built on it.
        EXPECT_TRUE(app->didFinishLaunchingWithOptions({}));
        time.advance(AppDelegate::kLaunchWait + 0.01);
        time.runUntilIdle();
        root = app->tabBarController();
        window.emplace(root);
        const auto dir = home.path() / "Documents";
        std::filesystem::create_directories(dir);
        // A voice message whose resource is a generated WAV tone, used by the pre-call countdown
        // work.
        voice = std::make_shared<ZVEventVoiceMessage>();
        voice->resourcePath = zvtest::makeToneWav(dir / "voice.wav").string();
        voice->senderUid = 42;
    }
    // Stalled replies are released before running to idle, so no request stays pending when the
    // account logs out and the shared objects reset.
    ~WorkAcrossSignInTest() override {
        if (root && root->presentedViewController()) root->dismissViewController(false);
        server.releaseStalled();
        time.runUntilIdle();
        AccountManager::sharedAccountManager().logout(nullptr, nullptr);
        time.runUntilIdle();
        kits::PushInstallation::current().reset();
        for (auto& w : ui::Window::allWindows()) w->setHidden(true);
        AppDelegate::resetForTesting();
        ui::Application::shared().reset();
        kits::PaymentQueue::setDefaultQueue(nullptr);
        AccountManager::resetSharedAccountManagerForTesting();
    }

    AccountManager& account() { return AccountManager::sharedAccountManager(); }
    bool waitFor(const std::function<bool()>& pred) { return time.waitFor(pred); }

    // Signed in as user 7 with its first token, the personal centre shown.
    void startSignedIn() {
        // Each run starts from the first token, so the refresh event's new token "tok7b" can be
        // told apart from it.
        account().updateCurrentUserForLogin(user(kMe, "tok7"));
        centre()->view();
        // Touching view() loads the centre; the wait holds until it shows user 7 and has rows.
        ASSERT_TRUE(waitFor([&] { return centre()->uid() == kMe && centre()->hasRows(); }));
        window->advance(1);
        // Cleared last, so the request counts in finish() see only what the work sent.
        server.clearRequests();
    }
    std::shared_ptr<ZVUserHomeViewController> centre() const {
        // The personal centre is the root of the fourth tab's navigation stack.
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(root->viewControllers()[3]);
        return std::dynamic_pointer_cast<ZVUserHomeViewController>(nav->viewControllers().front());
    }
    std::shared_ptr<ZVCallViewController> callScreen() const {
        // Null when nothing is presented or the presented screen is not a call screen.
        return std::dynamic_pointer_cast<ZVCallViewController>(root->presentedViewController());
    }
    std::vector<av::LibraryAssetPtr> picture() {
        // An 800x600 JPEG placed in the assets library directory, wrapped as a single photo asset.
        const auto path = zvtest::makeJpeg(av::AssetsLibrary::directory() / "pick.jpg", 800, 600);
        return {std::make_shared<av::LibraryAsset>(path, path.filename().string(),
                                                   av::kAssetTypePhoto, 0, 0, nullptr)};
    }
    // Once this request has arrived, a request that was never queued before
    // it will not come.
    void sendMarker() {
        bool done = false;
        ZVRequestExecutor::send(
            ZVRequestDescription(ZVHttpMethod::POST, "/marker"), [&] { done = true; }, nullptr);
        // Blocks until the marker's completion handler has run.
        ASSERT_TRUE(waitFor([&] { return done; }));
    }

    zvtest::NamedImages images;
    std::shared_ptr<kits::SandboxStore> store = std::make_shared<kits::SandboxStore>();
    zvtest::StorageBucket bucket{server, "oss-zorvel-story", zvtest::kTestStorageKeyId,
                                 zvtest::kTestStorageKeySecret};
    std::shared_ptr<AppDelegate> app = AppDelegate::create();
    std::shared_ptr<ZVCustomTabBarController> root;
    std::optional<ui::testing::TestWindow> window;
    std::shared_ptr<ZVEventVoiceMessage> voice;
};

// Every event is crossed with every work, giving twelve runs. Each run signs in afresh and ends by
// signing out.
TEST_F(WorkAcrossSignInTest, WorkGoesOutWithTheFreshTokenAfterARefreshAndAsNobodyAfterASwitch) {
    // What happens while the work is under way: a request sent before it
    // starts (the refresh), and how it lands.
    struct Event {
        // Named by SCOPED_TRACE together with the work's name.
        const char* name;
        // Runs before the queue is held.
        std::function<void()> send;
        // Runs inside the hold, after the work has started.
        std::function<void()> land;
        // True only for the refresh, where the work must go out as user 7 with "tok7b".
        bool workGoesOut;
    };
    const Event events[] = {
        {"a refresh answers the same user with a new token",
         [&] {
             // The refresh answers the same uid 7 with token "tok7b"; stalling it keeps the
             // request open until land releases it.
             auto reply = FixtureReply::json(
                 ok({{"accountInfo", {{"uid", kMe}, {"nickName", "用户"}}},
                     {"tokenInfo", {{"token", "tok7b"}, {"tokenExpireTime", 86400}}},
                     {"leancloudClientId", "lc7"}}));
             reply.stall = true;
             server.once("POST", kRefresh, reply);
             account().getUserInfoByToken(nullptr, nullptr);
             // Returns only once the refresh has reached the server, so it is outstanding when the
             // work starts.
             ASSERT_TRUE(waitFor([&] { return !server.requests(kRefresh).empty(); }));
         },
         [&] {
             server.releaseStalled();
             // Lands once the account holds the new token.
             ASSERT_TRUE(waitFor([&] { return account().credentials().token == "tok7b"; }));
         },
         true},
        {"a sign-out", [] {}, [&] { account().logout(nullptr, nullptr); }, false},
        {"another user's sign-in", [] {},
         [&] {
             account().logout(nullptr, nullptr);
             account().updateCurrentUserForLogin(user(kNext, "tok43"));
         },
         false},
    };

    // The work, started with the global queue held, so the event lands
    // before any of it reaches a worker; finish() lets it end and checks.
    std::shared_ptr<ZVPostModel> liked, published;
    // Kept so finish can watch this overlay hide even after the centre's view has changed.
    std::shared_ptr<ui::ProgressHUD> albumOverlay;
    struct Work {
        const char* name;
        std::function<void()> start;
        std::function<void(bool goesOut)> finish;
    };
    // Used only on the going-out path: exactly one request to the path, as uid 7 with the
    // refreshed token.
    auto expectSentAsMe = [&](const char* path) {
        const auto sent = server.requests(path);
        ASSERT_EQ(sent.size(), 1u) << path;
        EXPECT_EQ(sent[0].form.at("uid"), "7");
        EXPECT_EQ(sent[0].form.at("token"), "tok7b");
    };
    const Work works[] = {
        {"gathered likes",
         [&] {
             // Post 5 starts at 10 likes; addLike(2) gathers two likes to be sent later as one
             // request.
             liked = ZVPostModel::initWithDictionary({{"postId", 5}, {"likedCount", 10}});
             liked->addLike(2);
         },
         [&](bool goesOut) {
             // Moves manual time just past ten seconds, then waits for the like request to arrive.
             time.advance(10.1);
             ASSERT_TRUE(waitFor([&] { return !server.requests("/post/5/like").empty(); }));
             sendMarker();
             const auto sent = server.requests("/post/5/like");
             ASSERT_EQ(sent.size(), 1u);
             EXPECT_EQ(sent[0].form.at("uid"), "7");
             // At a sign-out, with the token that sign-in had.
             EXPECT_EQ(sent[0].form.at("token"), goesOut ? "tok7b" : "tok7");
             // The count is the two gathered likes, not the post's total.
             EXPECT_EQ(sent[0].form.at("count"), "2");
         }},
        {"an upload still out",
         [&] {
             const auto path = home.path() / "Documents" / "p.jpg";
             foundation::FileManager::writeAtomically(path, "picture bytes");
             // The post to follow is the newest entry in the publishing list right after this
             // call.
             ZVPostChannelManager::sharedInstance().publishPicture(path.string(), std::string("图"),
                                                                   11, 300, 200, false);
             published = ZVPostChannelManager::sharedInstance().publishingPostList().back();
         },
         [&](bool goesOut) {
             // Still listed as publishing in its owner's sign-in, not offered
             // for a retry while it runs.
             EXPECT_EQ(ZVPostChannelManager::sharedInstance().isPostPublishing(published), goesOut);
             // Waits until the post has left Publishing and, on the going-out path, until /post
             // has arrived.
             ASSERT_TRUE(waitFor([&] {
                 return published->localStatus != ZVPostModel::Publishing &&
                        (!goesOut || !server.requests("/post").empty());
             }));
             EXPECT_EQ(published->localStatus,
                       goesOut ? ZVPostModel::Published : ZVPostModel::Failed);
             if (goesOut)
                 expectSentAsMe("/post");
             else
                 EXPECT_TRUE(server.requests("/post").empty());
         }},
        {"an album add",
         [&] {
             // Hands the picked JPEG to the centre's album add; the progress overlay it shows on
             // its view is kept for finish.
             centre()->didFinishPickingAsserts(picture());
             albumOverlay = ui::ProgressHUD::HUDForView(centre()->view());
             ASSERT_TRUE(albumOverlay);
         },
         [&](bool goesOut) {
             if (goesOut) {
                 ASSERT_TRUE(waitFor([&] {
                     const auto& photos = centre()->arrayAlbumPhoto();
                     return !photos.empty() && photos.back()->photoId == 501;
                 }));
                 expectSentAsMe("/personalAlbumPhoto");
             } else {
                 // The overlay goes once the add has decided to send nothing.
                 ASSERT_TRUE(waitFor([&] { return albumOverlay->isHiding(); }));
                 // The marker shows that no album request was queued behind the overlay's hiding.
                 sendMarker();
                 EXPECT_TRUE(server.requests("/personalAlbumPhoto").empty());
             }
         }},
        {"a pre-call countdown",
         [&] { ZVCallViewController::showVoiceCall(voice, true, nullptr, true); },
         [&](bool goesOut) {
             // After the full countdown, a call screen is presented only if the work goes out.
             time.advance(ZVPreCallView::kCountdown);
             time.runUntilIdle();
             EXPECT_EQ(callScreen() != nullptr, goesOut);
         }},
    };

    for (const auto& event : events) {
        for (const auto& work : works) {
            SCOPED_TRACE(std::string(work.name) + " across " + event.name);
            // Resets sign-in, centre and request log before each pair, so no run sees the previous
            // run's requests.
            startSignedIn();
            event.send();
            // While this holds, start and land both run before any queued work reaches a worker.
            foundation::testing::GlobalQueueHold hold;
            work.start();
            event.land();
            hold.release();
            work.finish(event.workGoesOut);
            // Cleanup: dismiss any call screen, clear alerts, let five seconds pass, and sign out,
            // so the next startSignedIn begins from a signed-out app.
            if (root->presentedViewController()) root->dismissViewController(false);
            ui::testing::clearShownAlerts();
            window->advance(5);
            account().logout(nullptr, nullptr);
            time.runUntilIdle();
        }
    }
}

}  // namespace workacross
