/*
 * Tests the toast shown by ZVTopMessage, the TSMessage queue of TSMessageView banners, and the
 * result banners built for published messages. Each test builds a PlainScreen, sometimes inside a
 * NavigationController, and hosts it in a TestWindow. Timers and animations are driven by
 * advancing the window's clock, so every timing check is in the window's simulated seconds.
 * TSMessage and Toast keep process-wide state, which the fixture resets around every test; tests
 * that loop over cases reset TSMessage again for each case. front() reads the head of the shared
 * queue, which the tests treat as the banner currently on screen.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "messaging/ZVMessageKinds.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toast.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ViewsTestSupport.h"
#include "ui/TSMessage.h"
#include "ui/TSMessageView.h"
#include "ui/ZVTopMessage.h"

namespace {

using ui::testing::TestWindow;

using zvtest::PlainScreen;

class BannerTest : public zvtest::PlatformTest {
  protected:
    zvtest::NamedImages images;

    // Resetting in both the constructor and the destructor stops queued banners, toasts and their
    // pending timers from one test reaching the next, whatever order the tests run in.
    BannerTest() {
        TSMessage::reset();
        ui::Toast::reset();
    }
    ~BannerTest() override {
        TSMessage::reset();
        ui::Toast::reset();
    }

    // A result banner (57 points high) on the host.
    static void showResult(const std::shared_ptr<ui::ViewController>& host,
                           const std::string& title, double duration,
                           std::optional<std::string> subtitle = std::nullopt,
                           long position = TSMessageNotificationPositionTopPlus44) {
        // The banner is always of the success result type with the tips_finish image, and it
        // passes no tap callback, button title or button callback, so only timing, position and
        // gestures can remove it.
        TSMessage::showNotificationInViewController(
            host, title, subtitle, gfx::Image::named("tips_finish"),
            TSMessageNotificationTypeResultSuccess, duration, {}, std::nullopt, {}, position, true);
    }

    static std::shared_ptr<TSMessageView> front() {
        const auto& q = TSMessage::queuedMessages();
        // Returning nullptr for an empty queue lets tests ASSERT_TRUE(front()) instead of reading
        // the front of an empty container.
        return q.empty() ? nullptr : q.front();
    }
};

// ---- The toast

TEST_F(BannerTest, ToastShowsOneSecondUnderItsOwnLook) {
    auto screen = std::make_shared<PlainScreen>();
    TestWindow window(screen);
    // An absent text and an empty text are both ignored: no toast appears, and the completion is
    // never called, even after twice the requested duration.
    for (std::optional<std::string> empty :
         {std::optional<std::string>(), std::optional<std::string>("")}) {
        bool called = false;
        ZVTopMessage::showTopMessage(empty, 1, [&] { called = true; });
        window.advance(2);
        EXPECT_FALSE(ui::Toast::isShowing());
        EXPECT_FALSE(called) << "nothing shown, nothing completed";
    }

    int completed = 0;
    ZVTopMessage::showTopMessage("网络请求错误(-1001)", 1, [&] { ++completed; });
    // The second request arrives while the first toast is up, so it waits instead of being drawn
    // over it.
    ZVTopMessage::showTopMessage("已保存", 2, [&] { ++completed; });
    auto toast = ui::Toast::currentToastView();
    ASSERT_TRUE(toast);
    EXPECT_TRUE(window.viewWithText("网络请求错误(-1001)"));
    // The toast spans the full 375-point width and starts at y 0.
    EXPECT_EQ(toast->frame(), (gfx::Rect{0, 0, 375, 64})) << "covers the bar and the status bar";
    window.advance(1.1);
    EXPECT_TRUE(window.viewWithText("网络请求错误(-1001)")) << "in 0.1 s, shown 1 s";
    // 1.1 s plus 0.11 s is 1.21 s, past the first toast's 0.1 s fade-in and 1 s display, so it has
    // gone and its completion has run.
    window.advance(0.11);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(window.viewWithText("网络请求错误(-1001)"));
    EXPECT_TRUE(window.viewWithText("已保存")) << "the second waits for the first";
    // The second toast was asked for 2 s but is gone 1.3 s after it appeared, so the requested
    // duration does not lengthen it; this matches the fixed 1 s timeInterval checked in
    // ToastIconByType.
    window.advance(1.3);
    EXPECT_EQ(completed, 2);
    EXPECT_FALSE(ui::Toast::isShowing());
}

// Typing on past a limit asks for the same toast on every key: one shows, and
// every caller's completion still runs when it leaves.
TEST_F(BannerTest, AToastShowingOrWaitingIsNotQueuedAgain) {
    auto screen = std::make_shared<PlainScreen>();
    TestWindow window(screen);
    // Counts the window's direct subviews whose accessibility identifier is "toast", so a
    // duplicate toast view would show up as a count above 1.
    auto toasts = [&] {
        int n = 0;
        for (auto& v : window.window()->subviews()) n += v->accessibilityIdentifier() == "toast";
        return n;
    };
    int completed = 0;
    // Ten requests 0.05 s apart span 0.5 s, all within the first toast's life, so each one joins
    // that toast instead of queuing another.
    for (int i = 0; i < 10; ++i) {
        ZVTopMessage::showTopMessage("不能超过50字", 1, [&] { ++completed; });
        window.advance(0.05);
    }
    EXPECT_EQ(toasts(), 1);
    EXPECT_TRUE(window.viewWithText("不能超过50字"));
    // The clock is now 0.5 + 0.8 = 1.3 s after the first request, beyond one toast's 1.1 s. All
    // ten completions have run, one for each caller.
    window.advance(0.8);
    EXPECT_FALSE(ui::Toast::isShowing()) << "gone one toast's time after the first";
    EXPECT_EQ(completed, 10);

    // A repeat of a waiting toast joins it; other texts keep their order.
    std::vector<std::string> order;
    for (const char* text : {"甲", "乙", "乙", "甲", "丙", "乙"})
        ZVTopMessage::showTopMessage(text, 1, [&order, text] { order.push_back(text); });
    std::vector<std::string> shown;
    // Polls every 0.1 s for at most 40 steps (4 s). It records a text when it is on screen and
    // differs from the last text recorded, so shown holds the display order without repeats.
    for (int step = 0; step < 40 && ui::Toast::isShowing(); ++step) {
        for (const char* text : {"甲", "乙", "丙"})
            if (window.viewWithText(text) && (shown.empty() || shown.back() != text))
                shown.push_back(text);
        window.advance(0.1);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"甲", "乙", "丙"}));
    // Completions run in display order, with the joined requests of a toast together: both 甲, then
    // all three 乙, then 丙.
    EXPECT_EQ(order, (std::vector<std::string>{"甲", "甲", "乙", "乙", "乙", "丙"}));
}

TEST_F(BannerTest, ToastIconByType) {
    // Types 1 and 2 map to named icons, while type 3 and type 0 get no image. Every type shares
    // the same interval, fade-in, font size and alignment.
    const std::vector<std::pair<long, const char*>> cases = {
        {1, "account_tips_warning"}, {2, "account_tips_ok"}, {3, nullptr}, {0, nullptr}};
    for (const auto& [type, name] : cases) {
        const auto o = ZVTopMessage::toastOptions("text", type);
        EXPECT_EQ(o.image, name ? gfx::Image::named(name) : nullptr) << type;
        EXPECT_EQ(o.timeInterval, 1);
        EXPECT_EQ(o.animateInDuration, 0.1);
        EXPECT_EQ(o.font.pointSize(), 14);
        EXPECT_EQ(o.textAlignment, gfx::TextAlignment::Left);
    }
}

// ---- The queue

TEST_F(BannerTest, OneBannerAtATimeWithAutomaticDuration) {
    auto screen = std::make_shared<PlainScreen>();
    TestWindow window(screen);
    showResult(screen, "第一条", TSMessageNotificationDurationAutomatic);
    showResult(screen, "第一条", TSMessageNotificationDurationAutomatic);  // dropped
    // The same title with a different subtitle counts as a different banner and is queued, so the
    // queue holds two: the exact duplicate was dropped.
    showResult(screen, "第一条", TSMessageNotificationDurationAutomatic, "另一个副标题");
    ASSERT_EQ(TSMessage::queuedMessages().size(), 2u);
    auto first = front();
    EXPECT_TRUE(TSMessage::isNotificationActive());
    EXPECT_EQ(first->superview(), screen->view());

    window.advance(0.5);
    EXPECT_TRUE(first->messageIsFullyDisplayed());
    // 57 points: 1.8 + 0.04 × 57 = 4.08 s from the start of the fade-in.
    EXPECT_DOUBLE_EQ(first->duration(), 4.08);
    window.advance(3.57);
    EXPECT_TRUE(first->messageIsFullyDisplayed()) << "still up at 4.07 s";
    // 0.5 + 3.57 + 0.02 = 4.09 s, just past the 4.08 s duration, so the fade-out has started.
    window.advance(0.02);
    EXPECT_FALSE(first->messageIsFullyDisplayed()) << "fading out";
    // After 0.3 s more the first banner has left its superview, and the next queued one has been
    // added to the same screen view.
    window.advance(0.3);
    EXPECT_EQ(first->superview(), nullptr);
    ASSERT_EQ(TSMessage::queuedMessages().size(), 1u);
    EXPECT_EQ(front()->subtitle(), "另一个副标题");
    EXPECT_EQ(front()->superview(), screen->view()) << "the next one follows";
    // Ten seconds is longer than the second banner's automatic duration plus its fade, so the
    // queue drains and nothing stays active.
    window.advance(10);
    EXPECT_TRUE(TSMessage::queuedMessages().empty());
    EXPECT_FALSE(TSMessage::isNotificationActive());
}

TEST_F(BannerTest, RestingPositions) {
    struct Case {
        const char* name;
        bool inStack;
        bool barHidden;
        long position;
        double top;  // in the banner's superview
    };
    // A shown navigation bar moves either position's resting top 44 points lower (64 to 108, 20 to
    // 64). In that case the banner is added to the navigation controller's view instead of the
    // screen's.
    const std::vector<Case> cases = {
        {"top plus 44, bar hidden", true, true, TSMessageNotificationPositionTopPlus44, 64},
        {"top plus 44, under the shown bar", true, false, TSMessageNotificationPositionTopPlus44,
         108},
        {"top plus 44, no stack", false, false, TSMessageNotificationPositionTopPlus44, 64},
        {"over the bar, no stack", false, false, TSMessageNotificationPositionNavBarOverlay, 0},
        {"top, no stack", false, false, TSMessageNotificationPositionTop, 20},
        {"top, under the shown bar", true, false, TSMessageNotificationPositionTop, 64},
    };
    for (const auto& c : cases) {
        // The fixture resets only once per test, so each case clears the queue itself; otherwise
        // the previous case's endless banner would stay at the front.
        TSMessage::reset();
        auto screen = std::make_shared<PlainScreen>();
        std::shared_ptr<ui::ViewController> root = screen;
        if (c.inStack) {
            auto nav = std::make_shared<ui::NavigationController>(screen);
            nav->setNavigationBarHidden(c.barHidden);
            root = nav;
        }
        TestWindow window(root);
        // An endless duration keeps the banner in place so its frame can be read after the 1 s
        // slide-in.
        showResult(screen, c.name, TSMessageNotificationDurationEndless, std::nullopt, c.position);
        window.advance(1);
        auto banner = front();
        ASSERT_TRUE(banner) << c.name;
        EXPECT_DOUBLE_EQ(banner->frame().y(), c.top) << c.name;
        EXPECT_EQ(banner->frame().height(), 57) << c.name;
        EXPECT_EQ(banner->superview(), c.inStack && !c.barHidden ? root->view() : screen->view())
            << c.name;
    }
}

TEST_F(BannerTest, TappingAndSwipingDismiss) {
    auto screen = std::make_shared<PlainScreen>();
    TestWindow window(screen);

    showResult(screen, "向上滑不关", TSMessageNotificationDurationEndless);
    window.advance(1);
    auto banner = front();
    // An upward swipe leaves the result banner in place; only the downward swipe at the next step
    // removes it.
    window.swipe(banner, ui::SwipeGestureRecognizer::Up);
    window.advance(1);
    EXPECT_EQ(front(), banner) << "a result banner leaves downwards only";
    window.swipe(banner, ui::SwipeGestureRecognizer::Down);
    window.advance(1);
    EXPECT_TRUE(TSMessage::queuedMessages().empty());

    showResult(screen, "点一下", TSMessageNotificationDurationEndless);
    window.advance(1);
    // A tap on the body of a result banner dismisses it.
    ASSERT_TRUE(window.tap(front()));
    window.advance(1);
    EXPECT_TRUE(TSMessage::queuedMessages().empty());

    showResult(screen, "关闭按钮", TSMessageNotificationDurationEndless);
    window.advance(1);
    ASSERT_TRUE(window.tap(front()->closeButton()));
    window.tap(front()->closeButton());  // a second tap must not take another banner away
    // The banner shown after the double tap must be the only one left, which shows that the extra
    // tap removed nothing.
    showResult(screen, "下一条", TSMessageNotificationDurationEndless);
    window.advance(1);
    ASSERT_EQ(TSMessage::queuedMessages().size(), 1u);
    EXPECT_EQ(front()->title(), "下一条");
}

TEST_F(BannerTest, TapCallbackSkipsButtons) {
    auto screen = std::make_shared<PlainScreen>();
    TestWindow window(screen);
    int taps = 0;
    int buttonTaps = 0;
    // A message banner at the top position with a tap callback, a button titled 查看 and a button
    // callback, with the last argument false.
    TSMessage::showNotificationInViewController(
        screen, "有新消息", "点开看看", nullptr, TSMessageNotificationTypeMessage,
        TSMessageNotificationDurationEndless, [&] { ++taps; }, "查看", [&] { ++buttonTaps; },
        TSMessageNotificationPositionTop, false);
    window.advance(1);
    auto banner = front();
    ASSERT_TRUE(banner && banner->button());
    // A tap on the button runs only the button callback and still dismisses the banner.
    ASSERT_TRUE(window.tap(banner->button()));
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_EQ(taps, 0) << "a touch on the button is not a tap on the banner";
    window.advance(1);
    EXPECT_TRUE(TSMessage::queuedMessages().empty()) << "the button dismisses";

    // With no button and the last argument false again, a tap on the body runs the tap callback
    // but leaves the banner queued.
    TSMessage::showNotificationInViewController(
        screen, "再来一条", std::nullopt, nullptr, TSMessageNotificationTypeMessage,
        TSMessageNotificationDurationEndless, [&] { ++taps; }, std::nullopt, {},
        TSMessageNotificationPositionTop, false);
    window.advance(1);
    ASSERT_TRUE(window.tap(front()));
    EXPECT_EQ(taps, 1);
    window.advance(1);
    EXPECT_EQ(TSMessage::queuedMessages().size(), 1u) << "not dismissible by the user";
}

TEST_F(BannerTest, DismissingTheActiveBanner) {
    auto screen = std::make_shared<PlainScreen>();
    TestWindow window(screen);
    // Returns false when no banner is active.
    EXPECT_FALSE(TSMessage::dismissActiveNotification());

    int done = 0;
    showResult(screen, "滑入中", TSMessageNotificationDurationEndless);
    window.advance(0.1);  // still sliding in
    // The request is accepted during the slide-in, but the completion runs only after the banner
    // has finished coming in and then left, which has happened by 1 s.
    EXPECT_TRUE(TSMessage::dismissActiveNotification([&] { ++done; }));
    window.advance(0.5);
    window.advance(0.5);
    EXPECT_EQ(done, 1) << "dismissed once it had come in";
    EXPECT_TRUE(TSMessage::queuedMessages().empty());

    showResult(screen, "已显示", TSMessageNotificationDurationEndless);
    window.advance(1);
    EXPECT_TRUE(TSMessage::dismissActiveNotification([&] { ++done; }));
    // A banner already in place leaves within 0.31 s, runs its completion and leaves nothing
    // active.
    window.advance(0.31);
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(TSMessage::isNotificationActive());
}

TEST_F(BannerTest, EndlessBannerLeavesWithItsWindow) {
    auto screen = std::make_shared<PlainScreen>();
    TestWindow window(screen);
    showResult(screen, "离开窗口", TSMessageNotificationDurationEndless);
    window.advance(1);
    ASSERT_TRUE(front());
    screen->view()->removeFromSuperview();  // its screen leaves the window
    window.advance(1);
    // The endless banner is taken off the queue once its screen leaves the window, so it cannot
    // hold the one-at-a-time queue forever.
    EXPECT_TRUE(TSMessage::queuedMessages().empty());
}

// ---- Result banners

TEST_F(BannerTest, PublishResultBanners) {
    struct Case {
        const char* name;
        std::shared_ptr<ZVMessage> message;
        long type;
        long bannerType;
        double duration;
        const char* title;
    };
    // Type 2 is success: voice and video get a 5 s share banner with three share buttons, and a
    // picture gets a plain 3 s success banner. Type 3 gives a 3 s failure banner titled 发送失败.
    const std::vector<Case> cases = {
        {"voice", std::make_shared<ZVEventVoiceMessage>(), 2, TSMessageNotificationTypeResultShare,
         5, "发布成功"},
        {"video", std::make_shared<ZVEventVideoMessage>(), 2, TSMessageNotificationTypeResultShare,
         5, "发布成功"},
        {"picture", std::make_shared<ZVEventPictureMessage>(), 2,
         TSMessageNotificationTypeResultSuccess, 3, "发布成功"},
        {"failed voice", std::make_shared<ZVEventVoiceMessage>(), 3,
         TSMessageNotificationTypeResultFailure, 3, "发送失败"},
    };
    for (const auto& c : cases) {
        TSMessage::reset();
        auto screen = std::make_shared<PlainScreen>();
        TestWindow window(screen);
        ZVTopMessage::showPublishSuccessMessage(c.message, c.type);
        auto banner = front();
        ASSERT_TRUE(banner) << c.name;
        EXPECT_EQ(banner->notificationType(), c.bannerType) << c.name;
        EXPECT_EQ(banner->duration(), c.duration) << c.name;
        EXPECT_EQ(banner->title(), c.title) << c.name;
        EXPECT_EQ(banner->messagePosition(), TSMessageNotificationPositionTopPlus44) << c.name;
        EXPECT_EQ(banner->shareButtons().size(),
                  c.bannerType == TSMessageNotificationTypeResultShare ? 3u : 0u)
            << c.name;
        // Still fully shown 0.01 s before its duration ends, and off the queue 0.39 s after it,
        // which allows for the fade-out.
        window.advance(c.duration - 0.01);
        EXPECT_TRUE(banner->messageIsFullyDisplayed()) << c.name;
        window.advance(0.4);
        EXPECT_TRUE(TSMessage::queuedMessages().empty()) << c.name;
    }
}

TEST_F(BannerTest, PublishResultOverAPresentedScreen) {
    auto screen = std::make_shared<PlainScreen>();
    TestWindow window(screen);
    auto modal = std::make_shared<PlainScreen>();
    screen->presentViewController(modal, false);
    // Lets the presentation finish so that the presented screen is in place before the banner
    // picks its host.
    window.runUntilIdle();
    ZVTopMessage::showPublishSuccessMessage(std::make_shared<ZVEventPictureMessage>(), 2);
    ASSERT_TRUE(front());
    EXPECT_EQ(front()->viewController(), modal);
    // The banner goes on the presented screen. That screen has no navigation bar, so the position
    // becomes the over-the-bar one.
    EXPECT_EQ(front()->messagePosition(), TSMessageNotificationPositionNavBarOverlay);
}

TEST_F(BannerTest, TextResultOnTheVisibleScreen) {
    auto screen = std::make_shared<PlainScreen>();
    auto nav = std::make_shared<ui::NavigationController>(screen);
    TestWindow window(nav);
    // Type 2 gives a 3 s success banner on the navigation stack's visible screen, placed below the
    // bar.
    ZVTopMessage::showTopMessageNew("已举报", 2);
    ASSERT_TRUE(front());
    EXPECT_EQ(front()->viewController(), screen);
    EXPECT_EQ(front()->messagePosition(), TSMessageNotificationPositionTopPlus44);
    EXPECT_EQ(front()->notificationType(), TSMessageNotificationTypeResultSuccess);
    EXPECT_EQ(front()->duration(), 3);
    // Clears the queue so that front() in the second half reads only the new banner.
    TSMessage::reset();

    auto bare = std::make_shared<PlainScreen>();
    TestWindow second(bare);
    // Type 1 gives a failure banner. On a screen with no navigation controller it uses the
    // over-the-bar position.
    ZVTopMessage::showTopMessageNew("", 1);
    ASSERT_TRUE(front()) << "an empty text is shown too";
    EXPECT_EQ(front()->messagePosition(), TSMessageNotificationPositionNavBarOverlay);
    EXPECT_EQ(front()->notificationType(), TSMessageNotificationTypeResultFailure);
}

TEST_F(BannerTest, ShareRowRunsRightToLeft) {
    auto screen = std::make_shared<PlainScreen>();
    TestWindow window(screen);
    ZVTopMessage::showPublishSuccessMessage(std::make_shared<ZVEventVoiceMessage>(), 2);
    window.advance(1);
    auto banner = front();
    ASSERT_TRUE(banner);
    const auto& buttons = banner->shareButtons();
    ASSERT_EQ(buttons.size(), 3u);
    // The row is laid out from the right edge leftwards. The close button ends 12 points from the
    // edge, the first share button 25 points left of it, each further button 22 points left of the
    // one before, and the label 12 points left of the last button.
    const double close = banner->closeButton()->frame().x();
    EXPECT_EQ(banner->closeButton()->frame().maxX(), 375 - 12);
    EXPECT_EQ(buttons[0]->tag(), TSMessageView::kShareTagWeChat);
    EXPECT_EQ(buttons[0]->frame().maxX(), close - 25);
    EXPECT_EQ(buttons[1]->tag(), TSMessageView::kShareTagMoments);
    EXPECT_EQ(buttons[1]->frame().maxX(), buttons[0]->frame().x() - 22);
    EXPECT_EQ(buttons[2]->tag(), TSMessageView::kShareTagQZone);
    EXPECT_EQ(buttons[2]->frame().maxX(), buttons[1]->frame().x() - 22);
    EXPECT_EQ(banner->shareLabel()->text(), "分享到");
    EXPECT_EQ(banner->shareLabel()->frame().maxX(), buttons[2]->frame().x() - 12);
    EXPECT_EQ(banner->iconImageView()->frame().x(), 12);
    // The icon starts at 12 and the title 6 points after it. The title must end no later than the
    // share label starts, so the title never overlaps the row.
    EXPECT_EQ(banner->titleLabel()->frame().x(), banner->iconImageView()->frame().maxX() + 6);
    EXPECT_LE(banner->titleLabel()->frame().maxX(), banner->shareLabel()->frame().x());
}

TEST_F(BannerTest, ShareRequestsByMessageKind) {
    auto voice = std::make_shared<ZVEventVoiceMessage>();
    voice->senderNickname = "小明";
    voice->relatiedId = 42;
    // The title is the nickname followed by a suffix for the message kind, and the content is a
    // fixed text for that kind. The Moments tag gives share type 1 and the first share tag gives
    // 2. The link carries relatiedId and an event type: 3 for voice, 4 for video.
    auto r = TSMessageView::shareRequest(voice, TSMessageView::kShareTagMoments);
    EXPECT_EQ(r.title, "小明 给你打电话啦");
    EXPECT_EQ(r.content, "嘟…嘟…嘟…");
    EXPECT_EQ(r.shareType, 1);
    EXPECT_EQ(r.url, "http://static.zorvel.com/eventshare/index.html?eventId=42&eventType=3");

    auto video = std::make_shared<ZVEventVideoMessage>();
    video->relatiedId = 7;
    r = TSMessageView::shareRequest(video, TSMessageView::kShareTagQZone);
    EXPECT_EQ(r.title, "给你发来视频通话") << "no nickname: the suffix alone";
    EXPECT_EQ(r.content, "刷脸~刷脸~刷脸~");
    EXPECT_EQ(r.url, "http://static.zorvel.com/eventshare/index.html?eventId=7&eventType=4");

    auto other = std::make_shared<ZVEventPictureMessage>();
    other->senderNickname = "";
    other->relatiedId = 9;
    // A picture message gets an empty title even with an empty nickname, and falls back to the
    // voice content.
    r = TSMessageView::shareRequest(other, TSMessageView::kShareTagWeChat);
    EXPECT_EQ(r.title, "");
    EXPECT_EQ(r.content, "嘟…嘟…嘟…");
    EXPECT_EQ(r.shareType, 2);
}

TEST_F(BannerTest, StyledBannerLayout) {
    auto screen = std::make_shared<PlainScreen>();
    TestWindow window(screen);
    // An error banner with a 重试 button, placed over the bar.
    TSMessage::showNotificationInViewController(
        screen, "标题", "副标题", nullptr, TSMessageNotificationTypeError,
        TSMessageNotificationDurationEndless, {}, "重试", {},
        TSMessageNotificationPositionNavBarOverlay, true);
    window.advance(1);
    auto banner = front();
    ASSERT_TRUE(banner && banner->button() && banner->iconImageView() && banner->contentLabel());
    EXPECT_EQ(banner->padding(), 25);
    const double buttonWidth = banner->button()->frame().width();
    // For example, a 60-point-wide button gives textSpaceRight 85. The title then ends at 375 − 25
    // − 85 = 265, and the button starts at 375 − 85 = 290.
    EXPECT_EQ(banner->textSpaceRight(), 25 + buttonWidth);
    EXPECT_EQ(banner->textSpaceLeft(), 50 + 24 + 50) << "with the design's icon";
    EXPECT_EQ(banner->titleLabel()->frame().x(), banner->textSpaceLeft());
    EXPECT_EQ(banner->titleLabel()->frame().maxX(), 375 - 25 - banner->textSpaceRight());
    EXPECT_EQ(banner->contentLabel()->frame().y(), banner->titleLabel()->frame().maxY() + 5);
    // The height allows 25 points of padding below whichever ends lower, the content label or the
    // icon.
    EXPECT_EQ(banner->frame().height(), std::max(25 + banner->contentLabel()->frame().maxY(),
                                                 25 + banner->iconImageView()->frame().maxY()));
    EXPECT_EQ(banner->button()->frame().x(), 375 - banner->textSpaceRight());
}

}  // namespace
