/*
 * Tests drive the feedback screen against a fixture server that the `feedback_url` setting points
 * at, which answers `{}` unless a test overrides it. `write` resets the text and counter before
 * typing, and `sentTexts` reads the `content` field from each request body. The first test checks
 * which lengths and texts are sent, and that the exact debug text opens the debug settings screen
 * instead. The second checks that only one send runs at a time, that the thanks message holds the
 * screen for about two seconds, and that a failure allows another try.
 */
#include "settings/FeedbackViewController.h"

#include <gtest/gtest.h>

#include "app/shell/ZVDebugSettingViewController.h"
#include "platform/ui/Label.h"
#include "tests/settings/SignInTestSupport.h"

namespace {

using namespace signintest;
using zvtest::FixtureReply;

class FeedbackViewControllerTest : public SignInScreenTest {
  protected:
    FeedbackViewControllerTest() {
        setSetting("feedback_url", server.url("/feedback"));
        server.on("POST", "/feedback", FixtureReply::json("{}"));
        push(screen);
    }
    // The counter is refreshed right after clearing, so it reads 0/500 even when nothing is typed
    // afterwards.
    void write(const std::string& text) {
        screen->textView()->setText("");
        screen->updateCharCount();
        if (!text.empty()) {
            ASSERT_TRUE(window.typeText(text));
        }
    }
    bool submit() { return tapBarItem(false); }
    // A body without `content` counts as an empty string, so the request still shows up.
    std::vector<std::string> sentTexts() const {
        std::vector<std::string> out;
        for (const auto& r : server.requests("/feedback"))
            out.push_back(nlohmann::json::parse(r.body).value("content", ""));
        return out;
    }

    std::shared_ptr<FeedbackViewController> screen = std::make_shared<FeedbackViewController>();
};

TEST_F(FeedbackViewControllerTest, LengthAndTheDebugTextDecideWhatIsSent) {
    EXPECT_EQ(window.firstResponder(), screen->textView());
    EXPECT_EQ(screen->labelCharCount()->text(), "0/500");
    write("希望能加一个夜间模式。");
    shoot("feedback.png");
    // Over 500 characters and empty text are refused; only the exact debug text opens the debug
    // screen. A capital letter, a trailing space or a line break makes it ordinary feedback, and
    // exactly 500 is accepted.
    struct Case {
        const char* name;
        std::string text;
        bool sent;
        bool opensDebug;
    } cases[] = {
        {"501", std::string(501, 'a'), false, false}, {"empty", "", false, false},
        {"debug text", "qmtrax", false, true},        {"capital", "Qmtrax", true, false},
        {"trailing space", "qmtrax ", true, false},   {"line break", "qmtrax\n", true, false},
        {"500", std::string(500, 'b'), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        write(c.text);
        // `size()` counts bytes, which matches the character count here because every case text is
        // ASCII.
        EXPECT_EQ(screen->labelCharCount()->text(), std::to_string(c.text.size()) + "/500");
        ASSERT_TRUE(submit());
        if (c.sent) {
            ASSERT_TRUE(waitFor([&] { return shows("感谢你的宝贵意见"); }));
            EXPECT_EQ(sentTexts(), std::vector<std::string>{c.text});
            window.advance(3);
            EXPECT_EQ(top(), root);
            // A successful send returns to the root, so the next case needs a fresh screen pushed.
            push(screen = std::make_shared<FeedbackViewController>());
        } else {
            window.advance(1);
            EXPECT_TRUE(sentTexts().empty());
            EXPECT_EQ(std::dynamic_pointer_cast<ZVDebugSettingViewController>(top()) != nullptr,
                      c.opensDebug);
            if (c.opensDebug) {
                // Back from the debug screen finds the debug text still in the box.
                nav->popViewController(false);
                window.runUntilIdle();
                EXPECT_EQ(screen->textView()->text(), "qmtrax");
            }
        }
    }
}

TEST_F(FeedbackViewControllerTest, OneSendAtATimeThanksForTwoSecondsAndAFailureAllowsAnother) {
    // The failure is held back until the second tap has been made.
    auto failure = FixtureReply::json("{}", 500);
    server.on("POST", "/feedback", failure);
    failure.stall = true;
    server.once("POST", "/feedback", failure);
    write("很好用");
    ASSERT_TRUE(submit());
    ASSERT_TRUE(waitFor([&] { return !server.requests("/feedback").empty(); }));
    EXPECT_TRUE(screen->isCommiting());
    ASSERT_TRUE(submit());  // while sending: nothing more
    server.releaseStalled();
    ASSERT_TRUE(waitFor([&] { return shows("提交失败，请重新提交"); }));
    EXPECT_FALSE(screen->isCommiting());
    EXPECT_EQ(server.requests("/feedback").size(), 1u);
    EXPECT_EQ(top(), screen);

    // The failure banner is cleared before the next send is tried.
    settleScreen();
    server.on("POST", "/feedback", FixtureReply::json("{}"));
    ASSERT_TRUE(submit());
    ASSERT_TRUE(waitFor([&] { return shows("感谢你的宝贵意见"); }));
    ASSERT_TRUE(submit());  // the thanks are showing: still sending
    // At 1.9 s the thanks message still holds the screen; after 2.1 s plus one more second for the
    // pop, the root is on top.
    window.advance(1.9);
    EXPECT_EQ(top(), screen);
    EXPECT_TRUE(shows("感谢你的宝贵意见"));
    window.advance(0.2);
    window.advance(1);
    EXPECT_EQ(top(), root);
    EXPECT_EQ(server.requests("/feedback").size(), 2u);
}

}  // namespace
