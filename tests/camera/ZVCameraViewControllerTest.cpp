/*
 * Drives the record screen end to end in a test window over a pattern camera, a recorded tone
 * standing in as the voice, and a manual clock. The fixture opens the controller on a fresh or
 * given draft and owns the window, navigation stack and frame counter. Its helpers tap buttons,
 * move the clock and wait for filtered frames and piece commits to catch up, so `open` must come
 * before `press`, `run`, `recordFor` and `settle`. The tests check layout per screen size, the
 * time label, how a segment becomes a clip and voice in the remix and its stored rows, the
 * six-second finish rule, the 180-second limit, deleting, guide presets, dropped segments, a voice
 * that cannot start, and camera, torch, focus, background and call-hold behaviour.
 */
#include "camera/ZVCameraViewController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "camera/ZVAudioItem.h"
#include "camera/ZVMultipleProgressView.h"
#include "camera/ZVSoundConfigItem.h"
#include "camera/ZVTitleConfigItem.h"
#include "camera/ZVVideoEditViewController.h"
#include "camera/ZVVideoItem.h"
#include "messaging/ZVMessageManager.h"
#include "platform/av/AudioSession.h"
#include "platform/av/PipelineCamera.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PipelineView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/camera/CompositionTestSupport.h"
#include "tests/support/MediaFixtures.h"
#include "ui/UIColor+Hex.h"

namespace {

namespace fs = std::filesystem;

// A null image never matches, even when the name lookup also gives null.
bool sameImage(const gfx::ImagePtr& image, const char* name) {
    return image && image == gfx::Image::named(name);
}

// The record screen over the pattern camera, a tone for a voice, on the
// manual clock, recording into a fresh stored draft.
class CameraScreenTest : public camtest::CompositionTest {
  protected:
    // Shared singletons are reset so analytics counts such as remix_start begin at zero in every
    // test. The inputs are chosen through environment variables before any test calls open.
    CameraScreenTest() {
        ui::Screen::main().setSize({375, 667});
        av::AudioSession::shared().reset();
        kits::Analytics::shared().reset();
        ::setenv("ZORVEL_CAMERA_INPUT", "pattern", 1);
        const fs::path voice = zvtest::makeToneWav(home.path() / "voice.wav", 30, 16000, 1, 300);
        ::setenv("ZORVEL_AUDIO_INPUT", voice.c_str(), 1);
    }
    // The window goes first, so the controller and its camera are released while the input
    // variables are still set and before the audio session is reset.
    ~CameraScreenTest() override {
        window.reset();
        ::unsetenv("ZORVEL_CAMERA_INPUT");
        ::unsetenv("ZORVEL_AUDIO_INPUT");
        ui::Screen::main().setSize({375, 667});
        av::AudioSession::shared().reset();
    }

    // Without a draft, a new remix is made and saved through updateRemixDraft, so stored() can
    // find it by id. The guide flag is set before the controller is put on screen. The short clock
    // step lets the screen appear before the counter is attached to the filter that run() watches.
    std::shared_ptr<ZVCameraViewController> open(std::shared_ptr<ZVRemix> draft = nullptr,
                                                 bool guide = false) {
        if (!draft) {
            draft = std::make_shared<ZVRemix>();
            draft->updateRemixDraft();
        }
        remix = draft;
        camera = ZVCameraViewController::initWithRemix(remix);
        camera->setIsNewUserGuide(guide);
        nav = std::make_shared<ui::NavigationController>(camera);
        window = std::make_unique<ui::testing::TestWindow>(nav, screen);
        window->advance(0.1);
        camera->targetFilter()->addTarget(counter);
        return camera;
    }

    // The assertion only ends this helper, not the calling test, when the tap does not land on the
    // button.
    void press(const std::shared_ptr<ui::Button>& button) { ASSERT_TRUE(window->tap(button)); }
    // Moves the clock and lets the filtered frames of that time through.
    void run(double seconds) {
        // The camera delivers about 30 frames per clock second, with one frame of slack. For
        // example, run(2.95) waits for int(88.5) - 1 = 87 new frames.
        const int before = counter->frames;
        window->advance(seconds);
        ASSERT_TRUE(
            time.waitFor([&] { return counter->frames >= before + int(seconds * 30) - 1; }, 300));
    }
    // A tap acts as the finger lifts, kTap after it came down.
    static constexpr double kTap = 0.05;
    // The stop tap adds the last kTap, so the segment spans exactly `seconds` of clock.
    // recordFor(3) runs 2.95, and the stop lifts at 3.00, which the label then shows as
    // "00:03.00".
    void recordFor(double seconds) {
        press(camera->snapButton());
        run(seconds - kTap);
        press(camera->snapButton());
    }
    // Every piece has been committed or dropped and a new segment may start.
    void settle() {
        // Committed pieces alone are not enough, because a new segment may start only once
        // readyToStart also holds. One small clock step follows the wait.
        ASSERT_TRUE(time.waitFor(
            [&] {
                for (const auto& p : camera->cameraPieceInfoArray())
                    if (p->status != ZVCameraPieceInfo::kCommitted) return false;
                return camera->readyToStart();
            },
            300));
        window->advance(0.01);
    }
    // Each entry is a segment's end as a fraction of the 180-second track, so 3 seconds reads as
    // 3/180 ≈ 0.0167.
    std::vector<float> ends() const { return camera->progressView()->progressArray(); }
    std::string timeText() const { return camera->labelCurrentTime()->text(); }
    // The draft is read back from the store by its id, and its rows are loaded into the found
    // remix. This expects both query callbacks to have run by the time each call returns.
    std::shared_ptr<ZVRemix> stored() {
        std::shared_ptr<ZVRemix> found;
        store().queryRemixDraftById(*remix->draftId(), [&](auto r) { found = r; });
        if (found) store().queryRemixDraftItemforRemix(found, [] {});
        return found;
    }
    // The probed duration, in seconds, of a clip or voice file.
    static double lengthOf(const std::string& path) { return zvtest::probeMovie(path).duration; }
    // Saved under the test home. A failed capture is reported without ending the test.
    void shot(const std::string& name) {
        EXPECT_TRUE(ui::testing::screenshot(window->window(),
                                            zvtest::screenshotPath(home.path(), name).string()));
    }

    // Size handed to the test window by open. The layout test changes it before each open.
    gfx::Size screen{375, 667};
    // Counts frames leaving the camera's filter. It is attached in open and read by run.
    std::shared_ptr<camtest::FrameCounter> counter = std::make_shared<camtest::FrameCounter>();
    std::shared_ptr<ZVRemix> remix;
    std::shared_ptr<ZVCameraViewController> camera;
    std::shared_ptr<ui::NavigationController> nav;
    std::unique_ptr<ui::testing::TestWindow> window;
};

// Each case gives the screen size, the expected delete and finish inset from the sides, and the
// time label's top.
TEST_F(CameraScreenTest, LayoutFollowsTheScreenHeight) {
    struct Case {
        double width, height;
        double inset, labelTop;
    };
    for (const Case c : {Case{375, 667, 50, 66}, Case{375, 600, 35, 46}, Case{320, 480, 35, 36}}) {
        SCOPED_TRACE(c.height);
        screen = {c.width, c.height};
        // Worked for 375×667: the preview is 375×500, the bottom container starts at 415 and is
        // 252 high, and the snap button's bottom sits at 667 - 375 - 40 - 28 = 224 in it.
        open();
        const double W = c.width;
        EXPECT_EQ(camera->previewView()->frame(), (gfx::Rect{0, 0, W, W * 640 / 480}));
        EXPECT_EQ(camera->topContainerView()->frame(), (gfx::Rect{0, 0, W, 40}));
        EXPECT_EQ(camera->bottomContainerView()->frame(),
                  (gfx::Rect{0, W + 40, W, c.height - W - 40}));
        EXPECT_EQ(camera->progressBackgroundView()->frame(), (gfx::Rect{13, 26, W - 26, 18}));
        EXPECT_EQ(camera->progressView()->frame(), (gfx::Rect{5, 5, W - 36, 8}));
        const gfx::Rect snap = camera->snapButton()->frame();
        EXPECT_DOUBLE_EQ(snap.maxY(), c.height - W - 40 - 28);
        EXPECT_DOUBLE_EQ(snap.midX(), W / 2);
        EXPECT_DOUBLE_EQ(camera->deleteButton()->frame().minX(), c.inset);
        EXPECT_DOUBLE_EQ(camera->deleteButton()->frame().midY(), snap.midY());
        EXPECT_DOUBLE_EQ(camera->finishButton()->frame().maxX(), W - c.inset);
        EXPECT_DOUBLE_EQ(camera->finishButton()->frame().midY(), snap.midY());
        EXPECT_EQ(camera->btnUpload()->frame(), camera->deleteButton()->frame());
        EXPECT_DOUBLE_EQ(camera->labelCurrentTime()->frame().minY(), c.labelTop);
        EXPECT_DOUBLE_EQ(camera->labelCurrentTime()->frame().midX(), W / 2 + 3);
        EXPECT_EQ(timeText(), "00:00.00");
        EXPECT_DOUBLE_EQ(camera->btnCameraPositionSwitch()->frame().maxX(), W - 18);
        EXPECT_DOUBLE_EQ(camera->btnToogleFlash()->frame().maxX(),
                         camera->btnCameraPositionSwitch()->frame().minX() - 30);
        // The bubble's point sits over the 6-second mark, above the track.
        const gfx::Rect tip = camera->viewMinRecordTip()->frame();
        // At width 375, the progress track is 339 wide inside a background at x 13 and the view at
        // x 5. The 6-second point is 13 + 5 + 339·6/180 + 1 = 30.3, which is 50 in from the
        // bubble's left.
        EXPECT_DOUBLE_EQ(tip.minX() + 50, 13 + 5 + (W - 36) * 6 / 180 + 1);
        EXPECT_DOUBLE_EQ(tip.maxY(), W + 40 + 26 - 5);
        // At start: front camera, so no flash; nothing to delete or finish.
        EXPECT_TRUE(camera->btnToogleFlash()->isHidden());
        EXPECT_TRUE(camera->deleteButton()->isHidden());
        EXPECT_FALSE(camera->deleteButton()->isEnabled());
        EXPECT_TRUE(camera->finishButton()->isHidden());
        EXPECT_FALSE(camera->btnUpload()->isHidden());
        EXPECT_TRUE(camera->viewMinRecordTip()->isHidden());
        EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());
        // The screenshot is taken only for the tallest case, once the preview has shown a frame.
        if (c.height == 667) {
            ASSERT_TRUE(
                time.waitFor([&] { return camera->previewView()->shownFrame() != nullptr; }));
            shot("record_idle.png");
        }
        // The window is dropped so the next case opens a fresh screen at its own size.
        window.reset();
    }
}

// Rounding is to hundredths, and it carries into seconds and minutes: 9.999 reads 00:10.00 and
// 59.999 reads 01:00.00.
TEST_F(CameraScreenTest, TimeLabelReadsMinutesSecondsAndHundredths) {
    struct Case {
        double seconds;
        const char* text;
    };
    for (const Case c : {Case{0, "00:00.00"}, Case{5.237, "00:05.24"}, Case{65.3, "01:05.30"},
                         Case{180, "03:00.00"}, Case{9.999, "00:10.00"}, Case{59.999, "01:00.00"}})
        EXPECT_EQ(ZVCameraViewController::timeLabelText(c.seconds), c.text) << c.seconds;
}

// One segment becomes a square clip and its voice in the draft, in the remix
// and in its rows.
TEST_F(CameraScreenTest, ASegmentBecomesASquareClipWithItsVoice) {
    open();
    const std::string videoCache =
        ZVDirectoryManager::sharedDirectoryManager().videoCacheDirectory(false);
    // Starting a segment hides import, locks the camera switch and counts remix_start once.
    press(camera->snapButton());
    EXPECT_TRUE(camera->isRecording());
    EXPECT_TRUE(camera->btnUpload()->isHidden());
    EXPECT_FALSE(camera->btnCameraPositionSwitch()->isEnabled());
    EXPECT_TRUE(sameImage(camera->snapButton()->currentImage(), "camera3_record_pause"));
    EXPECT_EQ(kits::Analytics::shared().count("remix_start"), 1u);
    run(3 - kTap);
    press(camera->snapButton());
    EXPECT_EQ(timeText(), "00:03.00");
    // Pressed again before the writer reported: nothing starts.
    press(camera->snapButton());
    EXPECT_FALSE(camera->isRecording());
    EXPECT_EQ(camera->cameraPieceInfoArray().size(), 1u);
    settle();

    EXPECT_EQ(timeText(), "00:03.00");
    ASSERT_EQ(ends().size(), 1u);
    // Three seconds out of 180 on the track, and 3.0 in the running time list.
    EXPECT_NEAR(ends()[0], 3.0 / 180, 1e-4);
    EXPECT_NEAR(camera->timeArray()[0], 3.0, 1e-6);
    EXPECT_FALSE(camera->deleteButton()->isHidden());
    EXPECT_TRUE(camera->deleteButton()->isEnabled());
    EXPECT_FALSE(camera->finishButton()->isHidden());
    // Finish shows once a piece exists, but with its disabled image below six seconds.
    EXPECT_TRUE(sameImage(camera->finishButton()->currentImage(), "camera3_finish_disable"));

    ASSERT_EQ(remix->videos().size(), 1u);
    ASSERT_EQ(remix->audios().size(), 1u);
    const std::string clip = remix->videos()[0]->fileURL();
    const std::string voice = remix->audios()[0]->audioPath();
    const fs::path folder = remix->mediaDirectory();
    // Clip and voice land in the folder that is the parent path of the draft's media directory.
    EXPECT_EQ(fs::path(clip).parent_path(), folder.parent_path());
    EXPECT_EQ(fs::path(voice).parent_path(), folder.parent_path());
    const auto probe = zvtest::probeMovie(clip);
    // The 480-wide preview is stored as a square clip.
    EXPECT_EQ(probe.width, 480);
    EXPECT_EQ(probe.height, 480);
    EXPECT_NEAR(probe.duration, 3.0, 0.15);
    EXPECT_NEAR(lengthOf(voice), 3.0, 0.15);
    // The raw segment is gone.
    EXPECT_TRUE(!fs::exists(videoCache) || fs::is_empty(videoCache));
    // The cover is written later than the clip, so the test waits for its file.
    ASSERT_TRUE(
        time.waitFor([&] { return remix->coverPath() && fs::exists(*remix->coverPath()); }, 60));
    auto rows = stored();
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->videos().size(), 1u);
    EXPECT_EQ(rows->audios().size(), 1u);
}

// Finish: the bubble below 6 s (a running segment goes on), the notice and
// the editor once the running segment is committed, at once when idle.
TEST_F(CameraScreenTest, FinishWaitsForSixSecondsThenOpensTheEditor) {
    // The bubble stays up for more than 2.9 and less than 3.1 seconds of clock.
    open();
    recordFor(3);
    settle();
    press(camera->finishButton());
    EXPECT_FALSE(camera->viewMinRecordTip()->isHidden());
    window->advance(2.9);
    EXPECT_FALSE(camera->viewMinRecordTip()->isHidden());
    window->advance(0.2);
    EXPECT_TRUE(camera->viewMinRecordTip()->isHidden());

    // A second segment starts at 3 s. Pressing finish at 5.9 s shows the bubble, but the segment
    // keeps recording.
    press(camera->snapButton());
    run(2.9 - kTap);
    press(camera->finishButton());
    EXPECT_EQ(timeText(), "00:05.90");
    EXPECT_FALSE(camera->viewMinRecordTip()->isHidden());
    EXPECT_TRUE(camera->isRecording());
    // This run crosses 6 s while recording, which turns the finish button on.
    run(0.2);
    // Six seconds: the finish image, the bubble gone.
    EXPECT_TRUE(sameImage(camera->finishButton()->currentImage(), "camera3_finish"));
    EXPECT_TRUE(camera->finishBtnEnable());
    EXPECT_TRUE(camera->viewMinRecordTip()->isHidden());
    shot("record_two_blocks.png");
    // 0.85 s plus the finish tap brings the total to 7.00. This finish press both ends the segment
    // and asks for the editor.
    run(0.9 - kTap);
    press(camera->finishButton());
    EXPECT_EQ(timeText(), "00:07.00");
    EXPECT_FALSE(camera->isRecording());
    EXPECT_TRUE(camera->endToEdit());
    EXPECT_TRUE(camera->deleteButton()->isHidden());
    // The notice only appears after a clock step.
    window->advance(0.01);
    ASSERT_TRUE(camera->videoProcessHud());
    EXPECT_EQ(camera->videoProcessHud()->labelText(), "正在生成视频");
    ASSERT_TRUE(time.waitFor(
        [&] {
            return std::dynamic_pointer_cast<ZVVideoEditViewController>(nav->topViewController()) !=
                   nullptr;
        },
        300));
    auto editor = std::dynamic_pointer_cast<ZVVideoEditViewController>(nav->topViewController());
    EXPECT_EQ(editor->remix(), remix);
    EXPECT_EQ(remix->videos().size(), 2u);
    // The notice is gone a second after the editor is pushed.
    window->advance(1);
    EXPECT_FALSE(camera->videoProcessHud());

    // Back on the record screen, the controls return. Finish now opens the editor at once, because
    // nothing is running and the total is at least 6 s.
    nav->popViewController(false);
    window->advance(1);
    EXPECT_FALSE(camera->deleteButton()->isHidden());
    press(camera->finishButton());
    window->advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZVVideoEditViewController>(nav->topViewController()));
}

// What the draft's folder holds: nothing but the remix's clips, voices and cover.
std::set<std::string> filesOf(const ZVRemix& remix) {
    // Every path the remix refers to: its clips, voices and cover if set.
    std::set<std::string> files;
    for (const auto& v : remix.videos()) files.insert(v->fileURL());
    for (const auto& a : remix.audios()) files.insert(a->audioPath());
    if (remix.coverPath()) files.insert(*remix.coverPath());
    return files;
}
// Every entry actually in the media directory. Comparing it with filesOf finds leftovers or
// missing files, provided both spell paths the same way.
std::set<std::string> folderOf(const ZVRemix& remix) {
    std::set<std::string> files;
    for (const auto& e : fs::directory_iterator(remix.mediaDirectory()))
        files.insert(e.path().string());
    return files;
}

// A resumed draft near the limit: the segment stops by itself at 180 s and
// the editor opens once it is committed, without a notice; record is then
// ignored.
TEST_F(CameraScreenTest, TheLimitStopsTheSegmentAndOpensTheEditor) {
    // The resumed draft already holds 178 s, which the label shows before anything is recorded.
    open(remixOf({.seconds = {178}}));
    EXPECT_EQ(timeText(), "02:58.00");
    press(camera->snapButton());
    // The start tap plus 1.9 s leaves the total just under 180. The next 0.6 s crosses the limit,
    // and the segment stops without a press.
    run(1.9);  // the camera stops once the editor covers the screen
    window->advance(0.6);
    EXPECT_FALSE(camera->isRecording());
    EXPECT_EQ(timeText(), "03:00.00");
    EXPECT_TRUE(camera->endToEdit());
    ASSERT_TRUE(time.waitFor(
        [&] {
            // The notice must not appear at any point while the editor is on its way.
            EXPECT_FALSE(camera->videoProcessHud());
            return std::dynamic_pointer_cast<ZVVideoEditViewController>(nav->topViewController()) !=
                   nullptr;
        },
        300));
    EXPECT_EQ(remix->videos().size(), 2u);
    nav->popViewController(false);
    window->advance(1);
    // The track is full, so record is ignored and no third piece is made.
    press(camera->snapButton());
    EXPECT_FALSE(camera->isRecording());
    EXPECT_EQ(camera->cameraPieceInfoArray().size(), 2u);
}

TEST_F(CameraScreenTest, DeleteMarksThenRemovesTheLastSegment) {
    // A sound preset named minions, used later when the draft is emptied.
    bundle.add(3, "minions", R"({"rate": 0, "tempo": 0, "pitch": 5, "speed": 1})");
    open();
    recordFor(1);
    settle();
    recordFor(1);
    settle();
    // A piece is marked when the last block has the hex aba42b colour and the delete button shows
    // its confirm image.
    auto isMarked = [&] {
        const auto& colour = camera->progressView()->lastProgressColor();
        return colour && *colour == colorWithHexColorString("aba42b", 1) &&
               sameImage(camera->deleteButton()->currentImage(), "camera3_delete_confirm");
    };
    // The first press only marks; both blocks remain.
    press(camera->deleteButton());
    EXPECT_TRUE(isMarked());
    EXPECT_EQ(ends().size(), 2u);
    shot("record_marked_block.png");
    // A new segment clears the mark: the next press marks again.
    recordFor(1);
    settle();
    EXPECT_FALSE(camera->progressView()->isLastProgressSelected());
    EXPECT_TRUE(sameImage(camera->deleteButton()->currentImage(), "camera3_delete"));
    press(camera->deleteButton());
    EXPECT_TRUE(isMarked());
    ASSERT_EQ(remix->videos().size(), 3u);
    const std::string clip = remix->videos()[2]->fileURL();
    const std::string voice = remix->audios()[2]->audioPath();
    // A second press on a marked piece removes it. It counts remix_del, deletes the clip and voice
    // files, and drops the piece from the remix and its stored rows. The time falls back to 2.00.
    press(camera->deleteButton());
    EXPECT_EQ(kits::Analytics::shared().count("remix_del"), 1u);
    EXPECT_EQ(ends().size(), 2u);
    EXPECT_EQ(camera->cameraPieceInfoArray().size(), 2u);
    EXPECT_NEAR(camera->timeArray().back(), 2.0, 1e-6);
    EXPECT_EQ(timeText(), "00:02.00");
    EXPECT_FALSE(fs::exists(clip));
    EXPECT_FALSE(fs::exists(voice));
    EXPECT_EQ(remix->videos().size(), 2u);
    EXPECT_EQ(stored()->videos().size(), 2u);
    EXPECT_EQ(stored()->audios().size(), 2u);

    // A segment deleted while its halves are on their way never reaches the
    // remix, and what it made is deleted as it arrives.
    recordFor(1);
    press(camera->deleteButton());
    press(camera->deleteButton());
    EXPECT_EQ(camera->cameraPieceInfoArray().size(), 2u);
    const std::string videoCache =
        ZVDirectoryManager::sharedDirectoryManager().videoCacheDirectory(false);
    // The late clip and voice must be cleaned up, leaving the cache empty and the folder holding
    // only what the remix refers to.
    ASSERT_TRUE(time.waitFor(
        [&] {
            return camera->readyToStart() && fs::is_empty(videoCache) &&
                   folderOf(*remix) == filesOf(*remix);
        },
        300));
    EXPECT_EQ(remix->videos().size(), 2u);
    EXPECT_EQ(stored()->videos().size(), 2u);

    // Down to nothing: controls and presets as at the start, import still hidden.
    remix->setSoundConfig(ZVSoundConfigItem::initWithResourceId("minions"));
    for (int i = 0; i < 4; ++i) press(camera->deleteButton());
    EXPECT_TRUE(camera->cameraPieceInfoArray().empty());
    EXPECT_TRUE(remix->videos().empty());
    EXPECT_TRUE(camera->deleteButton()->isHidden());
    EXPECT_FALSE(camera->deleteButton()->isEnabled());
    EXPECT_TRUE(camera->finishButton()->isHidden());
    EXPECT_TRUE(sameImage(camera->finishButton()->currentImage(), "camera3_finish_disable"));
    // Unlike a fresh start, import stays hidden once the draft had segments.
    EXPECT_TRUE(camera->btnUpload()->isHidden());
    EXPECT_EQ(timeText(), "00:00.00");
    EXPECT_EQ(remix->soundConfig()->resourceId(), "normal");
    EXPECT_EQ(remix->titleConfig()->resourceId(), "normal");
}

// The guide's test video goes to the editor in guide mode with its own presets.
TEST_F(CameraScreenTest, GuideModeGivesTheEditorItsPresets) {
    // A title preset and a sound preset, which guide mode hands to the editor.
    bundle.add(2, "shaonv", R"({"fontColor": "ff6fa8", "fontSize": 40})");
    bundle.add(3, "minions", R"({"rate": 0, "tempo": 0, "pitch": 5, "speed": 1})");
    open(nullptr, true);
    // 6.1 s passes the six-second minimum, so finish opens the editor directly.
    recordFor(6.1);
    settle();
    press(camera->finishButton());
    window->advance(1);
    auto editor = std::dynamic_pointer_cast<ZVVideoEditViewController>(nav->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isNewUserGuide());
    EXPECT_EQ(remix->titleConfig()->resourceId(), "shaonv");
    EXPECT_EQ(remix->soundConfig()->resourceId(), "minions");
}

// Holds the voice recorder's reports until the test lets them through, in
// order, each as recorded or as a voice without a file.
struct HeldVoices : ZVAudioRecoderDelegate {
    struct Report {
        std::string pcm, codec;
        double whole;
        std::vector<double> silent, speak;
    };
    // Weak, so holding reports does not keep the controller alive.
    std::weak_ptr<ZVCameraViewController> screen;
    std::shared_ptr<ZVAudioRecoder> recoder;
    std::vector<Report> held;
    void onAudioRecoderFinish(ZVAudioRecoder&, const std::string& pcm, const std::string& codec,
                              double whole, const std::vector<double>& silent,
                              const std::vector<double>& speak) override {
        // Queued in arrival order, which is segment order here.
        held.push_back({pcm, codec, whole, silent, speak});
    }
    void onAudioRecoderError(ZVAudioRecoder& r, const foundation::Error& e) override {
        if (auto s = screen.lock()) s->onAudioRecoderError(r, e);
    }
    // The oldest held report; a failed one names a file that is not there.
    void release(bool failed) {
        // This needs at least one held report.
        Report r = held.front();
        held.erase(held.begin());
        if (failed) {
            // A failed report loses its file. Both of its paths then name codec + ".missing",
            // which does not exist.
            fs::remove(r.codec);
            r.codec = r.pcm = r.codec + ".missing";
        }
        if (auto s = screen.lock())
            s->onAudioRecoderFinish(*recoder, r.pcm, r.codec, r.whole, r.silent, r.speak);
    }
};

// Segments 2 (its voice fails) and 3 (no frames reach its writer) are
// dropped after segment 4 was recorded: the later entries move down, and
// segment 4's clip keeps segment 4's voice.
TEST_F(CameraScreenTest, DroppedSegmentsLeaveEveryClipWithItsOwnVoice) {
    // The first segment is recorded normally. Only the later voices are held.
    open();
    recordFor(2);
    settle();
    auto voices = std::make_shared<HeldVoices>();
    voices->screen = camera;
    voices->recoder = camera->audioRecoder();
    camera->audioRecoder()->setDelegate(voices);
    auto waitReady = [&] {
        ASSERT_TRUE(time.waitFor([&] { return camera->readyToStart(); }, 300));
    };

    // Segment 2 is 1 s long. Its voice will be released as failed.
    recordFor(1);
    waitReady();
    // Segment 3 runs 1.5 s with capture stopped. Emptying the processing queue first keeps frames
    // handed on earlier out of its writer.
    camera->camera()->stopCameraCapture();
    // Frames already handed on before the stop must not reach the next writer.
    camera->camera()->processingQueue().sync([] {});
    press(camera->snapButton());
    window->advance(1.5 - kTap);
    press(camera->snapButton());
    waitReady();
    recordFor(3);
    waitReady();
    // Voices for segments 2, 3 and 4 are held. The label counts all four: 2 + 1 + 1.5 + 3 = 7.50.
    ASSERT_EQ(voices->held.size(), 3u);
    EXPECT_EQ(timeText(), "00:07.50");

    const std::string failedVoice = voices->held[0].codec;
    // Reports are released in order: segment 2 as failed, then 3 and 4.
    voices->release(true);
    voices->release(false);
    voices->release(false);
    settle();
    EXPECT_FALSE(fs::exists(failedVoice));
    // Only segments 1 and 4 survive. Segment 4 moves to the second slot, ending at 2 + 3 = 5 s.
    ASSERT_EQ(camera->cameraPieceInfoArray().size(), 2u);
    ASSERT_EQ(ends().size(), 2u);
    EXPECT_NEAR(ends()[0], 2.0 / 180, 1e-4);
    EXPECT_NEAR(ends()[1], 5.0 / 180, 1e-4);
    ASSERT_EQ(camera->timeArray().size(), 2u);
    EXPECT_NEAR(camera->timeArray()[0], 2.0, 1e-6);
    EXPECT_NEAR(camera->timeArray()[1], 5.0, 1e-6);
    EXPECT_EQ(timeText(), "00:05.00");
    ASSERT_EQ(remix->videos().size(), 2u);
    ASSERT_EQ(remix->audios().size(), 2u);
    const double seconds[] = {2, 3};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Each kept clip's length matches its voice and its time range: 2 s then 3 s, so segment 4
        // did not get another segment's voice.
        EXPECT_NEAR(lengthOf(remix->videos()[i]->fileURL()), seconds[i], 0.15);
        EXPECT_NEAR(lengthOf(remix->audios()[i]->audioPath()), seconds[i], 0.15);
        EXPECT_NEAR(remix->videos()[i]->timeRange().duration.seconds(), seconds[i], 0.15);
    }
    // Files of the dropped segments must be gone from the draft's folder.
    ASSERT_TRUE(time.waitFor([&] { return folderOf(*remix) == filesOf(*remix); }, 60));
}

// A voice that cannot start (here: the draft's folder is a file for a
// moment) stops the segment at once, with a short notice.
TEST_F(CameraScreenTest, AVoiceThatCannotStartEndsTheSegment) {
    open();
    recordFor(1);
    settle();
    // The draft folder is moved aside and a plain file takes its name, only for the press. Both
    // are put back at once.
    const fs::path folder = fs::path(remix->mediaDirectory()).parent_path();
    const fs::path aside = folder.string() + ".aside";
    fs::rename(folder, aside);
    std::ofstream(folder.string()) << "not a folder";
    press(camera->snapButton());
    fs::remove(folder);
    fs::rename(aside, folder);
    // The segment ends within the press: not recording, and the start image is back.
    EXPECT_FALSE(camera->isRecording());
    EXPECT_TRUE(sameImage(camera->snapButton()->currentImage(), "camera3_record_start"));
    window->advance(0.01);
    ASSERT_TRUE(camera->videoProcessHud());
    EXPECT_EQ(camera->videoProcessHud()->labelText(), "语音录制出错");
    settle();
    // The error notice is gone within 1.5 s. The earlier segment and the time are unchanged.
    window->advance(1.5);
    EXPECT_FALSE(camera->videoProcessHud());
    EXPECT_EQ(camera->cameraPieceInfoArray().size(), 1u);
    EXPECT_EQ(ends().size(), 1u);
    EXPECT_EQ(timeText(), "00:01.00");
    EXPECT_EQ(remix->videos().size(), 1u);
    // Recording goes on as before.
    recordFor(1);
    settle();
    EXPECT_EQ(remix->videos().size(), 2u);
}

TEST_F(CameraScreenTest, CameraSwitchTorchFocusBackgroundAndCallHold) {
    auto& calls = ZVMessageManager::sharedInstance();
    // Opening the screen takes one call hold on top of whatever was held before.
    const auto held = calls.voiceForbitCount();
    open();
    EXPECT_EQ(calls.voiceForbitCount(), held + 1);

    struct Tap {
        gfx::Point at;
        gfx::Point focus;
    };
    // Worked at 375×667: the first tap is at (93.75, 165) over a 375×500 preview. That is
    // 93.75/375 = 0.25 and 165/500 = 0.33, so the focus point is the tap point divided by the
    // preview size.
    const gfx::Rect preview = camera->previewView()->frame();
    for (const Tap t : {Tap{{preview.width() / 4, preview.height() / 4 + 40}, {0.25, 0.33}},
                        Tap{{preview.midX(), preview.midY()}, {0.5, 0.5}}}) {
        ASSERT_TRUE(window->tapAt(t.at));
        auto device = camera->camera()->inputCamera();
        EXPECT_NEAR(device->focusPointOfInterest().x, t.focus.x, 0.01);
        EXPECT_NEAR(device->focusPointOfInterest().y, t.focus.y, 0.01);
        EXPECT_EQ(device->focusMode(), av::CaptureFocusMode::AutoFocus);
        // The focus box moves to the tap point and fades from 1 to 0 over 0.75 s.
        EXPECT_EQ(camera->focusBoxLayer()->position(), t.at);
        auto fade = std::dynamic_pointer_cast<ui::BasicAnimation>(
            camera->focusBoxLayer()->animationForKey("animateOpacity"));
        ASSERT_TRUE(fade);
        EXPECT_DOUBLE_EQ(fade->duration(), 0.75);
        EXPECT_EQ(fade->fromValue(), ui::AnimationValue(1.0));
        EXPECT_EQ(fade->toValue(), ui::AnimationValue(0.0));
    }
    // After 0.8 s the fade has ended and its animation is removed.
    window->advance(0.8);
    EXPECT_FALSE(camera->focusBoxLayer()->animationForKey("animateOpacity"));

    // Going to the background stops a running segment.
    press(camera->snapButton());
    run(1 - kTap);
    // The notification ends the running segment at once. The segment is still committed
    // afterwards.
    foundation::NotificationCenter::defaultCenter().post(
        ui::kApplicationDidEnterBackgroundNotification);
    EXPECT_FALSE(camera->isRecording());
    EXPECT_TRUE(sameImage(camera->snapButton()->currentImage(), "camera3_record_start"));
    settle();
    EXPECT_EQ(remix->videos().size(), 1u);

    // Only the back camera has a torch (changed on a global queue).
    camera->toggleFlash();
    EXPECT_FALSE(camera->isTorchOn());
    // Switching to the back camera counts remix_switch once and shows the flash button.
    press(camera->btnCameraPositionSwitch());
    EXPECT_EQ(kits::Analytics::shared().count("remix_switch"), 1u);
    EXPECT_TRUE(camera->btnCameraPositionSwitch()->isSelected());
    EXPECT_EQ(camera->camera()->cameraPosition(), av::CaptureDevicePosition::Back);
    EXPECT_FALSE(camera->btnToogleFlash()->isHidden());
    press(camera->btnToogleFlash());
    EXPECT_TRUE(camera->isTorchOn());
    EXPECT_TRUE(sameImage(camera->btnToogleFlash()->currentImage(), "camera3_flash"));
    auto back = camera->camera()->inputCamera();
    // The device's torch changes on another queue, so the test waits for it.
    ASSERT_TRUE(time.waitFor([&] { return back->torchMode() == av::CaptureTorchMode::On; }));
    press(camera->btnToogleFlash());
    ASSERT_TRUE(time.waitFor([&] { return back->torchMode() == av::CaptureTorchMode::Off; }));
    EXPECT_TRUE(sameImage(camera->btnToogleFlash()->currentImage(), "camera3_no_flash"));
    // Going back to the front camera hides the flash button again.
    press(camera->btnCameraPositionSwitch());
    EXPECT_EQ(camera->camera()->cameraPosition(), av::CaptureDevicePosition::Front);
    EXPECT_TRUE(camera->btnToogleFlash()->isHidden());

    // The call hold is given back whenever the screen is left.
    nav->pushViewController(std::make_shared<ui::ViewController>(), false);
    window->advance(0.5);
    EXPECT_EQ(calls.voiceForbitCount(), held);
    nav->popViewController(false);
    window->advance(0.5);
    EXPECT_EQ(calls.voiceForbitCount(), held + 1);
    window.reset();
    EXPECT_EQ(calls.voiceForbitCount(), held);
}

}  // namespace
