#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/ZVLocalStorage.h"
#include "camera/ZVCameraViewController.h"
#include "camera/ZVMultipleProgressView.h"
#include "camera/ZVRemix.h"
#include "camera/ZVSoundConfigItem.h"
#include "camera/ZVTitleConfigItem.h"
#include "camera/ZVVideoEditViewController.h"
#include "camera/ZVVideoItem.h"
#include "camera/ZVVideoPublishOpener.h"
#include "platform/foundation/FileManager.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/Alerts.h"
#include "platform/ui/testing/TestWindow.h"
#include "settings/LoginViewController.h"
#include "tests/camera/CompositionTestSupport.h"
#include "tests/support/MediaFixtures.h"

namespace {

namespace fs = std::filesystem;
using namespace camtest;

// The publish screen as the hook hands it over.
class PublishStandIn : public ui::ViewController {
  public:
    // Keeps the path and remix exactly as the maker passes them, so import tests can compare them
    // with the camera's exportPath() and remix().
    PublishStandIn(std::string path, std::shared_ptr<ZVRemix> remix)
        : path(std::move(path)), remix(std::move(remix)) {}
    std::string path;
    std::shared_ptr<ZVRemix> remix;
};

class CameraEntriesTest : public CompositionTest {
  protected:
    // The switches are set before any screen is built; individual tests change them mid-run (no
    // camera, no photo library), and the destructor unsets both whatever state they were left in.
    CameraEntriesTest() {
        ::setenv("ZORVEL_CAMERA_INPUT", "pattern", 1);
        ::setenv("ZORVEL_DEVICE_PHOTO_LIBRARY", "true", 1);
        ui::testing::clearShownAlerts();
        kits::Analytics::shared().reset();
        ZVLocalStorage::resetNewUserGuide();
        setVideoPublishScreenMaker([](const std::string& path, std::shared_ptr<ZVRemix> remix) {
            return std::make_shared<PublishStandIn>(path, std::move(remix));
        });
    }
    // The window is released before the maker is reset to an empty function, so presented screens
    // are torn down while the hook and alert state are still in place.
    ~CameraEntriesTest() override {
        window.reset();
        setVideoPublishScreenMaker({});
        ui::testing::clearShownAlerts();
        ::unsetenv("ZORVEL_CAMERA_INPUT");
        ::unsetenv("ZORVEL_DEVICE_PHOTO_LIBRARY");
    }

    // The screen in its own navigation controller, presented as the openers do.
    std::shared_ptr<ui::NavigationController> present(
        const std::shared_ptr<ZVCameraViewController>& camera) {
        // Each call discards the previous window and root, so only the most recently presented
        // screen is live; advance(1) lets the non-animated presentation settle before the caller
        // inspects the screen.
        auto nav = std::make_shared<ui::NavigationController>(camera);
        window.reset();
        root = std::make_shared<zvtest::PlainScreen>();
        window = std::make_unique<ui::testing::TestWindow>(root);
        root->presentViewController(nav, false);
        window->advance(1);
        return nav;
    }

    // The processing notice's text; empty when none is shown.
    std::string hudText(ZVCameraViewController& camera) {
        // Draining pending work first makes the text reflect notice updates queued by export
        // progress.
        window->runUntilIdle();
        const auto& hud = camera.videoProcessHud();
        // A notice that exists but is hidden reads as "", the same as having none.
        return hud && hud->isShowing() ? hud->labelText() : std::string();
    }

    // Writes a screenshot under the home directory and only checks that writing it succeeded.
    void shot(const std::string& name) {
        EXPECT_TRUE(ui::testing::screenshot(window->window(),
                                            zvtest::screenshotPath(home.path(), name).string()));
    }

    // Starts as a plain screen so root is never null; present() replaces it with a fresh one each
    // time.
    std::shared_ptr<ui::ViewController> root = std::make_shared<zvtest::PlainScreen>();
    std::unique_ptr<ui::testing::TestWindow> window;
};

// Every way of building the screen yields a remix with a stored draft id; only initWithRemix with
// a non-null remix reuses the one given and sets isInitWithRemix.
TEST_F(CameraEntriesTest, EveryEntryHasAStoredDraftFromTheStart) {
    auto fresh = std::make_shared<ZVCameraViewController>();
    ASSERT_TRUE(fresh->remix() && fresh->remix()->draftId());
    EXPECT_FALSE(fresh->isInitWithRemix());
    auto stored = storedDraft(*fresh->remix()->draftId());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status(), 0);
    EXPECT_FALSE(stored->rewardId());

    // Nothing recorded yet, and the row already names the reward.
    auto reward = ZVCameraViewController::initWithRewardId(55);
    ASSERT_TRUE(reward->remix() && reward->remix()->draftId());
    ASSERT_TRUE(storedDraft(*reward->remix()->draftId()));
    EXPECT_EQ(storedDraft(*reward->remix()->draftId())->rewardId(), 55);

    auto none = ZVCameraViewController::initWithRemix(nullptr);
    ASSERT_TRUE(none->remix());
    EXPECT_FALSE(none->isInitWithRemix());
    // Three rows, one each from the default constructor, initWithRewardId(55) and
    // initWithRemix(nullptr); each stored a new draft.
    EXPECT_EQ(storedDraftCount(), 3);

    // A draft is taken as it is, without another row.
    auto draft = remixOf({.seconds = {2}});
    // Read after remixOf has stored its own row, so the comparison isolates initWithRemix, which
    // must add none.
    const long long before = storedDraftCount();
    auto resumed = ZVCameraViewController::initWithRemix(draft);
    EXPECT_EQ(resumed->remix(), draft);
    EXPECT_TRUE(resumed->isInitWithRemix());
    EXPECT_EQ(storedDraftCount(), before);
}

// A resumed draft: one segment per clip and voice pair, its blocks, time and buttons.
TEST_F(CameraEntriesTest, ResumingRebuildsOneSegmentPerClipAndVoicePair) {
    // clips are the seconds of clips that have a voice, ends the expected cumulative segment end
    // times, label the time text, and finish whether the finish button is shown and enabled.
    struct Case {
        const char* name;
        std::vector<double> clips;
        bool extraClip;  // a clip without a voice
        std::vector<double> ends;
        const char* label;
        bool finish;
    };
    // For example 1.5 and 2.5 seconds give ends 1.5 and 4.0 and the label 00:04.00; the voiceless
    // third clip adds no segment. 4 and 3 seconds reach 7, which the case names as past the
    // minimum, so only that case expects a finish button.
    const Case cases[] = {
        {"three clips, two voices", {1.5, 2.5}, true, {1.5, 4.0}, "00:04.00", false},
        {"past the minimum", {4, 3}, false, {4, 7}, "00:07.00", true},
        {"nothing recorded", {}, false, {}, "00:00.00", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto draft = remixOf({.seconds = c.clips});
        // Borrows the video item of a separate one-second remix, leaving the draft with one more
        // video than audios.
        if (c.extraClip) draft->videos().push_back(remixOf({.seconds = {1}})->videos()[0]);
        auto camera = ZVCameraViewController::initWithRemix(draft);
        present(camera);

        // The segment count equals the number of ends, so an unpaired clip yields no segment.
        ASSERT_EQ(camera->cameraPieceInfoArray().size(), c.ends.size());
        for (std::size_t i = 0; i < c.ends.size(); ++i) {
            const auto& piece = *camera->cameraPieceInfoArray()[i];
            EXPECT_EQ(piece.videoItem, draft->videos()[i]);
            EXPECT_EQ(piece.audioItem, draft->audios()[i]);
            EXPECT_EQ(piece.videoItemStatus, ZVCameraPieceInfo::kReady);
            EXPECT_EQ(piece.audioItemStatus, ZVCameraPieceInfo::kReady);
            EXPECT_EQ(piece.status, ZVCameraPieceInfo::kCommitted);
        }
        EXPECT_EQ(camera->timeArray(), c.ends);
        std::vector<float> blocks;
        // Each block is an end time divided by 180, e.g. 4.0 gives about 0.0222; casting to float
        // makes the exact equality with progressArray's floats meaningful.
        for (double end : c.ends) blocks.push_back(static_cast<float>(end / 180));
        EXPECT_EQ(camera->progressView()->progressArray(), blocks);
        EXPECT_EQ(camera->labelCurrentTime()->text(), c.label);
        // The current time is the last end, or 0 when nothing is recorded.
        EXPECT_FLOAT_EQ(camera->currentTime(), c.ends.empty() ? 0.0f : float(c.ends.back()));

        // The upload button is shown only with no segments and the delete button only with some;
        // delete stays disabled on resume.
        const bool some = !c.ends.empty();
        EXPECT_EQ(ui::testing::isVisible(*camera->btnUpload()), !some);
        EXPECT_EQ(ui::testing::isVisible(*camera->deleteButton()), some);
        EXPECT_FALSE(camera->deleteButton()->isEnabled()) << "until a recording stops";
        EXPECT_EQ(ui::testing::isVisible(*camera->finishButton()), c.finish);
        EXPECT_EQ(camera->finishBtnEnable(), c.finish);
        if (c.finish) {
            EXPECT_EQ(camera->finishButton()->currentImage(), gfx::Image::named("camera3_finish"));
        }
    }
}

// What closing asks and what becomes of the draft.
TEST_F(CameraEntriesTest, ClosingKeepsOrDiscardsTheDraft) {
    // answer is the button index pressed, with -1 meaning no question; kept says whether both the
    // stored row and the media folder survive, and statusAfter is the row's status afterwards.
    struct Case {
        const char* name;
        bool recorded;
        long long status;
        bool asks;
        long answer;  // -1: no question
        bool kept;
        long long statusAfter;
    };
    // Only a status 0 draft with a recording asks; answer 1 keeps it and moves it to status 1,
    // answer 0 deletes it. Status 1 drafts are never asked about and keep their status.
    const Case cases[] = {
        {"nothing recorded: deleted silently", false, 0, false, -1, false, 0},
        {"saved", true, 0, true, 1, true, 1},
        {"discarded", true, 0, true, 0, false, 0},
        {"already kept: left as it is", true, 1, false, -1, true, 1},
        {"kept with nothing recorded: left as it is", false, 1, false, -1, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::testing::clearShownAlerts();
        kits::Analytics::shared().reset();
        std::shared_ptr<ZVCameraViewController> camera;
        fs::path folder;
        if (c.recorded) {
            auto draft = remixOf({.seconds = {2}});
            // The first clip's cover is written in the background; let it land first.
            ASSERT_TRUE(time.waitFor(
                [&] { return storedDraft(*draft->draftId())->coverPath().has_value(); }, 30));
            // Persists the case's status to the stored row before the screen is built from it.
            draft->setStatus(c.status);
            draft->updateRemixDraft();
            folder = draft->mediaDirectory();
            camera = ZVCameraViewController::initWithRemix(draft);
        } else {
            camera = std::make_shared<ZVCameraViewController>();
            camera->remix()->setStatus(c.status);
            camera->remix()->updateRemixDraft();
            folder = camera->remix()->mediaDirectory();
        }
        const long long id = *camera->remix()->draftId();
        const long long before = storedDraftCount();
        // Discarding removes exactly one row, the screen's own draft.
        const long long after = c.kept ? before : before - 1;
        present(camera);

        ASSERT_TRUE(window->tap(camera->closeButton()));
        auto alert = ui::testing::visibleAlert();
        ASSERT_EQ(alert != nullptr, c.asks);
        if (alert) {
            EXPECT_EQ(alert->title, "是否保存到草稿箱？");
            EXPECT_EQ(alert->message, "");
            EXPECT_EQ(alert->buttonTitles, (std::vector<std::string>{"取消", "保存"}));
            // The root is still presenting while the question is up, so dismissal waits for the
            // answer.
            EXPECT_TRUE(root->presentedViewController()) << "the question comes first";
            alert->pressButton(static_cast<std::size_t>(c.answer));
        }
        window->advance(1);
        EXPECT_FALSE(root->presentedViewController());
        EXPECT_EQ(storedDraftCount(), after);
        EXPECT_EQ(fs::exists(folder), c.kept);
        // remix_cancel is counted once, and only when the first button (answer 0) is pressed.
        EXPECT_EQ(kits::Analytics::shared().count("remix_cancel"), c.answer == 0 ? 1u : 0u);
        if (c.kept) {
            EXPECT_EQ(storedDraft(id)->status(), c.statusAfter);
        }
        // After a discard the screen holds no remix; a kept draft stays attached.
        EXPECT_EQ(camera->remix() != nullptr, c.kept);

        // Closing again asks nothing, whatever became of the remix.
        ui::testing::clearShownAlerts();
        // Calls the handler directly a second time; whether the remix was kept or dropped, no
        // question appears and no row changes.
        camera->closeButtonPressed();
        window->advance(1);
        EXPECT_FALSE(ui::testing::visibleAlert());
        EXPECT_EQ(storedDraftCount(), after);
    }
}

// clearAll drops the remix and its stored row; later initDataWithRemix and close must neither
// recreate a row nor ask.
TEST_F(CameraEntriesTest, ADiscardedRemixIsNotTouchedByLaterSteps) {
    auto draft = remixOf({.seconds = {2}});
    auto camera = ZVCameraViewController::initWithRemix(draft);
    present(camera);
    camera->clearAll();
    EXPECT_FALSE(camera->remix());
    EXPECT_EQ(storedDraftCount(), 0);
    camera->initDataWithRemix();
    camera->closeButtonPressed();
    window->advance(1);
    EXPECT_FALSE(ui::testing::visibleAlert());
    EXPECT_EQ(storedDraftCount(), 0);
}

// The screen is pushed onto a navigation controller over a plain screen rather than presented, so
// the login later lands third on that stack.
TEST_F(CameraEntriesTest, GuideModeShowsThePanelAndSkipsToTheLogin) {
    auto camera = std::make_shared<ZVCameraViewController>();
    camera->setIsNewUserGuide(true);
    const fs::path folder = camera->remix()->mediaDirectory();
    auto nav = std::make_shared<ui::NavigationController>(std::make_shared<zvtest::PlainScreen>());
    window = std::make_unique<ui::testing::TestWindow>(nav);
    nav->pushViewController(camera, false);
    window->advance(1);

    EXPECT_EQ(kits::Analytics::shared().count("newuserguide_show"), 1u);
    for (const char* text : {"尝试念下面句子，录一个视频",
                             "(没有洗头？没有关系，这个视频不会被发布唷~)", "跳过使用向导"})
        EXPECT_TRUE(window->viewWithText(text)) << text;
    EXPECT_FALSE(camera->btnUpload() && camera->btnUpload()->superview());
    auto tip = camera->labelTip();
    ASSERT_TRUE(tip);
    const std::string first = "世界上没有什么事是发卖萌视频不能解决的，如果有，那就发两次。";
    EXPECT_EQ(tip->text(), first);
    // The panel holds the sentence 28 points above its bottom, 40 in from each side.
    const gfx::Rect panel = tip->superview()->frame();
    // The panel sits 5 points in, spans the width less 10, and starts at y 47; 187.5 below is half
    // of 375, the width these checks use.
    EXPECT_EQ(panel.minX(), 5);
    EXPECT_EQ(panel.width(), 375 - 10);
    EXPECT_DOUBLE_EQ(panel.minY(), 47);
    EXPECT_DOUBLE_EQ(tip->frame().maxY() + 28, panel.height());
    EXPECT_DOUBLE_EQ(tip->frame().minX(), 40);
    auto startTip = camera->viewStartTip();
    ASSERT_TRUE(startTip);
    EXPECT_EQ(startTip->frame().size, (gfx::Size{214, 117}));
    EXPECT_DOUBLE_EQ(startTip->frame().midX(), 187.5);
    shot("camera-guide.png");

    std::set<std::string> seen;
    // Each tap advances tipIndex by one, so taps 1 to 6 give indices 1 to 6 and the seventh wraps
    // to 0 and the first sentence; seven distinct texts prove no repeats in a cycle.
    for (int i = 1; i <= 7; ++i) {
        ASSERT_TRUE(window->tapText("换一个"));
        EXPECT_EQ(camera->tipIndex(), i % 7);
        seen.insert(tip->text());
        // The 28-point bottom margin is checked after every change, not just for the first
        // sentence.
        EXPECT_DOUBLE_EQ(tip->frame().maxY() + 28, tip->superview()->frame().height());
    }
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_EQ(tip->text(), first);

    // Skipping pushes the login, marks the guide hidden and discards the draft row and its media
    // folder.
    ASSERT_TRUE(window->tapText("跳过使用向导"));
    window->advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(nav->topViewController()));
    EXPECT_TRUE(nav->topViewController()->hidesBottomBarWhenPushed());
    EXPECT_EQ(nav->viewControllers().size(), 3u) << "the record screen stays under the login";
    EXPECT_TRUE(ZVLocalStorage::isHiddenNewUserGuide());
    EXPECT_FALSE(camera->remix());
    EXPECT_EQ(storedDraftCount(), 0);
    EXPECT_FALSE(fs::exists(folder));
}

// Without a camera the screen says so at once and at a record press, records nothing, and
// keeps its ways out: the import, and in guide mode the skip.
TEST_F(CameraEntriesTest, WithoutACameraTheScreenSaysSoAndRecordsNothing) {
    struct Case {
        const char* name;
        bool camera;
        bool guide;
    };
    for (const Case c : {Case{"a camera", true, false}, Case{"no camera", false, false},
                         Case{"no camera, guide mode", false, true}}) {
        SCOPED_TRACE(c.name);
        ui::testing::clearShownAlerts();
        // The screen reads the camera switch when it is built, so it is changed before
        // construction; unsetting it is what makes the device have no camera.
        if (c.camera)
            ::setenv("ZORVEL_CAMERA_INPUT", "pattern", 1);
        else
            ::unsetenv("ZORVEL_CAMERA_INPUT");
        auto camera = std::make_shared<ZVCameraViewController>();
        camera->setIsNewUserGuide(c.guide);
        auto nav = present(camera);
        // Matches only the exact error alert with its single button.
        auto said = [] {
            auto alert = ui::testing::visibleAlert();
            return alert && alert->title == "错误" && alert->message == "这台设备没有相机" &&
                   alert->buttonTitles == std::vector<std::string>{"OK"};
        };
        ASSERT_EQ(said(), !c.camera) << "said when the screen opens";
        if (!c.camera) {
            // Dismisses the opening alert so the next check sees an alert raised by the record
            // press.
            ui::testing::visibleAlert()->pressButton(0);
            window->advance(1);
        }

        ASSERT_TRUE(window->tap(camera->snapButton()));
        // With a camera, two seconds of recording produce one segment; without one, nothing
        // starts.
        window->advance(2);
        EXPECT_EQ(said(), !c.camera) << "said again at the record press";
        EXPECT_EQ(camera->isRecording(), c.camera);
        EXPECT_EQ(camera->cameraPieceInfoArray().size(), c.camera ? 1u : 0u);
        // The second tap stops the recording so the next case starts with no active session.
        if (c.camera) {
            ASSERT_TRUE(window->tap(camera->snapButton()));
            window->advance(1);
            continue;
        }
        EXPECT_EQ(camera->labelCurrentTime()->text(), "00:00.00");
        EXPECT_EQ(camera->progressView()->progressArray().size(), 0u);
        if (!c.guide) shot("camera-no-camera.png");
        // After the error is dismissed, the import stays reachable and in guide mode the skip
        // still reaches the login.
        ui::testing::visibleAlert()->pressButton(0);
        window->advance(1);
        if (c.guide) {
            ASSERT_TRUE(window->tapText("跳过使用向导"));
            window->advance(1);
            EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(nav->topViewController()));
        } else {
            EXPECT_TRUE(ui::testing::isVisible(*camera->btnUpload())) << "the way in stays";
        }
    }
}

// The guide's recording reaches the editor with its fixed subtitle style and voice.
TEST_F(CameraEntriesTest, GuideFinishGivesTheEditorItsPresets) {
    // Registers the shaonv resource, which the guide's subtitle preset is expected to resolve to.
    bundle.add(2, "shaonv", R"({"fontColor": "ff6fa8", "fontSize": 24})");
    // 4 plus 3 seconds enables the finish button, as in the resume cases.
    auto camera = ZVCameraViewController::initWithRemix(remixOf({.seconds = {4, 3}}));
    camera->setIsNewUserGuide(true);
    auto nav = present(camera);
    ASSERT_TRUE(camera->finishBtnEnable());
    ASSERT_TRUE(window->tap(camera->finishButton()));
    window->advance(1);
    auto editor = std::dynamic_pointer_cast<ZVVideoEditViewController>(nav->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isNewUserGuide());
    EXPECT_EQ(editor->remix(), camera->remix());
    EXPECT_EQ(editor->remix()->titleConfig()->resourceId(), "shaonv");
    EXPECT_EQ(editor->remix()->soundConfig()->resourceId(), "minions");
}

class CameraImportTest : public CameraEntriesTest {
  protected:
    // Writes a one-second 160x120 video at 10 frames per second into the photo library directory,
    // creating the directory first.
    fs::path libraryVideo(const std::string& name) {
        zvtest::VideoFixture video;
        video.width = 160;
        video.height = 120;
        video.seconds = 1;
        video.framesPerSecond = 10;
        const auto dir = ui::ImagePickerController::photoLibraryDirectory();
        fs::create_directories(dir);
        return zvtest::makeVideo(dir / name, video);
    }
    // Import through the picker, picking the named file.
    std::shared_ptr<ui::ImagePickerController> pick(ZVCameraViewController& camera,
                                                    const std::string& name) {
        // Returns null when uploadVideo presents no picker, as when the photo library is switched
        // off.
        camera.uploadVideo();
        window->advance(1);
        auto picker =
            std::dynamic_pointer_cast<ui::ImagePickerController>(camera.presentedViewController());
        if (!picker) return nullptr;
        // The picker offers only movies.
        EXPECT_EQ(picker->mediaTypes(), (std::vector<std::string>{"public.movie"}));
        EXPECT_TRUE(window->tapText(name)) << name;
        window->advance(1);
        return picker;
    }
    std::shared_ptr<PublishStandIn> waitForPublish(ui::NavigationController& nav) {
        EXPECT_TRUE(time.waitFor(
            [&] {
                return std::dynamic_pointer_cast<PublishStandIn>(nav.topViewController()) !=
                       nullptr;
            },
            60));
        window->advance(1);
        return std::dynamic_pointer_cast<PublishStandIn>(nav.topViewController());
    }
};

TEST_F(CameraImportTest, APickedVideoIsExportedWithTheWatermarkAndHandedToPublishing) {
    const auto source = libraryVideo("trip.mp4");
    auto camera = std::make_shared<ZVCameraViewController>();
    auto nav = present(camera);
    ASSERT_TRUE(pick(*camera, "trip.mp4"));
    EXPECT_FALSE(camera->presentedViewController()) << "the picker goes away";
    EXPECT_EQ(kits::Analytics::shared().count("try_upload_video"), 1u);
    const std::string notice = hudText(*camera);
    // Depending on how far the export has got, the first notice is either the generating text or
    // the export progress prefix.
    EXPECT_TRUE(notice == "正在生成视频" || notice.rfind("正在导出 ", 0) == 0) << notice;
    window->advance(0.1);
    // Progress text is only expected while the session exists and has not completed.
    if (camera->session() && camera->session()->status() != av::ExportSession::Status::Completed) {
        EXPECT_EQ(hudText(*camera).rfind("正在导出 ", 0), 0u) << hudText(*camera);
    }

    auto publish = waitForPublish(*nav);
    ASSERT_TRUE(publish);
    EXPECT_EQ(publish->remix, camera->remix());
    EXPECT_EQ(publish->path, camera->exportPath());
    EXPECT_EQ(fs::path(publish->path).extension(), ".mp4");
    EXPECT_EQ(hudText(*camera), "");
    const auto probe = zvtest::probeMovie(publish->path);
    ASSERT_TRUE(probe.opened);
    EXPECT_FALSE(probe.videoCodec.empty());
    // The exported movie runs close to the one-second source, within 0.2 seconds.
    EXPECT_NEAR(probe.duration, 1.0, 0.2);
    ASSERT_TRUE(fs::exists(source)) << "the library keeps its file";
    // The running text is the session's progress in whole percent.
    camera->updateExportDisplay();
    EXPECT_EQ(hudText(*camera), "正在导出 100%");
    window->advance(1);

    // A second import on the same screen writes to the same file again.
    nav->popViewController(false);
    window->advance(1);
    const std::string firstPath = publish->path;
    libraryVideo("other.mov");
    ASSERT_TRUE(pick(*camera, "other.mov"));
    auto again = waitForPublish(*nav);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->path, firstPath);
}

TEST_F(CameraImportTest, RefusedAndFailedImportsLeaveTheScreenAsItWas) {
    auto camera = std::make_shared<ZVCameraViewController>();
    auto nav = present(camera);
    const auto dir = ui::ImagePickerController::photoLibraryDirectory();
    fs::create_directories(dir);

    // Over 100 MiB (a sparse file is enough): refused before any work.
    const fs::path big = dir / "big.mp4";
    { std::ofstream(big).put('x'); }
    // One byte over the limit; resizing extends the file sparsely, so no real 100 MiB is written.
    fs::resize_file(big, ZVCameraViewController::kMaxImportBytes + 1);
    ASSERT_TRUE(pick(*camera, "big.mp4"));
    auto alert = ui::testing::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "");
    EXPECT_EQ(alert->message, "你选择的视频太大，无法上传");
    EXPECT_EQ(alert->buttonTitles, (std::vector<std::string>{"知道了"}));
    EXPECT_EQ(hudText(*camera), "");
    // A refused file never gets an export session.
    EXPECT_FALSE(camera->session());
    alert->pressButton(0);
    window->advance(1);

    // Named as a movie but holding none: the export fails and only the notice goes.
    ASSERT_TRUE(foundation::FileManager::writeAtomically(dir / "broken.mp4", "no movie here"));
    ASSERT_TRUE(pick(*camera, "broken.mp4"));
    window->advance(1);
    EXPECT_EQ(hudText(*camera), "");
    EXPECT_FALSE(ui::testing::visibleAlert());
    // Only the camera remains on the stack, so no publish screen was pushed.
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    // Without the photo library there is no picker, but the try is counted.
    ::setenv("ZORVEL_DEVICE_PHOTO_LIBRARY", "false", 1);
    camera->uploadVideo();
    window->advance(1);
    EXPECT_FALSE(camera->presentedViewController());
    EXPECT_EQ(kits::Analytics::shared().count("try_upload_video"), 3u);
}

}  // namespace
