/*
 * Drives ImagePickerController through its photo library directory on disk. Fixtures write PNG
 * pictures, movie files and a stray text file there. A picker is shown in a TestWindow and tapped,
 * and a Receiver set as delegate records what the picker handed over or how often it cancelled.
 * The tests cover three things: library listing keeps files of the requested kind, the camera
 * source shows no library tiles, and movie tiles get a still that arrives later and report a path
 * rather than an image.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/FileManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Delegate that overwrites picked with the latest pick and counts cancellations separately.
class Receiver : public ui::ImagePickerControllerDelegate {
  public:
    void imagePickerControllerDidFinishPickingMediaWithInfo(
        ui::ImagePickerController&, const ui::PickedMediaInfo& info) override {
        picked = info;
    }
    void imagePickerControllerDidCancel(ui::ImagePickerController&) override { ++cancels; }
    ui::PickedMediaInfo picked;
    int cancels = 0;
};

class ImagePickerControllerTest : public zvtest::PlatformTest {
  protected:
    // Writes a solid-blue PNG of the given size under name. The directory is created first, so any
    // test can be the first to use the library.
    void addPicture(const std::string& name, gfx::Size size) {
        const auto png = gfx::Image::withColor(gfx::Color::blue(), size)->pngData();
        ASSERT_TRUE(png);
        const auto dir = ui::ImagePickerController::photoLibraryDirectory();
        ASSERT_TRUE(foundation::FileManager::createDirectory(dir));
        // The PNG bytes are copied into a std::string because writeAtomically takes its content as
        // a string.
        ASSERT_TRUE(foundation::FileManager::writeAtomically(
            dir / name, std::string(png->begin(), png->end())));
    }
    std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
};

TEST_F(ImagePickerControllerTest, LibraryPicturesArePickedByATap) {
    addPicture("b.png", {30, 20});
    addPicture("a.png", {10, 10});
    ASSERT_TRUE(foundation::FileManager::writeAtomically(
        ui::ImagePickerController::photoLibraryDirectory() / "notes.txt", "x"));
    // notes.txt is not a picture, so only b.png and a.png are counted.
    EXPECT_EQ(ui::ImagePickerController::libraryPictures().size(), 2u);

    auto picker = std::make_shared<ui::ImagePickerController>();
    picker->setDelegate(receiver);
    ui::testing::TestWindow window(picker);
    // The pick is checked right after the tap, so the tap must deliver it to the delegate before
    // returning.
    ASSERT_TRUE(window.tapText("b.png"));
    ASSERT_TRUE(receiver->picked.originalImage);
    // The 30 × 20 size tells b.png apart from the 10 × 10 a.png.
    EXPECT_EQ(receiver->picked.originalImage->size(), (gfx::Size{30, 20}));
    EXPECT_EQ(receiver->picked.mediaType, "public.image");

    // Cancelling counts separately and leaves the earlier pick in place.
    ASSERT_TRUE(window.tapText("取消"));
    EXPECT_EQ(receiver->cancels, 1);
}

TEST_F(ImagePickerControllerTest, CameraSourceOffersNothingToTake) {
    addPicture("a.png", {10, 10});
    auto picker = std::make_shared<ui::ImagePickerController>();
    picker->setSourceType(ui::ImagePickerController::SourceType::Camera);
    picker->setDelegate(receiver);
    ui::testing::TestWindow window(picker);
    // With the camera source, the library picture written above gets no tile; the control labelled
    // 拍照 is shown instead.
    EXPECT_FALSE(window.viewWithText("a.png"));
    EXPECT_TRUE(window.viewWithText("拍照"));
}

TEST_F(ImagePickerControllerTest, MoviesAreListedByAStillAndPickedByPath) {
    addPicture("a.png", {10, 10});
    const auto dir = ui::ImagePickerController::photoLibraryDirectory();
    zvtest::VideoFixture small;
    small.width = 64;
    small.height = 48;
    small.seconds = 0.5;
    // The returned path is kept so the picked mediaURL can be compared with it below.
    const auto movie = zvtest::makeVideo(dir / "trip.mp4", small);
    zvtest::makeVideo(dir / "old.MOV", small);
    // A movie by its name but not by its content: listed, without a still.
    ASSERT_TRUE(foundation::FileManager::writeAtomically(dir / "broken.m4v", "not a movie"));
    // trip.mp4, old.MOV (upper-case extension) and broken.m4v are all counted, because listing
    // goes by file name, not content.
    EXPECT_EQ(ui::ImagePickerController::libraryMovies().size(), 3u);

    auto picker = std::make_shared<ui::ImagePickerController>();
    // Asking for movies only hides a.png even though it is in the same directory.
    picker->setMediaTypes({ui::kMediaTypeMovie});
    picker->setDelegate(receiver);
    ui::testing::TestWindow window(picker);
    EXPECT_FALSE(window.viewWithText("a.png"));
    auto tile = std::dynamic_pointer_cast<ui::Button>(window.viewWithText("trip.mp4"));
    ASSERT_TRUE(tile);
    ASSERT_TRUE(window.viewWithText("old.MOV"));
    // The still is set on the tile's Normal state some time after the tile appears, so the test
    // waits on the clock instead of checking at once. Its 64 × 48 size matches the video fixture.
    ASSERT_TRUE(
        time.waitFor([&] { return tile->imageForState(ui::ControlState::Normal) != nullptr; }));
    EXPECT_EQ(tile->imageForState(ui::ControlState::Normal)->size(), (gfx::Size{64, 48}));

    ASSERT_TRUE(window.tap(tile));
    EXPECT_EQ(receiver->picked.mediaType, "public.movie");
    EXPECT_EQ(receiver->picked.mediaURL, movie.string());
    // A movie pick carries its path and media type but no image.
    EXPECT_FALSE(receiver->picked.originalImage);
}

}  // namespace
