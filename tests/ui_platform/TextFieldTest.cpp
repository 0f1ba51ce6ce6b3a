/*
 * Tests TextField's editing life cycle against a Delegate that logs each question and answers from
 * flags. Covered cases are begin and end, approval of each change, UTF-16 ranges with
 * whole-character backspace, secure display, clear button and side view layout, the return key,
 * selection, and overridable rects. SetUp places a 200x40 field at (20, 100) and attaches a fresh
 * delegate. Tests drive the field through window taps and typing, which consult the delegate,
 * while setText does not.
 */
#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

#include "platform/graphics/Context.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "tests/ui_platform/ControlTest.h"

using foundation::TextRange;
using gfx::Rect;
using ui::ControlEvents;
using ui::TextField;
using ui::TextFieldViewMode;

namespace text_field_test {

// Records what it is asked and answers as told.
class Delegate : public ui::TextFieldDelegate {
  public:
    bool textFieldShouldBeginEditing(TextField&) override {
        log.push_back("shouldBegin");
        return allowBegin;
    }
    void textFieldDidBeginEditing(TextField&) override { log.push_back("didBegin"); }
    bool textFieldShouldEndEditing(TextField&) override {
        log.push_back("shouldEnd");
        return allowEnd;
    }
    void textFieldDidEndEditing(TextField&) override { log.push_back("didEnd"); }
    // Every proposed change is recorded, including refused ones. With rejectDigits set, any
    // replacement containing an ASCII digit is refused.
    bool textFieldShouldChangeCharactersInRange(TextField&, TextRange range,
                                                const std::string& replacement) override {
        changes.push_back({range, replacement});
        return !rejectDigits || replacement.find_first_of("0123456789") == std::string::npos;
    }
    bool textFieldShouldClear(TextField&) override {
        log.push_back("shouldClear");
        return allowClear;
    }
    bool textFieldShouldReturn(TextField&) override {
        log.push_back("shouldReturn");
        return allowReturn;
    }

    std::vector<std::string> log;
    std::vector<std::pair<TextRange, std::string>> changes;
    // Every flag defaults to allowing, so an untouched delegate permits everything.
    bool allowBegin = true, allowEnd = true, allowClear = true, allowReturn = true;
    bool rejectDigits = false;
};

class TextFieldTest : public zvtest::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        field = place(std::make_shared<TextField>(Rect{20, 100, 200, 40}));
        delegate = std::make_shared<Delegate>();
        field->setDelegate(delegate);
    }
    // Outlives the test body: a field still editing sends editing-did-end
    // as the window goes.
    std::vector<std::string> events;
    std::shared_ptr<TextField> field;
    std::shared_ptr<Delegate> delegate;
};

TEST_F(TextFieldTest, TapBeginsEditingWithTheKeyboard) {
    zvtest::recordEvents(*field, events, ControlEvents::AllEditingEvents);
    ASSERT_TRUE(window->tap(field));
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(window->firstResponder(), field);
    EXPECT_TRUE(ui::Application::shared().isKeyboardVisible());
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"shouldBegin", "didBegin"}));
    // Beginning sends only editingBegan; each typed character then adds one editingChanged.
    EXPECT_EQ(events, std::vector<std::string>{"editingBegan"});
    ASSERT_TRUE(window->typeText("ab"));
    EXPECT_EQ(field->text(), "ab");
    EXPECT_EQ(events,
              (std::vector<std::string>{"editingBegan", "editingChanged", "editingChanged"}));
}

TEST_F(TextFieldTest, DelegateCanRefuseToBeginOrEnd) {
    delegate->allowBegin = false;
    window->tap(field);
    EXPECT_FALSE(field->isEditing());
    // With no editing under way, typeText returns false.
    EXPECT_FALSE(window->typeText("x"));

    delegate->allowBegin = true;
    window->tap(field);
    delegate->allowEnd = false;
    // A refused end keeps the field editing.
    EXPECT_FALSE(field->resignFirstResponder());
    EXPECT_TRUE(field->isEditing());
    // Forced ending does not ask, but still tells.
    delegate->log.clear();
    root().endEditing(true);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(delegate->log, std::vector<std::string>{"didEnd"});
    EXPECT_FALSE(ui::Application::shared().isKeyboardVisible());
}

TEST_F(TextFieldTest, RefusedChangesLeaveTheText) {
    delegate->rejectDigits = true;
    window->tap(field);
    zvtest::recordEvents(*field, events, ControlEvents::EditingChanged);
    // Four changes are proposed for "a1b2", and only "a" and "b" are accepted.
    window->typeText("a1b2");
    EXPECT_EQ(field->text(), "ab");
    EXPECT_EQ(events.size(), 2u);  // only accepted edits send editing-changed
}

TEST_F(TextFieldTest, RangesCountUtf16AndBackspaceTakesWholeCharacters) {
    window->tap(field);
    window->typeText("a😀b");  // the emoji is two UTF-16 units
    window->deleteBackward(2);
    EXPECT_EQ(field->text(), "a");
    std::vector<std::pair<TextRange, std::string>> expected = {
        {{0, 0}, "a"}, {{1, 0}, "😀"}, {{3, 0}, "b"}, {{3, 1}, ""}, {{1, 2}, ""}};
    EXPECT_EQ(delegate->changes, expected);
    // A flag with a modifier goes in one backspace too.
    window->typeText("👍🏽");
    window->deleteBackward();
    EXPECT_EQ(field->text(), "a");
    // Nothing to delete at the start: the delegate is not asked.
    window->deleteBackward();
    const auto asked = delegate->changes.size();
    window->deleteBackward();
    EXPECT_EQ(delegate->changes.size(), asked);
}

TEST_F(TextFieldTest, SecureEntryShowsBulletsPerCharacter) {
    field->setSecureTextEntry(true);
    window->tap(field);
    window->typeText("p密😀");
    EXPECT_EQ(field->text(), "p密😀");
    // One bullet per character, though the emoji is two UTF-16 units and the Chinese character is
    // several UTF-8 bytes.
    EXPECT_EQ(field->displayText(), "•••");
    EXPECT_EQ(field->accessibilityText(), "•••");
    field->setSecureTextEntry(false);
    EXPECT_EQ(field->displayText(), "p密😀");
}

TEST_F(TextFieldTest, ClearButtonShowsByModeAndAsksTheDelegate) {
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field->setText("hello");
    window->runUntilIdle();
    // In WhileEditing mode the button stays hidden even with text, until editing begins.
    EXPECT_FALSE(field->isClearButtonShown());
    window->tap(field);
    EXPECT_TRUE(field->isClearButtonShown());
    auto clear = field->clearButton();
    EXPECT_TRUE(ui::testing::isVisible(*clear));

    delegate->allowClear = false;
    // The tap reaches the button, but the delegate's refusal keeps the text.
    EXPECT_TRUE(window->tap(clear));
    EXPECT_EQ(field->text(), "hello");

    delegate->allowClear = true;
    zvtest::recordEvents(*field, events, ControlEvents::EditingChanged);
    window->tap(clear);
    EXPECT_EQ(field->text(), "");
    // Clearing sends exactly one editing-changed and keeps the field editing.
    EXPECT_EQ(events.size(), 1u);
    EXPECT_TRUE(field->isEditing());
    // Nothing to clear: it hides.
    EXPECT_FALSE(field->isClearButtonShown());
    EXPECT_TRUE(clear->isHidden());
}

TEST_F(TextFieldTest, SideViewsFollowTheirModesAndNarrowTheText) {
    auto left = std::make_shared<ui::View>(Rect{0, 0, 30, 20});
    auto right = std::make_shared<ui::View>(Rect{0, 0, 25, 20});
    field->setLeftView(left);
    field->setLeftViewMode(TextFieldViewMode::Always);
    field->setRightView(right);
    field->setRightViewMode(TextFieldViewMode::UnlessEditing);
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field->setText("x");
    window->runUntilIdle();
    // Each side view is centred vertically: (40 - 20) / 2 = 10. The right view sits at 200 - 25 =
    // 175, and the text fills between them, 175 - 30 = 145 wide.
    EXPECT_EQ(left->frame(), (Rect{0, 10, 30, 20}));
    EXPECT_EQ(right->frame(), (Rect{175, 10, 25, 20}));
    EXPECT_EQ(field->textRectForBounds(field->bounds()), (Rect{30, 0, 145, 40}));
    window->tap(field);
    // Editing: the right view gives way to the clear button.
    EXPECT_TRUE(right->isHidden());
    EXPECT_TRUE(field->isClearButtonShown());
    const Rect clear = field->clearButtonRectForBounds(field->bounds());
    // While editing, the text rect ends where the clear button begins.
    EXPECT_DOUBLE_EQ(field->textRectForBounds(field->bounds()).maxX(), clear.x());
}

TEST_F(TextFieldTest, ReturnAsksTheDelegateAndEndsOnExitWithATarget) {
    window->tap(field);
    delegate->allowReturn = false;
    int exits = 0;
    field->addTarget([&](ui::Control&) { ++exits; }, ControlEvents::EditingDidEndOnExit);
    // A refused return sends no EditingDidEndOnExit and leaves editing on.
    window->pressReturn();
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(field->isEditing());
    delegate->allowReturn = true;
    window->pressReturn();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(field->text(), "");  // return types nothing
}

TEST_F(TextFieldTest, ReturnWaitsForTextWhenAskedTo) {
    field->traits().enablesReturnKeyAutomatically = true;
    window->tap(field);
    window->pressReturn();
    // With empty text and enablesReturnKeyAutomatically set, return never reaches the delegate, so
    // the last log entry is still didBegin.
    EXPECT_EQ(delegate->log.back(), "didBegin");
    window->typeText("a");
    window->pressReturn();
    EXPECT_EQ(delegate->log.back(), "shouldReturn");
}

// A field that places its text inside insets, as screens do.
class InsetField : public TextField {
  public:
    using TextField::TextField;
    // Both rects inset 10 horizontally and 5 vertically, so 200x40 bounds become {10, 5, 180, 30}.
    Rect textRectForBounds(const Rect& b) const override { return b.insetBy(10, 5); }
    Rect editingRectForBounds(const Rect& b) const override { return b.insetBy(10, 5); }
    void drawPlaceholderInRect(gfx::Context&, const Rect& rect) override {
        placeholderRects.push_back(rect);
    }
    std::vector<Rect> placeholderRects;
};

TEST_F(TextFieldTest, OverriddenRectsAndPlaceholderDrawingAreUsed) {
    auto inset = std::make_shared<InsetField>(Rect{0, 0, 200, 40});
    inset->setPlaceholder("请输入");
    gfx::BitmapSurface surface(200, 40);
    // Draws straight into a 200x40 bitmap, without the window.
    inset->drawRect(surface.context(), inset->bounds());
    ASSERT_EQ(inset->placeholderRects.size(), 1u);
    EXPECT_EQ(inset->placeholderRects.front(), (Rect{10, 5, 180, 30}));
    // With text the placeholder is not drawn.
    inset->setText("x");
    inset->drawRect(surface.context(), inset->bounds());
    EXPECT_EQ(inset->placeholderRects.size(), 1u);
}

TEST_F(TextFieldTest, SettingTextInCodeAsksNobody) {
    zvtest::recordEvents(*field, events);
    field->setText("code");
    EXPECT_TRUE(delegate->changes.empty());
    EXPECT_TRUE(events.empty());
    // The caret moves to the end, 4 being the length of "code".
    EXPECT_EQ(field->selectedRange(), (TextRange{4, 0}));
}

TEST_F(TextFieldTest, TypingGoesInAtTheSelection) {
    window->tap(field);
    window->typeText("hello");
    // {1, 3} selects "ell"; typing "a" replaces it, giving "hao" with the caret after the "a" at
    // 2.
    field->setSelectedRange({1, 3});
    window->typeText("a");
    EXPECT_EQ(field->text(), "hao");
    EXPECT_EQ(field->selectedRange(), (TextRange{2, 0}));
    // Location and length are both limited to the text length of 3, which leaves a caret at the
    // end.
    field->setSelectedRange({50, 5});  // cut to the text
    EXPECT_EQ(field->selectedRange(), (TextRange{3, 0}));
}

TEST_F(TextFieldTest, DisabledFieldCannotBeginEditing) {
    field->setEnabled(false);
    // Neither tap nor becomeFirstResponder works, and the delegate is not even asked shouldBegin.
    EXPECT_FALSE(window->tap(field));
    EXPECT_FALSE(field->becomeFirstResponder());
    EXPECT_TRUE(delegate->log.empty());
}

TEST_F(TextFieldTest, AnotherFieldTakingOverEndsThisOne) {
    // Beginning the other field ends this one, so its delegate hears didEnd, and the keyboard
    // stays up for the new field.
    auto other = place(std::make_shared<TextField>(Rect{20, 200, 200, 40}));
    window->tap(field);
    window->tap(other);
    EXPECT_FALSE(field->isEditing());
    EXPECT_TRUE(other->isEditing());
    EXPECT_EQ(delegate->log.back(), "didEnd");
    EXPECT_TRUE(ui::Application::shared().isKeyboardVisible());
}

}  // namespace text_field_test
