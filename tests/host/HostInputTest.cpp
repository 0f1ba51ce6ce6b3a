/*
 * Tests for the host input layer. MouseTouches turns button events into single-finger touches with
 * ids, and FramePacer decides when a frame is due. ClipboardBridge copies text between a desktop
 * clipboard and the general Pasteboard without echoing it back. typeText and pressKey deliver
 * keyboard input to the window's first responder. The key tests run in the zvtest::PlatformTest
 * fixture with a TestWindow.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Pasteboard.h"
#include "platform/host/ClipboardBridge.h"
#include "platform/host/FramePacer.h"
#include "platform/host/MouseTouches.h"
#include "platform/host/TextKeys.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"

using ui::TouchPhase;

namespace {

TEST(HostInputTest, TheMouseIsOneFinger) {
    host::MouseTouches mouse;
    // Before a press, move and release return nothing.
    EXPECT_FALSE(mouse.move({1, 1}));  // hovering touches nothing
    EXPECT_FALSE(mouse.release({1, 1}));
    auto began = mouse.press({10, 20});
    ASSERT_TRUE(began);
    EXPECT_EQ(began->phase, TouchPhase::Began);
    EXPECT_EQ(began->location, (gfx::Point{10, 20}));
    // A second press while a button is down returns nothing, so the touch keeps its id.
    EXPECT_FALSE(mouse.press({11, 20}));  // another button: still the same finger
    EXPECT_FALSE(mouse.move({10, 20}));   // no motion, no event
    auto moved = mouse.move({30, 40});
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->phase, TouchPhase::Moved);
    EXPECT_EQ(moved->id, began->id);
    auto ended = mouse.release({31, 41});
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->phase, TouchPhase::Ended);
    EXPECT_EQ(ended->location, (gfx::Point{31, 41}));
    // With no touch in progress, cancel returns nothing.
    EXPECT_FALSE(mouse.cancel());

    // The next press is a new finger; losing focus cancels it where it was.
    auto second = mouse.press({5, 5});
    ASSERT_TRUE(second);
    EXPECT_NE(second->id, began->id);
    mouse.move({6, 7});
    // Cancelling reports the last moved location (6,7), not the press point.
    auto cancelled = mouse.cancel();
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->phase, TouchPhase::Cancelled);
    EXPECT_EQ(cancelled->location, (gfx::Point{6, 7}));
    EXPECT_FALSE(mouse.isTouching());
}

TEST(HostInputTest, FramesOnlyAfterChangesAndAtMostSixtyASecond) {
    host::FramePacer pacer;
    // The arguments are the time and whether content is moving.
    EXPECT_TRUE(pacer.due(100, false));  // the first frame
    pacer.presented(100);
    EXPECT_FALSE(pacer.due(101, false));  // nothing changed
    // With nothing to draw, wait returns the given maximum unchanged.
    EXPECT_EQ(pacer.wait(101, false, 0.008), 0.008);
    pacer.invalidate();
    EXPECT_FALSE(pacer.due(100.005, false));  // too soon after the last frame
    // The frame was at 100 and the change at 100.005, so the next frame is due at 100 + 1/60. The
    // wait is 1/60 − 0.005, about 0.0117 seconds, which is below the 0.05 cap.
    EXPECT_NEAR(pacer.wait(100.005, false, 0.05), 1.0 / 60 - 0.005, 1e-9);
    EXPECT_TRUE(pacer.due(100 + 1.0 / 60, false));
    pacer.presented(100 + 1.0 / 60);
    // Moving content keeps frames coming without a change.
    EXPECT_TRUE(pacer.due(100 + 2.0 / 60, true));
}

TEST(HostInputTest, ClipboardTextCrossesOnceEachWay) {
    auto& board = foundation::Pasteboard::general();
    board.clear();
    std::optional<std::string> desktop = "from the desktop";
    int writes = 0;
    // The bridge gets a reader for the desktop text and a writer. The writer here records the text
    // and counts its calls.
    host::ClipboardBridge bridge([&] { return desktop; },
                                 [&](const std::string& text) {
                                     desktop = text;
                                     ++writes;
                                 });
    bridge.pullFromDesktop();
    EXPECT_EQ(board.string(), "from the desktop");
    bridge.pushToDesktop();  // what came from the desktop does not go back
    EXPECT_EQ(writes, 0);

    board.setString("复制的文字");
    bridge.pushToDesktop();
    EXPECT_EQ(desktop, "复制的文字");
    EXPECT_EQ(writes, 1);
    const long change = board.changeCount();
    // The desktop now holds the text the app copied, so pulling it must not bump the board's
    // changeCount.
    bridge.pullFromDesktop();  // our own text back: no change
    bridge.pushToDesktop();
    EXPECT_EQ(board.changeCount(), change);
    EXPECT_EQ(writes, 1);

    // An unchanged desktop text does not overwrite what the app copied since.
    board.setString("app text");
    // The desktop text has not changed since the last pull, so the newer app text stays. Only a
    // new desktop text replaces it.
    bridge.pullFromDesktop();
    EXPECT_EQ(board.string(), "app text");
    desktop = "new on the desktop";
    bridge.pullFromDesktop();
    EXPECT_EQ(board.string(), "new on the desktop");
    // Clears the shared general board so later tests start empty.
    board.clear();
}

// A text input that keeps what it is sent.
class Field : public ui::View, public ui::TextInput {
  public:
    Field() : View(gfx::Rect{0, 0, 100, 30}) {}
    bool canBecomeFirstResponder() const override { return true; }
    void insertText(const std::string& t) override { text += t; }
    // pop_back removes one byte, which is enough for the ASCII typed into this field.
    void deleteBackward() override {
        if (!text.empty()) text.pop_back();
    }
    bool hasText() const override { return !text.empty(); }
    std::string text;
};

class HostKeysTest : public zvtest::PlatformTest {};

TEST_F(HostKeysTest, KeysAndTextGoToTheFirstResponder) {
    ui::testing::TestWindow screen(std::make_shared<ui::ViewController>());
    auto& window = *screen.window();
    auto field = std::make_shared<Field>();
    screen.rootViewController()->view()->addSubview(field);
    // With no first responder, text is not accepted, and typing and keys return false.
    EXPECT_FALSE(host::acceptsText(window));
    EXPECT_FALSE(host::typeText(window, "lost"));
    EXPECT_FALSE(host::pressKey(window, host::EditKey::Backspace));

    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(host::acceptsText(window));
    EXPECT_TRUE(host::typeText(window, "ab"));
    EXPECT_TRUE(host::pressKey(window, host::EditKey::Backspace));
    EXPECT_TRUE(host::typeText(window, "c"));
    EXPECT_TRUE(host::pressKey(window, host::EditKey::Return));
    // An empty string returns false even with a responder.
    EXPECT_FALSE(host::typeText(window, ""));
    // "ab" then Backspace leaves "a", "c" makes "ac", and Return adds a newline.
    EXPECT_EQ(field->text, "ac\n");
}

}  // namespace

namespace {

TEST_F(HostKeysTest, ArrowsMoveATextFieldsCaretByWholeCharacters) {
    ui::testing::TestWindow screen(std::make_shared<ui::ViewController>());
    auto& window = *screen.window();
    auto field = std::make_shared<ui::TextField>(gfx::Rect{10, 100, 200, 30});
    screen.rootViewController()->view()->addSubview(field);
    ASSERT_TRUE(screen.tap(field));
    // The caret counts UTF-16 units: a is 0–1, the face is 1–3 and b is 3–4, so 4 is the end.
    ASSERT_TRUE(host::typeText(window, "a😀b"));  // the face is two UTF-16 units

    struct Step {
        host::EditKey key;
        std::size_t caret;
    };
    // Left goes 4, 3, 1, skipping both halves of the face, then 0, where it stays. Right goes 1
    // then 3. Down jumps to the end at 4, Right stays there, and Up returns to 0.
    const Step steps[] = {
        {host::EditKey::Left, 3}, {host::EditKey::Left, 1},  {host::EditKey::Left, 0},
        {host::EditKey::Left, 0}, {host::EditKey::Right, 1}, {host::EditKey::Right, 3},
        {host::EditKey::Down, 4}, {host::EditKey::Right, 4}, {host::EditKey::Up, 0},
    };
    for (const auto& step : steps) {
        EXPECT_TRUE(host::pressKey(window, step.key));
        EXPECT_EQ(field->selectedRange(), (foundation::TextRange{step.caret, 0}));
    }
    host::pressKey(window, host::EditKey::Right);
    // Right from 0 puts the caret at 1, so 中 goes between a and the face.
    host::typeText(window, "中");
    EXPECT_EQ(field->text(), "a中😀b");

    // A selection collapses to the side the arrow points to.
    field->setSelectedRange({1, 3});
    // Selection {1,3} covers units 1 to 4. Right collapses it to its end at 4, and Left to its
    // start at 1.
    host::pressKey(window, host::EditKey::Right);
    EXPECT_EQ(field->selectedRange(), (foundation::TextRange{4, 0}));
    field->setSelectedRange({1, 3});
    host::pressKey(window, host::EditKey::Left);
    EXPECT_EQ(field->selectedRange(), (foundation::TextRange{1, 0}));
}

}  // namespace
