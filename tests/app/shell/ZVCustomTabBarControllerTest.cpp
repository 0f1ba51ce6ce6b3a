/*
 * These tests put the app's custom tab bar shell through its paces with ShellTest's shell, window,
 * tab and openMenu helpers. They cover the footer's four square tab buttons around the raised
 * centre button, tab switching on touch-down with its analytics, and the scroll-to-top and channel
 * badge notifications. They also cover the staged publish menu, where each publish choice leads,
 * moving to a channel by call or notification, and the footer sliding away under pushed screens.
 * TabRootListTest feeds the fake server enough rows for every tab root's list to scroll. It then
 * checks that lists dragged to their end rest on the footer's top, that pushed screens reach the
 * window's bottom, and that lists which shrink come back within range.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>

#include "app/ZVBaseViewController.h"
#include "feed/screens/ZVChannelListViewController.h"
#include "feed/screens/ZVChannelViewController.h"
#include "feed/screens/ZVDiscoveryViewController.h"
#include "feed/screens/ZVSquareParentViewController.h"
#include "feed/screens/ZVSquareViewController.h"
#include "people/ZVUserHomePhotoTableViewCell.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonBadge.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/SearchController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/render/Renderer.h"
#include "platform/ui/render/Screenshot.h"
#include "tests/app/shell/ListEndsTestSupport.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "ui/ZVImageDetailViewController.h"
#include "ui/ZVRefreshFooter.h"

namespace {

using zvtest::NotificationLog;
using zvtest::ShellTest;

// Each component is compared within 0.001, since the arc positions below come from floating-point
// maths.
void expectFrame(const gfx::Rect& actual, const gfx::Rect& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 0.001);
    EXPECT_NEAR(actual.y(), expected.y(), 0.001);
    EXPECT_NEAR(actual.width(), expected.width(), 0.001);
    EXPECT_NEAR(actual.height(), expected.height(), 0.001);
}

// Events other than failed requests: the grids behind the tabs load as they
// show, and an answer may land while a test counts.
std::size_t eventsBesidesHttpErrors() {
    // The comparison adds 0 or 1 for each recorded event.
    std::size_t n = 0;
    for (const auto& e : kits::Analytics::shared().events()) n += e.id != "http_error";
    return n;
}

// A tab with no badge attached counts as showing no dot.
bool badgeShown(const ZVCustomTabBarController& shell, std::size_t tab) {
    auto badge = ui::ButtonBadge::of(*shell.tabButton(tab));
    return badge && badge->isShown();
}

TEST_F(ShellTest, FooterHasFourSquareTabButtonsAroundTheCentreSlot) {
    // 618 = 667 - 49: the footer sits on the bottom of the 667-point window.
    expectFrame(shell->footerView()->frame(), {0, 618, 375, 49});
    // 375 minus four 49-point buttons and the 60-point centre slot leaves 119, split into six gaps
    // of about 19.83. There is one gap before each button and one after the last, with the slot
    // between the second and third buttons.
    const double g = (375 - 4 * 49 - 60) / 6.0;
    // Each x adds the buttons and gaps to its left, plus the 60-point slot for the third and
    // fourth: 158 + 4g puts the third button one gap past the slot.
    const double xs[] = {g, 49 + 2 * g, 2 * 49 + 4 * g + 60, 3 * 49 + 5 * g + 60};
    for (std::size_t i = 0; i < 4; ++i)
        expectFrame(shell->tabButton(i)->frame(), {xs[i], 0, 49, 49});
    // The centre button is centred at (375 - 60) / 2 = 157.5, with its bottom 5 points above the
    // window's, at y 595.5. It therefore rises above the footer's top at 618.
    expectFrame(shell->buttonNew()->frame(), {157.5, 667 - 66.5 - 5, 60, 66.5});
    // The stock tab bar stays hidden; the footer takes its place.
    EXPECT_TRUE(shell->tabBar()->isHidden());
    EXPECT_TRUE(shell->tabButton(0)->isSelected());
    // The widened touch area reaches into the gap beside a button.
    auto first = shell->tabButton(0);
    // x = first.x - g + 2 is about 2, inside the gap left of the first button, yet the tap is
    // still taken.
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
    // Visiting tabs 1, 2 and 3 records one event each; coming back to tab 0 records nothing more.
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
    // The tap that switches to tab 2 posts nothing; only a second tap on the selected tab posts,
    // once, with index 2.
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
    // On tab 0, a positive count shows the dot, 0 or a negative count hides it, and a count of "2"
    // given as a string shows it. With tab 1 selected, no dot appears.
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
    // A post without user information leaves the dot shown by the post before it.
    center.post("ShowChannelBadge", {}, {{"count", 1}});
    center.post("ShowChannelBadge");
    EXPECT_TRUE(badgeShown(*shell, 1));
    ASSERT_TRUE(window.tap(shell->tabButton(1)));
    EXPECT_FALSE(badgeShown(*shell, 1));
}

TEST_F(ShellTest, PublishChoicesSitOnTheirArc) {
    // The sizes are asserted so the frames below follow from them: each tile is 30 points taller
    // than its image, 94 for 64 and 110 for 80.
    ASSERT_EQ(gfx::Image::named("tab_new_voice")->size(), (gfx::Size{64, 64}));
    ASSERT_EQ(gfx::Image::named("tab_new_video")->size(), (gfx::Size{80, 80}));
    struct Case {
        int tag;
        const char* caption;
        gfx::Rect frame;
    };
    // The video tile is centred at (375 - 80) / 2 = 147.5. Tags 1 and 4, and tags 2 and 3, mirror
    // each other across x 187.5: 51.56355 + 32 and 259.43645 + 32 each lie 103.93645 from the
    // centre.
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
    // A tag past the last choice gives an empty rect.
    EXPECT_EQ(shell->calcRectForOperation(5), gfx::Rect{});
    // The captions in creation order: video, voice, photo, text, photo set.
    std::vector<std::string> captions;
    // The label order follows creation, not tags: label 2 belongs to tag 3 and label 3 to tag 2.
    for (const auto& label : shell->btnLabelArray()) captions.push_back(label->text());
    EXPECT_EQ(captions,
              (std::vector<std::string>{"录视频", "录语音", "发照片", "写文字", "发套图"}));
}

TEST_F(ShellTest, MenuOpensAndClosesInStagesOnTheClock) {
    auto overlay = shell->operationView();
    auto video = shell->publishButton(0);
    auto voice = shell->publishButton(1);
    // Each advance is 0.001 past a stage, so it crosses the boundary.
    const double stage = ZVCustomTabBarController::kMenuStageDuration + 0.001;
    ASSERT_TRUE(window.tap(shell->buttonNew()));
    EXPECT_FALSE(overlay->isHidden());
    // The stages follow in order: the overlay fades in, then the centre button shows its close
    // image, the video choice appears with the light, then the voice choice, then the captions
    // with the overlay fully opaque.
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
    // Closing moves the choices at once to the bottom centre: (375 - 64) / 2 = 155.5 and 667 - 94
    // = 573 for voice, and 147.5 for video.
    expectFrame(voice->frame(), {(375 - 64) / 2.0, 667 - 94, 64, 94});
    expectFrame(video->frame(), {(375 - 80) / 2.0, 667 - 94, 80, 110});
    // Closing takes two stages: choices and captions hide first, then the overlay and the light,
    // and the centre button's tab_add image returns.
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
    // The centre button, above the overlay, closes the menu, and two stages hide the overlay.
    ASSERT_TRUE(window.tap(shell->buttonNew()));  // the centre button stays above the overlay
    window.advance(2 * stage);
    EXPECT_TRUE(overlay->isHidden());
}

// The choice's tag, the analytics event it records, and the title of the screen it presents; two
// of these screens have an empty title.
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
    // The overlay stays until the modal presentation and three menu stages have run.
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
    // Photo-set mode with up to 30 photos and no video.
    EXPECT_EQ(picker->pickerMode(), 1);
    EXPECT_EQ(picker->maximumNumberOfSelectionPhoto(), 30);
    EXPECT_EQ(picker->maximumNumberOfSelectionVideo(), 0);
    // The shell converts to its delegate base before comparing, so the pointers match whatever the
    // base's offset within the shell.
    EXPECT_EQ(picker->delegate().get(),
              static_cast<QamuAssetsPickerControllerDelegate*>(shell.get()));
}

TEST_F(ShellTest, PhotoChoiceAsksForTheSourceAndKeepsTheMenuOpen) {
    openMenu();
    ASSERT_TRUE(window.tap(shell->publishButton(3)));
    EXPECT_EQ(kits::Analytics::shared().count("try_pic"), 1u);
    auto sheet = window.visibleAlert();
    ASSERT_TRUE(sheet);
    // Three buttons and nothing presented until one is pressed.
    EXPECT_EQ(sheet->buttonTitles, (std::vector<std::string>{"拍照", "从相册中选取", "取消"}));
    EXPECT_FALSE(shell->presentedViewController());
    // No camera on this machine: "拍照" does nothing.
    sheet->pressButton(0);
    window.advance(1);
    EXPECT_FALSE(shell->presentedViewController());
    // With no camera, the press leaves the menu open and presents nothing.
    EXPECT_FALSE(shell->operationView()->isHidden());
}

TEST_F(ShellTest, PickedPictureOpensThePictureScreenAndClosesTheMenu) {
    // Turns on the photo library in the test settings, so the sheet's second button can present a
    // picker.
    setSetting("device_photo_library", "1");
    openMenu();
    ASSERT_TRUE(window.tap(shell->publishButton(3)));
    window.visibleAlert()->pressButton(1);
    window.advance(1);
    auto picker =
        std::dynamic_pointer_cast<ui::ImagePickerController>(shell->presentedViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->sourceType(), ui::ImagePickerController::SourceType::PhotoLibrary);
    // The picker offers images only.
    EXPECT_EQ(picker->mediaTypes(), (std::vector<std::string>{"public.image"}));

    // Picking a 40 × 30 image dismisses the picker; after the modal duration a stack is presented
    // that carries the image, and the menu is closed.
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
    // 99 is a sentinel that no tab index reaches, so the check below shows the observer ran.
    std::size_t selectedWhenAsked = 99;
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        kZVNotificationEnterChannelInChannelListViewController, {},
        [&](const foundation::Notification&) { selectedWhenAsked = shell->selectedIndex(); });
    // With no channel nothing is posted: only one notification arrives for the two calls.
    shell->gotoChannel(std::nullopt);
    shell->gotoChannel(42);
    // Right after the call the selection has not changed; it changes once the main queue runs.
    EXPECT_EQ(shell->selectedIndex(), 0u);  // asynchronously, on the main queue
    window.runUntilIdle();
    // The observer saw tab 1 already selected, so the switch comes before the notification.
    EXPECT_EQ(selectedWhenAsked, 1u);
    ASSERT_EQ(enter.received.size(), 1u);
    EXPECT_EQ(enter.received[0].userInfo.integerValue("channel_id"), 42);
    // Only the id is passed, and the channel screen pushed on tab 1 carries 42.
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
    // Posts with no user information lead nowhere.
    center.post("NotificationVideoPublish");
    center.post("NotificationGotoChannel");
    window.runUntilIdle();
    EXPECT_TRUE(enter.received.empty());

    // A post with a channel id pops the current tab to its root, selects tab 1 and posts the enter
    // notification.
    center.post("NotificationGotoChannel", {}, {{"channel_id", 9}});
    window.runUntilIdle();
    EXPECT_EQ(tab(0)->viewControllers().size(), 1u);  // the tab it left, back at its root
    EXPECT_EQ(shell->selectedIndex(), 1u);
    ASSERT_EQ(enter.received.size(), 1u);
    // A video publish with a channel id leads to that channel the same way.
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
    // A plain push keeps the footer.
    EXPECT_TRUE(ui::testing::isVisible(*footer));

    auto hiding = std::make_shared<ZVBaseViewController>();
    hiding->setHidesBottomBarWhenPushed(true);
    tab(0)->pushViewController(hiding, true);
    window.advance(1);
    // A screen that hides the bottom bar hides the footer and the centre button, and moves the
    // footer to y 667, the window's bottom.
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

// The app's bar look is set once its navigation controller loads: a tab
// root's title shows it from the start, the same as after a push and a pop.
TEST_F(ShellTest, ATabRootsTitleLooksTheSameAtFirstAndAfterAPushAndAPop) {
    ui::Renderer renderer;
    ui::RenderOptions options;
    options.scale = 2;
    // The pixels of the title, as a person sees them.
    auto titlePixels = [&](const ui::NavigationBar& bar) {
        const auto surface = renderer.render(*window.window(), options);
        const gfx::Rect r =
            bar.titleLabel()->convertRectToView(bar.titleLabel()->bounds(), nullptr);
        std::vector<std::uint32_t> out;
        for (int y = static_cast<int>(r.minY() * 2); y < static_cast<int>(r.maxY() * 2); ++y)
            for (int x = static_cast<int>(r.minX() * 2); x < static_cast<int>(r.maxX() * 2); ++x) {
                const gfx::Color c = surface.colorAt(x, y);
                out.push_back(static_cast<std::uint32_t>(c.r * 255) << 16 |
                              static_cast<std::uint32_t>(c.g * 255) << 8 |
                              static_cast<std::uint32_t>(c.b * 255));
            }
        return out;
    };
    std::vector<std::string> titled;
    for (std::size_t i = 0; i < shell->viewControllers().size(); ++i) {
        ASSERT_TRUE(window.tap(shell->tabButton(i)));
        window.advance(1);
        const auto& bar = tab(i)->navigationBar();
        // Tabs whose title label is not in the bar, or whose bar is hidden, are skipped.
        if (!bar->titleLabel()->superview() || bar->isHidden()) continue;  // a view of its own
        const std::string title = bar->titleLabel()->text();
        SCOPED_TRACE(title);
        titled.push_back(title);
        EXPECT_EQ(bar->titleLabel()->attributes(), bar->titleTextAttributes());
        // The label uses the bar's title attributes and a regular 17-point system font from the
        // start.
        EXPECT_EQ(bar->titleLabel()->attributes().font, gfx::Font::systemFont(17));
        const auto first = titlePixels(*bar);

        tab(i)->pushViewController(std::make_shared<ZVBaseViewController>(), true);
        window.advance(1);
        tab(i)->popViewController(true);
        window.advance(1);
        ASSERT_EQ(bar->titleLabel()->text(), title);
        // EXPECT_TRUE on the comparison reports a boolean rather than printing both pixel vectors.
        EXPECT_TRUE(first == titlePixels(*bar));
    }
    // Only two tabs show a bar title.
    EXPECT_EQ(titled, (std::vector<std::string>{"频道", "个人中心"}));
}

TEST_F(ShellTest, FooterOfNoHeightIsTakenAsFortyNinePointsHigh) {
    shell->footerView()->setFrame({0, 600, 375, 0});
    // Shown again, the footer goes back to 49 points at 667 - 49 = 618.
    shell->setTabBarHidden(false, false);
    EXPECT_EQ(shell->footerView()->frame(), (gfx::Rect{0, 667 - 49, 375, 49}));
    shell->setTabBarHidden(true, false);
    // Hidden, it moves to the window's bottom.
    EXPECT_TRUE(shell->footerView()->isHidden());
    EXPECT_EQ(shell->footerView()->frame().y(), 667);
}

// ---- The footer over the tab roots

// The shell with every tab root's list fed enough rows to scroll well past
// one screen.
class TabRootListTest : public zvtest::ListEndsTest {
  protected:
    // A "/square/<n>/posts" page of twelve pictured posts.
    zvtest::FixtureReply squarePage(bool hasMore) {
        // Twelve pictured posts, with a hasMore flag and a context for the next page.
        const json list = posts({{"type", 1}, {"coverUrl", picture("/cover.png")}});
        return zvtest::FixtureReply::json(
            ok({{"list", list}, {"hasMore", hasMore}, {"context", "more"}}));
    }
    // `count` users named prefix + uid.
    static zvtest::FixtureReply users(const std::string& prefix, int count = 15) {
        // Uids run from 101 to 100 + count; the default of 15 gives 101 to 115.
        json list = json::array();
        for (int uid = 101; uid < 101 + count; ++uid)
            list.push_back({{"uid", uid}, {"nickName", prefix + std::to_string(uid)}});
        return zvtest::FixtureReply::json(ok({{"users", list}, {"hasMore", false}}));
    }

    TabRootListTest() {
        // Every square title's path gets a page with nothing more.
        for (const char* path :
             {"/square/2/posts", "/square/1/posts", "/square/5/posts", "/square/4/posts"})
            server.on("POST", path, squarePage(false));
        // Twelve channels, each lastUpdateTime one second earlier than the id before it.
        json channels = json::array();
        for (int id = 1; id <= 12; ++id)
            channels.push_back({{"id", id},
                                {"title", "频道" + std::to_string(id)},
                                {"lastUpdateTime", 1'700'000'000'000LL - id * 1000}});
        server.on("POST", "/channel/list", zvtest::FixtureReply::json(ok(channels)));
        server.on("POST", "/post/listV2",
                  zvtest::FixtureReply::json(ok({{"channel", {{"id", 1}, {"title", "频道1"}}},
                                                 {"posts", posts({{"type", 5}})},
                                                 {"isFollowChannelOwner", true}})));
        // The billboard feeds the discovery tab's recommended list; searches get another 15 users.
        server.on("POST", "/user/billboard/3", users("用户"));
        server.on("POST", "/search/user", users("找到"));
        for (int uid : {7, 8}) {
            const std::string user = "/user/" + std::to_string(uid);
            server.on("GET", user,
                      zvtest::FixtureReply::json(ok(
                          {{"user", {{"uid", uid}, {"nickName", "用户" + std::to_string(uid)}}}})));
            server.on("GET", user + "/tags", zvtest::FixtureReply::json(ok(json::array())));
        }
        // Twelve album photos, enough for the personal centre's list to scroll.
        json photos = json::array();
        for (int id = 1; id <= 12; ++id)
            photos.push_back({{"photoId", id},
                              {"resourceUrl", picture("/photo" + std::to_string(id) + ".jpg")}});
        server.on("GET", "/personalAlbumPhoto/list", zvtest::FixtureReply::json(ok(photos)));
        // The channels tab lists what the signed-in user follows.
        ZVPostChannelManager::sharedInstance().loginByMessageUserId(std::string("footer"));
    }
    // The shared channel manager is signed out again, so the next test starts without this user.
    ~TabRootListTest() override { ZVPostChannelManager::sharedInstance().logout(); }

    std::shared_ptr<ZVSquareParentViewController> square() const {
        return std::dynamic_pointer_cast<ZVSquareParentViewController>(
            tab(0)->viewControllers().front());
    }
    std::shared_ptr<ZVDiscoveryViewController> discovery() const {
        return std::dynamic_pointer_cast<ZVDiscoveryViewController>(
            tab(2)->viewControllers().front());
    }
    // Shows the square's grid of the title index with its twelve cards.
    std::shared_ptr<ui::ScrollView> squareGrid(std::size_t index) {
        EXPECT_TRUE(window.tap(shell->tabButton(0)));
        EXPECT_TRUE(window.tap(square()->buttons().at(index)));
        auto grid = square()->squares().at(index);
        // The first grid showed before its replies were set: it asks again.
        grid->loadNewData();
        EXPECT_TRUE(
            time.waitFor([&] { return !grid->pages().loading() && grid->data().size() == 12; }));
        window.advance(1);
        return grid->collectionView();
    }
    // Shows the channels tab with its twelve rows.
    std::shared_ptr<ZVChannelListViewController> channels() {
        // Waits until all twelve followed channels are listed.
        EXPECT_TRUE(window.tap(shell->tabButton(1)));
        auto list = std::dynamic_pointer_cast<ZVChannelListViewController>(
            tab(1)->viewControllers().front());
        EXPECT_TRUE(time.waitFor([&] { return list->channelArray().size() == 12; }));
        window.advance(1);
        return list;
    }
    // Activates the discovery tab's search; typed text searches users.
    std::shared_ptr<ui::ScrollView> discoveryUsers(const std::string& typed) {
        // Tapping the search field brings the 15 recommended users; typed text then waits for 15
        // search results.
        auto page = discovery();
        EXPECT_TRUE(window.tap(page->searchController()->searchBar()->searchField()));
        EXPECT_TRUE(time.waitFor([&] { return page->recommendList().size() == 15; }));
        if (!typed.empty()) {
            EXPECT_TRUE(window.typeText(typed));
            EXPECT_TRUE(time.waitFor([&] { return page->searchList().size() == 15; }));
        }
        window.advance(1);
        return page->tableView();
    }
};

// Each tab root lies under the footer: dragged to its end, its list's last
// row (or the load-more footer, while it loads) rests on the footer's top.
TEST_F(TabRootListTest, EachTabRootsListEndsOnTheFootersTop) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<ui::ScrollView>()> show;
        // A load-more footer that the drag pulls into view and opens.
        std::function<std::shared_ptr<ui::RefreshComponent>()> loadMore = {};
    };
    const Case cases[] = {
        {"square-discover", [&] { return squareGrid(0); }},
        {"square-newest", [&] { return squareGrid(1); }},
        {"square-cosplay", [&] { return squareGrid(2); }},
        {"square-load-more",
         [&] {
             // More cards follow, and their page stays out while the footer shows.
             auto stalled = squarePage(false);
             stalled.stall = true;
             server.on("POST", "/square/2/posts", stalled);
             server.once("POST", "/square/2/posts", squarePage(true));
             return squareGrid(0);
         },
         [&] { return square()->squares()[0]->refreshFooter(); }},
        {"channels", [&] { return channels()->tableView(); }},
        {"discovery-grid",
         [&] {
             EXPECT_TRUE(window.tap(shell->tabButton(2)));
             EXPECT_TRUE(time.waitFor([&] { return discovery()->data().size() == 12; }));
             window.advance(1);
             return discovery()->collectionView();
         }},
        {"discovery-recommended", [&] { return discoveryUsers(""); }},
        {"discovery-search", [&] { return discoveryUsers("找"); }},
        {"personal-centre",
         [&] {
             EXPECT_TRUE(window.tap(shell->tabButton(3)));
             auto centre = std::dynamic_pointer_cast<ZVUserHomeViewController>(
                 tab(3)->viewControllers().front());
             EXPECT_TRUE(time.waitFor(
                 [&] { return centre->hasRows() && centre->arrayAlbumPhoto().size() == 12; }));
             window.advance(5);
             return centre->tableViewInfo();
         }},
    };
    // Read once: the footer does not move while the cases run.
    const double footerTop = shell->footerView()->frame().y();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = c.show();
        ASSERT_TRUE(list);
        // The content is taller than the list, so dragging to the end really scrolls.
        ASSERT_GT(list->contentSize().height, list->bounds().height());  // it scrolls
        EXPECT_TRUE(ui::testing::isVisible(*shell->footerView()));
        if (c.loadMore) {
            // Left where the pull that opened it let go.
            auto footer = c.loadMore();
            // The drag stops once the footer is refreshing, and the footer's bottom is checked
            // where it was let go.
            dragToEnd(*list, [&] { return footer->isRefreshing(); });
            EXPECT_NEAR(bottomInWindow(*footer), footerTop, 0.5);
        } else {
            dragToEnd(*list);
            EXPECT_NEAR(endInWindow(*list), footerTop, 0.5);
        }
        // Saves a screenshot named after the case.
        shoot(std::string(c.name) + "-end.png");
    }
}

// Screens pushed over a tab hide the footer and keep the window's height:
// dragged to its end, the list ends at the bottom, short of its own inset.
TEST_F(TabRootListTest, PushedScreensListsReachTheWindowsBottom) {
    struct Case {
        const char* name;
        std::size_t tab;
        std::function<std::shared_ptr<ui::ScrollView>()> push;
    };
    const Case cases[] = {
        {"channel-page", 1,
         [&] {
             // Opens channel 1 from the first row, waiting for its twelve posts.
             EXPECT_TRUE(window.tap(channels()->tableView()->cellForRowAtIndexPath({0, 0})));
             auto page =
                 std::dynamic_pointer_cast<ZVChannelViewController>(tab(1)->topViewController());
             EXPECT_TRUE(page && time.waitFor([&] { return page->pages().size() == 12; }));
             window.advance(1);
             return page ? page->tableView() : nullptr;
         }},
        {"user-home", 3,
         [&] {
             EXPECT_TRUE(window.tap(shell->tabButton(3)));
             // A user page for uid 8, pushed over the personal centre; five seconds let its rows
             // and photos settle.
             auto home = ZVUserHomeViewController::initWithUid(8);
             tab(3)->pushViewController(home, true);
             EXPECT_TRUE(time.waitFor(
                 [&] { return home->hasRows() && home->arrayAlbumPhoto().size() == 12; }));
             window.advance(5);
             return home->tableViewInfo();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = c.push();
        ASSERT_TRUE(list);
        dragToEnd(*list);
        EXPECT_FALSE(ui::testing::isVisible(*shell->footerView()));
        EXPECT_NEAR(endInWindow(*list) + list->contentInset().bottom, 667, 0.5);
        shoot(std::string(c.name) + "-end.png");
        // Popping to the root leaves each tab as it started, for the next case.
        tab(c.tab)->popToRootViewController(true);
        window.advance(1);
    }
}

// A list that gets shorter while it rests at its end comes back within its
// range at once, without a touch: its new last row rests on the footer's
// top, or, when all of it fits, it shows from its top.
TEST_F(TabRootListTest, ShorterListsShowTheirNewEndWithoutATouch) {
    // Looked up each time, from the tab's current root.
    auto personalCentre = [&] {
        return std::dynamic_pointer_cast<ZVUserHomeViewController>(
            tab(3)->viewControllers().front());
    };
    // A new search typed into the discovery tab's field, answered with `count` users.
    auto searchAgain = [&](const std::string& typed, int count) {
        // The search reply is replaced with count users before the new text is typed.
        server.on("POST", "/search/user", users("找到", count));
        EXPECT_TRUE(window.tap(discovery()->searchController()->searchBar()->searchField()));
        EXPECT_TRUE(window.typeText(typed));
    };
    struct Case {
        const char* name;
        std::function<std::shared_ptr<ui::ScrollView>()> show;
        // Done through the screens while the list rests at its end.
        std::function<void()> shorten;
        std::function<bool()> shortened;
    };
    const Case cases[] = {
        {"search-after-recommended",
         [&] {
             EXPECT_TRUE(window.tap(shell->tabButton(2)));
             return discoveryUsers("");
         },
         [&] { searchAgain("找", 11); }, [&] { return discovery()->searchList().size() == 11; }},
        {"one-result-search",
         [&] {
             // The search reply is reset to 15, and the earlier search is cancelled, so this list
             // starts long before it shrinks to one result.
             server.on("POST", "/search/user", users("找到"));
             EXPECT_TRUE(window.tapText("取消"));
             return discoveryUsers("找");
         },
         [&] { searchAgain("到", 1); }, [&] { return discovery()->searchList().size() == 1; }},
        {"channels-after-unfollow", [&] { return channels()->tableView(); },
         // As an unfollow on a user's page ends: the channel leaves the list.
         [&] { ZVPostChannelManager::sharedInstance().unfollowChannel(12); },
         [&] {
             auto list = std::dynamic_pointer_cast<ZVChannelListViewController>(
                 tab(1)->viewControllers().front());
             return list->channelArray().size() == 11;
         }},
        {"centre-after-album-delete",
         [&] {
             EXPECT_TRUE(window.tap(shell->tabButton(3)));
             auto centre = personalCentre();
             EXPECT_TRUE(time.waitFor(
                 [&] { return centre->hasRows() && centre->arrayAlbumPhoto().size() == 12; }));
             window.advance(5);
             return centre->tableViewInfo();
         },
         [&] {
             // The delete endpoint is stubbed. The last photo is tapped, and its browser's delete
             // button is found by its image. The alert's second button confirms.
             server.on("POST", "/personalAlbumPhoto/delete",
                       zvtest::FixtureReply::json(ok(json::object())));
             auto album = window.findView<ZVUserHomePhotoTableViewCell>();
             ASSERT_TRUE(album);
             const auto tiles = album->tiles();
             ASSERT_GE(tiles.size(), 2u);
             // The last photo; the add tile follows it.
             ASSERT_TRUE(window.tap(tiles[tiles.size() - 2]));
             window.advance(1);
             const auto remove = gfx::Image::named("up_pic_delete");
             ASSERT_TRUE(window.tap(window.findView<ui::Button>(
                 [&](ui::Button& b) { return b.currentImage() == remove; })));
             ASSERT_TRUE(window.pressAlertButton(1));
             ASSERT_TRUE(
                 time.waitFor([&] { return personalCentre()->arrayAlbumPhoto().size() == 11; }));
             auto browser = std::dynamic_pointer_cast<ZVImageDetailViewController>(
                 window.presentedViewController());
             ASSERT_TRUE(browser);
             // Once the album has eleven photos, the browser is hidden so the list underneath is
             // back on screen.
             browser->hiddenAction();
             window.advance(2);
         },
         [&] {
             return personalCentre()->arrayAlbumPhoto().size() == 11 &&
                    !window.presentedViewController();
         }},
    };
    const double footerTop = shell->footerView()->frame().y();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = c.show();
        ASSERT_TRUE(list);
        dragToEnd(*list);
        ASSERT_NEAR(endInWindow(*list), footerTop, 0.5);
        c.shorten();
        ASSERT_TRUE(time.waitFor(c.shortened));
        window.runUntilIdle();
        // Room is the list's height less its adjusted insets. For example, with a 600-point height
        // and insets of 64 and 49 the room is 487: content of 500 must end on the footer's top,
        // while content of 400 must show from an offset of -64.
        const gfx::EdgeInsets in = list->adjustedContentInset();
        const double room = list->bounds().height() - in.top - in.bottom;
        if (list->contentSize().height > room)
            EXPECT_NEAR(endInWindow(*list), footerTop, 0.5);
        else
            EXPECT_NEAR(list->contentOffset().y, -in.top, 0.5);
        shoot(std::string(c.name) + ".png");
    }
}

}  // namespace
