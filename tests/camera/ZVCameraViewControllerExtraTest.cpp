// The record screen left for the editor above it and closed in the middle of
// a segment; its test actions.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "app/ZVDirectoryManager.h"
#include "camera/VideoViewController.h"
#include "camera/ZVAudioItem.h"
#include "camera/ZVCameraViewController.h"
#include "camera/ZVRemix.h"
#include "camera/ZVVideoEditViewController.h"
#include "camera/ZVVideoItem.h"
#include "messaging/ZVMessageManager.h"
#include "platform/av/ChannelMultiplierFilter.h"
#include "platform/av/PipelineCamera.h"
#include "platform/av/SkinSmoothingFilter.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Slider.h"
#include "platform/ui/testing/Alerts.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/camera/CompositionTestSupport.h"
#include "tests/support/MediaFixtures.h"

namespace {

namespace fs = std::filesystem;

// The record screen in its own navigation controller, presented as the
// openers do, over the pattern camera with a tone for a voice.
class CameraScreenExtraTest : public camtest::CompositionTest {
  protected:
    CameraScreenExtraTest() {
        ::setenv("ZORVEL_CAMERA_INPUT", "pattern", 1);
        const fs::path voice = zvtest::makeToneWav(home.path() / "voice.wav", 30, 16000, 1, 300);
        ::setenv("ZORVEL_AUDIO_INPUT", voice.c_str(), 1);
        ui::testing::clearShownAlerts();
    }
    ~CameraScreenExtraTest() override {
        window.reset();
        ui::testing::clearShownAlerts();
        ::unsetenv("ZORVEL_CAMERA_INPUT");
        ::unsetenv("ZORVEL_AUDIO_INPUT");
    }

    // With an editor already on the stack, the user lands in it (the draft opener).
    std::shared_ptr<ui::NavigationController> present(
        const std::shared_ptr<ZVCameraViewController>& camera,
        const std::shared_ptr<ZVVideoEditViewController>& editorFirst = nullptr) {
        auto nav = std::make_shared<ui::NavigationController>(camera);
        if (editorFirst) nav->pushViewController(editorFirst, false);
        window.reset();
        root = std::make_shared<zvtest::PlainScreen>();
        window = std::make_unique<ui::testing::TestWindow>(root);
        root->presentViewController(nav, false);
        window->advance(1);
        if (camera->targetFilter()) camera->targetFilter()->addTarget(counter);
        return nav;
    }

    // Moves the clock and lets the filtered frames of that time through.
    void run(double seconds) {
        const int before = counter->frames;
        window->advance(seconds);
        ASSERT_TRUE(
            time.waitFor([&] { return counter->frames >= before + int(seconds * 30) - 1; }, 300));
    }

    static bool emptyFolder(const std::string& path) {
        return !fs::exists(path) || fs::is_empty(path);
    }

    std::shared_ptr<ui::ViewController> root = std::make_shared<zvtest::PlainScreen>();
    std::shared_ptr<camtest::FrameCounter> counter = std::make_shared<camtest::FrameCounter>();
    std::unique_ptr<ui::testing::TestWindow> window;
};

// Queued calls wait while the editor is over the record screen, however the
// user got there, and the hold ends with the last of the two screens.
TEST_F(CameraScreenExtraTest, TheEditorKeepsCallsHeldOverTheRecordScreen) {
    auto& calls = ZVMessageManager::sharedInstance();
    for (const bool fromDraft : {false, true}) {
        SCOPED_TRACE(fromDraft ? "opened from a draft" : "finish on the record screen");
        const auto held = calls.voiceForbitCount();
        auto draft = remixOf({.seconds = {7}});
        auto camera = ZVCameraViewController::initWithRemix(draft);
        auto editor = fromDraft ? std::make_shared<ZVVideoEditViewController>(draft) : nullptr;
        auto nav = present(camera, editor);
        if (!fromDraft) {
            EXPECT_EQ(calls.voiceForbitCount(), held + 1);
            ASSERT_TRUE(window->tap(camera->finishButton()));
            window->advance(1);
        }
        ASSERT_TRUE(std::dynamic_pointer_cast<ZVVideoEditViewController>(nav->topViewController()));
        EXPECT_EQ(calls.voiceForbitCount(), held + 1);

        std::dynamic_pointer_cast<ZVVideoEditViewController>(nav->topViewController())
            ->backAction();
        window->advance(1);
        EXPECT_EQ(nav->topViewController(), camera);
        EXPECT_EQ(calls.voiceForbitCount(), held + 1);
        root->dismissViewController(false);
        window->advance(1);
        EXPECT_EQ(calls.voiceForbitCount(), held);
    }
}

// Closed while a segment records, with the draft discarded: the segment's
// raw movie goes with the draft, also once the screen itself is gone.
TEST_F(CameraScreenExtraTest, ClosingDuringASegmentLeavesNoMovieBehind) {
    const std::string raw = ZVDirectoryManager::sharedDirectoryManager().videoCacheDirectory(false);
    for (const bool earlierClip : {false, true}) {
        SCOPED_TRACE(earlierClip ? "asked, answered 取消" : "nothing kept yet: closed at once");
        ui::testing::clearShownAlerts();
        auto camera = std::make_shared<ZVCameraViewController>();
        const std::string folder = camera->remix()->mediaDirectory();
        present(camera);
        if (earlierClip) {
            ASSERT_TRUE(window->tap(camera->snapButton()));
            run(2);
            ASSERT_TRUE(window->tap(camera->snapButton()));
            ASSERT_TRUE(time.waitFor(
                [&] { return camera->readyToStart() && camera->remix()->videos().size() == 1; },
                300));
        }
        ASSERT_TRUE(window->tap(camera->snapButton()));
        run(1);
        ASSERT_TRUE(camera->isRecording());
        EXPECT_FALSE(emptyFolder(raw));

        std::weak_ptr<ZVCameraViewController> weak = camera;
        camera->closeButtonPressed();
        camera.reset();
        if (earlierClip) {
            auto alert = ui::testing::visibleAlert();
            ASSERT_TRUE(alert);
            alert->pressButton(0);
        }
        window->advance(1);
        EXPECT_FALSE(root->presentedViewController());
        EXPECT_TRUE(time.waitFor(
            [&] {
                window->advance(0.1);
                return emptyFolder(raw);
            },
            60))
            << "the segment's movie stays in " << raw;
        EXPECT_FALSE(fs::exists(folder));
        EXPECT_TRUE(weak.expired());
    }
}

// The actions no control triggers: the clips in turn in a viewer, the first
// voice played as AAC, and the four tuning sliders.
TEST_F(CameraScreenExtraTest, TestActionsShowClipsPlayTheVoiceAndTuneTheFilters) {
    // Clips longer than the look: the viewer closes itself at the end.
    auto draft = remixOf({.seconds = {3, 3}});
    auto camera = ZVCameraViewController::initWithRemix(draft);
    auto nav = present(camera);
    for (const std::size_t expected : {0u, 1u, 0u}) {
        SCOPED_TRACE(expected);
        camera->onTest();
        window->advance(0.6);
        auto shown =
            std::dynamic_pointer_cast<ui::NavigationController>(camera->presentedViewController());
        ASSERT_TRUE(shown);
        auto viewer = std::dynamic_pointer_cast<VideoViewController>(shown->topViewController());
        ASSERT_TRUE(viewer);
        EXPECT_EQ(viewer->videoUrl(), "file://" + draft->videos()[expected]->fileURL());
        EXPECT_EQ(viewer->audioUrl(), "file://" + draft->audios()[expected]->audioPath());
        camera->dismissViewController(false);
        window->advance(1);
    }

    camera->onTest1();
    ASSERT_TRUE(time.waitFor([&] { return camera->testAudioPlayer() != nullptr; }, 30));
    EXPECT_GT(camera->testAudioPlayer()->duration(), 0.5);

    struct Tuning {
        int tag;
        double value;
    };
    for (const Tuning t : {Tuning{1, 0.5}, Tuning{2, 0.6}, Tuning{3, 0.7}, Tuning{4, 0.2}}) {
        auto slider = std::make_shared<ui::Slider>(gfx::Rect{0, 0, 100, 30});
        slider->setTag(t.tag);
        slider->setValue(t.value);
        camera->bottomContainerView()->addSubview(slider);
        camera->sliderValueChanged(*slider);
    }
    EXPECT_FLOAT_EQ(camera->brightnessFilter()->red(), 0.5f);
    EXPECT_FLOAT_EQ(camera->brightnessFilter()->green(), 0.6f);
    EXPECT_FLOAT_EQ(camera->brightnessFilter()->blue(), 0.7f);
    EXPECT_FLOAT_EQ(camera->bilateralFilter()->amount(), 0.2f);
}

}  // namespace
