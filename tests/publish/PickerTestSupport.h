#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/av/AssetsLibrary.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/TestWindow.h"
#include "publish/picker/QamuAssetsPickerController.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/MediaFixtures.h"

namespace pickertest {

namespace fs = std::filesystem;

// Sets a file's change time, seconds after a fixed moment: the library lists
// newest first, so these times fix the grid's order.
inline void touchAt(const fs::path& path, int seconds) {
    fs::last_write_time(path, std::chrono::file_clock::from_sys(std::chrono::sys_seconds(
                                  std::chrono::seconds(1'700'000'000 + seconds))));
}

// The shell on a fixture server with a photo library in the fresh home.
class PickerTest : public zvtest::ShellTest {
  protected:
    fs::path library = av::AssetsLibrary::directory();

    // Photos "p00.jpg"… in the folder (the saved photos when empty), the
    // later the newer, so the grid shows the last first.
    std::vector<fs::path> makePhotos(int count, const std::string& folder = {},
                                     int firstSecond = 0) {
        std::vector<fs::path> out;
        const fs::path dir = folder.empty() ? library : library / folder;
        fs::create_directories(dir);
        for (int i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "p%02d.jpg", i);
            out.push_back(zvtest::makeJpeg(dir / name, 120 + i, 90));
            touchAt(out.back(), firstSecond + i);
        }
        return out;
    }

    // Waits until the picker's albums and assets are read.
    void settle(const std::shared_ptr<QamuAssetsPickerController>& picker) {
        ASSERT_TRUE(time.waitFor([&] { return !picker->isLoading(); }));
        window.runUntilIdle();
    }

    // The publish menu's photo-set choice: the picker in mode 1, on screen.
    std::shared_ptr<QamuAssetsPickerController> openAlbumChoice() {
        openMenu();
        EXPECT_TRUE(window.tap(shell->publishButton(ZVCustomTabBarController::Album)));
        window.advance(ui::ViewController::kModalDuration +
                       3 * ZVCustomTabBarController::kMenuStageDuration);
        auto nav =
            std::dynamic_pointer_cast<ui::NavigationController>(shell->presentedViewController());
        auto picker =
            nav ? std::dynamic_pointer_cast<QamuAssetsPickerController>(nav->topViewController())
                : nullptr;
        EXPECT_TRUE(picker);
        if (picker) settle(picker);
        return picker;
    }

    std::shared_ptr<QamuAssetsViewCell> cell(const QamuAssetsPickerController& picker, long item) {
        const auto path = ui::IndexPath::forItem(item, 0);
        picker.collectionView()->scrollToItemAtIndexPath(
            path, ui::CollectionViewScrollPosition::CenteredVertically, false);
        window.runUntilIdle();
        return std::dynamic_pointer_cast<QamuAssetsViewCell>(
            picker.collectionView()->cellForItemAtIndexPath(path));
    }

    // A touch at a point of the cell, from its top-right corner.
    bool touchCell(const QamuAssetsPickerController& picker, long item, double fromRight,
                   double fromTop) {
        auto c = cell(picker, item);
        if (!c) return false;
        const gfx::Point p =
            c->convertPointToView({c->bounds().width() - fromRight, fromTop}, nullptr);
        return window.tapAt(p);
    }
    bool tapCheck(const QamuAssetsPickerController& picker, long item) {
        return touchCell(picker, item, 6, 6);
    }
    bool tapBody(const QamuAssetsPickerController& picker, long item) {
        auto c = cell(picker, item);
        return c && touchCell(picker, item, c->bounds().width() - 6, c->bounds().height() - 6);
    }

    // Relative paths of the picked assets, in order.
    static std::vector<std::string> picked(const QamuAssetsPickerController& picker) {
        std::vector<std::string> out;
        for (const auto& a : picker.orderedSelectedItem()) out.push_back(a->relativePath());
        return out;
    }

    void shoot(const std::string& name) {
        window.runUntilIdle();
        const auto path = zvtest::screenshotPath(home.path() / "shots", name);
        ASSERT_TRUE(ui::testing::screenshot(window.window(), path.string())) << path;
    }
};

}  // namespace pickertest
