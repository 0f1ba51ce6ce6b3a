// The chat input bar and its text view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messaging/ZVMessageTextView.h"
#include "messaging/screens/ZVMessageInputView.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ViewsTestSupport.h"

namespace {

// Recorder appends one tag per delegate callback, so tests compare the exact order of callbacks.
// The send tag carries the text view's text at the moment of the call.
class Recorder : public ZVMessageInputViewDelegate {
  public:
    void didSendTextAction(ZVMessageInputView&, ui::TextView& textView) override {
        log.push_back("send:" + textView.text());
    }
    void messageInputViewDidBeginEditing(ZVMessageInputView&) override { log.push_back("begin"); }
    void didPickerFromPhotoLibrary(ZVMessageInputView&) override { log.push_back("library"); }
    void didPickerFromCamera(ZVMessageInputView&) override { log.push_back("camera"); }
    void didRecordVoice(ZVMessageInputView&) override { log.push_back("voice"); }
    void messageInputViewDidBeginExternal(ZVMessageInputView&) override {
        log.push_back("external");
    }
    std::vector<std::string> log;
};

class ZVMessageInputViewTest : public zvtest::PlatformTest {
  protected:
    // Each call builds a fresh bar and replaces bar. With the external option the bar is 144 tall
    // instead of 44. withDelegate false leaves the bar with no delegate, so nothing is logged.
    // runUntilIdle lets layout run before frames are read.
    std::shared_ptr<ZVMessageInputView> show(bool icon, bool external, bool withDelegate = true) {
        bar = ZVMessageInputView::create({0, 400, 375, external ? 144.0 : 44.0}, icon, external);
        if (withDelegate) bar->setDelegate(recorder);
        window.rootViewController()->view()->addSubview(bar);
        window.runUntilIdle();
        return bar;
    }
    // The log is cleared after focusing, so whatever focusing reports (such as "begin") does not
    // count against later expectations.
    void startTyping() {
        ASSERT_TRUE(bar->textView()->becomeFirstResponder());
        recorder->log.clear();
    }

    zvtest::NamedImages images;
    ui::testing::TestWindow window{std::make_shared<zvtest::PlainScreen>()};
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<ZVMessageInputView> bar;
};

// The same checks run with and without a delegate. The 140 cap and the Return behaviour must hold
// either way, and only the logged send depends on the delegate.
TEST_F(ZVMessageInputViewTest, TextIsKeptTo140AndReturnSendsWithoutLineBreak) {
    for (bool withDelegate : {true, false}) {
        show(false, false, withDelegate);
        startTyping();
        window.typeText(std::string(200, 'x'));
        EXPECT_EQ(bar->textView()->text(), std::string(140, 'x'));
        // A paste of CJK text counts UTF-16 units too.
        bar->textView()->setText("");
        // One UTF-16 unit of 'a' plus 150 of 'b' is 151 units. The limit counts UTF-16 units, so
        // exactly 140 remain.
        window.typeText(foundation::utf16Prefix(std::string(600, 'a'), 1) + std::string(150, 'b'));
        EXPECT_EQ(foundation::utf16Length(bar->textView()->text()), 140u);
        bar->textView()->setText("hi");
        // Return passes the text to the delegate but inserts no line break and does not clear the
        // field, so the text is still "hi".
        window.pressReturn();
        EXPECT_EQ(bar->textView()->text(), "hi");
        if (withDelegate) {
            EXPECT_EQ(recorder->log, std::vector<std::string>{"send:hi"});
        }
        // The bar is removed before the next round, so only one bar is in the window at a time.
        bar->removeFromSuperview();
    }
}

// The text view starts at 9 and spans 375 - 18 = 357. The icon adds 22 + 9, giving x 40 and width
// 326. The switch takes 28 + 9 from the width, giving 320. Both together give 289.
TEST_F(ZVMessageInputViewTest, LayoutFollowsItsOptions) {
    struct Case {
        bool icon, external;
        double textX, textWidth;
    };
    // message_type_text is 22 wide, message_otherway 28.
    for (const Case& c : std::vector<Case>{{false, false, 9, 357},
                                           {true, false, 40, 326},
                                           {false, true, 9, 320},
                                           {true, true, 40, 289}}) {
        SCOPED_TRACE(testing::Message() << c.icon << c.external);
        show(c.icon, c.external);
        const gfx::Rect text = bar->textView()->frame();
        EXPECT_DOUBLE_EQ(text.x(), c.textX);
        EXPECT_DOUBLE_EQ(text.width(), c.textWidth);
        EXPECT_DOUBLE_EQ(text.y(), 6);
        EXPECT_DOUBLE_EQ(text.height(), 32);
        // iconView and buttonSwitch exist only when their option is on. The external panel starts
        // hidden with its bottom flush with the bar's bottom, and the text area is 44 high in
        // every layout.
        EXPECT_EQ(bar->iconView() != nullptr, c.icon);
        EXPECT_EQ(bar->buttonSwitch() != nullptr, c.external);
        EXPECT_TRUE(bar->externalSpaceView()->isHidden());
        EXPECT_DOUBLE_EQ(bar->externalSpaceView()->frame().maxY(), bar->frame().height());
        EXPECT_DOUBLE_EQ(bar->getTextViewSpaceHeight(), 44);
        bar->removeFromSuperview();
    }
}

// Without the icon, setIconType is ignored and the type stays 0. With the icon, type 1 changes the
// image. Type 5 is stored, but the image from type 1 stays.
TEST_F(ZVMessageInputViewTest, IconTypeNeedsTheIconAndAKnownType) {
    show(false, false);
    bar->setIconType(1);
    EXPECT_EQ(bar->iconType(), 0u);

    show(true, false);
    const auto plain = bar->iconView()->image();
    bar->setIconType(1);
    const auto ticket = bar->iconView()->image();
    EXPECT_EQ(bar->iconType(), 1u);
    EXPECT_NE(ticket, plain);
    bar->setIconType(5);
    EXPECT_EQ(bar->iconType(), 5u);
    EXPECT_EQ(bar->iconView()->image(), ticket);
}

TEST_F(ZVMessageInputViewTest, SwitchAndHidingMoveTheInputMode) {
    show(false, true);
    // Mode 0: the panel opens and the owner hears of it.
    window.tap(bar->buttonSwitch());
    // Input type 2 means the external panel is open. Type 1, below, means the keyboard with the
    // text view focused.
    EXPECT_EQ(bar->currentInputType(), 2u);
    EXPECT_FALSE(bar->externalSpaceView()->isHidden());
    EXPECT_EQ(recorder->log, std::vector<std::string>{"external"});
    // Back to the keyboard, then typing swaps the keyboard for the panel.
    window.tap(bar->buttonSwitch());
    EXPECT_EQ(bar->currentInputType(), 1u);
    EXPECT_TRUE(bar->textView()->isFirstResponder());
    EXPECT_TRUE(bar->externalSpaceView()->isHidden());
    window.tap(bar->buttonSwitch());
    EXPECT_EQ(bar->currentInputType(), 2u);
    EXPECT_FALSE(bar->textView()->isFirstResponder());

    recorder->log.clear();
    // Every button placed directly in the external panel is tapped in view order. They must report
    // library, camera and voice in that order.
    for (auto& button : window.findViews<ui::Button>(
             [&](ui::Button& b) { return b.superview() == bar->externalSpaceView(); }))
        window.tap(button);
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"library", "camera", "voice"}));

    // Hiding keeps the mode for the owner to reset; showing again types.
    bar->textView()->setText("draft");
    // Showing with a false second argument keeps type 2, and hiding keeps the draft. After the
    // owner sets type 0, showing with true switches to the keyboard (1), hides the panel and
    // clears the text.
    bar->setHidden(false, false);
    EXPECT_EQ(bar->currentInputType(), 2u);
    bar->setHidden(true, false);
    EXPECT_EQ(bar->textView()->text(), "draft");
    bar->setCurrentInputType(0);
    bar->setHidden(false, true);
    EXPECT_EQ(bar->currentInputType(), 1u);
    EXPECT_TRUE(bar->externalSpaceView()->isHidden());
    EXPECT_EQ(bar->textView()->text(), "");
}

TEST_F(ZVMessageInputViewTest, LineCountsAndGrowing) {
    // 70 characters take 3 lines and an empty message takes 1. ZVMessageInputView::numberOfLines
    // counts one more than the text's lines: "a" gives 2 and "a\nb" gives 3.
    EXPECT_EQ(ZVMessageTextView::numberOfLinesForMessage(std::string(70, 'a')), 3u);
    EXPECT_EQ(ZVMessageTextView::numberOfLinesForMessage(""), 1u);
    EXPECT_EQ(ZVMessageInputView::numberOfLines("a"), 2u);
    EXPECT_EQ(ZVMessageInputView::numberOfLines("a\nb"), 3u);
    EXPECT_DOUBLE_EQ(ZVMessageInputView::maxHeight(), 144);

    show(false, true);
    const double panelY = bar->externalSpaceView()->frame().y();
    bar->textView()->setText("1\n2\n3\n4\n5");
    // Growing by 20 takes the text view from 32 to 52 and the text area from 44 to 64. The panel
    // moves down by the same 20, and the text view gains 4-point top and bottom insets. Shrinking
    // by 20 with two lines removes the insets again.
    bar->adjustTextViewHeightBy(20);
    EXPECT_DOUBLE_EQ(bar->textView()->frame().height(), 52);
    EXPECT_DOUBLE_EQ(bar->getTextViewSpaceHeight(), 64);
    EXPECT_EQ(bar->textView()->contentInset(), (gfx::EdgeInsets{4, 0, 4, 0}));
    EXPECT_DOUBLE_EQ(bar->externalSpaceView()->frame().y(), panelY + 20);
    bar->textView()->setText("1\n2");
    bar->adjustTextViewHeightBy(-20);
    EXPECT_EQ(bar->textView()->contentInset(), gfx::EdgeInsets{});
}

TEST(ZVMessageTextViewTest, PlaceholderIsCutToALine) {
    ZVMessageTextView view({0, 0, 200, 32});
    const std::string forty = "  abcdefghijklmnopqrstuvwx yzABCDEFGHIJKLM";
    // The two leading spaces are dropped and the text is cut to 23 letters plus "...". A
    // 33-character placeholder is kept whole.
    view.setPlaceHolder(forty.substr(0, 40));
    EXPECT_EQ(view.placeHolder(), "abcdefghijklmnopqrstuvw...");
    const std::string thirtyThree(33, 'p');
    view.setPlaceHolder(thirtyThree);
    EXPECT_EQ(view.placeHolder(), thirtyThree);
    // A new view has no content inset and a 16-point font.
    EXPECT_EQ(view.contentInset(), gfx::EdgeInsets{});
    EXPECT_EQ(view.font().pointSize(), 16);
}

TEST(ZVMessageTextViewTest, EditsPostTheChangeAndContentSizeIsObserved) {
    zvtest::TempHome home;
    zvtest::ManualTime time;
    auto screen = std::make_shared<zvtest::PlainScreen>();
    ui::testing::TestWindow window(screen);
    auto view = std::make_shared<ZVMessageTextView>(gfx::Rect{0, 0, 200, 40});
    screen->view()->addSubview(view);
    int changes = 0;
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        ui::kTextViewTextDidChangeNotification, foundation::NotificationObject(view),
        [&](const foundation::Notification&) { ++changes; });
    // The observer is installed after this setText, so only later size changes are recorded.
    view->setText("a");
    std::vector<double> heights;
    view->setContentSizeObserver([&](gfx::Size s) { heights.push_back(s.height); });
    ASSERT_TRUE(view->becomeFirstResponder());
    window.typeText("b");
    // Typing posts kTextViewTextDidChangeNotification once per typed edit. A change that keeps one
    // line records no height.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(heights.empty());  // one line still
    window.typeText("\n");
    // The newline moves the text to a second line, so one height is recorded. The newline's own
    // notification brings changes to 2 before the setText below.
    ASSERT_EQ(heights.size(), 1u);
    view->setText("");  // in code: no notification, but the size is seen
    EXPECT_EQ(changes, 2);
    ASSERT_EQ(heights.size(), 2u);
    // Clearing the text reports a height smaller than the two-line height.
    EXPECT_LT(heights[1], heights[0]);
    view->setText(std::string(60, 'w'));
    const std::size_t before = heights.size();
    view->setFrame({0, 0, 100, 40});  // narrower: more lines at the next layout
    // The narrower frame takes effect at the next layout pass, which runIdle triggers, and exactly
    // one new height is recorded.
    window.runUntilIdle();
    EXPECT_EQ(heights.size(), before + 1);
}

}  // namespace
