/*
 * Exercises host::writeScreenshots against windows shown with TestWindow. It returns the paths it
 * wrote: one for the start and one for each unselected tab. It writes nothing, not even the
 * folder, when no window is shown, and returns an empty list when the folder cannot be made. Every
 * test writes under a "shots" folder in the fixture's home directory.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/FileManager.h"
#include "platform/host/Host.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

class HostScreenshotsTest : public zvtest::PlatformTest {
  protected:
    std::shared_ptr<ui::ViewController> screen(const std::string& title) {
        auto vc = std::make_shared<ui::ViewController>();
        vc->setTitle(title);
        vc->view()->setBackgroundColor(gfx::Color::whiteColor());
        return vc;
    }
    std::string dir = (home.path() / "shots").string();
};

TEST_F(HostScreenshotsTest, OneForTheStartAndOneForEachOtherTab) {
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({screen("一"), screen("二"), screen("三")});
    tabs->setSelectedIndex(1);
    ui::testing::TestWindow shown(tabs);

    // With index 1 (the second tab) selected, start.png shows that tab, and files number tabs from
    // 1; so the unselected ones become tab-1 and tab-3, and there is no tab-2.png.
    const auto files = host::writeScreenshots(dir, 1);
    const std::vector<std::string> expected = {dir + "/start.png", dir + "/tab-1.png",
                                               dir + "/tab-3.png"};
    EXPECT_EQ(files, expected);
    // More than 100 bytes is a loose check that an image was encoded rather than an empty file
    // left behind.
    for (const auto& f : expected) EXPECT_GT(fs::file_size(f), 100u) << f;
    EXPECT_EQ(tabs->selectedIndex(), 1u);  // what the person saw is back
}

TEST_F(HostScreenshotsTest, NothingShownWritesNothing) {
    // The window exists but is never shown, so shownWindow finds none and writeScreenshots returns
    // at once.
    auto hiddenWindow = std::make_shared<ui::Window>(gfx::Rect{0, 0, 10, 10});
    EXPECT_EQ(host::shownWindow(), nullptr);
    EXPECT_TRUE(host::writeScreenshots(dir).empty());
    EXPECT_FALSE(fs::exists(dir));
}

TEST_F(HostScreenshotsTest, AnUnwritableFolderIsAFailure) {
    ui::testing::TestWindow shown(screen("x"));
    // A regular file named "file" stands where a folder is needed, so "file/shots" cannot be
    // created.
    ASSERT_TRUE(foundation::FileManager::writeAtomically(home.path() / "file", "x"));
    EXPECT_TRUE(host::writeScreenshots((home.path() / "file" / "shots").string()).empty());
}

}  // namespace
