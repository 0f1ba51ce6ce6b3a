/*
 * Tests an editable text view placed on a simulated screen. A recording delegate logs each begin,
 * end and change callback in call order, can refuse to begin editing, and can take a Return key
 * press. Taps, typing, deletes and drags from the window drive the view. The tests then compare
 * the delegate's log, the text, and the content size and offset.
 */
#include "platform/ui/TextView.h"

#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "tests/ui_platform/ControlTest.h"

using foundation::TextRange;
using gfx::Rect;
using ui::TextView;

namespace text_view_test {

// Every callback appends one string to log in the order it arrives, so a test can compare the
// whole sequence. allowBegin decides whether a tap may start editing, and sendOnReturn decides
// what happens to a lone line end.
class Delegate : public ui::TextViewDelegate {
  public:
    bool textViewShouldBeginEditing(TextView&) override { return allowBegin; }
    void textViewDidBeginEditing(TextView&) override { log.push_back("didBegin"); }
    void textViewDidEndEditing(TextView&) override { log.push_back("didEnd"); }
    bool textViewShouldChangeTextInRange(TextView& tv, TextRange range,
                                         const std::string& text) override {
        // Entries read "change location,length text". The location counts characters, not UTF-8
        // bytes: after typing "你" the next insert is logged at 1. A delete has empty text, so it
        // logs "change 1,1 " with a trailing space.
        log.push_back("change " + std::to_string(range.location) + "," +
                      std::to_string(range.length) + " " + text);
        // Return sends instead of typing a line end.
        if (text == "\n" && sendOnReturn) {
            // This runs before the change is applied, so it records the text without the new line
            // end, for example "hi".
            sent.push_back(tv.text());
            return false;
        }
        return true;
    }
    void textViewDidChange(TextView& tv) override { log.push_back("didChange " + tv.text()); }
    std::vector<std::string> log;
    std::vector<std::string> sent;
    bool allowBegin = true, sendOnReturn = false;
};

class TextViewTest : public zvtest::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        view = place(std::make_shared<TextView>(Rect{20, 100, 200, 100}));
        // The delegate is set before any tap, so the first entry of the log is always "didBegin".
        view->setDelegate(delegate);
        view->setFont(gfx::Font::systemFont(15));
    }
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    std::shared_ptr<TextView> view;
};

TEST_F(TextViewTest, TypingGoesThroughTheDelegate) {
    ASSERT_TRUE(window->tap(view));
    EXPECT_TRUE(view->isEditing());
    EXPECT_TRUE(ui::Application::shared().isKeyboardVisible());
    window->typeText("你好");
    window->deleteBackward();
    EXPECT_EQ(view->text(), "你");
    // Each typed character gets its own change and didChange pair: "你" goes in at 0 and "好" at 1.
    // The backward delete asks for the one-character range at 1 with empty text.
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"didBegin", "change 0,0 你", "didChange 你",
                                                       "change 1,0 好", "didChange 你好",
                                                       "change 1,1 ", "didChange 你"}));
}

TEST_F(TextViewTest, ReturnCanBeTakenByTheDelegate) {
    window->tap(view);
    window->typeText("hi");
    delegate->sendOnReturn = true;
    // The delegate returns false here, so the view keeps "hi" and sent gets "hi". With the flag
    // off, the same key inserts "\n".
    window->pressReturn();
    EXPECT_EQ(delegate->sent, std::vector<std::string>{"hi"});
    EXPECT_EQ(view->text(), "hi");
    delegate->sendOnReturn = false;
    window->pressReturn();
    EXPECT_EQ(view->text(), "hi\n");
}

TEST_F(TextViewTest, ReadOnlyOrRefusedViewsDoNotEdit) {
    // There are three gates: editable must be true, textViewShouldBeginEditing must agree, and
    // only then does a tap begin editing.
    view->setEditable(false);
    window->tap(view);
    EXPECT_FALSE(view->isEditing());
    view->setEditable(true);
    delegate->allowBegin = false;
    window->tap(view);
    EXPECT_FALSE(view->isEditing());
    delegate->allowBegin = true;
    window->tap(view);
    EXPECT_TRUE(view->isEditing());
    // Made read-only while editing: editing stops.
    view->setEditable(false);
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(delegate->log.back(), "didEnd");
}

TEST_F(TextViewTest, ContentGrowsWithTheTextAndScrollsToTheCaret) {
    const double empty = view->contentSize().height;
    EXPECT_DOUBLE_EQ(view->contentSize().width, 200);
    window->tap(view);
    std::string lines;
    for (int i = 0; i < 12; ++i) lines += "line " + std::to_string(i) + "\n";
    // Twelve "line N\n" lines plus "end" give 13 lines, with the caret at the end of the last one.
    window->typeText(lines + "end");
    const auto size = view->contentSize();
    EXPECT_GT(size.height, view->bounds().height());
    EXPECT_GT(size.height, empty * 10);
    // The caret is on the last line: the view has scrolled to the bottom.
    EXPECT_DOUBLE_EQ(view->contentOffset().y, size.height - view->bounds().height());
    // Asking for the first character brings the top back into view, so the offset goes back to 0.
    view->scrollRangeToVisible({0, 1});
    EXPECT_DOUBLE_EQ(view->contentOffset().y, 0);
    // Text set in code asks nobody.
    delegate->log.clear();
    view->setText("x");
    EXPECT_TRUE(delegate->log.empty());
}

TEST_F(TextViewTest, InsetsWidenTheContentAndShapeTheLayout) {
    view->setText("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十");
    const double plain = view->contentSize().height;
    // sizeThatFits at the view's own width of 200 must give the same height as the content size,
    // so both follow the same inset layout.
    view->setTextContainerInset({20, 30, 20, 30});
    const double inset = view->contentSize().height;
    // Narrower lines wrap more, plus 24 more points of inset.
    EXPECT_GT(inset, plain + 24);
    EXPECT_DOUBLE_EQ(view->sizeThatFits({200, 0}).height, inset);
}

TEST_F(TextViewTest, DragScrollsWithoutBeginningEditing) {
    std::string lines;
    for (int i = 0; i < 20; ++i) lines += "row\n";
    view->setText(lines);
    const double bottom = view->contentSize().height - view->bounds().height();
    // A 60-point upward drag scrolls the content by 60. With no tap, editing never begins.
    window->drag({120, 190}, {120, 130});
    EXPECT_DOUBLE_EQ(view->contentOffset().y, 60);
    EXPECT_FALSE(view->isEditing());
    // A drag far past the end is clamped at bottom, which is the content height minus the bounds
    // height.
    window->drag({120, 190}, {120, -500});
    EXPECT_DOUBLE_EQ(view->contentOffset().y, bottom);
}

}  // namespace text_view_test
