#include <gtest/gtest.h>

#include <filesystem>

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "app/ZVExtensionCenter.h"
#include "media/UIImageView+ZorCache.h"
#include "messaging/ZVMessage.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVMessageManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/EmitterLayer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/support/ApiServerTest.h"
#include "tests/ui/SharingTestSupport.h"
#include "ui/VIPhotoView.h"
#include "ui/ZVImageDetailViewController.h"
#include "ui/ZVLikeUnit.h"

namespace {

using zvtest::FixtureReply;
using Models = ZVImageDetailViewController::ModelList;

// Records each comment reply with the message it answers, and each like total the browser sends.
struct Respond : ZVMessageRespondDelegate {
    std::vector<std::pair<std::string, std::shared_ptr<ZVMessage>>> texts;
    std::vector<std::int64_t> likes;
    void onViewRespondText(const std::string& text, const std::shared_ptr<ZVMessage>& m) override {
        texts.emplace_back(text, m);
    }
    void onViewClickLikeForMessage(const std::shared_ptr<ZVMessage>&, std::int64_t n) override {
        likes.push_back(n);
    }
};

// Receives every model the browser removes, through the bus registration in the delete tests.
struct DeleteObserver : ZVImageDetailViewControllerDelegate {
    std::vector<std::shared_ptr<ZVImageModel>> deleted;
    void deleteImage(const std::shared_ptr<ZVImageModel>& model) override {
        deleted.push_back(model);
    }
};

// Data source for select mode. It serves models by index, counts willCheckImage questions and
// answers each with allow, and logs each model's checked state at the moment checkImage is called.
struct Picker : ZVImageDetailViewDataSourceDelegate {
    Models models;
    bool allow = true;
    int asked = 0;
    std::vector<bool> checks;
    long countOfItems() override { return static_cast<long>(models.size()); }
    std::shared_ptr<ZVImageModel> imageModelForIndex(long i) override {
        return models[static_cast<std::size_t>(i)];
    }
    bool willCheckImage(const std::shared_ptr<ZVImageModel>&) override {
        ++asked;
        return allow;
    }
    void checkImage(const std::shared_ptr<ZVImageModel>& m) override {
        checks.push_back(m->isChecked());
    }
};

class ZVImageDetailViewControllerTest : public zvtest::ApiServerTest {
  protected:
    zvtest::NamedImages images;
    std::shared_ptr<zvtest::HostScreen> host = std::make_shared<zvtest::HostScreen>();
    ui::testing::TestWindow window{host};
    // The local file paths. bigUrl and smallUrl, declared after the constructor, are still members
    // initialised before its body runs, so the assignments made there stand.
    std::string big, small;

    ZVImageDetailViewControllerTest() {
        // Clears alerts and analytics counts left by earlier tests; several tests read the visible
        // alert, and one counts Pic_comment events.
        ui::testing::clearShownAlerts();
        kits::Analytics::shared().reset();
        zvtest::signInTestUser();
        window.runUntilIdle();
        const auto dir = home.path() / "Documents";
        std::filesystem::create_directories(dir);
        big = (dir / "big.png").string();
        small = (dir / "small.png").string();
        // Local files of 1500 × 1000 and 200 × 100, the same sizes served over HTTP below, so
        // local and network paths see matching pictures.
        gfx::Image::withColor(gfx::Color::fromRGB(0x4fc396), {1500, 1000}, 1)->writePng(big);
        gfx::Image::withColor(gfx::Color::fromRGB(0xe05a47), {200, 100}, 1)->writePng(small);
        // Every POST under /event/ gets a success reply, so view reports from event pictures are
        // answered.
        server.on("POST", "/event/", FixtureReply::json(R"({"status": 0})"));
        bigUrl = servePng("/big.png", 0x4fc396, {1500, 1000});
        smallUrl = servePng("/small.png", 0xe05a47, {200, 100});
    }
    std::string bigUrl, smallUrl;

    std::string servePng(const std::string& path, unsigned rgb, gfx::Size size) {
        // Encodes the solid PNG once and serves its bytes with an image content type; the returned
        // address is what the models load.
        const auto png = *gfx::Image::withColor(gfx::Color::fromRGB(rgb), size, 1)->pngData();
        server.on("GET", path,
                  FixtureReply::text(std::string(png.begin(), png.end()), "image/png"));
        return server.url(path);
    }
    // The photo view on screen once its picture has arrived.
    std::shared_ptr<VIPhotoView> loadedPhoto(ZVImageDetailViewController& browser) {
        // With no cell at the current index there is nothing to wait for, so nullptr is returned.
        auto cell = visibleCell(browser);
        if (!cell) return nullptr;
        auto photo = cell->imageView();
        // A positive minimum width means the picture arrived and was fitted. The wait's result is
        // not checked, so callers assert on the photo's sizes themselves.
        time.waitFor([&] { return photo->minSize().width > 0; });
        return photo;
    }
    ~ZVImageDetailViewControllerTest() override {
        // Runs queued background work to completion and settles the window before the account
        // reset, so no load finishes after it.
        foundation::DispatchQueue::global().drain();
        window.runUntilIdle();
        AccountManager::resetSharedAccountManagerForTesting();
    }

    std::shared_ptr<ZVImageModel> model(const std::string& url,
                                        std::optional<std::string> content = {},
                                        std::optional<std::int64_t> eventId = {}) {
        auto m = std::make_shared<ZVImageModel>();
        m->setImageUrl(url);
        m->setContent(std::move(content));
        m->setEventId(eventId);
        return m;
    }
    void present(const std::shared_ptr<ZVImageDetailViewController>& browser) {
        host->presentViewController(browser, false);
        window.runUntilIdle();
    }
    std::shared_ptr<ZVImageDetailCell> visibleCell(ZVImageDetailViewController& browser) {
        // Only the cell at currentIndexPath is returned; other loaded cells are ignored.
        auto cell = browser.collectionView()->cellForItemAtIndexPath(browser.currentIndexPath());
        return std::dynamic_pointer_cast<ZVImageDetailCell>(cell);
    }
    void pageTo(ZVImageDetailViewController& browser, long page) {
        auto cv = browser.collectionView();
        // Drags 200 points per step toward the target, then lets the scroll settle. The finger
        // moves left (dx −200) to go forward and right to go back, so going from row 2 to row 0
        // takes two drags.
        while (browser.currentIndexPath().row != page) {
            const double dx = browser.currentIndexPath().row < page ? -200 : 200;
            ASSERT_TRUE(window.drag({187 - dx / 2, 300}, {187 + dx / 2, 300}, 0.2));
            window.advance(1);
        }
    }
    void shoot(const std::string& name) {
        window.runUntilIdle();
        const auto path = zvtest::screenshotPath(home.path() / "shots", name);
        ASSERT_TRUE(ui::testing::screenshot(window.window(), path.string())) << path;
    }
};

TEST_F(ZVImageDetailViewControllerTest, ViewModePagesWithIndicatorAndCaption) {
    // Three models: a local file with a long caption, a small local file without one, and a bundle
    // image name.
    auto browser = ZVImageDetailViewController::initWithImageModels(
        {model(big, "第一张图片的说明文字，足够长可以换行显示在底部的渐变条里。"), model(small),
         model("share_qq")});
    browser->scrollToIndex(1);
    browser->scrollToIndex(7);  // out of range: ignored
    present(browser);
    EXPECT_EQ(browser->currentIndexPath().row, 1);
    // The indicator shows the one-based row over the count, so row 1 of 3 reads "2/3".
    EXPECT_EQ(browser->labelCurrentIndex()->text(), "2/3");
    // In view mode no check button is made.
    EXPECT_FALSE(browser->buttonCheck());
    EXPECT_TRUE(browser->prefersStatusBarHidden());
    pageTo(*browser, 0);
    EXPECT_EQ(browser->labelCurrentIndex()->text(), "1/3");
    auto cell = visibleCell(*browser);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->viewBottom()->isHidden());
    EXPECT_EQ(cell->labelContent()->text(),
              "第一张图片的说明文字，足够长可以换行显示在底部的渐变条里。");
    // The caption bar's bottom meets the bottom edge of the 667-high screen.
    EXPECT_DOUBLE_EQ(cell->viewBottom()->frame().maxY(), 667);
    shoot("image_browser_view.png");
    pageTo(*browser, 2);
    EXPECT_EQ(browser->labelCurrentIndex()->text(), "3/3");
}

TEST_F(ZVImageDetailViewControllerTest, ZoomsByDoubleTapAndPinchAndSingleTapCloses) {
    // A single network picture, so no page indicator is made.
    auto browser = ZVImageDetailViewController::initWithImageModels({model(bigUrl)});
    present(browser);
    EXPECT_FALSE(browser->labelCurrentIndex());
    auto photo = loadedPhoto(*browser);
    ASSERT_TRUE(photo);
    // 1500 × 1000 fitted to 375 wide: 250 high, zoomable up to its natural size.
    EXPECT_EQ(photo->minSize(), (gfx::Size{375, 250}));
    EXPECT_DOUBLE_EQ(photo->maximumZoomScale(), 4);
    ASSERT_TRUE(window.doubleTap(photo));
    window.advance(1);
    EXPECT_GT(photo->zoomScale(), 1);
    EXPECT_EQ(host->presentedViewController(), browser);  // half of a double tap does not close
    ASSERT_TRUE(window.doubleTap(photo));
    window.advance(1);
    EXPECT_DOUBLE_EQ(photo->zoomScale(), 1);
    // Pinches to scale 2 around a point near the screen centre.
    photo->magnify(2, {187, 333});
    window.advance(1);
    EXPECT_DOUBLE_EQ(photo->zoomScale(), 2);
    // At rest the zoomed picture is centred: 500 high in 667.
    EXPECT_DOUBLE_EQ(photo->contentOffset().y, -83.5);
    shoot("image_browser_zoomed.png");
    // Once the zoom has settled, a single tap closes the browser.
    ASSERT_TRUE(window.tap(photo));
    window.advance(1);
    EXPECT_FALSE(host->presentedViewController());
}

TEST_F(ZVImageDetailViewControllerTest, LongPressSavesThePictureToTheAlbum) {
    const auto album = home.path() / "Pictures";
    // Points the album at a folder inside the test home, so the saved file can be counted and read
    // back.
    setSetting("pictures_dir", album.string());
    auto browser = ZVImageDetailViewController::initWithImageModels({model(bigUrl)});
    present(browser);
    auto photo = loadedPhoto(*browser);
    ASSERT_TRUE(photo);
    ASSERT_TRUE(window.longPress(photo));
    auto sheet = window.visibleAlert();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->buttonTitles, (std::vector<std::string>{"保存图片", "取消"}));
    sheet->pressButton(0);
    ASSERT_TRUE(time.waitFor([&] { return window.viewWithText("保存图片成功") != nullptr; }));
    // Exactly one file is expected in the album after one save.
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(album),
                            std::filesystem::directory_iterator()),
              1);
    auto saved = gfx::Image::fromFile(std::filesystem::directory_iterator(album)->path().string());
    ASSERT_TRUE(saved);
    // Saved at the full 1500 × 1000, not at the 375 × 250 display size.
    EXPECT_EQ(saved->size(), (gfx::Size{1500, 1000}));

    // Nothing shown yet: no sheet.
    ui::testing::clearShownAlerts();
    // A photo view with no image at all; a long press on it must offer no sheet.
    auto empty = VIPhotoView::initWithFrame({0, 0, 375, 667}, std::nullopt);
    host->view()->addSubview(empty);
    window.longPress(empty);
    EXPECT_FALSE(window.visibleAlert());
}

TEST_F(ZVImageDetailViewControllerTest, SmallPicturesStillZoomALittle) {
    auto browser = ZVImageDetailViewController::initWithImageModels({model(smallUrl)});
    present(browser);
    auto photo = loadedPhoto(*browser);
    ASSERT_TRUE(photo);
    // The 200 × 100 picture is narrower than the screen, yet it still gets a maximum zoom of 1.1
    // rather than 1.
    EXPECT_DOUBLE_EQ(photo->maximumZoomScale(), 1.1);
    // A local picture is shown as it is, without zoom.
    auto local = ZVImageDetailViewController::initWithImageModels({model(big)});
    // The first browser is dismissed before the host presents the local one.
    browser->dismissViewController(false);
    present(local);
    auto localPhoto = visibleCell(*local)->imageView();
    EXPECT_TRUE(localPhoto->imageView()->image());
    EXPECT_DOUBLE_EQ(localPhoto->maximumZoomScale(), 1);
}

// Network addresses are http or https in any case; anything else is a
// bundle image or a file inside the home.
TEST_F(ZVImageDetailViewControllerTest, AddressesLoadFromTheNetworkOrTheBundleOrTheHomeOnly) {
    // Written to the system temp folder, outside the home, so that a real file at that path is
    // still refused.
    const std::string outside =
        (std::filesystem::temp_directory_path() / "zv-outside.png").string();
    gfx::Image::withColor(gfx::Color::red(), {10, 10}, 1)->writePng(outside);
    EXPECT_TRUE(VIPhotoView::localImage(big));
    EXPECT_TRUE(VIPhotoView::localImage("share_qq"));
    EXPECT_FALSE(VIPhotoView::localImage("no_such_image"));
    EXPECT_FALSE(VIPhotoView::localImage(outside));
    // A path that starts in the home but climbs out with .. to the same outside file must be
    // refused as well.
    EXPECT_FALSE(VIPhotoView::localImage(home.path().string() + "/Documents/../../" +
                                         std::filesystem::path(outside).filename().string()));
    std::filesystem::remove(outside);

    auto upper = servePng("/p.png", 0x00ff00, {30, 20});
    // Replaces the first four characters, the scheme, with HTTP to show that an upper-case scheme
    // still loads from the network.
    upper.replace(0, 4, "HTTP");
    auto photo = VIPhotoView::initWithFrame({0, 0, 375, 667}, std::nullopt);
    photo->updateImageUrl(upper, nullptr);
    ASSERT_TRUE(time.waitFor([&] { return photo->imageView()->image() != nullptr; }));
    EXPECT_EQ(photo->imageView()->image()->size(), (gfx::Size{30, 20}));

    // https goes to the network too (here nothing answers), never to a bundle name.
    auto secure = VIPhotoView::initWithFrame({0, 0, 375, 667}, std::nullopt);
    // The last path part matches a bundle image name, yet nothing may come from the bundle; only
    // the progress view appears.
    secure->updateImageUrl("https://127.0.0.1:1/share_qq", nullptr);
    EXPECT_FALSE(secure->imageView()->image());
    EXPECT_TRUE(secure->imageView()->viewWithTag(kZorCacheProgressViewTag));
}

TEST_F(ZVImageDetailViewControllerTest, EveryLayoutOfAnEventPictureReportsAView) {
    // Only the first model carries event id 501; the second has none and must send no reports.
    auto browser = ZVImageDetailViewController::initWithImageModels(
        {model(small, std::nullopt, 501), model(big)});
    present(browser);
    // Paging away and back lays out the first page a second time, which is why two addWatchedCount
    // requests are awaited.
    pageTo(*browser, 1);
    pageTo(*browser, 0);
    ASSERT_TRUE(
        time.waitFor([&] { return server.requests("/event/501/addWatchedCount").size() >= 2; }));
    // Every request under /event/ went to event 501, so the picture without an id reported
    // nothing.
    EXPECT_EQ(server.requests("/event/").size(), server.requests("/event/501/").size());
}

TEST_F(ZVImageDetailViewControllerTest, DeleteModeBroadcastsAndRemovesThenClosesOnTheLast) {
    auto observer = std::make_shared<DeleteObserver>();
    // Deletions reach the observer only through this bus registration, so it is registered before
    // and unregistered at the end.
    zvbus::registerObserver<ZVImageDetailViewControllerDelegate>(observer);
    auto a = model(big, std::nullopt, 1), b = model(small, std::nullopt, 2),
         c = model("share_qq", std::nullopt, 3);
    // Type 3 with no respond delegate; this test treats it as delete mode.
    auto browser = ZVImageDetailViewController::initWithImageModels({a, b, c}, 3, {});
    browser->scrollToIndex(1);
    present(browser);
    auto remove = [&] {
        // The delete control is found as the button that has an image and whose frame starts at y
        // 20.
        ASSERT_TRUE(window.tap(window.findView<ui::Button>(
            [](ui::Button& btn) { return btn.currentImage() && btn.frame().minY() == 20; })));
        auto alert = window.visibleAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title, "确定要删除这张照片？");
        EXPECT_EQ(alert->buttonTitles, (std::vector<std::string>{"取消", "确定"}));
        // Button index 1 is the confirm title from the list checked above.
        ASSERT_TRUE(window.pressAlertButton(1));
        window.advance(1);
    };
    shoot("image_browser_delete.png");
    remove();
    ASSERT_EQ(observer->deleted.size(), 1u);
    EXPECT_EQ(observer->deleted[0], b);
    // b, shown on page 1, is removed from the data, and a and c keep their order.
    EXPECT_EQ(browser->datas(), (Models{a, c}));
    EXPECT_EQ(browser->labelCurrentIndex()->text(), "2/3");  // until the next scroll
    pageTo(*browser, 0);
    EXPECT_EQ(browser->labelCurrentIndex()->text(), "1/2");
    remove();
    ASSERT_EQ(browser->datas().size(), 1u);
    // With one picture left the browser stays up; the next removal empties it and closes it.
    EXPECT_EQ(host->presentedViewController(), browser);
    remove();
    EXPECT_EQ(observer->deleted.size(), 3u);
    EXPECT_FALSE(host->presentedViewController());
    zvbus::unregisterObserver<ZVImageDetailViewControllerDelegate>(observer.get());
}

TEST_F(ZVImageDetailViewControllerTest, DeletingOnTheLastPageShowsThePageBeforeIt) {
    auto observer = std::make_shared<DeleteObserver>();
    zvbus::registerObserver<ZVImageDetailViewControllerDelegate>(observer);
    auto a = model(big, std::nullopt, 1), b = model(small, std::nullopt, 2),
         c = model("share_qq", std::nullopt, 3);
    auto browser = ZVImageDetailViewController::initWithImageModels({a, b, c}, 3, {});
    browser->scrollToIndex(2);
    present(browser);
    browser->setCurrentIndexPath({0, 3});  // no such page: refused
    EXPECT_EQ(browser->currentIndexPath().row, 2);

    struct Step {
        std::shared_ptr<ZVImageModel> deleted;
        long page;  // the one left on screen
        Models left;
        bool indicator;
    };
    // Starting on page 2 of three, deleting c leaves page 1 showing b with "2/2". Then deleting b
    // leaves only a on page 0 with the indicator hidden.
    const Step steps[] = {{c, 1, {a, b}, true}, {b, 0, {a}, false}};
    for (const auto& step : steps) {
        browser->deleteAction();
        ASSERT_TRUE(window.pressAlertButton(1));
        window.advance(1);
        EXPECT_EQ(observer->deleted.back(), step.deleted);
        EXPECT_EQ(browser->datas(), step.left);
        // The offset follows the content back: a page that is there, not a black one.
        EXPECT_EQ(browser->currentIndexPath().row, step.page);
        // The offset is a whole number of 375-wide pages: 375 for page 1, 0 for page 0.
        EXPECT_DOUBLE_EQ(browser->collectionView()->contentOffset().x, 375.0 * step.page);
        auto cell = visibleCell(*browser);
        ASSERT_TRUE(cell) << "page " << step.page;
        EXPECT_FALSE(cell->isHidden());
        EXPECT_EQ(!browser->labelCurrentIndex()->isHidden(), step.indicator);
        if (step.indicator) {
            EXPECT_EQ(browser->labelCurrentIndex()->text(), "2/2");
        }
    }
    shoot("image_browser_after_deleting_the_last_page.png");
    EXPECT_EQ(observer->deleted.size(), 2u);
    zvbus::unregisterObserver<ZVImageDetailViewControllerDelegate>(observer.get());
}

TEST_F(ZVImageDetailViewControllerTest, SelectModeAsksTheDataSourceBeforeEveryToggle) {
    auto picker = std::make_shared<Picker>();
    auto one = std::make_shared<ZVImageModel>();
    one->setOriginalImage(gfx::Image::withColor(gfx::Color::fromRGB(0x3366cc), {300, 400}, 1));
    auto two = std::make_shared<ZVImageModel>();
    two->setOriginalImage(gfx::Image::withColor(gfx::Color::fromRGB(0xcc9933), {400, 300}, 1));
    two->setIsChecked(true);
    picker->models = {one, two};
    // Type 4 with no models of its own; the picker supplies both pictures by index.
    auto browser = ZVImageDetailViewController::initWithImageDetailType(4);
    browser->setDataSourceDelegate(picker);
    present(browser);
    auto check = browser->buttonCheck();
    ASSERT_TRUE(check);
    EXPECT_EQ(check->currentImage(), gfx::Image::named("pic_select"));
    // The tap asks the picker first. Because allow is true, the first picture becomes checked and
    // checkImage sees the new state once.
    ASSERT_TRUE(window.tap(check));
    EXPECT_TRUE(one->isChecked());
    EXPECT_EQ(check->currentImage(), gfx::Image::named("pic_selected"));
    EXPECT_EQ(picker->checks, (std::vector<bool>{true}));
    shoot("image_browser_select.png");

    // From here the picker refuses. A tap on the already checked second picture is asked about,
    // but it changes nothing and makes no further checkImage call.
    picker->allow = false;
    pageTo(*browser, 1);
    EXPECT_EQ(check->currentImage(), gfx::Image::named("pic_selected"));
    ASSERT_TRUE(window.tap(check));
    EXPECT_TRUE(two->isChecked());
    EXPECT_EQ(picker->asked, 2);
    EXPECT_EQ(picker->checks.size(), 1u);
}

TEST_F(ZVImageDetailViewControllerTest, CommentModeRepliesOnceAndSendsTheLikeTotalOnClose) {
    auto respond = std::make_shared<Respond>();
    std::shared_ptr<ZVMessage> message = std::make_shared<ZVNormalMessage>();
    auto m = model(big, "收到的图片");
    m->setMessage(message);
    // Type 2 with the respond delegate; this test treats it as comment mode.
    auto browser = ZVImageDetailViewController::initWithImageModels({m}, 2, respond);
    present(browser);
    ASSERT_TRUE(window.viewWithText("评论"));
    auto like = window.findView<ui::Button>(
        [](ui::Button& b) { return b.currentImage() == gfx::Image::named("browsepic_like"); });
    ASSERT_TRUE(like);
    // Five taps 0.05 seconds apart add up locally, and the delegate hears nothing until the
    // browser closes.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(window.tap(like));
        window.advance(0.05);
    }
    EXPECT_EQ(browser->likeCount(), 5);
    window.advance(0.5);
    shoot("image_browser_comment_like.png");

    ASSERT_TRUE(window.tapText("评论"));
    window.advance(0.5);
    ASSERT_TRUE(browser->textInputView());
    ASSERT_TRUE(window.typeText("好看"));
    shoot("text_input_overlay.png");
    browser->textInputView()->finishAction();
    window.advance(0.5);
    ASSERT_EQ(respond->texts.size(), 1u);
    EXPECT_EQ(respond->texts[0].first, "好看");
    EXPECT_EQ(respond->texts[0].second, message);
    EXPECT_EQ(kits::Analytics::shared().count("Pic_comment"), 1u);

    // Once the message is marked as answered, tapping the comment button shows an alert instead of
    // the input view.
    message->hasRespond = true;
    ASSERT_TRUE(window.tapText("评论"));
    auto alert = window.visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "提示");
    EXPECT_EQ(alert->message, "已经回复过了");
    EXPECT_EQ(alert->buttonTitles, (std::vector<std::string>{"好的"}));
    ASSERT_TRUE(window.pressAlertButton(0));

    EXPECT_TRUE(respond->likes.empty());
    browser->dismissViewController(false);
    window.runUntilIdle();
    // Closing sends the total once, here 5, and resets the count to 0, so a later close without
    // new likes sends nothing.
    EXPECT_EQ(respond->likes, (std::vector<std::int64_t>{5}));
    EXPECT_EQ(browser->likeCount(), 0);

    // Closing again without a like sends nothing.
    present(browser);
    browser->dismissViewController(false);
    window.runUntilIdle();
    EXPECT_EQ(respond->likes.size(), 1u);
}

TEST_F(ZVImageDetailViewControllerTest, ZoomTransitionPresentsAndClosesAnimated) {
    auto thumb = std::make_shared<ui::ImageView>(gfx::Rect{20, 100, 80, 80});
    thumb->setImage(gfx::Image::fromFile(small));
    thumb->setContentMode(ui::ContentMode::ScaleAspectFit);
    auto transition = std::make_shared<ZVImageDetailTransitioningDelegate>(thumb);
    auto browser = ZVImageDetailViewController::initWithImageModels({model(small)});
    browser->setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
    browser->setTransitioningDelegate(transition);
    host->presentViewController(browser, true);
    window.advance(0.15);
    EXPECT_TRUE(thumb->superview());  // the snapshot on its way
    window.advance(0.5);
    EXPECT_FALSE(thumb->superview());
    EXPECT_EQ(thumb->frame(), (gfx::Rect{20, 100, 80, 80}));
    ASSERT_TRUE(browser->view()->window());
    // The hide-image notification closes the browser with the zoom transition, which brings the
    // thumbnail back into the transition view.
    foundation::NotificationCenter::defaultCenter().post(kZVImageDetailHiddenImageNotification);
    window.advance(0.15);
    EXPECT_TRUE(thumb->superview());
    window.advance(0.5);
    EXPECT_FALSE(host->presentedViewController());
}

// The messaging core holds calls back while the browser shows, and gets the
// hold back on every way out.
TEST_F(ZVImageDetailViewControllerTest, HoldsBackCallsWhileOnScreen) {
    auto& core = ZVMessageManager::sharedInstance();
    // Reads the messaging core's hold counter; each on-screen browser raises it by one.
    auto count = [&] { return core.voiceForbitCount(); };
    const auto before = count();
    auto browser = ZVImageDetailViewController::initWithImageModels({model(small)});
    present(browser);
    EXPECT_EQ(count(), before + 1);
    foundation::NotificationCenter::defaultCenter().post(kZVImageDetailHiddenImageNotification);
    window.runUntilIdle();
    EXPECT_EQ(count(), before);
    {
        auto dropped = ZVImageDetailViewController::initWithImageModels({model(small)});
        present(dropped);
        EXPECT_EQ(count(), before + 1);
        // Called twice, yet the count drops by only one, so repeated disappearance calls cannot
        // release a hold twice.
        dropped->viewWillDisappear(false);
        dropped->viewWillDisappear(false);
        EXPECT_EQ(count(), before);
    }
    {
        // Torn down without disappearing (its window went away).
        auto lost = ZVImageDetailViewController::initWithImageModels({model(small)});
        // Appears but never disappears. Leaving the scope drops the last reference, and the count
        // must be back to its starting value afterwards.
        lost->viewWillAppear(false);
        EXPECT_EQ(count(), before + 1);
    }
    EXPECT_EQ(count(), before);
}

}  // namespace
