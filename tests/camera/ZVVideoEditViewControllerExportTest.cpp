#include <gtest/gtest.h>

#include <filesystem>

#include "app/ZVLocalStorage.h"
#include "camera/ZVPlayerView.h"
#include "camera/ZVTitleItem.h"
#include "camera/ZVVideoEditViewController.h"
#include "camera/ZVVideoTools.h"
#include "camera/ZVVideoPublishOpener.h"
#include "platform/av/ExportSession.h"
#include "platform/av/ExportSessionTesting.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/SavedPhotosAlbum.h"
#include "settings/LoginViewController.h"
#include "tests/camera/VideoEditTestSupport.h"

namespace fs = std::filesystem;

namespace {

using namespace camtest;

// The editor with a publish screen that records what it was handed.
class VideoExportTest : public VideoEditTest {
  protected:
    VideoExportTest() {
        kits::Analytics::shared().reset();
        setVideoPublishScreenMaker([this](const std::string& path, std::shared_ptr<ZVRemix> remix) {
            handedOn.push_back({path, remix});
            return std::make_shared<ui::ViewController>();
        });
    }
    ~VideoExportTest() override {
        av::testing::holdExports(false);
        setVideoPublishScreenMaker({});
    }

    std::string hudText(const ZVVideoEditViewController& editor) {
        return editor.videoProcessHud() ? editor.videoProcessHud()->labelText() : "";
    }
    bool waitForHud(const ZVVideoEditViewController& editor, const std::string& text) {
        return time.waitFor([&] { return hudText(editor) == text; }, 180);
    }
    std::shared_ptr<ui::Button> topButton(const ZVVideoEditViewController& editor,
                                          const std::string& title) {
        for (const auto& v : editor.viewTop()->subviews())
            if (auto b = std::dynamic_pointer_cast<ui::Button>(v); b && b->currentTitle() == title)
                return b;
        return nullptr;
    }
    // Every clip file of the remixes made so far.
    std::vector<fs::path> clips() {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(home.path()))
            if (entry.path().filename().string().starts_with("clip")) found.push_back(entry.path());
        return found;
    }

    struct HandedOn {
        std::string path;
        std::shared_ptr<ZVRemix> remix;
    };
    std::vector<HandedOn> handedOn;
};

TEST(VideoExportProgressText, IsAWholePercentage) {
    struct Case {
        double progress;
        const char* text;
    };
    for (const Case& c : {Case{0, "正在导出 0%"}, Case{0.456, "正在导出 46%"},
                          Case{0.994, "正在导出 99%"}, Case{1, "正在导出 100%"}})
        EXPECT_EQ(ZVVideoTools::exportProgressText(c.progress), c.text) << c.progress;
}

// "下一步" exports with its progress, hands the file and the same remix on, and
// a later export writes the same path again.
TEST_F(VideoExportTest, NextExportsAndHandsTheFileAndTheSameRemixToThePublishScreen) {
    auto remix = remixOf({.seconds = {3, 3}, .side = 480});
    setSpeed(*remix, 2);
    auto editor = open(remix);
    editor->pausePlay();  // the editor plays once nothing is left to recognise
    editor->player()->seek(av::MediaTime::make(600, 600));
    window.advance(0.01);

    ASSERT_TRUE(window.tapText("下一步"));
    EXPECT_TRUE(editor->isExporting());
    EXPECT_DOUBLE_EQ(editor->pauseTime(), 2);  // remix time at the tap
    const auto first = editor->session();
    editor->nextAction();  // ignored while exporting
    EXPECT_EQ(editor->session(), first);
    window.advance(0.01);
    EXPECT_EQ(hudText(*editor), "正在生成视频");

    ASSERT_TRUE(time.waitFor([&] { return !editor->isExporting(); }, 180));
    window.advance(1);
    ASSERT_EQ(handedOn.size(), 1u);
    EXPECT_EQ(handedOn[0].path, editor->exportPath());
    EXPECT_EQ(handedOn[0].remix, remix);
    EXPECT_EQ(window.navigationStack().size(), 3u);
    EXPECT_FALSE(editor->videoProcessHud());
    EXPECT_FALSE(editor->exportProgressBarTimer()->isValid());

    // 6 s of material at twice the speed.
    EXPECT_TRUE(openSquareExport(editor->exportPath(), 3, 0.1));

    // Back from the publish screen: paused one second of remix time before the tap.
    nav->popViewController(false);
    window.advance(0.1);
    EXPECT_EQ(editor->player()->currentTime(), av::MediaTime::make(300, 600));
    EXPECT_EQ(editor->player()->rate(), 0);
    EXPECT_TRUE(editor->buttonPlay()->isSelected());

    // The second export writes the same path; the first file goes first.
    const std::string path = editor->exportPath();
    ASSERT_TRUE(fs::exists(path));
    ASSERT_TRUE(window.tapText("下一步"));
    EXPECT_FALSE(fs::exists(path));
    ASSERT_TRUE(time.waitFor([&] { return !editor->isExporting(); }, 180));
    ASSERT_EQ(handedOn.size(), 2u);
    EXPECT_EQ(handedOn[1].path, path);
    EXPECT_TRUE(fs::exists(path));
}

// How each export ends for the user: the overlay's text for a second, the
// editor staying; the album gets the file only from a complete export.
TEST_F(VideoExportTest, ExportOutcomesShowTheirTextForASecond) {
    enum class Fault { None, Back, MissingClip };
    struct Case {
        const char* name;
        bool album;
        Fault fault;
        const char* text;
    };
    const Case cases[] = {
        {"cancelled by back", false, Fault::Back, "生成视频取消"},
        {"failed", false, Fault::MissingClip, "生成视频失败"},
        {"album, failed", true, Fault::MissingClip, "导出失败"},
        {"album, complete", true, Fault::None, "导出完成"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Full-size pictures: the export runs for a while, long after the
        // few milliseconds this takes to tap "下一步" and back.
        auto remix = remixOf({.seconds = {6}, .side = 480});
        remix->addRemixItem(subtitle("你好", 0, 6));
        auto editor = open(remix);
        if (c.fault == Fault::MissingClip)
            for (const auto& clip : clips()) fs::remove(clip);
        // Held, the export is still running whenever back comes.
        av::testing::holdExports(c.fault == Fault::Back);
        if (c.album)
            editor->exportAction();
        else
            ASSERT_TRUE(window.tapText("下一步"));
        EXPECT_EQ(editor->isExporting(), !c.album);
        if (c.fault == Fault::Back) {
            window.advance(0.1);
            EXPECT_EQ(hudText(*editor), "正在导出 0%");
            window.advance(0.3);  // the overlay has faded in
            shot("editor_exporting.png");
            editor->backAction();
            EXPECT_FALSE(editor->isExporting());
            EXPECT_EQ(window.navigationStack().back(), editor);
        }
        ASSERT_TRUE(waitForHud(*editor, c.text)) << hudText(*editor);
        window.advance(0.9);
        EXPECT_EQ(hudText(*editor), c.text);
        window.advance(0.2);
        EXPECT_FALSE(editor->videoProcessHud());
        EXPECT_TRUE(handedOn.empty());
        EXPECT_EQ(window.navigationStack().back(), editor);
        // The preview shows and follows the subtitle again.
        EXPECT_TRUE(remix->titles()[0]->view()->isDescendantOfView(editor->viewResource().get()));

        const auto album = ui::SavedPhotosAlbum::directory();
        const auto saved = [&] { return fs::exists(album) && !fs::is_empty(album); };
        if (c.fault == Fault::None) {
            EXPECT_TRUE(time.waitFor(saved, 30));
        } else {
            EXPECT_FALSE(saved());
        }
        // Nothing runs any more: back leaves.
        editor->backAction();
        window.advance(1);
        EXPECT_EQ(window.navigationStack().size(), 1u);
    }
}

// The publish path: a failure shows its text for a second; a finished export
// leaves the file, the editor and its overlay as they are, since the hand-off
// keeps them.
TEST_F(VideoExportTest, ThePublishPathExportsAndHandsOnNothing) {
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "failed" : "complete");
        auto editor = open(remixOf({.seconds = {2}}));
        if (fails)
            for (const auto& clip : clips()) fs::remove(clip);
        editor->publishAction();
        EXPECT_FALSE(editor->isExporting());
        if (fails) {
            ASSERT_TRUE(waitForHud(*editor, "生成视频失败")) << hudText(*editor);
            window.advance(1.1);
            EXPECT_FALSE(editor->videoProcessHud());
        } else {
            ASSERT_TRUE(time.waitFor(
                [&] {
                    return editor->session() &&
                           editor->session()->status() == av::ExportSession::Status::Completed;
                },
                180));
            window.advance(2);
            EXPECT_TRUE(fs::exists(editor->exportPath()));
            EXPECT_TRUE(editor->videoProcessHud());
        }
        EXPECT_TRUE(handedOn.empty());
        EXPECT_EQ(window.navigationStack().back(), editor);
        nav->popToRootViewController(false);
        window.advance(1);
    }
}

TEST_F(VideoExportTest, GuideModePlaysThreeTimesThenShowsTheClosingOverlay) {
    auto editor = open(remixOf({.seconds = {1}, .voices = false}), true);
    EXPECT_FALSE(editor->buttonPlay());
    EXPECT_FALSE(editor->slider());
    EXPECT_FALSE(editor->menuView());
    EXPECT_FALSE(editor->collectionViewSound());
    EXPECT_FALSE(editor->imageViewDeleteEffectTip());
    EXPECT_TRUE(topButton(*editor, "下一步")->isHidden());
    EXPECT_TRUE(topButton(*editor, "跳过使用向导"));
    auto login = std::dynamic_pointer_cast<ui::Button>(window.viewWithText("登录"));
    ASSERT_TRUE(login);
    EXPECT_EQ(login->frame(), (gfx::Rect{25, 627 - 70 - 50, 325, 50}));
    auto retry = window.viewWithText("再试一次");
    ASSERT_TRUE(retry);
    EXPECT_DOUBLE_EQ(retry->frame().maxY(), login->frame().minY() - 33);
    EXPECT_DOUBLE_EQ(retry->frame().midX(), login->frame().midX());
    EXPECT_EQ(kits::Analytics::shared().count("newuserguide_done"), 1u);
    auto overlay = editor->viewNewUserGuideTip();
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->isHidden());

    // Nothing to recognise: it plays at once.
    EXPECT_NE(editor->player()->rate(), 0);
    window.advance(0.5);
    shot("editor_guide.png");
    long ends = 0;
    for (int step = 0; step < 60 && overlay->isHidden(); ++step) {
        window.advance(0.1);
        if (editor->playCount() == ends) continue;
        ends = editor->playCount();
        if (ends < 3) {
            EXPECT_NE(editor->player()->rate(), 0) << ends;
            EXPECT_TRUE(overlay->isHidden()) << ends;
        }
    }
    EXPECT_EQ(editor->playCount(), 3);
    EXPECT_FALSE(overlay->isHidden());
    EXPECT_EQ(editor->player()->rate(), 0);
    EXPECT_EQ(editor->player()->currentTime().seconds(), 0);
    shot("editor_guide_overlay.png");

    std::shared_ptr<ui::Button> close;
    for (const auto& v : overlay->subviews())
        if (auto b = std::dynamic_pointer_cast<ui::Button>(v)) close = b;
    overlay.reset();
    ASSERT_TRUE(window.tap(close));
    close.reset();
    EXPECT_FALSE(editor->viewNewUserGuideTip());
    EXPECT_EQ(editor->player()->rate(), 0);
}

// "登录" and "跳过使用向导" end the guide for good; "再试一次" goes back to record again.
TEST_F(VideoExportTest, GuideControlsEndTheGuideOrGoBack) {
    struct Case {
        const char* text;
        bool endsGuide;
    };
    for (const Case& c :
         {Case{"登录", true}, Case{"跳过使用向导", true}, Case{"再试一次", false}}) {
        SCOPED_TRACE(c.text);
        ZVLocalStorage::resetNewUserGuide();
        auto editor = open(remixOf({.seconds = {1}, .voices = false}), true);
        ASSERT_TRUE(window.tapText(c.text));
        window.advance(1);
        EXPECT_EQ(ZVLocalStorage::isHiddenNewUserGuide(), c.endsGuide);
        const auto stack = window.navigationStack();
        if (c.endsGuide) {
            ASSERT_EQ(stack.size(), 3u);
            EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(stack.back()));
            nav->popToRootViewController(false);
            window.advance(0.1);
        } else {
            EXPECT_EQ(stack.size(), 1u);
        }
    }
}

}  // namespace
