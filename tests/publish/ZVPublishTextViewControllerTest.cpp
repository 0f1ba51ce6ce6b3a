/*
 * Tests for the text publish screen, presented in the fixture's constructor with a TextReceiver
 * collecting each published text. The tests cover the starting layout, the cut to 140 UTF-16 units
 * for typed and pasted text, the return key, the placeholder's states, refusing an empty text and
 * cancelling without a prompt.
 */
#include "publish/ZVPublishTextViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/Text.h"
#include "platform/ui/Label.h"
#include "tests/publish/PublishTestSupport.h"

namespace {

// Keeps every published text in order, so a test sees both how many publishes happened and what
// each carried.
struct TextReceiver : ZVPublishTextViewControllerDelegate {
    std::vector<std::string> texts;
    void onPublishText(ZVPublishTextViewController&, const std::string& text) override {
        texts.push_back(text);
    }
};

class ZVPublishTextViewControllerTest : public zvtest::ComposeScreenTest {
  protected:
    // Presenting in the constructor means every test starts with the screen shown and editing
    // already begun.
    ZVPublishTextViewControllerTest() {
        screen->setDelegate(receiver);
        present(screen);
    }
    std::string text() const { return screen->textView()->text(); }

    std::shared_ptr<TextReceiver> receiver = std::make_shared<TextReceiver>();
    std::shared_ptr<ZVPublishTextViewController> screen =
        std::make_shared<ZVPublishTextViewController>();
};

TEST_F(ZVPublishTextViewControllerTest, OpensWithTheKeyboardUpAndNoTitle) {
    EXPECT_EQ(window.firstResponder(), screen->textView());
    EXPECT_EQ(screen->title(), "");
    EXPECT_EQ(screen->labelCharCount()->text(), "0/140");
    const auto box = screen->textView()->frame();
    // A 12-point margin on each side of a 375-point window leaves 375 - 24 = 351 for the width.
    EXPECT_EQ(box, (gfx::Rect{12, 12, 351, 172}));
    const auto counter = screen->labelCharCount()->frame();
    // The counter sits 9 points in from the text box's bottom-right corner.
    EXPECT_DOUBLE_EQ(counter.maxX(), box.maxX() - 9);
    EXPECT_DOUBLE_EQ(counter.maxY(), box.maxY() - 9);
    ASSERT_TRUE(window.typeText("今天天气不错"));
    shoot("publish_text.png");
}

// Typed or pasted, a longer text keeps its first 140 UTF-16 units; a cut never
// leaves half an emoji behind.
TEST_F(ZVPublishTextViewControllerTest, LongTextsAreCutTo140Units) {
    // CJK characters are one UTF-16 unit each, so 200 of them keep 140. Each emoji is two units,
    // so 139 + 2 = 141 would pass 140, and the whole emoji is dropped, leaving 139.
    std::string cjk;
    for (int i = 0; i < 200; ++i) cjk += "字";
    std::string emojiAtTheEdge(139, 'a');
    for (int i = 0; i < 5; ++i) emojiAtTheEdge += "😀";
    struct Case {
        const char* name;
        std::string paste;
        std::string kept;
        const char* counter;
        bool typed = false;
    } cases[] = {
        {"200 characters pasted", cjk, foundation::utf16Prefix(cjk, 140), "140/140"},
        {"emoji across 140", emojiAtTheEdge, std::string(139, 'a'), "139/140"},
        {"141 typed", std::string(141, 'b'), std::string(140, 'b'), "140/140", true},
    };
    for (const auto& c : cases) {
        // The text is cleared between cases, so each case starts from an empty box.
        screen->textView()->setText("");
        ASSERT_TRUE(c.typed ? window.typeText(c.paste) : paste(c.paste)) << c.name;
        EXPECT_EQ(text(), c.kept) << c.name;
        EXPECT_EQ(screen->labelCharCount()->text(), c.counter) << c.name;
        EXPECT_DOUBLE_EQ(screen->labelCharCount()->frame().maxX(),
                         screen->textView()->frame().maxX() - 9)
            << c.name;
    }
}

// A pasted line break stays in the text, while the return key inserts nothing and ends editing.
TEST_F(ZVPublishTextViewControllerTest, ReturnClosesTheKeyboardButPastedLineBreaksStay) {
    ASSERT_TRUE(paste("line one\nline two"));
    EXPECT_EQ(text(), "line one\nline two");
    ASSERT_TRUE(window.pressReturn());
    EXPECT_EQ(text(), "line one\nline two");
    EXPECT_FALSE(window.firstResponder());
}

// The placeholder is empty while editing, even once the text is deleted. It comes back only when
// editing ends with an empty text, and it stays empty when editing ends with text.
TEST_F(ZVPublishTextViewControllerTest, PlaceholderEmptiesWhileEditingAndComesBackWithoutDots) {
    EXPECT_EQ(screen->labelPlaceholder()->text(), "") << "editing began on opening";
    ASSERT_TRUE(window.typeText("ab"));
    ASSERT_TRUE(window.deleteBackward(2));
    EXPECT_EQ(screen->labelPlaceholder()->text(), "");
    ASSERT_TRUE(window.tapAt({187, 400}));  // the background
    EXPECT_FALSE(window.firstResponder());
    EXPECT_EQ(screen->labelPlaceholder()->text(), "主人要说点什么吗");

    ASSERT_TRUE(window.tap(screen->textView()));
    ASSERT_TRUE(window.typeText("x"));
    ASSERT_TRUE(window.pressReturn());
    EXPECT_EQ(screen->labelPlaceholder()->text(), "") << "not empty: stays hidden";
}

// An empty text brings up a one-button alert and keeps the screen. Any non-empty text, even blanks
// only, is handed over as typed and the screen closes.
TEST_F(ZVPublishTextViewControllerTest, PublishRefusesAnEmptyTextAndHandsOverAnyOther) {
    ASSERT_TRUE(window.tapText("发布"));
    auto alert = window.visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "提示");
    EXPECT_EQ(alert->message, "发布内容不能为空");
    EXPECT_EQ(alert->buttonTitles, (std::vector<std::string>{"好的"}));
    ASSERT_TRUE(window.pressAlertButton(0));
    window.runUntilIdle();
    EXPECT_TRUE(isPresented());
    EXPECT_TRUE(receiver->texts.empty());

    ASSERT_TRUE(window.tap(screen->textView()));
    ASSERT_TRUE(window.typeText("  "));
    ASSERT_TRUE(window.tapText("发布"));
    EXPECT_EQ(receiver->texts, (std::vector<std::string>{"  "})) << "blanks are not trimmed";
    window.advance(1);
    EXPECT_FALSE(isPresented());
}

// Cancel closes the screen with no alert, even when a draft is typed, and publishes nothing.
TEST_F(ZVPublishTextViewControllerTest, CancelDropsTheTextWithoutAsking) {
    ASSERT_TRUE(window.typeText("draft"));
    ASSERT_TRUE(window.tapText("取消"));
    EXPECT_FALSE(window.visibleAlert());
    window.advance(1);
    EXPECT_FALSE(isPresented());
    EXPECT_TRUE(receiver->texts.empty());
}

}  // namespace
