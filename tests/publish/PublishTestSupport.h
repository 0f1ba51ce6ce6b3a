#pragma once

#include <memory>
#include <string>

#include "app/ZVBaseNavigationController.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toast.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/ViewsTestSupport.h"

namespace zvtest {

// A composing screen presented the way the publish menu does it: in the
// app's navigation controller, over a plain host, in a window on manual time.
class ComposeScreenTest : public PlatformTest {
  protected:
    // How long a tap holds the finger down: a tapped action runs this much later.
    static constexpr double kTap = 0.05;

    ComposeScreenTest() {
        ui::testing::clearShownAlerts();
        ui::Toast::reset();
    }
    ~ComposeScreenTest() override {
        ui::Toast::reset();
        ui::testing::clearShownAlerts();
    }

    void present(const std::shared_ptr<ui::ViewController>& screen) {
        host->presentViewController(std::make_shared<ZVBaseNavigationController>(screen), false);
        window.runUntilIdle();
    }
    bool isPresented() const { return host->presentedViewController() != nullptr; }
    // A paste: the whole text in one insertion, as the edit menu delivers it.
    bool paste(const std::string& text) {
        auto* input = dynamic_cast<ui::TextInput*>(window.firstResponder().get());
        if (!input) return false;
        input->insertText(text);
        window.runUntilIdle();
        return true;
    }
    void shoot(const std::string& name) {
        const auto path = screenshotPath(home.path() / "shots", name);
        ASSERT_TRUE(ui::testing::screenshot(window.window(), path.string())) << path;
    }

    NamedImages images;
    std::shared_ptr<PlainScreen> host = std::make_shared<PlainScreen>();
    ui::testing::TestWindow window{host};
};

}  // namespace zvtest
