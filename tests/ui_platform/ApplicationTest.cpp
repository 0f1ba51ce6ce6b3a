/*
 * Checks the shared Application's keyboard, lifecycle, URL and status-bar behaviour through the
 * notifications it posts and the values it reports. The fixture subscribes one observer to all
 * eight keyboard and lifecycle notifications, logs each name in order and keeps the latest
 * keyboard end frame and animation duration. It then places two Field inputs and one plain view in
 * a TestWindow. Tests change the first responder or the application state, read the logged names
 * back with take(), which empties the log, and advance the window's clock so the keyboard's
 * 0.25-second animation can finish before its Did notifications arrive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"

using gfx::Rect;
using ui::Application;

namespace {

// A minimal text input: takes the keyboard while first responder.
class Field : public ui::View, public ui::TextInput {
  public:
    using View::View;
    // Holds what insertText appended; deleteBackward drops the last byte, one per call, and does
    // nothing on an empty string.
    std::string text;
    // When true, canResignFirstResponder returns false, so the field keeps the keyboard against
    // another input and against a non-forced endEditing.
    bool refuseResign = false;
    bool canBecomeFirstResponder() const override { return true; }
    bool canResignFirstResponder() const override { return !refuseResign; }
    void insertText(const std::string& t) override { text += t; }
    void deleteBackward() override {
        if (!text.empty()) text.pop_back();
    }
    bool hasText() const override { return !text.empty(); }
};

class ApplicationTest : public zvtest::PlatformTest {
  protected:
    ApplicationTest() {
        auto& center = foundation::NotificationCenter::defaultCenter();
        // Every observed notification goes into the same log, so keyboard and lifecycle tests can
        // compare whole ordered sequences.
        for (const char* name :
             {ui::kKeyboardWillShowNotification, ui::kKeyboardDidShowNotification,
              ui::kKeyboardWillHideNotification, ui::kKeyboardDidHideNotification,
              ui::kApplicationDidBecomeActiveNotification,
              ui::kApplicationWillResignActiveNotification,
              ui::kApplicationDidEnterBackgroundNotification,
              ui::kApplicationWillEnterForegroundNotification}) {
            tokens.push_back(
                center.addObserver(name, {}, [this](const foundation::Notification& n) {
                    names.push_back(n.name);
                    // lastEnd changes only when the notification carries an end frame, so it keeps
                    // the latest keyboard frame across lifecycle notifications.
                    if (auto* end = n.userInfo.get<Rect>(ui::kKeyboardFrameEndUserInfoKey))
                        lastEnd = *end;
                    // Unlike lastEnd, duration is rewritten by every notification, whatever its
                    // kind.
                    duration = n.userInfo.doubleValue(ui::kKeyboardAnimationDurationUserInfoKey);
                }));
        }
        // All three views sit under the root view and so are in the window; a view outside it
        // cannot become first responder, as the second test shows.
        root->view()->addSubview(a);
        root->view()->addSubview(b);
        root->view()->addSubview(plain);
    }
    // Returns every name logged since the last call and leaves the log empty, so each expectation
    // sees only the notifications from the steps just before it.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(names);
        return out;
    }

    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    std::shared_ptr<Field> a = std::make_shared<Field>(Rect{10, 100, 200, 30});
    std::shared_ptr<Field> b = std::make_shared<Field>(Rect{10, 200, 200, 30});
    std::shared_ptr<ui::View> plain = std::make_shared<ui::View>(Rect{10, 300, 200, 30});
    // Declared after root because members are initialised in declaration order, and the window is
    // built from the controller.
    ui::testing::TestWindow w{root};
    std::vector<foundation::NotificationCenter::Token> tokens;
    std::vector<std::string> names;
    Rect lastEnd;
    double duration = 0;
};

TEST_F(ApplicationTest, KeyboardShowsAndHidesWithTheTextInput) {
    // Becoming first responder posts WillShow at once, with the final frame, and the keyboard
    // counts as visible before its animation ends.
    EXPECT_TRUE(a->becomeFirstResponder());
    EXPECT_EQ(take(), (std::vector<std::string>{ui::kKeyboardWillShowNotification}));
    // The screen is 375 × 667 and the keyboard 216 high, so the end frame starts at y = 667 − 216
    // = 451, flush with the bottom edge.
    EXPECT_EQ(lastEnd, (Rect{0, 667 - 216, 375, 216}));
    EXPECT_DOUBLE_EQ(duration, 0.25);
    EXPECT_TRUE(Application::shared().isKeyboardVisible());
    // Advancing by the animation duration delivers DidShow.
    w.advance(0.25);
    EXPECT_EQ(take(), (std::vector<std::string>{ui::kKeyboardDidShowNotification}));

    // Moving to another input keeps the keyboard: no hide in between.
    EXPECT_TRUE(b->becomeFirstResponder());
    EXPECT_FALSE(a->isFirstResponder());
    w.advance(0.25);
    EXPECT_EQ(take(), (std::vector<std::string>{ui::kKeyboardWillShowNotification,
                                                ui::kKeyboardDidShowNotification}));

    // Typed text goes to the current first responder, b, and typeText reports whether any input
    // took it.
    EXPECT_TRUE(w.typeText("你好 ok"));
    EXPECT_EQ(b->text, "你好 ok");
    // Three deletions remove the three single-byte characters " ok" and leave the multi-byte
    // prefix whole.
    EXPECT_TRUE(w.deleteBackward(3));
    EXPECT_EQ(b->text, "你好");

    // A non-forced endEditing succeeds because b allows resigning; the hide end frame starts at y
    // = 667, just below the screen.
    EXPECT_TRUE(root->view()->endEditing(false));
    EXPECT_EQ(lastEnd, (Rect{0, 667, 375, 216}));
    w.advance(0.25);
    EXPECT_EQ(take(), (std::vector<std::string>{ui::kKeyboardWillHideNotification,
                                                ui::kKeyboardDidHideNotification}));
    EXPECT_FALSE(Application::shared().isKeyboardVisible());
    // With no first responder the text has nowhere to go, so typeText returns false.
    EXPECT_FALSE(w.typeText("x"));
}

TEST_F(ApplicationTest, ResponderRulesAndForcedEnd) {
    EXPECT_FALSE(plain->becomeFirstResponder());  // a plain view does not take the keyboard
    auto detached = std::make_shared<Field>(Rect{});
    EXPECT_FALSE(detached->becomeFirstResponder());  // not in a window
    // While a refuses to resign, b cannot take over and endEditing(false) fails; endEditing(true)
    // overrides the refusal and clears the first responder.
    a->refuseResign = true;
    a->becomeFirstResponder();
    EXPECT_FALSE(b->becomeFirstResponder());
    EXPECT_FALSE(root->view()->endEditing(false));
    EXPECT_TRUE(root->view()->endEditing(true));
    EXPECT_EQ(w.firstResponder(), nullptr);

    // Leaving the window, or hiding, gives the keyboard up.
    a->refuseResign = false;
    b->becomeFirstResponder();
    // Discards the show notifications so the next check sees only what the removal posts.
    take();
    // Removing the first responder from the view tree clears it and posts WillHide at once,
    // without advancing the clock.
    b->removeFromSuperview();
    EXPECT_EQ(w.firstResponder(), nullptr);
    EXPECT_EQ(take(), (std::vector<std::string>{ui::kKeyboardWillHideNotification}));
    a->becomeFirstResponder();
    // Hiding a clears the first responder, just as removal did.
    a->setHidden(true);
    EXPECT_EQ(w.firstResponder(), nullptr);
}

TEST_F(ApplicationTest, StateChangesPostEachStep) {
    auto& app = Application::shared();
    // The expected pair assumes the shared application is active here: resigning active comes
    // first, entering the background second.
    app.setApplicationState(ui::ApplicationState::Background);
    EXPECT_EQ(take(), (std::vector<std::string>{ui::kApplicationWillResignActiveNotification,
                                                ui::kApplicationDidEnterBackgroundNotification}));
    // The way back posts the reverse pair, foreground first and active last.
    app.setApplicationState(ui::ApplicationState::Active);
    EXPECT_EQ(take(), (std::vector<std::string>{ui::kApplicationWillEnterForegroundNotification,
                                                ui::kApplicationDidBecomeActiveNotification}));
    // Setting the current state again posts nothing.
    app.setApplicationState(ui::ApplicationState::Active);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(app.applicationState(), ui::ApplicationState::Active);
}

TEST_F(ApplicationTest, OpeningUrlsIsRecordedAndHandedToTheHost) {
    auto& app = Application::shared();
    // An https URL can be opened by default; a custom scheme cannot until it is listed, and a
    // string without a scheme cannot at all.
    EXPECT_TRUE(app.canOpenURL("https://example.com/a"));
    EXPECT_FALSE(app.canOpenURL("weixin://x"));
    EXPECT_FALSE(app.canOpenURL("no scheme here"));
    // With no handler set openURL fails, yet the attempt is still recorded, as openedURLs shows at
    // the end.
    EXPECT_FALSE(app.openURL("https://example.com/a"));  // nobody to open it
    std::vector<std::string> handed;
    app.setURLHandler([&](const std::string& url) {
        handed.push_back(url);
        return true;
    });
    // Listing the scheme makes it openable, and the comparison ignores case, as the mixed-case
    // check below shows.
    app.setOpenableSchemes({"weixin"});
    EXPECT_TRUE(app.canOpenURL("WeiXin://x"));
    EXPECT_TRUE(app.openURL("weixin://x"));
    // tel is not listed, so the handler is not called and openURL returns false, though this
    // attempt is recorded too.
    EXPECT_FALSE(app.openURL("tel:123"));
    EXPECT_EQ(handed, (std::vector<std::string>{"weixin://x"}));
    // openedURLs keeps every attempt in call order, whether it succeeded or not.
    EXPECT_EQ(app.openedURLs(),
              (std::vector<std::string>{"https://example.com/a", "weixin://x", "tel:123"}));
}

TEST_F(ApplicationTest, StatusBarHeightFollowsHidden) {
    auto& app = Application::shared();
    // A visible status bar spans the 375-point width and is 20 points high.
    EXPECT_EQ(app.statusBarFrame(), (Rect{0, 0, 375, 20}));
    app.setStatusBarHidden(true);
    EXPECT_TRUE(app.statusBarFrame().isEmpty());
}

}  // namespace
