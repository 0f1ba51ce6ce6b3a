#pragma once

#include <memory>
#include <string>

#include "camera/ZVVideoEditViewController.h"
#include "platform/av/VideoPlayer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/camera/CompositionTestSupport.h"

namespace camtest {

// The editor in a window above a plain screen, on the manual clock.
class VideoEditTest : public CompositionTest {
  protected:
    // The editor pushed above a plain screen, loaded, before any run-loop turn.
    std::shared_ptr<ZVVideoEditViewController> push(std::shared_ptr<ZVRemix> remix) {
        auto editor = std::make_shared<ZVVideoEditViewController>(std::move(remix));
        nav->pushViewController(editor, false);
        editor->view();
        return editor;
    }
    // The editor pushed above a plain screen, its player ready.
    std::shared_ptr<ZVVideoEditViewController> open(std::shared_ptr<ZVRemix> remix) {
        auto editor = push(std::move(remix));
        window.advance(0.1);
        EXPECT_TRUE(time.waitFor(
            [&] {
                return editor->player() &&
                       editor->player()->status() == av::Player::Status::ReadyToPlay;
            },
            60));
        return editor;
    }

    // An editor that opened playing, paused at the start.
    void rewind(ZVVideoEditViewController& editor) {
        editor.pausePlay();
        editor.player()->seek(av::MediaTime::zero());
        editor.setPauseTime(0);
        window.advance(0.01);
    }

    void shot(const std::string& name) {
        EXPECT_TRUE(ui::testing::screenshot(window.window(),
                                            zvtest::screenshotPath(home.path(), name).string()));
    }

    std::shared_ptr<ui::NavigationController> nav =
        std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    ui::testing::TestWindow window{nav};
};

}  // namespace camtest
