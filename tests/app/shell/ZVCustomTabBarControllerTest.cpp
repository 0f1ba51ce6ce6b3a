#include <gtest/gtest.h>

#include "app/ZVBaseViewController.h"
#include "feed/screens/ZVChannelListViewController.h"
#include "feed/screens/ZVChannelViewController.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ButtonBadge.h"
#include "platform/ui/render/Screenshot.h"
#include "tests/app/shell/ShellTestSupport.h"

namespace {

using zvtest::NotificationLog;
using zvtest::ShellTest;

void expectFrame(const gfx::Rect& actual, const gfx::Rect& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 0.001);
    EXPECT_NEAR(actual.y(), expected.y(), 0.001);
    EXPECT_NEAR(actual.width(), expected.width(), 0.001);
    EXPECT_NEAR(actual.height(), expected.height(), 0.001);
}

// Events other than failed requests: the grids behind the tabs load as they
// show, and an answer may land while a test counts.
std::size_t eventsBesidesHttpErrors() {
    std::size_t n = 0;
    for (const auto& e : kits::Analytics::shared().events()) n += e.id != "http_error";
    return n;
}

bool badgeShown(const ZVCustomTabBarController& shell, std::size_t tab) {
    auto badge = ui::ButtonBadge::of(*shell.tabButton(tab));
    return badge && badge->isShown();
}

TEST_F(ShellTest, FooterHasFourSquareTabButtonsAroundTheCentreSlot) {
    expectFrame(shell->footerView()->frame(), {0, 618, 375, 49});
    const double g = (375 - 4 * 49 - 60) / 6.0;
    const double xs[] = {g, 49 + 2 * g, 2 * 49 + 4 * g + 60, 3 * 49 + 5 * g + 60};
    for (std::size_t i = 0; i < 4; ++i)
        expectFrame(shell->tabButton(i)->frame(), {xs[i], 0, 49, 49});
    expectFrame(shell->buttonNew()->frame(), {157.5, 667 - 66.5 - 5, 60, 66.5});
    EXPECT_TRUE(shell->tabBar()->isHidden());
    EXPECT_TRUE(shell->tabButton(0)->isSelected());
    // The widened touch area reaches into the gap beside a button.
    auto first = shell->tabButton(0);
    EXPECT_TRUE(window.tapAt({first->frame().x() - g + 2, 618 + 20}));
}

TEST_F(ShellTest, TabsSwitchOnTouchDownAndCountTheirEvents) {
    // A finger that comes down on a tab and leaves it still selects it.
    ASSERT_TRUE(window.drag({shell->tabButton(1)->frame().x() + 24, 640}, {180, 300}));
    EXPECT_EQ(shell->selectedIndex(), 1u);
    EXPECT_TRUE(shell->tabButton(1)->isSelected());
    EXPECT_FALSE(shell->tabButton(0)->isSelected());

    ASSERT_TRUE(window.tap(shell->tabButton(2)));
    ASSERT_TRUE(window.tap(shell->tabButton(3)));
    ASSERT_TRUE(window.tap(shell->tabButton(0)));
    EXPECT_EQ(shell->selectedIndex(), 0u);
    auto& analytics = kits::Analytics::shared();
    EXPECT_EQ(analytics.count("channel_in"), 1u);
    EXPECT_EQ(analytics.count("homepage_in"), 1u);
    EXPECT_EQ(analytics.count("Page_personal"), 1u);  // the personal centre's page view
    EXPECT_EQ(eventsBesidesHttpErrors(), 3u);
    EXPECT_EQ(window.visibleViewController()->title(), "广场");
}

TEST_F(ShellTest, TouchingTheSelectedTabAsksItsListsToScrollToTheTop) {
    NotificationLog scrolls("ScrollToTop");
    ASSERT_TRUE(window.tap(shell->tabButton(2)));
    EXPECT_TRUE(scrolls.received.empty());
    ASSERT_TRUE(window.tap(shell->tabButton(2)));
    ASSERT_EQ(scrolls.received.size(), 1u);
    EXPECT_EQ(scrolls.received[0].userInfo.integerValue("index"), 2);
    EXPECT_EQ(shell->selectedIndex(), 2u);
    EXPECT_EQ(eventsBesidesHttpErrors(), 0u);
}

TEST_F(ShellTest, ChannelBadgeShowsADotUnlessTheChannelTabIsSelected) {
    auto& center = foundation::NotificationCenter::defaultCenter();
    struct Case {
        std::size_t selected;
        foundation::UserInfo info;
        bool dot;
    };
    const Case cases[] = {
        {0, {{"count", 1}}, true},   {0, {{"count", 0}}, false}, {0, {{"count", -3}}, false},
        {0, {{"count", "2"}}, true}, {1, {{"count", 1}}, false},
    };
    for (const auto& c : cases) {
        shell->setSelectedIndex(c.selected);
        center.post("ShowChannelBadge", {}, c.info);
        EXPECT_EQ(badgeShown(*shell, 1), c.dot) << "selected " << c.selected;
    }
    // Without user information nothing changes; selecting the tab clears the dot.
    shell->setSelectedIndex(0);
    center.post("ShowChannelBadge", {}, {{"count", 1}});
    center.post("ShowChannelBadge");
    EXPECT_TRUE(badgeShown(*shell, 1));
    ASSERT_TRUE(window.tap(shell->tabButton(1)));
    EXPECT_FALSE(badgeShown(*shell, 1));
}

TEST_F(ShellTest, PublishChoicesSitOnTheirArc) {
    ASSERT_EQ(gfx::Image::named("tab_new_voice")->size(), (gfx::Size{64, 64}));
    ASSERT_EQ(gfx::Image::named("tab_new_video")->size(), (gfx::Size{80, 80}));
    struct Case {
        int tag;
        const char* caption;
        gfx::Rect frame;
    };
    const Case cases[] = {
        {0, "录视频", {147.5, 467, 80, 110}},
        {1, "录语音", {51.56355, 431.94812, 64, 94}},
        {2, "写文字", {112.44812, 371.06355, 64, 94}},
        {3, "发照片", {198.55188, 371.06355, 64, 94}},
        {4, "发套图", {259.43645, 431.94812, 64, 94}},
    };
    openMenu();
    for (const auto& c : cases) {
        auto button = shell->publishButton(c.tag);
        expectFrame(button->frame(), c.frame);
        expectFrame(shell->calcRectForOperation(c.tag), c.frame);
        EXPECT_TRUE(ui::testing::isVisible(*button));
        EXPECT_EQ(window.viewWithText(c.caption)->superview(), button);
    }
    EXPECT_EQ(shell->calcRectForOperation(5), gfx::Rect{});
    // The captions in creation order: video, voice, photo, text, photo set.
    std::vector<std::string> captions;
    for (const auto& label : shell->btnLabelArray()) captions.push_back(label->text());
    EXPECT_EQ(captions,
              (std::vector<std::string>{"录视频", "录语音", "发照片", "写文字", "发套图"}));
}

TEST_F(ShellTest, MenuOpensAndClosesInStagesOnTheClock) {
    auto overlay = shell->operationView();
    auto video = shell->publishButton(0);
    auto voice = shell->publishButton(1);
    const double stage = ZVCustomTabBarController::kMenuStageDuration + 0.001;
    ASSERT_TRUE(window.tap(shell->buttonNew()));
    EXPECT_FALSE(overlay->isHidden());
    EXPECT_EQ(overlay->alpha(), 0.4);  // stage 1 under way
    window.advance(stage);
    EXPECT_EQ(shell->buttonNew()->imageForState(ui::ControlState::Normal),
              gfx::Image::named("tab_new_close"));
    EXPECT_TRUE(video->isHidden());
    window.advance(stage);
    EXPECT_FALSE(video->isHidden());
    EXPECT_FALSE(shell->imageViewLight()->isHidden());
    EXPECT_TRUE(voice->isHidden());
    window.advance(stage);
    EXPECT_FALSE(voice->isHidden());
    EXPECT_TRUE(shell->btnLabelArray()[0]->isHidden());
    window.advance(stage);
    for (const auto& label : shell->btnLabelArray()) EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(overlay->alpha(), 1);

    // The overlay takes a tap that closes; the choices gather at the bottom centre.
    ASSERT_TRUE(window.tapAt({40, 200}));
    expectFrame(voice->frame(), {(375 - 64) / 2.0, 667 - 94, 64, 94});
    expectFrame(video->frame(), {(375 - 80) / 2.0, 667 - 94, 80, 110});
    window.advance(stage);
    EXPECT_TRUE(video->isHidden());
    EXPECT_TRUE(shell->btnLabelArray()[0]->isHidden());
    EXPECT_FALSE(overlay->isHidden());
    window.advance(stage);
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_TRUE(shell->imageViewLight()->isHidden());
    EXPECT_EQ(shell->buttonNew()->imageForState(ui::ControlState::Normal),
              gfx::Image::named("tab_add"));

    // Reopened, the choices fly out from where closing left them.
    openMenu();
    expectFrame(voice->frame(), shell->calcRectForOperation(1));
    ASSERT_TRUE(window.tap(shell->buttonNew()));  // the centre button stays above the overlay
    window.advance(2 * stage);
    EXPECT_TRUE(overlay->isHidden());
}

struct ChoiceCase {
    int tag;
    const char* event;
    const char* title;
};

class PublishChoiceTest : public ShellTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(PublishChoiceTest, OpensItsScreenInANewNavigationControllerAndClosesTheMenu) {
    const auto& c = GetParam();
    openMenu();
    ASSERT_TRUE(window.tap(shell->publishButton(c.tag)));
    EXPECT_EQ(kits::Analytics::shared().count(c.event), 1u);
    auto nav =
        std::dynamic_pointer_cast<ZVBaseNavigationController>(shell->presentedViewController());
    ASSERT_TRUE(nav);
    ASSERT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(nav->topViewController()->title(), c.title);
    EXPECT_FALSE(shell->operationView()->isHidden());  // until the screen is on screen
    window.advance(ui::ViewController::kModalDuration +
                   3 * ZVCustomTabBarController::kMenuStageDuration);
    EXPECT_TRUE(shell->operationView()->isHidden());
    EXPECT_EQ(window.visibleViewController(), nav->topViewController());
}

INSTANTIATE_TEST_SUITE_P(Choices, PublishChoiceTest,
                         ::testing::Values(ChoiceCase{1, "try_audio", "录语音"},
                                           ChoiceCase{2, "try_words", ""},
                                           ChoiceCase{4, "try_album", ""}));

TEST_F(ShellTest, PublishChoicesAreWiredToTheShell) {
    openMenu();
    ASSERT_TRUE(window.tap(shell->publishButton(4)));
    auto nav =
        std::dynamic_pointer_cast<ZVBaseNavigationController>(shell->presentedViewController());
    auto picker = std::dynamic_pointer_cast<QamuAssetsPickerController>(nav->topViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->pickerMode(), 1);
    EXPECT_EQ(picker->maximumNumberOfSelectionPhoto(), 30);
    EXPECT_EQ(picker->maximumNumberOfSelectionVideo(), 0);
    EXPECT_EQ(picker->delegate().get(),
              static_cast<QamuAssetsPickerControllerDelegate*>(shell.get()));
}

TEST_F(ShellTest, PhotoChoiceAsksForTheSourceAndKeepsTheMenuOpen) {
    openMenu();
    ASSERT_TRUE(window.tap(shell->publishButton(3)));
    EXPECT_EQ(kits::Analytics::shared().count("try_pic"), 1u);
    auto sheet = window.visibleAlert();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->buttonTitles, (std::vector<std::string>{"拍照", "从相册中选取", "取消"}));
    EXPECT_FALSE(shell->presentedViewController());
    // No camera on this machine: "拍照" does nothing.
    sheet->pressButton(0);
    window.advance(1);
    EXPECT_FALSE(shell->presentedViewController());
    EXPECT_FALSE(shell->operationView()->isHidden());
}

TEST_F(ShellTest, PickedPictureOpensThePictureScreenAndClosesTheMenu) {
    setSetting("device_photo_library", "1");
    openMenu();
    ASSERT_TRUE(window.tap(shell->publishButton(3)));
    window.visibleAlert()->pressButton(1);
    window.advance(1);
    auto picker =
        std::dynamic_pointer_cast<ui::ImagePickerController>(shell->presentedViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->sourceType(), ui::ImagePickerController::SourceType::PhotoLibrary);
    EXPECT_EQ(picker->mediaTypes(), (std::vector<std::string>{"public.image"}));

    picker->pick(gfx::Image::withColor(gfx::Color::red(), {40, 30}));
    window.advance(ui::ViewController::kModalDuration + 1);
    auto nav =
        std::dynamic_pointer_cast<ZVBaseNavigationController>(shell->presentedViewController());
    ASSERT_TRUE(nav);
    auto screen = std::dynamic_pointer_cast<ZVPublichPictureForMembershipViewController>(
        nav->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->image()->size(), (gfx::Size{40, 30}));
    EXPECT_TRUE(shell->operationView()->isHidden());
}

TEST_F(ShellTest, GotoChannelSwitchesToTheChannelTabBeforeAskingForTheChannel) {
    NotificationLog enter(kZVNotificationEnterChannelInChannelListViewController);
    std::size_t selectedWhenAsked = 99;
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        kZVNotificationEnterChannelInChannelListViewController, {},
        [&](const foundation::Notification&) { selectedWhenAsked = shell->selectedIndex(); });
    shell->gotoChannel(std::nullopt);
    shell->gotoChannel(42);
    EXPECT_EQ(shell->selectedIndex(), 0u);  // asynchronously, on the main queue
    window.runUntilIdle();
    EXPECT_EQ(selectedWhenAsked, 1u);
    ASSERT_EQ(enter.received.size(), 1u);
    EXPECT_EQ(enter.received[0].userInfo.integerValue("channel_id"), 42);
    EXPECT_FALSE(enter.received[0].userInfo.contains("channel_model"));
    window.advance(1);
    auto page = std::dynamic_pointer_cast<ZVChannelViewController>(tab(1)->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->channelId(), 42);

    // Already on the channel tab: no new selection, the notification all the same.
    shell->gotoChannel(7);
    window.runUntilIdle();
    EXPECT_EQ(enter.received.size(), 2u);
}

TEST_F(ShellTest, ChannelNotificationsLeadIntoTheChannel) {
    NotificationLog enter(kZVNotificationEnterChannelInChannelListViewController);
    auto& center = foundation::NotificationCenter::defaultCenter();
    auto pushed = std::make_shared<ZVBaseViewController>();
    tab(0)->pushViewController(pushed, false);
    center.post("NotificationVideoPublish");
    center.post("NotificationGotoChannel");
    window.runUntilIdle();
    EXPECT_TRUE(enter.received.empty());

    center.post("NotificationGotoChannel", {}, {{"channel_id", 9}});
    window.runUntilIdle();
    EXPECT_EQ(tab(0)->viewControllers().size(), 1u);  // the tab it left, back at its root
    EXPECT_EQ(shell->selectedIndex(), 1u);
    ASSERT_EQ(enter.received.size(), 1u);
    center.post("NotificationVideoPublish", {}, {{"channel_id", 10}});
    window.runUntilIdle();
    ASSERT_EQ(enter.received.size(), 2u);
    EXPECT_EQ(enter.received[1].userInfo.integerValue("channel_id"), 10);
}

TEST_F(ShellTest, PushedScreensThatHideTheBottomBarSlideTheFooterAway) {
    auto footer = shell->footerView();
    auto plain = std::make_shared<ZVBaseViewController>();
    tab(0)->pushViewController(plain, true);
    window.advance(1);
    EXPECT_TRUE(ui::testing::isVisible(*footer));

    auto hiding = std::make_shared<ZVBaseViewController>();
    hiding->setHidesBottomBarWhenPushed(true);
    tab(0)->pushViewController(hiding, true);
    window.advance(1);
    EXPECT_TRUE(footer->isHidden());
    EXPECT_TRUE(shell->buttonNew()->isHidden());
    EXPECT_EQ(footer->frame().y(), 667);

    tab(0)->popViewController(true);
    window.advance(1);
    EXPECT_TRUE(ui::testing::isVisible(*footer));
    EXPECT_EQ(footer->frame().y(), 667 - 49);
    // The centre button comes back square, with the side of its height.
    expectFrame(shell->buttonNew()->frame(), {187.5 - 33.25, 667 - 66.5 - 5, 66.5, 66.5});
}

TEST_F(ShellTest, FooterOfNoHeightIsTakenAsFortyNinePointsHigh) {
    shell->footerView()->setFrame({0, 600, 375, 0});
    shell->setTabBarHidden(false, false);
    EXPECT_EQ(shell->footerView()->frame(), (gfx::Rect{0, 667 - 49, 375, 49}));
    shell->setTabBarHidden(true, false);
    EXPECT_TRUE(shell->footerView()->isHidden());
    EXPECT_EQ(shell->footerView()->frame().y(), 667);
}

// The personal centre lies under the footer: dragged to its end, the last
// row (the album) comes to rest fully above the footer.
TEST_F(ShellTest, ThePersonalCentresLastRowRestsAboveTheFooter) {
    using zvtest::FixtureReply;
    server.on("GET", "/user/7",
              FixtureReply::json(R"({"status":0,"data":{"user":{"uid":7,"nickName":"我"}}})"));
    server.on("GET", "/user/7/tags", FixtureReply::json(R"({"status":0,"data":[]})"));
    std::string photos;
    for (int i = 1; i <= 12; ++i)
        photos += (i > 1 ? "," : "") + std::string(R"({"photoId":)") + std::to_string(i) +
                  R"(,"resourceUrl":"http://photo.invalid/)" + std::to_string(i) + R"(.jpg"})";
    server.on("GET", "/personalAlbumPhoto/list",
              FixtureReply::json(R"({"status":0,"data":[)" + photos + "]}"));
    ASSERT_TRUE(window.tap(shell->tabButton(3)));
    auto centre = std::dynamic_pointer_cast<ZVUserHomeViewController>(tab(3)->topViewController());
    ASSERT_TRUE(centre && centre->isMyPersonalCenter());
    ASSERT_TRUE(
        time.waitFor([&] { return centre->hasRows() && centre->arrayAlbumPhoto().size() == 12; }));
    window.advance(5);

    auto table = centre->tableViewInfo();
    for (int i = 0; i < 3; ++i) window.drag({187, 500}, {187, 100});
    window.advance(3);  // the bounce ends
    auto last = table->cellForRowAtIndexPath({0, 3});
    ASSERT_TRUE(last);
    const double bottom = last->convertRectToView(last->bounds(), nullptr).maxY();
    const double footerTop = shell->footerView()->frame().y();
    EXPECT_NEAR(bottom, footerTop, 0.5);  // the end of the list, just above the footer
    ui::testing::screenshot(
        window.window(),
        zvtest::screenshotPath(home.path() / "shots", "personal-centre-end.png").string());
}

}  // namespace
