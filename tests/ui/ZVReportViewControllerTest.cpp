/*
 * Exercises the report screen against a local API server. It covers the four listed reasons,
 * single selection and a reason being required before sending. It also covers the form posted on
 * success and the screen kept with a message on failure. The fixture signs in a test user and
 * builds the controller with 1 and 4242. present shows it inside a navigation controller on a host
 * screen, and the helpers tap rows or the submit text and wait for the server and the progress
 * HUD.
 */
#include <gtest/gtest.h>

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "tests/support/ApiServerTest.h"
#include "tests/support/SignatureCheck.h"
#include "tests/ui/SharingTestSupport.h"
#include "ui/ZVReportViewController.h"

namespace {

using zvtest::FixtureReply;

class ZVReportViewControllerTest : public zvtest::ApiServerTest {
  protected:
    zvtest::NamedImages images;
    std::shared_ptr<zvtest::HostScreen> host = std::make_shared<zvtest::HostScreen>();
    ui::testing::TestWindow window{host};
    // 1 and 4242 come back in the posted form as reportType and relatiedId.
    std::shared_ptr<ZVReportViewController> report =
        std::make_shared<ZVReportViewController>(1, 4242);

    ZVReportViewControllerTest() {
        ui::testing::clearShownAlerts();
        zvtest::signInTestUser();
        // Lets the sign-in settle before any test presents the screen.
        window.runUntilIdle();
    }
    ~ZVReportViewControllerTest() override {
        // The global queue is drained first so no queued block is still pending when the shared
        // account manager is reset.
        foundation::DispatchQueue::global().drain();
        AccountManager::resetSharedAccountManagerForTesting();
    }

    void present() {
        host->presentViewController(std::make_shared<ui::NavigationController>(report), false);
        window.runUntilIdle();
    }
    void choose(long row) {
        // Rows are in section 0; a failed ASSERT here returns only from this helper, so the test
        // itself goes on.
        auto cell = report->tableView()->cellForRowAtIndexPath({0, row});
        ASSERT_TRUE(cell);
        ASSERT_TRUE(window.tap(cell));
    }
    bool checked(long row) {
        auto cell = std::dynamic_pointer_cast<ZVReportCell>(
            report->tableView()->cellForRowAtIndexPath({0, row}));
        // A row counts as checked only when its cell is a ZVReportCell whose check image is
        // visible; a missing cell reads as unchecked.
        return cell && !cell->imageViewChecked()->isHidden();
    }
    void submit() { ASSERT_TRUE(window.tapText("提交")); }
    // The request reached the server and its answer was handled.
    bool waitForReply() {
        // The first wait needs the request to reach the server. The second steps the window clock
        // by 0.05 s until the report view has no progress HUD. False if either wait gives up.
        return time.waitFor([&] { return !server.requests("/api/report").empty(); }) &&
               time.waitFor([&] {
                   window.advance(0.05);
                   return !ui::ProgressHUD::HUDForView(report->view());
               });
    }
};

TEST_F(ZVReportViewControllerTest, ListsFourReasonsAndChecksOnlyTheLastChosen) {
    present();
    for (long row = 0; row < 4; ++row) {
        const char* texts[] = {"垃圾营销", "淫秽色情", "违法信息", "不实信息"};
        EXPECT_TRUE(window.viewWithText(texts[row])) << row;
    }
    EXPECT_TRUE(window.viewWithText("取消"));
    EXPECT_EQ(report->title(), "举报");
    // Choosing row 2 and then row 0 must leave only row 0 checked and selectIndex at 0.
    choose(2);
    choose(0);
    EXPECT_TRUE(checked(0));
    EXPECT_FALSE(checked(2));
    EXPECT_EQ(report->selectIndex(), 0);
    const auto path = zvtest::screenshotPath(home.path() / "shots", "report.png");
    ASSERT_TRUE(ui::testing::screenshot(window.window(), path.string()));
}

TEST_F(ZVReportViewControllerTest, SubmittingWithoutAReasonAsksForOneAndSendsNothing) {
    present();
    submit();
    auto alert = window.visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "请选择举报原因");
    EXPECT_EQ(alert->buttonTitles, (std::vector<std::string>{"我知道了"}));
    // The loop runs after the alert so that any request the tap started would have reached the
    // server.
    window.runUntilIdle();
    EXPECT_TRUE(server.requests("/api/report").empty());
}

TEST_F(ZVReportViewControllerTest, SuccessSendsTheReasonAndCloses) {
    // The handler checks the request's signature against the test secret before replying with
    // status 0.
    server.handle("POST", "/api/report",
                  zvtest::requireSignature(zvtest::kTestSigningSecret,
                                           FixtureReply::json(R"({"status": 0})")));
    present();
    choose(2);
    choose(0);
    submit();
    ASSERT_TRUE(waitForReply());
    // Advancing one second gives the screen time to close after a successful reply.
    window.advance(1);
    const auto form = server.requests("/api/report").at(0).form;
    // Row 0 was chosen last, so the form sends reason "1" with that row's text as content.
    EXPECT_EQ(form.at("reason"), "1");
    EXPECT_EQ(form.at("content"), "垃圾营销");
    EXPECT_EQ(form.at("reportType"), "1");
    EXPECT_EQ(form.at("relatiedId"), "4242");
    EXPECT_FALSE(host->presentedViewController());
}

// A failed report keeps the screen and tells why; the user can try again.
TEST_F(ZVReportViewControllerTest, FailureKeepsTheScreenAndShowsTheReason) {
    // One case is a server refusal, where status 12 shows its message. The other is an HTTP 500,
    // where the transport error text is shown with its code.
    struct Case {
        const char* name;
        FixtureReply reply;
        std::string shown;
    } cases[] = {
        {"server", FixtureReply::json(R"({"status": 12, "message": "举报太频繁"})"), "举报太频繁"},
        {"transport", FixtureReply::json("{}", 500), "网络请求错误(-1011)"},
    };
    present();
    choose(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests and toasts are cleared per case so each wait and text check sees only this
        // submission.
        server.clearRequests();
        ui::Toast::reset();
        // once serves this reply to a single request, so each case gets its own answer.
        server.once("POST", "/api/report", c.reply);
        submit();
        ASSERT_TRUE(waitForReply());
        window.runUntilIdle();
        EXPECT_TRUE(window.viewWithText(c.shown));
        window.advance(1);
        // The ternary turns an empty shared pointer into nullptr; the navigation controller must
        // still be the presented screen.
        EXPECT_EQ(host->presentedViewController() ? host->presentedViewController().get() : nullptr,
                  report->navigationController().get());
    }
    const auto path = zvtest::screenshotPath(home.path() / "shots", "report_failed.png");
    ASSERT_TRUE(ui::testing::screenshot(window.window(), path.string()));
}

TEST_F(ZVReportViewControllerTest, PushedScreenHasNoCancelButton) {
    // The report is pushed onto a navigation stack rather than presented, so it shows submit but
    // no cancel button.
    auto nav = std::make_shared<ui::NavigationController>(host);
    ui::testing::TestWindow pushed{nav};
    nav->pushViewController(report, false);
    pushed.runUntilIdle();
    EXPECT_FALSE(pushed.viewWithText("取消"));
    EXPECT_TRUE(pushed.viewWithText("提交"));
}

}  // namespace
