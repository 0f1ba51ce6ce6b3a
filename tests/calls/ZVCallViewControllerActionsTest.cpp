/*
 * Drives the call screen's end-page actions through a fake window, fake clock and stub server:
 * replay gated by sharing, the share panel's targets and buttons, what each share answer does, the
 * shared page's contents, reply, likes, the caller's home page, the gift panel, and block and
 * report. The fixture resets the shared share kit and the server-control switch before and after
 * each test, serves an avatar and stubs the report and no-answer endpoints. `endPage`,
 * `openSharePanel` and `shareTo` tap through the screen and wait on the kit or the pasteboard.
 * Each loop case dismisses the host's presented controller and runs the window until idle before
 * the next case presents.
 */
#include <gtest/gtest.h>

#include "app/ZVBaseNavigationController.h"
#include "app/ZVConfig.h"
#include "app/ZVLocalStorage.h"
#include "calls/ZVRadarView.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/foundation/Pasteboard.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "tests/calls/CallScreenTestSupport.h"
#include "wallet/ZVGiftView.h"
#include "wallet/ZVPurchaseViewController.h"

namespace {

using zvtest::CallScreenTest;
using zvtest::FixtureReply;
using Media = CallScreenTest::Media;
using State = ZVCallViewController::CallState;

// Hears the messaging core tell that a message may be replayed.
struct ReplayWatcher : ZVMessageDelegate {
    // Each flag the messaging core delivered, in order; tests compare it with `{true}` or with an
    // empty vector.
    std::vector<bool> told;
    void onMessageCanRepeatRead(const std::shared_ptr<ZVMessage>&, bool can) override {
        told.push_back(can);
    }
};

class ZVCallViewControllerActionsTest : public CallScreenTest {
  protected:
    // The share kit is a process-wide singleton, so it is reset in both the constructor and the
    // destructor; otherwise handlers and recorded posts would carry over between tests.
    kits::ShareService& kit = kits::ShareService::shared();
    std::string avatarUrl;

    ZVCallViewControllerActionsTest() {
        kit.reset();
        ZVConfig::sharedConfig().setIsServerControlOpen(false);
        setSetting("static_page_host", "static.z.test");
        // Kept for `endPage`; a message without the sender's avatar shares nothing, as the last
        // part of the shared-page test shows.
        avatarUrl = serveAvatar();
        // Both stubs answer status 0, so block and report requests complete and the progress
        // overlay can fade.
        server.on("POST", "/api/report", FixtureReply::json(R"({"status": 0})"));
        server.on("POST", "/recommendCall/noanswer", FixtureReply::json(R"({"status": 0})"));
    }
    ~ZVCallViewControllerActionsTest() override {
        kit.reset();
        ZVConfig::sharedConfig().setIsServerControlOpen(false);
    }

    // The end page of a played message with the sender's avatar.
    std::shared_ptr<ZVCallViewController> endPage(MessageSpec spec) {
        // A read message opens straight on the ended state instead of ringing.
        spec.read = true;
        auto message = makeMessage(spec);
        message->senderAvatarUrl = avatarUrl;
        // The second argument marks the call as incoming.
        return present(message, true);
    }
    std::shared_ptr<QJShareActivity> openSharePanel(ZVCallViewController& call) {
        // `EXPECT` rather than `ASSERT`: gtest's `ASSERT_*` only compiles in functions returning
        // void.
        EXPECT_TRUE(window.tap(call.buttonShare()));
        // Gives the panel time to appear before it is read back from the controller.
        window.advance(0.3);
        return call.shareActivity();
    }
    // Picks the target in a fresh panel and waits for the kit's answer.
    void shareTo(ZVCallViewController& call, long type) {
        auto panel = openSharePanel(call);
        // Counts the posts before the tap, so the wait below sees a new post even when earlier
        // ones are still recorded.
        const auto before = kit.posts().size();
        // Each target button's tag equals its share type.
        ASSERT_TRUE(window.tap(panel->backGroundView()->viewWithTag(static_cast<int>(type))));
        // Copying the link never posts through the kit. It completes once the pasteboard holds a
        // string.
        if (type == ZVShareTypeCopyLink) {
            ASSERT_TRUE(time.waitFor(
                [] { return foundation::Pasteboard::general().string().has_value(); }));
        } else {
            ASSERT_TRUE(time.waitFor([&] { return kit.posts().size() > before; }));
        }
        // Draining the window and then letting 1.5 s pass lets the share's completion work run
        // before the caller asserts.
        window.runUntilIdle();
        window.advance(1.5);
    }
    // Titles in subview order. Only the extra buttons (block, report, cancel) carry a title.
    static std::vector<std::string> buttonTitles(QJShareActivity& panel) {
        std::vector<std::string> titles;
        for (const auto& v : panel.backGroundView()->subviews())
            if (auto b = std::dynamic_pointer_cast<ui::Button>(v); b && b->currentTitle())
                titles.push_back(*b->currentTitle());
        return titles;
    }
    // The targets are the buttons without a title.
    static long shareTargets(QJShareActivity& panel) {
        // Counts untitled buttons, which are the share targets.
        long n = 0;
        for (const auto& v : panel.backGroundView()->subviews())
            if (auto b = std::dynamic_pointer_cast<ui::Button>(v); b && !b->currentTitle()) ++n;
        return n;
    }
};

// A plain voice message replays freely. A voice event or a video replays only after a share has
// set `canRepeatRead`; otherwise the call stays ended and a tip bubble points at the share button.
TEST_F(ZVCallViewControllerActionsTest, ReplayTalksOrPointsAtTheShareButton) {
    struct Case {
        const char* name;
        MessageSpec spec;
        bool allowed;  // a share allowed the replay already
        bool talks;
    } cases[] = {
        {"may replay", {.event = true}, true, true},
        {"voice event", {.event = true}, false, false},
        {"video", {.media = Media::VideoFile}, false, false},
        {"plain voice message", {.event = false}, false, true},
    };
    for (const auto& c : cases) {
        auto call = endPage(c.spec);
        // Stands in for a successful share by setting the flag directly.
        if (c.allowed) call->message()->setCanRepeatRead(true);
        ASSERT_TRUE(window.tap(call->buttonReplay())) << c.name;
        auto tip = window.viewWithText("分享后才能重听哦~");
        if (c.talks) {
            EXPECT_EQ(call->callState(), State::kCallStateTalking) << c.name;
            EXPECT_FALSE(tip) << c.name;
        } else {
            EXPECT_EQ(call->callState(), State::kCallStateEnded) << c.name;
            ASSERT_TRUE(tip) << c.name;
            auto bubble = tip->superview();
            // The bubble sits 12 points left of the share button and 12 from the top, 161 by 42.
            // With the share button at x 300, for example, it starts at x 127.
            EXPECT_EQ(bubble->frame(),
                      (gfx::Rect{call->buttonShare()->frame().x() - 12 - 161, 12, 161, 42}))
                << c.name;
            // At 3.55 s after the tap the bubble is still attached. By 3.65 s it is removed.
            window.advance(3.55);
            EXPECT_TRUE(bubble->superview()) << c.name << ": in, held 3 s, out";
            window.advance(0.1);
            EXPECT_FALSE(bubble->superview()) << c.name;
        }
        // Non-animated dismissal plus draining leaves the host empty for the next case's present.
        host->dismissViewController(false);
        window.runUntilIdle();
    }
}

// With the switch closed and a stranger calling, there is one target plus a block button. With it
// open and a followed caller, there are six targets and no block button.
TEST_F(ZVCallViewControllerActionsTest, SharePanelOffersTargetsAndButtonsByTheSwitchAndTheCaller) {
    struct Case {
        bool switchOpen, stranger;
        long targets;
        std::vector<std::string> buttons;
    } cases[] = {
        {false, true, 1, {"不再接听此人电话", "举报", "取消"}},
        {true, false, 6, {"举报", "取消"}},
    };
    for (const auto& c : cases) {
        ZVConfig::sharedConfig().setIsServerControlOpen(c.switchOpen);
        auto call = endPage({.stranger = c.stranger});
        auto first = openSharePanel(*call);
        ASSERT_TRUE(first);
        EXPECT_EQ(shareTargets(*first), c.targets);
        EXPECT_EQ(buttonTitles(*first), c.buttons);
        // The panel is tagged with where it was opened from.
        EXPECT_EQ(first->fromString(), "call_end");
        // The open panel covers the screen: opened again from the code.
        call->shareAction();
        window.advance(0.3);
        auto second = call->shareActivity();
        // A new panel instance is created rather than the first being reused.
        EXPECT_NE(first, second);
        EXPECT_FALSE(first->superview()) << "a second panel replaces the first";
        EXPECT_TRUE(second->superview());
        host->dismissViewController(false);
        window.runUntilIdle();
    }
}

// What each share target's answer does to the replay.
TEST_F(ZVCallViewControllerActionsTest, OnlyASuccessfulShareAllowsTheReplay) {
    // Switch open, so every target in the cases is offered.
    ZVConfig::sharedConfig().setIsServerControlOpen(true);
    struct Case {
        long type;
        std::optional<int> handler;
        bool allows;
    } cases[] = {
        {ZVShareTypeWechatSession, 403, false}, {ZVShareTypeCopyLink, 200, false},
        {ZVShareTypeWeibo, 403, false},         {ZVShareTypeWeibo, std::nullopt, false},
        {ZVShareTypeWeibo, 200, true},          {ZVShareTypeQQ, 200, true},
    };
    for (const auto& c : cases) {
        kit.reset();
        // Cleared so the copy-link case checks the link written by this share.
        foundation::Pasteboard::general().setString("");
        // The handler's return value is the kit's answer to the post.
        if (c.handler) kit.setShareHandler([code = *c.handler](const auto&) { return code; });
        auto watcher = std::make_shared<ReplayWatcher>();
        // Registered before the page opens and unregistered right after the share, so only this
        // case's notification is counted.
        zvbus::registerObserver<ZVMessageDelegate>(watcher);
        auto call = endPage({.event = true});
        // Kept to tell whether a successful share swapped in a new radar view.
        auto radar = call->viewRadar();
        shareTo(*call, c.type);
        zvbus::unregisterObserver<ZVMessageDelegate>(watcher.get());
        EXPECT_EQ(call->message()->canRepeatRead(), c.allows) << c.type;
        EXPECT_EQ(watcher->told, c.allows ? std::vector<bool>{true} : std::vector<bool>{})
            << c.type;
        if (c.type == ZVShareTypeCopyLink) {
            EXPECT_EQ(foundation::Pasteboard::general().string(),
                      "http://static.z.test/eventshare/index.html?eventId=900&eventType=3");
        }
        // Through the completion of a post the radar is replaced, hidden.
        const bool replaced = c.allows && c.type != ZVShareTypeWeibo;
        EXPECT_EQ(call->viewRadar() != radar, replaced) << c.type;
        if (replaced) {
            EXPECT_FALSE(radar->superview());
            EXPECT_EQ(call->viewRadar()->superview(), call->view());
            EXPECT_TRUE(call->viewRadar()->isHidden());
            // The new radar is centred on the caller's head image and stays hidden until the
            // replay starts.
            EXPECT_EQ(call->viewRadar()->center(), call->imageViewHead()->center());
        }
        // Tapping replay after the share shows whether the flag took effect.
        ASSERT_TRUE(window.tap(call->buttonReplay()));
        EXPECT_EQ(call->callState(), c.allows ? State::kCallStateTalking : State::kCallStateEnded)
            << c.type;
        if (c.allows) {
            EXPECT_FALSE(call->viewRadar()->isHidden());
        }
        host->dismissViewController(false);
        window.runUntilIdle();
    }
}

TEST_F(ZVCallViewControllerActionsTest, TheSharedPageNamesTheEventAndTheCaller) {
    // Every share in this test is answered 403; the post is still recorded, which is all the test
    // reads.
    kit.setShareHandler([](const auto&) { return 403; });
    ZVConfig::sharedConfig().setIsServerControlOpen(true);
    struct Case {
        MessageSpec spec;
        std::optional<std::string> nickname;
        int eventType;
        const char* title;
        const char* content;
    } cases[] = {
        {{.event = true}, "小雨", 3, "嘟…嘟…嘟…", "小雨 给你打电话啦"},
        {{.media = Media::VideoFile}, "小雨", 4, "刷脸~刷脸~刷脸~", "小雨 给你发来视频通话"},
        {{.media = Media::VideoFile}, std::nullopt, 4, "刷脸~刷脸~刷脸~", "给你发来视频通话"},
        // Another kind of message: neither voice nor video.
        {{.event = false}, "小雨", 3, "嘟…嘟…嘟…", "小雨 "},
    };
    for (const auto& c : cases) {
        kit.reset();
        // Set again after each reset so that every case's share is answered 403.
        kit.setShareHandler([](const auto&) { return 403; });
        auto message = makeMessage(c.spec);
        message->senderAvatarUrl = avatarUrl;
        message->senderNickname = c.nickname;
        message->hasRead = true;
        // A default spec (no event, Wav media) is turned into a picture resource to stand for a
        // message that is neither voice nor video.
        if (!c.spec.event && c.spec.media == Media::Wav)
            message->resourceType = ZVMessageResourcePicture;
        // Voice events and the other kind share `eventType` 3, videos 4. With no nickname, the
        // content drops the nickname and its space. The other kind gets the nickname and a space
        // only.
        auto call = present(message, true);
        // The more button stands in for the share button where there is none.
        if (call->buttonShare()->isHidden())
            call->shareAction(), window.advance(0.3);
        else
            openSharePanel(*call);
        // Tag 2 is one of the share targets, used here only to trigger a post.
        ASSERT_TRUE(window.tap(call->shareActivity()->backGroundView()->viewWithTag(2)));
        // Waits for the first post; its link, title, content and image are then checked.
        ASSERT_TRUE(time.waitFor([&] { return !kit.posts().empty(); }));
        const auto post = kit.posts().front();
        ASSERT_TRUE(post.message);
        EXPECT_EQ(post.message->url,
                  "http://static.z.test/eventshare/index.html?eventId=900"
                  "&eventType=" +
                      std::to_string(c.eventType));
        EXPECT_EQ(post.message->title, c.title);
        EXPECT_EQ(post.content, c.content);
        EXPECT_TRUE(post.image);
        host->dismissViewController(false);
        window.runUntilIdle();
    }

    // Without the sender's avatar nothing is shared.
    kit.reset();
    // Same flow with no avatar: after a second, still nothing posted.
    auto message = makeMessage({.event = true, .read = true});
    message->senderAvatarUrl.reset();
    auto call = present(message, true);
    openSharePanel(*call);
    ASSERT_TRUE(window.tap(call->shareActivity()->backGroundView()->viewWithTag(2)));
    window.advance(1);
    EXPECT_TRUE(kit.posts().empty());
}

// A message already answered only raises an alert and opens no text input. Otherwise the typed
// text goes to the owner and one comment event is counted.
TEST_F(ZVCallViewControllerActionsTest, ReplyGoesToTheOwnerOnceConfirmed) {
    auto call = endPage({});
    call->message()->hasRespond = true;
    ASSERT_TRUE(window.tap(call->buttonReply()));
    auto alert = window.visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, "已经回复过了");
    EXPECT_FALSE(call->textInputView());
    // Closes the alert before the second tap.
    window.pressAlertButton(0);

    call->message()->hasRespond = false;
    ASSERT_TRUE(window.tap(call->buttonReply()));
    ASSERT_TRUE(call->textInputView());
    EXPECT_TRUE(call->textInputView()->window());
    ASSERT_TRUE(window.typeText("真好听"));
    call->textInputView()->finishAction();
    EXPECT_EQ(owner->texts, std::vector<std::string>{"真好听"});
    EXPECT_EQ(kits::Analytics::shared().count("Call_comment"), 1u);
    host->dismissViewController(false);
    window.runUntilIdle();

    // Without an owner the reply is only counted.
    auto message = makeMessage({.read = true});
    // An empty weak pointer as the owner.
    auto lone = std::make_shared<ZVCallViewController>(message, true,
                                                       std::weak_ptr<ZVMessageRespondDelegate>());
    host->presentViewController(lone, false);
    window.runUntilIdle();
    // Calls the input's completion directly. The comment counter keeps counting from the first
    // part (1 to 2), while the owner still holds one text.
    lone->didEndTagInput(*ZVTextInputView::create(), "无人");
    EXPECT_EQ(kits::Analytics::shared().count("Call_comment"), 2u);
    EXPECT_EQ(owner->texts.size(), 1u);
}

// Likes reach the owner in one call when the home page covers the call, and
// counting starts again; follow and the avatar ring open the same page.
TEST_F(ZVCallViewControllerActionsTest, LikesAndTheCallersHomePage) {
    // Five taps build up a like count without telling the owner. Covering the call with the home
    // page sends them as one value, 5, and clears the count.
    auto call = endPage({});
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(window.tap(call->buttonLike()));
    EXPECT_TRUE(call->likeUnit());
    EXPECT_TRUE(owner->likes.empty());
    ASSERT_TRUE(window.tap(call->viewHeadRound()));
    window.advance(1);
    EXPECT_EQ(owner->likes, std::vector<std::int64_t>{5});
    EXPECT_EQ(call->likeCount(), 0);
    auto nav =
        std::dynamic_pointer_cast<ZVBaseNavigationController>(call->presentedViewController());
    ASSERT_TRUE(nav);
    auto home = std::dynamic_pointer_cast<ZVUserHomeViewController>(nav->viewControllers().at(0));
    ASSERT_TRUE(home);
    // 42 is the caller's uid, the same uid the relation notifications target.
    EXPECT_EQ(home->uid(), 42);
    call->dismissViewController(false);
    window.runUntilIdle();
    host->dismissViewController(false);
    window.runUntilIdle();

    // A stranger's end page offers follow, which opens the same home page.
    call = endPage({.stranger = true});
    ASSERT_TRUE(window.tap(call->buttonFollow()));
    window.advance(1);
    nav = std::dynamic_pointer_cast<ZVBaseNavigationController>(call->presentedViewController());
    ASSERT_TRUE(nav);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZVUserHomeViewController>(nav->viewControllers().at(0)));
    // A follow relation (1) for the caller hides follow and brings back reply.
    foundation::NotificationCenter::defaultCenter().post("changeRelationship", {},
                                                         {{"uid", 42LL}, {"relationship", 1LL}});
    EXPECT_TRUE(call->buttonFollow()->isHidden());
    EXPECT_FALSE(call->buttonReply()->isHidden());
}

TEST_F(ZVCallViewControllerActionsTest, GiftPanelRisesClosesOnATapAndOffersRecharge) {
    // Bounds are read before the panel opens. The panel then lies flush with the bottom, full
    // width, at the gift view's height.
    auto call = endPage({});
    const gfx::Rect bounds = call->view()->bounds();
    ASSERT_TRUE(window.tap(call->buttonGift()));
    auto panel = call->giftView();
    ASSERT_TRUE(panel);
    window.advance(0.3);
    EXPECT_EQ(panel->frame(), (gfx::Rect{0, bounds.height() - ZVGiftView::height(), bounds.width(),
                                         ZVGiftView::height()}));
    // A tap on the panel is its own; one on the screen closes it.
    ASSERT_TRUE(window.tapAt({5, panel->frame().y() + 5}));
    window.advance(0.5);
    EXPECT_TRUE(panel->superview());
    // Mid-width, 100 points from the top, above the panel.
    ASSERT_TRUE(window.tapAt({bounds.width() / 2, 100}));
    window.advance(0.5);
    EXPECT_FALSE(panel->superview());

    // The purchase notification presents the purchase screen inside a navigation controller over
    // the call.
    foundation::NotificationCenter::defaultCenter().post(kZVOpenPurchaseNotification);
    window.advance(1);
    auto nav =
        std::dynamic_pointer_cast<ZVBaseNavigationController>(call->presentedViewController());
    ASSERT_TRUE(nav);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZVPurchaseViewController>(nav->viewControllers().at(0)));
}

// The more menu and the share panel's extra buttons map their indexes alike.
TEST_F(ZVCallViewControllerActionsTest, BlockAndReportFromTheMenuAndThePanel) {
    // Where the button is pressed from. The more menu and the panel's extra buttons are expected
    // to act alike.
    enum class From { MoreWhileRinging, MoreOnEndPage, SharePanel };
    struct Case {
        const char* name;
        From from;
        bool stranger;
        const char* button;
        const char* path;       // none: nothing sent
        // Block sets 3 while ringing and 5 on the end page, then leaves. Report and cancel keep
        // the status and stay.
        long long statusAfter;  // the call's status once the request is sent
        bool leaves;
    } cases[] = {
        {"block while ringing", From::MoreWhileRinging, true, "不再接听此人电话",
         "/recommendCall/noanswer", 3, true},
        {"block on the end page", From::MoreOnEndPage, true, "不再接听此人电话",
         "/recommendCall/noanswer", 5, true},
        {"stranger reported from the panel", From::SharePanel, true, "举报", "/api/report", 0,
         false},
        {"followed user reported", From::MoreOnEndPage, false, "举报", "/api/report", 0, false},
        {"cancel", From::SharePanel, false, "取消", nullptr, 0, false},
        {"cancel the menu", From::MoreWhileRinging, true, "取消", nullptr, 0, false},
    };
    for (const auto& c : cases) {
        server.clearRequests();
        std::shared_ptr<ZVCallViewController> call;
        if (c.from == From::MoreWhileRinging) {
            // The first-call tip would cover the menu button.
            ZVLocalStorage::hiddenFirstCallTip();
            auto message = makeMessage({.stranger = c.stranger});
            call = present(message, true);
        } else {
            // Panel cases use an event message, whose end page shows share. The more-menu cases
            // use a plain voice message, whose end page shows the more button.
            call = endPage({.event = c.from == From::SharePanel, .stranger = c.stranger});
        }
        // Compared at the end when the case does not leave.
        const long long statusBefore = call->message()->resourceCallStatus();
        if (c.from == From::SharePanel) {
            openSharePanel(*call);
        } else {
            ASSERT_TRUE(window.tap(call->buttonMore())) << c.name;
            window.advance(0.3);
        }
        ASSERT_TRUE(window.tapText(c.button)) << c.name;
        window.advance(0.5);
        if (c.path) {
            ASSERT_TRUE(time.waitFor([&] { return !server.requests(c.path).empty(); })) << c.name;
            const auto form = server.requests(c.path).front().form;
            // "7" is the signed-in user in every request the fixture serves.
            EXPECT_EQ(form.at("uid"), "7");
            if (std::string(c.path) == "/api/report") {
                EXPECT_EQ(form.at("reportType"), "1");
                EXPECT_EQ(form.at("reason"), "0");
                // 900 is the message's event id, as in the shared links.
                EXPECT_EQ(form.at("relatiedId"), "900");
                EXPECT_EQ(form.at("content"), "来电页举报");
            } else {
                EXPECT_EQ(form.at("otherUid"), "42");
            }
            // The overlay fades once the answer is in, then goes.
            EXPECT_TRUE(time.waitFor([&] {
                auto hud = ui::ProgressHUD::HUDForView(call->view());
                return !hud || hud->alpha() == 0;
            })) << c.name;
            window.advance(0.5);
            EXPECT_FALSE(ui::ProgressHUD::HUDForView(call->view())) << c.name;
        } else {
            EXPECT_TRUE(server.requests("/api/report").empty()) << c.name;
            EXPECT_TRUE(server.requests("/recommendCall/noanswer").empty()) << c.name;
        }
        // Cancel and report leave the status as it was before.
        EXPECT_EQ(call->message()->resourceCallStatus(), c.leaves ? c.statusAfter : statusBefore)
            << c.name;
        EXPECT_EQ(host->presentedViewController() == nullptr, c.leaves) << c.name;
        if (c.from == From::SharePanel) {
            EXPECT_FALSE(call->shareActivity()->superview()) << c.name;
        }
        // Blocking has already dismissed the screen, so only the others are dismissed here.
        if (host->presentedViewController()) host->dismissViewController(false);
        window.runUntilIdle();
    }
}

TEST_F(ZVCallViewControllerActionsTest, Screenshots) {
    // Drains background work, lets 0.3 s pass with a predicate that never holds, then drains the
    // window, so images and animations settle before a screenshot.
    auto settle = [&] {
        foundation::DispatchQueue::global().drain();
        time.waitFor([] { return false; }, 0.3);
        window.runUntilIdle();
    };
    auto call = endPage({.event = true});
    settle();
    ASSERT_TRUE(window.tap(call->buttonGift()));
    window.advance(0.3);
    settle();
    shoot("call_end_gift_panel.png");
    host->dismissViewController(false);
    window.runUntilIdle();

    call = endPage({.event = true, .stranger = true});
    settle();
    openSharePanel(*call);
    shoot("call_end_share_stranger.png");
    host->dismissViewController(false);
    window.runUntilIdle();

    // A video replay with no share leaves the tip bubble on screen for the shot.
    call = endPage({.media = Media::VideoFile});
    settle();
    ASSERT_TRUE(window.tap(call->buttonReplay()));
    window.advance(0.3);
    shoot("call_end_replay_tip.png");
}

}  // namespace
