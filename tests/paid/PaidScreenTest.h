#pragma once

#include <memory>
#include <string>

#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Toast.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/Alerts.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/paid/PaidTestSupport.h"
#include "tests/ui/ViewsTestSupport.h"

namespace paidtest {

// Paid-content screens in a window over a plain host screen, with real
// artwork, fresh alerts, toasts and analytics.
class PaidScreenTest : public PaidTest {
  protected:
    zvtest::NamedImages images;
    std::shared_ptr<zvtest::PlainScreen> host = std::make_shared<zvtest::PlainScreen>();
    ui::testing::TestWindow window{host};

    PaidScreenTest() {
        ui::testing::clearShownAlerts();
        ui::Toast::reset();
        kits::Analytics::shared().reset();
        window.runUntilIdle();
    }
    ~PaidScreenTest() override {
        ui::testing::clearShownAlerts();
        ui::Toast::reset();
    }

    // Pumps the main queue and the clock until pred holds.
    bool settle(const std::function<bool()>& pred) {
        return waitFor([&] {
            window.advance(0.05);
            return pred();
        });
    }
    void shoot(const std::string& name) {
        window.runUntilIdle();
        const auto path = zvtest::screenshotPath(home.path() / "shots", name);
        ASSERT_TRUE(ui::testing::screenshot(window.window(), path.string())) << path;
    }
};

}  // namespace paidtest
