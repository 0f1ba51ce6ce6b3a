/*
 * Drives the ticket-publishing screen through a signed-in fixture as uid 42, with an opener screen
 * pushed once in the constructor. Each table case pushes a fresh screen over the opener, taps
 * count buttons by their labels and submits through a bar item. It then checks the posted count,
 * the banner text, which count button carries a border and whether the screen was popped. Each
 * case ends by popping back to the opener, so the next case starts from the same stack.
 */
#include "wallet/ZVPublishTicketViewController.h"

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "tests/settings/SignInTestSupport.h"

namespace {

using accounttest::accountData;
using accounttest::errorReply;
using zvtest::FixtureReply;

class ZVPublishTicketViewControllerTest : public signintest::SignInScreenTest {
  protected:
    // The bottom of the test's pushed stack; every case returns to it with popToViewController.
    std::shared_ptr<signintest::RootScreen> opener = std::make_shared<signintest::RootScreen>();

    ZVPublishTicketViewControllerTest() {
        signIn(accountData(42, "tok42", "lc42"));
        push(opener);
    }
    // Reads each count button's border width in array order. In the cases the chosen button has
    // width 1, so {0, 1, 0, 0} means the second button, the default 10, is chosen.
    std::vector<double> borders(const ZVPublishTicketViewController& screen) const {
        std::vector<double> out;
        for (const auto& button : screen.arrayButtonTicketCount())
            out.push_back(button->layer()->borderWidth());
        return out;
    }
};

TEST_F(ZVPublishTicketViewControllerTest, SendsTheChosenCountAndLeavesOnlyOnSuccess) {
    // With no taps the default 10 is sent. In the second case the last tap, 5, replaces 30, and
    // error -2004 shows a fixed message rather than the server's text. Error 1001 shows the
    // server's own message.
    struct Case {
        std::vector<std::string> taps;
        FixtureReply reply;
        const char* count;
        std::vector<double> borders;
        const char* shown;
        bool leaves;
    } cases[] = {
        {{}, FixtureReply::json(R"({"status": 0})"), "10", {0, 1, 0, 0}, "聊天券发送完成", true},
        {{"30张", "5张"},
         FixtureReply::json(errorReply(-2004, "too many")),
         "5",
         {1, 0, 0, 0},
         "未回复的聊天券达到10张，请先处理后再发放",
         false},
        {{"20张"},
         FixtureReply::json(errorReply(1001, "服务器忙")),
         "20",
         {0, 0, 1, 0},
         "服务器忙",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // Clearing keeps sent(...).at(0) pointing at this case's request rather than an earlier
        // one.
        server.clearRequests();
        // once answers a single request, so each case gets only its own reply.
        server.once("POST", "/helloTicketActivity", c.reply);
        auto screen = std::make_shared<ZVPublishTicketViewController>();
        nav->pushViewController(screen, true);
        window.advance(1);
        for (const auto& tap : c.taps) ASSERT_TRUE(window.tapText(tap));
        EXPECT_EQ(borders(*screen), c.borders);
        if (c.taps.empty()) {
            // Only the default case checks the empty title and takes the screenshot.
            EXPECT_TRUE(screen->title().empty());
            shoot("hello_tickets.png");
        }
        // Submitting sends the POST. Waiting for the banner puts the form checks after the reply
        // has arrived.
        ASSERT_TRUE(tapBarItem(false));
        ASSERT_TRUE(waitForBanner(c.shown));
        auto sentForm = sent("/helloTicketActivity").at(0).form;
        EXPECT_EQ(sentForm.at("count"), c.count);
        EXPECT_EQ(sentForm.at("uid"), "42");
        window.advance(1);
        // Only the status 0 reply pops the screen; after either error it stays on top.
        EXPECT_EQ(top() == screen, !c.leaves);
        // The chosen count stays on the screen whether or not the send succeeded.
        EXPECT_EQ(screen->ticketCount(), std::stoll(c.count));
        EXPECT_FALSE(overlayShown(screen->view()));
        settleScreen();
        // Popping without animation and running until idle leaves a settled stack for the next
        // case.
        nav->popToViewController(opener, false);
        window.runUntilIdle();
    }
}

}  // namespace
