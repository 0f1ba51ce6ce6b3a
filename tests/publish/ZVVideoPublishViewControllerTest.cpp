/*
 * Tests drive the video publish screen pushed onto a modally presented navigation stack, over a
 * fresh draft store and a fixture server that receives uploads and posts. The fixture resets the
 * shared remix manager around each test, builds a 160×120 two-second silent video, and clears any
 * link or price panels left on the application's windows. `open` waits for `isCoverReady` before
 * returning the screen, and `stored` reads a draft back through the manager, so each check sees
 * what was saved rather than what is held in memory. The tests cover where the cover comes from,
 * the description's limit, how price and link answers show and persist, the missing-cover alert,
 * publish running only once, album writes, saving a draft, and replacing the cover with a chosen
 * frame.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "camera/ZVRemix.h"
#include "camera/ZVRemixManager.h"
#include "camera/ZVVideoItem.h"
#include "paid/ZVAddPriceView.h"
#include "paid/ZVPriceSelectView.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/SavedPhotosAlbum.h"
#include "platform/ui/TextView.h"
#include "platform/ui/render/Screenshot.h"
#include "publish/ZVAddLinkView.h"
#include "publish/ZVSelectVideoPicViewController.h"
#include "publish/ZVVideoPublishViewController.h"
#include "tests/publish/PublishShellSupport.h"
#include "tests/support/MediaFixtures.h"

namespace {

namespace fs = std::filesystem;

// The screen pushed onto a modally presented recording stack over the shell, a fresh user's
// draft store, and the fixture server behind the post pipeline.
class VideoPublishTest : public zvtest::PublishShellTest {
  protected:
    // The shared manager is reset before any draft is made, so drafts from an earlier test cannot
    // be found by id here.
    VideoPublishTest() {
        ZVRemixManager::resetSharedInstanceForTesting();
        video = zvtest::makeVideo(home.path() / "export.mp4",
                                  {.width = 160, .height = 120, .seconds = 2, .withAudio = false});
    }
    // The link and price panels can sit directly on a window, outside the stack that is dismissed,
    // so they are removed here so that the next test starts without them.
    ~VideoPublishTest() override {
        for (const auto& w : ui::Application::shared().windows())
            for (const auto& v : w->subviews())
                if (std::dynamic_pointer_cast<ZVAddLinkView>(v) ||
                    std::dynamic_pointer_cast<ZVAddPriceView>(v))
                    v->removeFromSuperview();
        ZVRemixManager::resetSharedInstanceForTesting();
    }

    // The draft is saved once at creation, so `stored` can later look it up by its id.
    std::shared_ptr<ZVRemix> newDraft() {
        auto remix = std::make_shared<ZVRemix>();
        remix->updateRemixDraft();
        return remix;
    }
    // The lambda writes into a local by reference and the value is read right after the call, so
    // this relies on the query answering before it returns; the result stays null otherwise.
    std::shared_ptr<ZVRemix> stored(const ZVRemix& remix) {
        std::shared_ptr<ZVRemix> found;
        ZVRemixManager::sharedInstance().queryRemixDraftById(*remix.draftId(),
                                                             [&](auto r) { found = r; });
        return found;
    }
    // A PlainScreen root sits under the publish screen, so the publish screen is not the stack's
    // first controller. The readiness wait is an EXPECT, so a slow cover is reported but the
    // screen is still returned.
    std::shared_ptr<ZVVideoPublishViewController> open(const std::shared_ptr<ZVRemix>& remix) {
        auto screen = std::make_shared<ZVVideoPublishViewController>(video.string(), remix);
        stack =
            std::make_shared<ZVBaseNavigationController>(std::make_shared<zvtest::PlainScreen>());
        shell->presentViewController(stack, false);
        stack->pushViewController(screen, false);
        window.runUntilIdle();
        EXPECT_TRUE(time.waitFor([&] { return screen->isCoverReady(); }));
        window.runUntilIdle();
        return screen;
    }
    // Counts the files in the saved-photos album directory, which is how the tests see album
    // writes.
    std::size_t albumFiles() const {
        return foundation::FileManager::contentsOfDirectory(ui::SavedPhotosAlbum::directory())
            .size();
    }
    void shoot(const std::string& name) {
        window.runUntilIdle();
        const auto path = zvtest::screenshotPath(home.path() / "shots", name);
        ASSERT_TRUE(ui::testing::screenshot(window.window(), path.string())) << path;
    }

    fs::path video;
    std::shared_ptr<ZVBaseNavigationController> stack;
};

TEST_F(VideoPublishTest, TheCoverComesFromTheDraftOrTheFirstFrame) {
    auto fresh = newDraft();
    auto screen = open(fresh);
    // The cover is written into the draft's media directory; both sides are normalised so `..` or
    // doubled separators do not break the comparison.
    const fs::path cover = screen->coverFilePath();
    EXPECT_EQ(cover.lexically_normal(),
              (fs::path(fresh->mediaDirectory()) / cover.filename()).lexically_normal());
    EXPECT_EQ(cover.extension(), ".jpg");
    ASSERT_TRUE(fs::exists(cover));
    EXPECT_TRUE(gfx::Image::fromFile(cover.string()));
    // A ready cover shows the extracted frame, not the placeholder image.
    EXPECT_NE(screen->coverImageView()->image(), gfx::Image::named("pic_placeholder"));
    EXPECT_EQ(screen->labelCharCount()->text(), "0/100");
    EXPECT_EQ(screen->labelPlaceholder()->text(), "添加文字描述");
    // The first stack is dismissed so that the second `open` can present a new one over the shell.
    shell->dismissViewController(false);
    window.runUntilIdle();

    auto titled = newDraft();
    titled->setTitle("周末的海边");
    // Pointing the new draft at the existing file checks that a cover already on the draft is kept
    // as it is.
    titled->setCoverPath(cover.string());
    auto again = open(titled);
    EXPECT_EQ(again->coverFilePath(), cover.string());
    EXPECT_EQ(again->textView()->text(), "周末的海边");
    EXPECT_EQ(again->labelPlaceholder()->text(), "");
    // The title is five characters, so the count reads 5 rather than the 15 bytes of its UTF-8
    // form.
    EXPECT_EQ(again->labelCharCount()->text(), "5/100");
}

TEST_F(VideoPublishTest, TheDescriptionKeepsAHundredUnitsAndReturnOnlyClosesTheKeyboard) {
    auto screen = open(newDraft());
    ASSERT_TRUE(window.tap(screen->textView()));
    auto* input = dynamic_cast<ui::TextInput*>(window.firstResponder().get());
    ASSERT_TRUE(input);
    // 150 characters are offered at once and only the first 100 are kept.
    input->insertText(std::string(150, 'a'));
    window.runUntilIdle();
    EXPECT_EQ(screen->textView()->text(), std::string(100, 'a'));
    EXPECT_EQ(screen->labelCharCount()->text(), "100/100");
    const gfx::Rect box = screen->textEditSpace()->bounds();
    // The counter is pinned 9 points in from the bottom-right corner of the edit box.
    EXPECT_DOUBLE_EQ(screen->labelCharCount()->frame().maxX(), box.maxX() - 9);
    EXPECT_DOUBLE_EQ(screen->labelCharCount()->frame().maxY(), box.maxY() - 9);

    screen->textView()->setText("hi");
    // Return leaves "hi" with no line break added and only gives up the keyboard.
    ASSERT_TRUE(window.pressReturn());
    EXPECT_EQ(screen->textView()->text(), "hi");
    EXPECT_FALSE(screen->textView()->isFirstResponder());
}

TEST_F(VideoPublishTest, PriceAndLinkAnswersShowOnTheButtonsAndAreSavedAtOnce) {
    auto draft = newDraft();
    auto screen = open(draft);
    EXPECT_EQ(screen->buttonAddPrice()->currentTitle(), "解锁设定");
    ASSERT_TRUE(window.tap(screen->buttonAddPrice()));
    ASSERT_TRUE(screen->addPriceView());
    EXPECT_TRUE(ui::testing::isVisible(*screen->addPriceView()->finishButton()));

    struct Case {
        long long price;
        std::string title;
        bool selected, icon;
    };
    // Price 0 shows the free title, selected, with no bean icon; 500 shows the amount followed by
    // five spaces, with the icon; −1 puts back the default title, unselected. Each answer is saved
    // to the draft at once.
    for (const Case& c : {Case{0, "免费", true, false}, Case{500, "500     ", true, true},
                          Case{-1, "解锁设定", false, false}}) {
        SCOPED_TRACE(c.price);
        // The panel's delegate method is called directly, and this overload takes a price.
        screen->addLink(*screen->addPriceView(), c.price);
        EXPECT_EQ(screen->buttonAddPrice()->currentTitle(), c.title);
        EXPECT_EQ(screen->buttonAddPrice()->isSelected(), c.selected);
        EXPECT_EQ(screen->imageViewBean()->isHidden(), !c.icon);
        EXPECT_EQ(stored(*draft)->price(), c.price);
    }
    // Through the panel itself: open the menu, choose 1000, confirm.
    auto picker = screen->addPriceView()->priceSelectView();
    // Tapping the count label opens the menu; the fourth row is expected to be 1000.
    ASSERT_TRUE(window.tap(picker->labelCount()));
    ASSERT_TRUE(window.tap(picker->rows()[3]));
    ASSERT_TRUE(window.tap(screen->addPriceView()->finishButton()));
    EXPECT_EQ(stored(*draft)->price(), 1000);
    // Confirming takes the panel off screen as well as saving the price.
    EXPECT_FALSE(screen->addPriceView()->superview());

    ASSERT_TRUE(window.tap(screen->buttonAddLink()));
    ASSERT_TRUE(screen->addLinkView());
    screen->addLinkView()->textFieldLinkName()->setText("夏日小店");
    screen->addLinkView()->textFieldLinkUrl()->setText("shop.example/summer");
    ASSERT_TRUE(window.tap(screen->addLinkView()->finishButton()));
    EXPECT_TRUE(screen->buttonAddLink()->isSelected());
    EXPECT_EQ(screen->buttonAddLink()->currentTitle(), "夏日小店");
    EXPECT_EQ(stored(*draft)->outsideLink(), "http://shop.example/summer");
    EXPECT_EQ(stored(*draft)->outsideLinkDesc(), "夏日小店");
    const auto image = screen->buttonAddLink()->currentImage();
    ASSERT_TRUE(image);
    // The button is sized to fit its content: the image width plus the title's fitted width plus
    // 29 points.
    EXPECT_DOUBLE_EQ(screen->buttonAddLink()->frame().width(),
                     image->size().width +
                         screen->buttonAddLink()->titleLabel()->sizeThatFits({1000, 27}).width +
                         29);
    window.advance(1);
    shoot("video-publish.png");

    // An empty name and address clear the link and reset the button.
    screen->addLink(*screen->addLinkView(), "", "");
    EXPECT_FALSE(screen->buttonAddLink()->isSelected());
    EXPECT_EQ(screen->buttonAddLink()->currentTitle(), "添加链接");
    // `value_or` accepts either an absent link or an empty one.
    EXPECT_EQ(stored(*draft)->outsideLink().value_or(""), "");
}

TEST_F(VideoPublishTest, AMissingCoverAsksForOneThenThePostGoesOutOnce) {
    auto draft = newDraft();
    draft->videos().push_back(std::make_shared<ZVVideoItem>());  // recorded clips: album writes
    // The cover path names a file that does not exist, which is what triggers the alert on
    // publish.
    draft->setCoverPath((home.path() / "gone.jpg").string());
    draft->setOutsideLink("http://a.example");
    draft->setOutsideLinkDesc("看看");
    draft->setPrice(500);
    auto screen = open(draft);
    ASSERT_TRUE(window.tap(screen->textView()));
    ASSERT_TRUE(window.typeText("海风"));

    // The first press stops at the alert, and nothing reaches the post endpoint.
    ASSERT_TRUE(window.tapText("发布"));
    ASSERT_TRUE(window.visibleAlert());
    EXPECT_EQ(window.visibleAlert()->message, "请给视频设置封面");
    EXPECT_EQ(window.visibleAlert()->buttonTitles, (std::vector<std::string>{"取消", "选择封面"}));
    EXPECT_TRUE(server.requests("/post").empty());
    // The album write still happens on this press, even though the post was held back by the
    // alert.
    ASSERT_TRUE(time.waitFor([&] { return albumFiles() == 1; }));
    // Button 1 is the choose-cover button, which presents the chooser over the publish screen.
    ASSERT_TRUE(window.pressAlertButton(1));
    window.advance(1);
    auto chooser = std::dynamic_pointer_cast<ZVSelectVideoPicViewController>(
        screen->presentedViewController());
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(
        time.waitFor([&] { return chooser->currentLoadPicIndex() == chooser->picCount(); }));
    ASSERT_TRUE(window.tap(chooser->finishButton()));
    ASSERT_TRUE(time.waitFor([&] {
        window.advance(0.1);
        // The dismissal animates only while the window is advanced, so each poll advances it a
        // little.
        return !screen->presentedViewController() && fs::exists(screen->coverFilePath());
    }));
    // The chosen frame is written to the draft's original cover path, not to a new file.
    EXPECT_EQ(screen->coverFilePath(), (home.path() / "gone.jpg").string());

    // Collects every notification posted under this name from here on.
    zvtest::NotificationLog published("NotificationVideoPublish");
    ASSERT_TRUE(window.tapText("发布"));
    // A 30-second limit covers both uploads that run before the post request.
    ASSERT_TRUE(time.waitFor([&] { return !server.requests("/post").empty(); }, 30));
    window.advance(1);
    ASSERT_EQ(published.received.size(), 1u);
    EXPECT_EQ(published.received[0].userInfo.integerValue("channel_id"), kChannel);
    // After posting, the shell switches to tab 1 and dismisses the whole recording stack.
    EXPECT_EQ(shell->selectedIndex(), 1u);
    EXPECT_FALSE(shell->presentedViewController());
    // Exactly one cover image and one video were uploaded before the post.
    EXPECT_EQ(imageBucket.objectCount(), 1u);
    EXPECT_EQ(videoBucket.objectCount(), 1u);
    const auto form = server.requests("/post").back().form;
    EXPECT_EQ(form.at("channelId"), std::to_string(kChannel));
    // The duration is sent in milliseconds: two seconds gives 2000.
    EXPECT_EQ(form.at("resourceDuration"), "2000");
    EXPECT_EQ(form.at("content"), "海风");
    EXPECT_EQ(form.at("outsideLink"), "http://a.example");
    EXPECT_EQ(form.at("outsideLinkDesc"), "看看");
    EXPECT_EQ(form.at("price"), "500");
    ASSERT_TRUE(time.waitFor([&] { return albumFiles() == 2; }));  // written on each press

    // Queues are drained and time is run until idle, so any delayed work from this call would show
    // up in the counts below.
    screen->onCommit();  // a second press does nothing
    window.advance(1);
    foundation::DispatchQueue::global().drain();
    time.runUntilIdle();
    EXPECT_EQ(server.requests("/post").size(), 1u);
    EXPECT_EQ(published.received.size(), 1u);
    EXPECT_EQ(albumFiles(), 2u);
}

// A new draft has no recorded clips, so publishing it must leave the album empty even after every
// queue is drained.
TEST_F(VideoPublishTest, ADraftWithoutClipsNeverGoesToTheAlbum) {
    auto screen = open(newDraft());
    ASSERT_TRUE(window.tapText("发布"));
    ASSERT_TRUE(time.waitFor([&] { return !server.requests("/post").empty(); }, 30));
    window.advance(1);
    foundation::DispatchQueue::global().drain();
    time.runUntilIdle();
    EXPECT_EQ(albumFiles(), 0u);
}

TEST_F(VideoPublishTest, SavingTheDraftOnceThenLeaving) {
    auto draft = newDraft();
    auto screen = open(draft);
    ASSERT_TRUE(window.tap(screen->textView()));
    ASSERT_TRUE(window.typeText("草稿一"));
    // The first tap saves the draft with status 1 and the typed title, then turns the button into
    // an exit button.
    ASSERT_TRUE(window.tap(screen->btnDraft()));
    auto saved = stored(*draft);
    EXPECT_EQ(saved->status(), 1);
    EXPECT_EQ(saved->title(), "草稿一");
    EXPECT_EQ(saved->coverPath(), screen->coverFilePath());
    auto hud = ui::ProgressHUD::HUDForView(screen->coverImageView());
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->labelText(), "保存成功");
    EXPECT_EQ(screen->btnDraft()->currentTitle(), "退出");
    // The success HUD stays for half a second and then fades; one extra hundredth of a second is
    // added past the fade.
    window.advance(0.5 + ui::ProgressHUD::kFadeDuration + 0.01);
    EXPECT_FALSE(ui::ProgressHUD::HUDForView(screen->coverImageView()));

    // The text changes after the save, and the second tap only leaves, so the stored title stays
    // as it was at the first save.
    screen->textView()->setText("改过");
    ASSERT_TRUE(window.tap(screen->btnDraft()));
    window.advance(1);
    EXPECT_FALSE(shell->presentedViewController());
    EXPECT_EQ(stored(*draft)->title(), "草稿一");
    EXPECT_TRUE(server.requests("/post").empty());
}

TEST_F(VideoPublishTest, AChosenFrameReplacesTheCoverInPlaceOrLeavesItWhole) {
    auto screen = open(newDraft());
    const std::string cover = screen->coverFilePath();
    const auto before = foundation::FileManager::readFile(cover);
    const auto shown = screen->coverImageView()->image();

    // Back: nothing changes.
    screen->onCoverImageClick();
    window.advance(1);
    auto chooser = std::dynamic_pointer_cast<ZVSelectVideoPicViewController>(
        screen->presentedViewController());
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(window.tap(chooser->backButton()));
    window.advance(1);
    EXPECT_EQ(screen->coverImageView()->image(), shown);
    EXPECT_EQ(foundation::FileManager::readFile(cover), before);

    // A chosen file that is gone by the hand-off: the old cover file and picture stay.
    auto other = gfx::Image::fromFile(zvtest::makeJpeg(home.path() / "other.jpg").string());
    // The delegate callback is called directly with a path that was never created.
    screen->onFinish(*chooser, (home.path() / "vanished.jpg").string(), other);
    EXPECT_EQ(screen->coverImageView()->image(), shown);
    EXPECT_EQ(foundation::FileManager::readFile(cover), before);

    // A chosen frame takes the cover's path.
    const fs::path chosen = home.path() / "chosen.jpg";
    fs::copy_file(home.path() / "other.jpg", chosen);
    // The chosen file is moved onto the cover path: the cover's bytes match the source, the path
    // is kept, and the chosen file is gone.
    screen->onFinish(*chooser, chosen.string(), other);
    EXPECT_EQ(screen->coverFilePath(), cover);
    EXPECT_EQ(screen->coverImageView()->image(), other);
    EXPECT_EQ(foundation::FileManager::readFile(cover),
              foundation::FileManager::readFile(home.path() / "other.jpg"));
    EXPECT_FALSE(fs::exists(chosen));
}

}  // namespace
