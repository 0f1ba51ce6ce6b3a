/*
 * Tests the add-link panel. The panel is shown over the test window, its name and address fields
 * are filled, finish is tapped, and the delegate's recorded pairs are compared. Other tests cover
 * dismissal by the backdrop, which keeps the entries, and where the card sits with and without the
 * keyboard in windows of two heights.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toast.h"
#include "platform/ui/testing/TestWindow.h"
#include "publish/ZVAddLinkView.h"
#include "tests/publish/PublishTestSupport.h"

namespace {

// Records every call in order, so a case can require exactly one report.
struct LinkRecorder : ZVAddLinkViewDelegate {
    std::vector<std::pair<std::string, std::string>> got;
    void addLink(ZVAddLinkView&, const std::string& name, const std::string& url) override {
        got.emplace_back(name, url);
    }
};

class AddLinkTest : public zvtest::ComposeScreenTest {
  protected:
    std::shared_ptr<LinkRecorder> delegate = std::make_shared<LinkRecorder>();
    // One panel serves all cases and is shown again at the start of each.
    std::shared_ptr<ZVAddLinkView> panel = ZVAddLinkView::create();
    AddLinkTest() { panel->setDelegate(delegate); }
    // Detaches the panel, which may still be on screen when a test ends.
    ~AddLinkTest() override { panel->removeFromSuperview(); }
};

TEST_F(AddLinkTest, EntriesAreNormalisedBeforeTheyReachTheDelegate) {
    struct Case {
        const char* what;
        std::string name, entry;
        std::optional<std::pair<std::string, std::string>> reported;  // none: the panel stays
    };
    const Case cases[] = {
        {"both empty", "", "", std::pair{"", ""}},
        {"text only removes the link", "店铺", "", std::pair{"", ""}},
        {"bare host and path", "店铺", "shop.example.com/item/7",
         std::pair{"店铺", "http://shop.example.com/item/7"}},
        {"address inside a sentence", " 看看 ", "快来 https://a.example/x?y=1 抢购吧",
         std::pair{" 看看 ", "https://a.example/x?y=1"}},
        {"shopping key wins over an address", "口令", "复制￥AbC123￥ 打开 http://b.example",
         std::pair{"口令", "￥AbC123￥"}},
        {"one mark, no scheme", "口令", "￥AbC123", std::pair{"口令", "http://￥AbC123"}},
        {"address without text", "", "http://c.example", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the recorder and toasts makes each case see only its own output.
        delegate->got.clear();
        ui::Toast::reset();
        panel->show();
        ASSERT_EQ(panel->superview(), window.window());
        // Showing the panel focuses the name field first.
        EXPECT_EQ(window.firstResponder(), panel->textFieldLinkName());
        panel->textFieldLinkName()->setText(c.name);
        panel->textFieldLinkUrl()->setText(c.entry);
        ASSERT_TRUE(window.tap(panel->finishButton()));
        if (c.reported) {
            ASSERT_EQ(delegate->got.size(), 1u);
            EXPECT_EQ(delegate->got[0], *c.reported);
            EXPECT_EQ(panel->superview(), nullptr);
        } else {
            EXPECT_TRUE(delegate->got.empty());
            EXPECT_TRUE(window.viewWithText("链接显示文字不能为空"));
            EXPECT_EQ(panel->superview(), window.window());
            EXPECT_EQ(panel->textFieldLinkUrl()->text(), c.entry);
            // A refused case is closed by hand so the next show starts from a closed panel.
            panel->closeAction();
        }
    }
}

TEST_F(AddLinkTest, TheBackdropLeavesSilentlyAndKeepsTheEntries) {
    panel->show();
    panel->textFieldLinkName()->setText("店铺");
    panel->textFieldLinkUrl()->setText("shop.example");
    // The point near the window's top is outside the card, on the backdrop.
    ASSERT_TRUE(window.tapAt({187, 40}));
    EXPECT_EQ(panel->superview(), nullptr);
    EXPECT_TRUE(delegate->got.empty());
    panel->show();
    // Reopening shows the address that was typed before the backdrop closed the panel.
    EXPECT_EQ(panel->textFieldLinkUrl()->text(), "shop.example");
}

class AddLinkKeyboardTest : public zvtest::PlatformTest {
  protected:
    zvtest::NamedImages images;
};

TEST_F(AddLinkKeyboardTest, TheCardSitsAboveTheKeyboardOrStaysCentred) {
    struct Case {
        double height;
        double cardTopWithKeyboard;
    };
    // 667: 5 points above the 216-point keyboard; 900: centred is already higher.
    for (const Case& c : {Case{667, 667 - 216 - 5 - 230}, Case{900, (900 - 230) / 2.0}}) {
        SCOPED_TRACE(c.height);
        ui::testing::TestWindow tall(std::make_shared<zvtest::PlainScreen>(), {375, c.height});
        auto card = ZVAddLinkView::create();
        card->show();
        tall.advance(1);
        // The keyboard height is known only after the window has advanced.
        EXPECT_DOUBLE_EQ(card->keyboardHeight(), 216);
        EXPECT_DOUBLE_EQ(card->viewContent()->frame().minY(), c.cardTopWithKeyboard);
        if (c.height == 667) {
            const auto path = zvtest::screenshotPath(home.path() / "shots", "link-panel.png");
            card->textFieldLinkName()->setText("夏日小店");
            tall.advance(1);
            ASSERT_TRUE(ui::testing::screenshot(tall.window(), path.string()));
        }
        // The card (beside its fields) takes the keyboard away.
        const gfx::Rect f = card->viewContent()->frame();
        // A point 8 in and 10 down from the card's corner hits the card, away from its fields.
        ASSERT_TRUE(tall.tapAt({f.minX() + 8, f.minY() + 10}));
        tall.advance(1);
        EXPECT_DOUBLE_EQ(card->keyboardHeight(), 0);
        // With the keyboard gone the card is centred again; for 667 that is (667 - 230) / 2 =
        // 218.5.
        EXPECT_DOUBLE_EQ(card->viewContent()->frame().minY(), (c.height - 230) / 2);
        card->removeFromSuperview();
    }
}

}  // namespace
