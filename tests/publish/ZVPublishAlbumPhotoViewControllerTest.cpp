/*
 * Tests for the photo-set publish screen. PhotoSetTest pushes ZVPublishAlbumPhotoViewController
 * over a plain root screen inside a navigation controller and test window, with a Receiver as its
 * delegate that records the finish callback. open() waits until the previews have loaded before
 * any test reads the screen, so the checks of grid layout, title rules, the photo viewer, written
 * files and write failure all run against a settled screen. PhotoSetPublishTest instead goes
 * through the picker shell against a fake server and storage bucket, and follows a set from
 * picking to the post request and the channel page.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>

#include "app/ZVDirectoryManager.h"
#include "feed/ZVPostModel.h"
#include "paid/ZVAlbumPhotoCollectionViewCell.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "tests/publish/PickerTestSupport.h"
#include "tests/support/StorageBucket.h"
#include "ui/ZVImageDetailViewController.h"

namespace {

namespace fs = std::filesystem;
using Assets = std::vector<av::LibraryAssetPtr>;

// Tapping the title field first makes it the first responder, so the typed text goes there. An
// ASSERT inside this void helper only returns from the helper, so the calling test keeps running
// after a failure here.
void typeTitle(ui::testing::TestWindow& window, ZVPublishAlbumPhotoViewController& screen,
               const std::string& text) {
    ASSERT_TRUE(window.tap(screen.textFieldTitle()));
    ASSERT_TRUE(window.typeText(text));
}

// Keeps the arguments of the last finish callback, and counts calls so a test can tell one
// callback from none or several.
struct Receiver : ZVPublishAlbumPhotoDelegate {
    int calls = 0;
    std::vector<std::string> paths;
    std::string title, cover;
    // Starts at -99 so that a delivered price of 0 can be told apart from no callback at all.
    long long price = -99;
    void onPublishAlbumPhotoFinish(const std::vector<std::string>& p, const std::string& t,
                                   long long pr, const std::string& c) override {
        ++calls;
        paths = p;
        title = t;
        price = pr;
        cover = c;
    }
};

// The screen pushed over a plain screen, as the picker pushes it.
class PhotoSetTest : public zvtest::PlatformTest {
  protected:
    // Members are built in declaration order, and that order is needed: nav is built from root,
    // and window is built from nav.
    zvtest::NamedImages images;
    std::shared_ptr<zvtest::PlainScreen> root = std::make_shared<zvtest::PlainScreen>();
    std::shared_ptr<ui::NavigationController> nav =
        std::make_shared<ui::NavigationController>(root);
    ui::testing::TestWindow window{nav};
    std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();

    // Clearing shown alerts both before and after each test stops an alert left by one test from
    // answering visibleAlert() in the next.
    PhotoSetTest() { ui::testing::clearShownAlerts(); }
    ~PhotoSetTest() override { ui::testing::clearShownAlerts(); }

    // Writes a real JPEG of the given pixel size under the test home folder and wraps it as a
    // photo library asset, so the screen decodes an actual file.
    av::LibraryAssetPtr photo(const std::string& name, int width, int height) {
        const fs::path path = home.path() / name;
        zvtest::makeJpeg(path, width, height);
        return std::make_shared<av::LibraryAsset>(path, name, av::kAssetTypePhoto, 0, 0, nullptr);
    }
    // Names and widths differ per photo. For example, photos(3) gives p0.jpg at 80x60, p1.jpg at
    // 81x60 and p2.jpg at 82x60.
    Assets photos(int count) {
        Assets out;
        for (int i = 0; i < count; ++i)
            out.push_back(photo("p" + std::to_string(i) + ".jpg", 80 + i, 60));
        return out;
    }
    // Pushes without animation and waits until previewsLoaded(). EXPECT is used rather than ASSERT
    // so the screen is still returned after a timeout. The second runUntilIdle lets the layout
    // that follows the load take effect.
    std::shared_ptr<ZVPublishAlbumPhotoViewController> open(Assets assets) {
        auto screen = std::make_shared<ZVPublishAlbumPhotoViewController>(std::move(assets));
        screen->setDelegate(receiver);
        nav->pushViewController(screen, false);
        window.runUntilIdle();
        EXPECT_TRUE(time.waitFor([&] { return screen->previewsLoaded(); }));
        window.runUntilIdle();
        return screen;
    }
    // Fires the right bar item's action directly instead of tapping it, so the send path runs at
    // once.
    void send(ZVPublishAlbumPhotoViewController& screen) {
        screen.navigationItem().rightBarButtonItem()->sendAction();
    }
    bool sendEnabled(ZVPublishAlbumPhotoViewController& screen) {
        return screen.navigationItem().rightBarButtonItem()->isEnabled();
    }
};

// The grid holds one item fewer than there are photos: 3 photos give 2 items and 4 give 3. The
// first item is 248 wide and the second, a 124-wide double column, is 249 tall.
TEST_F(PhotoSetTest, GridItemsAndTheirSizesFollowThePhotoCount) {
    struct Case {
        int photos;
        std::vector<gfx::Size> sizes;
    };
    // A grid 375 points wide: a = 248, b = 124, c = 92.
    for (const Case& c :
         {Case{3, {{248, 249}, {124, 249}}}, Case{4, {{248, 249}, {124, 249}, {92, 92}}}}) {
        // Each case opens a fresh screen and pops it at the end, so the next case starts again
        // from the root screen.
        auto screen = open(photos(c.photos));
        auto& grid = *screen->collectionViewPhotos();
        ASSERT_EQ(grid.numberOfItemsInSection(0), static_cast<long>(c.sizes.size()));
        for (std::size_t i = 0; i < c.sizes.size(); ++i)
            EXPECT_EQ(grid.layoutAttributesForItemAtIndexPath(
                              ui::IndexPath::forItem(static_cast<long>(i), 0))
                          ->frame()
                          .size,
                      c.sizes[i])
                << c.photos << " photos, item " << i;
        // In both cases, item 1 is the double column that holds the second and third photos
        // stacked.
        EXPECT_TRUE(std::dynamic_pointer_cast<ZVAlbumDoublePhotoCollectionViewCell>(
            grid.cellForItemAtIndexPath(ui::IndexPath::forItem(1, 0))));
        EXPECT_EQ(screen->priceSelectView()->price(), 0);
        EXPECT_TRUE(screen->topImageBackground()->image());  // the blurred first photo
        // Only the 4-photo case types a title and takes a screenshot, after moving the test clock
        // on a second.
        if (c.photos == 4) {
            typeTitle(window, *screen, "周末的海边");
            const auto path = zvtest::screenshotPath(home.path() / "shots", "photo-set.png");
            window.advance(1);
            ASSERT_TRUE(ui::testing::screenshot(window.window(), path.string()));
        }
        nav->popViewController(false);
        window.runUntilIdle();
    }
}

// Sending with no title shows a one-button alert and leaves send enabled. A 29-character title is
// cut to 28, the counter reads 28/28 and the placeholder hides.
TEST_F(PhotoSetTest, TitleIsCutAt28AndRequired) {
    auto screen = open(photos(3));
    send(*screen);
    ASSERT_TRUE(window.visibleAlert());
    EXPECT_EQ(window.visibleAlert()->message, "请填写标题");
    EXPECT_EQ(window.visibleAlert()->buttonTitles, std::vector<std::string>{"知道了"});
    window.pressAlertButton(0);
    EXPECT_TRUE(sendEnabled(*screen));

    typeTitle(window, *screen, std::string(29, 'x'));
    EXPECT_EQ(screen->textFieldTitle()->text(), std::string(28, 'x'));
    EXPECT_EQ(screen->labelTitleCharCount()->text(), "28/28");
    EXPECT_TRUE(screen->labelTitlePlaceholder()->isHidden());
}

// Item 0 holds photo 0, and item 1 holds photos 1 and 2. A tap on item 1's lower image therefore
// opens the viewer on all four photos at index 2.
TEST_F(PhotoSetTest, TheLowerPhotoOfTheColumnOpensTheViewerAtIndexTwo) {
    auto screen = open(photos(4));
    auto column = std::dynamic_pointer_cast<ZVAlbumDoublePhotoCollectionViewCell>(
        screen->collectionViewPhotos()->cellForItemAtIndexPath(ui::IndexPath::forItem(1, 0)));
    ASSERT_TRUE(column);
    ASSERT_TRUE(window.tap(column->imageSecondPhoto()));
    window.advance(1);
    auto viewer =
        std::dynamic_pointer_cast<ZVImageDetailViewController>(screen->presentedViewController());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->imageDetailType(), 1);
    EXPECT_EQ(viewer->datas().size(), 4u);
    EXPECT_EQ(viewer->currentIndexPath().item(), 2);
}

// Photos are resized to at most 2000 pixels on the longer side, keeping the ratio, and written as
// JPEGs of at most 2 MB. A 750-wide cover of at most 200 KB is made from the first photo.
TEST_F(PhotoSetTest, SendingWritesEachPhotoAndACoverFromTheFirstPickedOne) {
    Assets assets{photo("wide.jpg", 3000, 1500), photo("tall.jpg", 1000, 2400),
                  photo("small.jpg", 300, 200)};
    // The temporary stream is closed at the end of this statement, so the text file is complete
    // before the asset points at it.
    std::ofstream(home.path() / "broken.jpg") << "not a picture";
    // Inserting at begin() + 2 puts the unreadable file between tall and small. Once it is
    // dropped, the delivered paths come in the order wide, tall, small.
    assets.insert(assets.begin() + 2,
                  std::make_shared<av::LibraryAsset>(home.path() / "broken.jpg", "broken.jpg",
                                                     av::kAssetTypePhoto, 0, 0, nullptr));
    auto screen = open(assets);
    EXPECT_EQ(screen->images().size(), 3u);  // the broken one is left out
    EXPECT_EQ(screen->collectionViewPhotos()->numberOfItemsInSection(0), 2);
    typeTitle(window, *screen, "  ");  // spaces are a title
    send(*screen);
    // Send turns off as soon as writing starts, so a second press cannot start a second write.
    EXPECT_FALSE(sendEnabled(*screen));
    ASSERT_TRUE(time.waitFor([&] { return receiver->calls == 1; }));
    window.advance(1);
    // After the callback the screen pops itself, leaving only the root screen.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(receiver->title, "  ");
    EXPECT_EQ(receiver->price, 0);
    ASSERT_EQ(receiver->paths.size(), 3u);
    struct Expect {
        int width, height;
    };
    // The longer side is capped at 2000: 3000x1500 becomes 2000x1000, and 1000x2400 becomes
    // 1000*2000/2400 = 833.3, kept as 833 by 2000. 300x200 is below the cap and stays as it is.
    const Expect sizes[] = {{2000, 1000}, {833, 2000}, {300, 200}};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& path = receiver->paths[i];
        EXPECT_EQ(fs::path(path).extension(), ".jpg");
        // Each photo is written under the app's image cache localRes folder.
        EXPECT_NE(path.find("ZorCache/image/localRes/"), std::string::npos) << path;
        EXPECT_LE(fs::file_size(path), 2048u * 1024);
        auto image = gfx::Image::fromFile(path);
        ASSERT_TRUE(image) << path;
        EXPECT_EQ(image->pixelWidth(), sizes[i].width);
        EXPECT_EQ(image->pixelHeight(), sizes[i].height);
    }
    auto cover = gfx::Image::fromFile(receiver->cover);
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->pixelWidth(), 750);  // the wide first photo
    // The cover keeps the wide photo's 2:1 ratio: 3000x1500 scaled to 750 wide is 750x375.
    EXPECT_EQ(cover->pixelHeight(), 375);
    EXPECT_LE(fs::file_size(receiver->cover), 200u * 1024);
}

// When no photo can be written, the screen shows kSaveFailedMessage with one button, does not call
// the delegate, turns send back on, stays on top and hides its progress HUD.
TEST_F(PhotoSetTest, AFailedWriteKeepsTheScreenAndSaysSo) {
    auto screen = open(photos(3));
    // The cache folder's place is taken by a file: no photo can be written.
    const fs::path cache = ZVDirectoryManager::sharedDirectoryManager().getAppDocumentDirectory();
    const fs::path localRes = fs::path(cache) / "ZorCache" / "image" / "localRes";
    // Removing any existing folder, recreating its parent and then writing a file at the folder's
    // own path leaves a plain file where the screen expects a directory.
    fs::remove_all(localRes);
    fs::create_directories(localRes.parent_path());
    std::ofstream(localRes) << "in the way";
    typeTitle(window, *screen, "t");
    send(*screen);
    ASSERT_TRUE(time.waitFor([&] { return window.visibleAlert() != nullptr; }));
    EXPECT_EQ(window.visibleAlert()->message,
              ZVPublishAlbumPhotoViewController::kSaveFailedMessage);
    EXPECT_EQ(window.visibleAlert()->buttonTitles, std::vector<std::string>{"知道了"});
    EXPECT_EQ(receiver->calls, 0);
    EXPECT_TRUE(sendEnabled(*screen));
    EXPECT_EQ(nav->topViewController(), screen);
    // HUDForView may find no HUD. The && only dereferences a HUD that exists, so the check passes
    // when there is no HUD or when the HUD is hidden.
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(screen->view()) &&
                 ui::testing::isVisible(*ui::ProgressHUD::HUDForView(screen->view())));
}

// Through the shell: picked, titled, sent, uploaded, published, shown.
class PhotoSetPublishTest : public pickertest::PickerTest {
  protected:
    // An image bucket on the fake server, opened with the test key constants, that receives the
    // uploaded photos.
    zvtest::StorageBucket imageBucket{server, "oss-zorvel-story", zvtest::kTestStorageKeyId,
                                      zvtest::kTestStorageKeySecret};
};

// The three picked photos are uploaded to the bucket, then posted with the title, a price of 0,
// three photo entries and a cover URL. The channel page of the user's default channel, 77, opens
// after that.
TEST_F(PhotoSetPublishTest, TheSetReachesTheServerAndTheChannelTabOpens) {
    imageBucket.setPublicRead(true);
    server.on("POST", "/channel/list", zvtest::FixtureReply::json(R"({"status":0,"data":[]})"));
    server.on("POST", "/post",
              zvtest::FixtureReply::json(R"({"status":0,"data":{"postId":9001,"indexId":17}})"));
    // Resetting first means the login below starts from no account left over by an earlier test.
    AccountManager::resetSharedAccountManagerForTesting();
    auto me = std::make_shared<UserInfo>();
    me->uid = 5;
    me->token = "t";
    me->defaultChannelId = 77;
    AccountManager::sharedAccountManager().updateCurrentUserForLogin(me);
    makePhotos(3);
    auto picker = openAlbumChoice();
    ASSERT_TRUE(picker);
    for (long item : {0, 1, 2}) ASSERT_TRUE(tapCheck(*picker, item));
    ASSERT_TRUE(window.tap(picker->btnFinish()));
    window.advance(1);
    auto screen = std::dynamic_pointer_cast<ZVPublishAlbumPhotoViewController>(
        window.visibleViewController());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(time.waitFor([&] { return screen->previewsLoaded(); }));
    typeTitle(window, *screen, "三张");
    screen->navigationItem().rightBarButtonItem()->sendAction();
    // A longer wait limit of 20 is given here, because the post request only comes after the
    // uploads.
    ASSERT_TRUE(time.waitFor([&] { return !server.requests("/post").empty(); }, 20));
    window.advance(1);
    const auto form = server.requests("/post").front().form;
    EXPECT_EQ(form.at("content"), "三张");
    EXPECT_EQ(form.at("price"), "0");
    // The photos form field is a JSON array with one entry per picked photo.
    EXPECT_EQ(nlohmann::json::parse(form.at("photos")).size(), 3u);
    EXPECT_FALSE(form.at("coverUrl").empty());
    EXPECT_GE(imageBucket.objectCount(), 3u);  // the small cover may equal the first photo
    expectChannelPageOnTop(77);
}

}  // namespace
