/*
 * Drives the nickname editor and the birthday picker sheet through the simulated window of
 * signintest::SignInScreenTest, checking what the user sees and what reaches each delegate. Each
 * editor test builds a fresh ZVTextEditViewController with open(), types or taps through window,
 * then reads the text view or the recorded delegate calls; tapBarItem(true) taps the back item and
 * tapBarItem(false) taps "保存". The picker tests show a ZVPopupDatePicker over the root view, turn
 * its wheels by dragging, and record which button index each tap reports. Each fixture keeps one
 * recorder for the whole test, so looping cases clear what they read.
 */
#include "settings/ZVTextEditViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/Text.h"
#include "platform/ui/PickerView.h"
#include "settings/ZVPopupDatePicker.h"
#include "tests/settings/SignInTestSupport.h"

namespace {

const std::string kSmile = "\xF0\x9F\x98\x80";    // U+1F600, an emoji
const std::string kRareHan = "\xF0\xA0\x80\x80";  // U+20000, a CJK character beyond the BMP

// Collects each finish call as "tag:text", so one string compare checks both which editor spoke
// and what it handed back.
class FinishRecorder : public ZVTextEditViewDelegate {
  public:
    void EditViewFinish(ZVTextEditViewController& editor, const std::string& text) override {
        heard.push_back(std::to_string(editor.tag()) + ":" + text);
    }
    std::vector<std::string> heard;
};

class ZVTextEditViewControllerTest : public signintest::SignInScreenTest {
  protected:
    // Held by the fixture for the whole test, so calls from every editor opened in a loop pile up
    // here until cleared.
    std::shared_ptr<FinishRecorder> recorder = std::make_shared<FinishRecorder>();

    // Every editor gets tag 7, which is why expected calls read "7:..."; the default limit of 15
    // matches the "不能超过15字" banner. Advancing the window by 1 lets the push and keyboard settle
    // before the test looks at the screen.
    std::shared_ptr<ZVTextEditViewController> open(std::optional<std::string> start,
                                                   long limit = 15) {
        auto editor = std::make_shared<ZVTextEditViewController>();
        editor->setDelegate(recorder);
        editor->setTag(7);
        editor->setLimitCount(limit);
        editor->setTitleText("编辑昵称");
        editor->setOldCaptionText(std::move(start));
        push(editor);
        window.advance(1);
        return editor;
    }
    std::string text(const std::shared_ptr<ZVTextEditViewController>& e) const {
        return e->textView()->text();
    }
};

// The editor takes first responder on appearance, and forbids() reads 1 only while it is on
// screen; the back item pops to root and brings it back to 0.
TEST_F(ZVTextEditViewControllerTest, OpensWithTheKeyboardUpAndHoldsCallsWhileVisible) {
    auto editor = open("老王");
    EXPECT_EQ(editor->title(), "编辑昵称");
    EXPECT_EQ(window.firstResponder(), editor->textView()->internalTextView());
    EXPECT_EQ(text(editor), "老王");
    EXPECT_EQ(forbids(), 1);
    shoot("text-edit.png");
    ASSERT_TRUE(tapBarItem(true));
    window.advance(1);
    EXPECT_EQ(top(), root);
    EXPECT_EQ(forbids(), 0);
}

// Pasted or typed text against the limit and the emoji rule.
TEST_F(ZVTextEditViewControllerTest, LimitCutsWholeCharactersAndEmojiAreRefused) {
    struct Case {
        const char* what;
        std::string start;
        std::string typed;
        std::string kept;
        bool banner;
    };
    // The limit counts as UTF-16 units: 14 letters plus the two-unit character would make 16, so
    // it is refused whole with the banner, while 13 plus two is exactly 15 and fits. Twenty pasted
    // characters keep the first 15. An emoji is dropped without a banner, and letters typed around
    // it still go in.
    const Case cases[] = {
        {"twenty pasted", "", "一二三四五六七八九十abcdefghij", "一二三四五六七八九十abcde", true},
        {"cut inside a pair", "abcdefghijklmn", kRareHan, "abcdefghijklmn", true},
        {"a pair that fits", "abcdefghijklm", kRareHan, "abcdefghijklm" + kRareHan, false},
        {"an emoji", "ab", kSmile, "ab", false},
        {"typed around an emoji", "ab", "c" + kSmile + "d", "abcd", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The toast record is cleared per case so a banner from an earlier case cannot satisfy
        // shows().
        ui::Toast::reset();
        auto editor = open(c.start);
        ASSERT_TRUE(window.typeText(c.typed));
        EXPECT_EQ(text(editor), c.kept);
        EXPECT_EQ(shows("不能超过15字"), c.banner);
        // Each case pops without animation and settles, so the next open() starts again from the
        // root.
        nav->popToRootViewController(false);
        settleScreen();
    }
}

// Typing on past the limit repeats one banner, not a train of them: it leaves one
// toast's time after the last key, and "保存" under it can be reached again.
TEST_F(ZVTextEditViewControllerTest, KeysPastTheLimitLeaveOneBannerThatGoesInTime) {
    ui::Toast::reset();
    // Fifty letters already fill the limit of 50, so each of the fifteen keys, 0.3 apart, is
    // refused and the text never changes.
    const std::string full(50, 'a');
    auto editor = open(full, 50);
    for (int key = 0; key < 15; ++key) {
        ASSERT_TRUE(window.typeText("b"));
        window.advance(0.3);
    }
    EXPECT_EQ(text(editor), full);
    // Typing took 4.5 in all; the check falls 1.0 after the last refused key.
    window.advance(1.0);
    EXPECT_FALSE(shows("不能超过50字"));
    // false taps "保存"; the delegate receives the unchanged fifty letters exactly once.
    ASSERT_TRUE(tapBarItem(false));
    window.advance(1);
    EXPECT_EQ(recorder->heard, std::vector<std::string>{"7:" + full});
}

// Only "保存" reaches the delegate, with what the emoji filter keeps.
TEST_F(ZVTextEditViewControllerTest, SaveHandsBackTheFilteredTextAndBackNothing) {
    struct Case {
        std::optional<std::string> start;
        std::string typed;
        bool save;
        std::vector<std::string> heard;
    };
    // The first case shows the filter on save: of "hi", the emoji, "é" and "好" only "hi好" comes
    // back, so the accented letter goes too. A missing start text saves as an empty string, and
    // typing then going back sends nothing.
    const Case cases[] = {
        {"hi" + kSmile + "é好", "", true, {"7:hi好"}},
        {std::nullopt, "", true, {"7:"}},
        {"old", "new", false, {}},
    };
    for (const Case& c : cases) {
        recorder->heard.clear();
        auto editor = open(c.start, 100);
        if (!c.typed.empty()) {
            ASSERT_TRUE(window.typeText(c.typed));
        }
        // true is the back item, so !c.save picks back for the case that must not save.
        ASSERT_TRUE(tapBarItem(!c.save));
        window.advance(1);
        EXPECT_EQ(recorder->heard, c.heard);
        // Either way the editor is popped and the keyboard released.
        EXPECT_EQ(top(), root);
        EXPECT_FALSE(window.firstResponder());
    }
}

TEST_F(ZVTextEditViewControllerTest, GrowsUpwardsFromThreeToTenLinesThenScrolls) {
    auto editor = open("1", 1000);
    auto box = editor->containView();
    auto field = editor->textView();
    // The container's bottom edge is read once and must stay fixed while lines are added, so
    // growth moves only the top edge.
    const double bottom = box->frame().maxY();
    const double three = field->frame().height();
    EXPECT_EQ(three, field->minHeight());
    std::string lines = "1";
    for (int n = 2; n <= 12; ++n) {
        ASSERT_TRUE(window.typeText("\n" + std::to_string(n)));
        lines += "\n" + std::to_string(n);
        SCOPED_TRACE(n);
        EXPECT_EQ(box->frame().maxY(), bottom) << "the bottom edge stays";
        EXPECT_EQ(box->frame().height(), field->frame().height());
        if (n <= 3) {
            EXPECT_EQ(field->frame().height(), three);
        } else if (n >= 10) {
            EXPECT_EQ(field->frame().height(), field->maxHeight());
        }
    }
    // Beyond the cap the inner text view turns on scrolling instead of growing.
    EXPECT_TRUE(field->internalTextView()->isScrollEnabled());
    EXPECT_GT(field->internalTextView()->contentOffset().y, 0) << "the caret line shows";
    EXPECT_EQ(text(editor), lines);
    shoot("text-edit-grown.png");
}

// Records the index each sheet button reports, in order across every sheet the test shows.
class BirthdayRecorder : public ui::ActionSheetDelegate {
  public:
    void actionSheetClickedButtonAtIndex(ui::ActionSheet&, long index) override {
        heard.push_back(index);
    }
    std::vector<long> heard;
};

class ZVPopupDatePickerTest : public signintest::SignInScreenTest {
  protected:
    // The zone is pinned so dates built from year, month and day and the components read back do
    // not depend on the machine; the destructor removes it again.
    ZVPopupDatePickerTest() { setenv("TZ", "Asia/Shanghai", 1); }
    ~ZVPopupDatePickerTest() override { unsetenv("TZ"); }

    std::shared_ptr<BirthdayRecorder> recorder = std::make_shared<BirthdayRecorder>();
    std::shared_ptr<ZVPopupDatePicker> show(foundation::Date start) {
        auto sheet = ZVPopupDatePicker::create("选择生日", start, recorder);
        sheet->showInView(root->view());
        window.advance(1);
        return sheet;
    }
    // Turns a wheel by whole rows (positive: later rows), as a finger drags.
    void turn(const std::shared_ptr<ZVPopupDatePicker>& sheet, long component, long rows) {
        auto wheels = sheet->datePicker()->pickerView();
        // The component's rect is converted to window coordinates (nullptr target) so the drag can
        // start at its centre.
        const gfx::Rect r = wheels->convertRectToView(wheels->rectForComponent(component), nullptr);
        const gfx::Point m = r.center();
        // Dragging up by rows times the default row height moves toward later rows; a negative
        // count drags down.
        ASSERT_TRUE(window.drag(m, {m.x, m.y - rows * ui::PickerView::kDefaultRowHeight}));
        window.advance(1);
    }
};

TEST_F(ZVPopupDatePickerTest, UntouchedAnswersTheDefaultAndDoneAndCancelSayOneAndZero) {
    const foundation::Date start = *foundation::Calendar::current().date({1990, 5, 3});
    auto sheet = show(start);
    // The sheet sits flush with the bottom of the root view at a width of 375.
    EXPECT_EQ(sheet->frame().maxY(), root->view()->bounds().height());
    EXPECT_EQ(sheet->frame().width(), 375);
    EXPECT_EQ(sheet->titleLabel()->text(), "选择生日");
    shoot("birthday-sheet.png");
    // Done leaves the untouched start date selected; a second sheet is then cancelled, so the
    // recorder holds 1 for done, then 0 for cancel.
    ASSERT_TRUE(window.tap(sheet->buttonDone()));
    EXPECT_EQ(sheet->selectedDate(), start);
    auto again = show(start);
    ASSERT_TRUE(window.tap(again->cancelButton()));
    EXPECT_EQ(recorder->heard, (std::vector<long>{1, 0}));
    // After the window advances, the first sheet has left its superview.
    window.advance(1);
    EXPECT_FALSE(sheet->superview());
}

TEST_F(ZVPopupDatePickerTest, TheWheelStopsAtTheMomentOfCreation) {
    // The upper bound is the time taken before the sheet is made; the start date sits three days
    // earlier.
    const foundation::Date made = foundation::Date::now();
    auto sheet = show(made.addingTimeInterval(-3 * 86400));
    time.advance(3600);  // the limit is the creation, not the present
    // Ten later rows on component 2, then five on component 0, would pass the bound if unclamped,
    // yet the selection stays at or before it.
    turn(sheet, 2, 10);
    ASSERT_TRUE(sheet->selectedDate());
    EXPECT_LE(*sheet->selectedDate(), made);
    turn(sheet, 0, 5);
    EXPECT_LE(*sheet->selectedDate(), made);
    // Thirty rows back on component 0 lands the selected year between 1900 and 1999.
    turn(sheet, 0, -30);
    const auto parts = foundation::Calendar::current().components(*sheet->selectedDate());
    EXPECT_LT(parts.year, 2000);
    EXPECT_GE(parts.year, 1900);
}

}  // namespace
