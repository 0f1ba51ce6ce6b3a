#pragma once

#include <memory>
#include <string>

#include "camera/ZVVideoEditViewController.h"
#include "platform/av/VideoPlayer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/camera/CompositionTestSupport.h"

namespace camtest {

// The editor in a window above a plain screen, on the manual clock.
class VideoEditTest : public CompositionTest {
  protected:
    // The editor pushed above a plain screen, loaded, before any run-loop turn.
    std::shared_ptr<ZVVideoEditViewController> push(std::shared_ptr<ZVRemix> remix,
                                                    bool newUserGuide = false) {
        auto editor = std::make_shared<ZVVideoEditViewController>(std::move(remix));
        editor->setIsNewUserGuide(newUserGuide);
        nav->pushViewController(editor, false);
        editor->view();
        return editor;
    }
    // The editor pushed above a plain screen, its player ready and the voice
    // change of the opening reported (its spinner fading out): until then the
    // editor ignores "下一步", and the change's audio queue waits for the main
    // thread.
    std::shared_ptr<ZVVideoEditViewController> open(std::shared_ptr<ZVRemix> remix,
                                                    bool newUserGuide = false) {
        auto editor = push(std::move(remix), newUserGuide);
        window.advance(0.1);
        EXPECT_TRUE(time.waitFor(
            [&] {
                return editor->player() &&
                       editor->player()->status() == av::Player::Status::ReadyToPlay &&
                       !spinnerShown(*editor);
            },
            60));
        return editor;
    }

    // The overlays over the editing area that are not the progress overlay.
    static std::size_t spinners(ZVVideoEditViewController& editor) {
        std::size_t count = 0;
        for (const auto& hud : ui::ProgressHUD::allHUDsForView(editor.viewContent()))
            count += hud != editor.videoProcessHud() && hud->isShowing();
        return count;
    }
    // A spinner is up and not yet told to go.
    static bool spinnerShown(ZVVideoEditViewController& editor) {
        for (const auto& hud : ui::ProgressHUD::allHUDsForView(editor.viewContent()))
            if (hud != editor.videoProcessHud() && hud->isShowing() && hud->alpha() > 0)
                return true;
        return false;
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
