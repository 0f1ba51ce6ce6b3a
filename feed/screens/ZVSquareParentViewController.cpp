/*
 * Builds the square tab from the entries of kCategories. Each entry becomes a
 * ZVSquareViewController child, and its view goes into the pager only when its page is first
 * selected, either by a title tap (chick) or by the pager coming to rest
 * (scrollViewDidEndDecelerating). Both paths go through selTitleBtn and
 * setUpOneChildViewController. A button's tag is both its index into squares_ and its page index,
 * so kCategories, squares_ and the pager's buttons must stay in one order. pager_ exists only
 * after viewDidLoad, which is why the accessors and scroll callbacks check it. Notification
 * handlers and the account and message observers turn outside events into pushes on this screen's
 * stack, the bell's dot and the sign-in gate.
 */
#include "feed/screens/ZVSquareParentViewController.h"

#include <algorithm>

#include "app/ZVBaseNavigationController.h"
#include "app/ZVConfig.h"
#include "app/ZVExtensionCenter.h"
#include "app/ZVLocalStorage.h"
#include "camera/ZVCameraViewController.h"
#include "feed/ZVPostModel.h"
#include "feed/ZVScrollToTop.h"
#include "feed/screens/ZVSquareCell.h"
#include "feed/screens/ZVSquareViewController.h"
#include "feed/screens/ZVTitlePager.h"
#include "messaging/screens/ZVMessagesEntryButton.h"
#include "messaging/screens/ZVSystemNotifyViewController.h"
#include "paid/ZVRewardDetailViewController.h"
#include "paid/ZVRewardViewController.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonBadge.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "settings/LoginViewController.h"
#include "ui/UIColor+Hex.h"

namespace {

// number is the category handed to ZVSquareViewController; title becomes both the child's title
// and its button text.
struct Category {
    long long number;
    const char* title;
};
// The page order is fixed: it gives the button and page index.
constexpr Category kCategories[] = {{2, "发现"}, {1, "最新"}, {5, "Cosplay"}};

}  // namespace

ZVSquareParentViewController::ZVSquareParentViewController() {
    setTitle("广场");
}

// observing_ holds only the account registration's result, yet both observers are removed on that
// one flag.
ZVSquareParentViewController::~ZVSquareParentViewController() {
    if (observing_) {
        zvbus::unregisterObserver<AccountManagerDelegate>(this);
        zvbus::unregisterObserver<ZVMessageManagerDelegate>(this);
    }
}

// The order matters: the pager must exist before the children's titles become buttons, and the
// first chick needs both to mark title 0, add page 0 and rest the pager at offset 0. The gate
// check runs before the bar items are built.
void ZVSquareParentViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    setEdgesForExtendedLayout(ui::RectEdge::None);
    const auto background = colorWithHexColorString("efeff4", 1);
    view()->setBackgroundColor(background);
    pager_ = std::make_unique<ZVTitlePager>(*view(), background);
    addChildViewControllers();
    std::vector<std::string> titles;
    for (const auto& square : squares_) titles.push_back(square->title());
    // The title callbacks hold the screen weakly because the screen owns the pager that owns the
    // buttons.
    std::weak_ptr<ZVSquareParentViewController> weak =
        std::static_pointer_cast<ZVSquareParentViewController>(shared_from_this());
    pager_->addTitles(titles, [weak](ui::Button& button) {
        if (auto self = weak.lock()) self->chick(button);
    });
    // Marking tag 0 is also what first places the yellow bar, since markTitle positions it only
    // for the first title.
    chick(*pager_->buttons().front());
    // The screen receives the pager's scrolling itself and forwards it to pager_.
    pager_->contentScrollView()->setDelegate(
        std::static_pointer_cast<ZVSquareParentViewController>(shared_from_this()));
    observeNotifications();
    auto self = std::dynamic_pointer_cast<ZVObserver>(shared_from_this());
    observing_ = zvbus::registerObserver<AccountManagerDelegate>(self);
    zvbus::registerObserver<ZVMessageManagerDelegate>(self);
    checkForLogin();
    setupBell();
    setupLogo();
    setupMessagesEntry();
}

void ZVSquareParentViewController::addChildViewControllers() {
    for (const auto& category : kCategories) {
        auto square = std::make_shared<ZVSquareViewController>(category.number);
        square->setTitle(category.title);
        squares_.push_back(square);
        addChildViewController(square);
    }
}

// A title's tag is the page index. A tag outside squares_ still marks the title and moves the
// pager, but adds no page.
void ZVSquareParentViewController::chick(ui::Button& button) {
    selTitleBtn(button);
    const auto index = static_cast<std::size_t>(button.tag());
    setUpOneChildViewController(index);
    pager_->jumpToPage(index);
}

void ZVSquareParentViewController::selTitleBtn(ui::Button& button) {
    // A grid whose view has not loaded has no collection view and is skipped here; its own
    // viewDidLoad turns scrolls-to-top on.
    pager_->markTitle(button);
    // Exactly the visible grid answers a status-bar tap.
    for (std::size_t i = 0; i < squares_.size(); ++i)
        if (const auto& grid = squares_[i]->collectionView())
            grid->setScrollsToTop(static_cast<long>(i) == button.tag());
}

// Out-of-range indexes are ignored. The pager ignores a view it already holds, so repeating a page
// has no effect.
void ZVSquareParentViewController::setUpOneChildViewController(std::size_t index) {
    if (index < squares_.size()) pager_->addPage(index, *squares_[index]->view());
}

// Every offset change recolours the titles and slides the bar; pager_ is null until viewDidLoad.
void ZVSquareParentViewController::scrollViewDidScroll(ui::ScrollView&) {
    if (pager_) pager_->followOffset();
}

// A page counts as selected only once the pager rests. currentPage clamps the offset to a title
// index, then that title is marked and its page added. No jump is needed, since the pager already
// sits there.
void ZVSquareParentViewController::scrollViewDidEndDecelerating(ui::ScrollView&) {
    if (!pager_ || pager_->buttons().empty()) return;
    const auto page = pager_->currentPage();
    selTitleBtn(*pager_->buttons()[page]);
    setUpOneChildViewController(page);
}

std::shared_ptr<ui::ScrollView> ZVSquareParentViewController::titleScrollView() const {
    return pager_ ? pager_->titleScrollView() : nullptr;
}
std::shared_ptr<ui::ScrollView> ZVSquareParentViewController::contentScrollView() const {
    return pager_ ? pager_->contentScrollView() : nullptr;
}
std::shared_ptr<ui::View> ZVSquareParentViewController::viewSelected() const {
    return pager_ ? pager_->viewSelected() : nullptr;
}
std::vector<std::shared_ptr<ui::Button>> ZVSquareParentViewController::buttons() const {
    return pager_ ? pager_->buttons() : std::vector<std::shared_ptr<ui::Button>>{};
}
std::shared_ptr<ui::Button> ZVSquareParentViewController::selTitleButton() const {
    return pager_ ? pager_->selTitleButton() : nullptr;
}

// A missing image gives a zero-sized button. The badge starts at "0" and hides at zero, so no dot
// shows until onNotifyShowCount reports a positive count.
void ZVSquareParentViewController::setupBell() {
    auto image = gfx::Image::named("top_bell");
    bell_ = std::make_shared<ui::Button>(gfx::Rect{{0, 0}, image ? image->size() : gfx::Size{}});
    bell_->setImage(image);
    std::weak_ptr<ZVSquareParentViewController> weak =
        std::static_pointer_cast<ZVSquareParentViewController>(shared_from_this());
    bell_->addTarget(
        [weak](ui::Control&) {
            // The bell's action pushes a ZVSystemNotifyViewController through searchPeopleAction.
            if (auto self = weak.lock()) self->searchPeopleAction();
        },
        ui::ControlEvents::TouchUpInside);
    // Text and fill share one colour, so the badge reads as a dot.
    auto badge = ui::ButtonBadge::attach(*bell_);
    // Size-3 text and zero padding keep the badge a small mark at (28, 4) on the bell.
    badge->setFont(gfx::Font::systemFont(3));
    badge->setFillColor(colorWithHexColorString("eb6100", 1));
    badge->setTextColor(colorWithHexColorString("eb6100", 1));
    badge->setPadding(0);
    badge->setShouldHideAtZero(true);
    badge->setOrigin({28, 4});
    badge->setValue("0");
    navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withCustomView(bell_));
}

void ZVSquareParentViewController::setupLogo() {
    // The flag is stored so viewWillAppear can tell when it changed and rebuild the logo.
    isDebug_ = ZVConfig::sharedConfig().isDebug();
    logo_ =
        std::make_shared<ui::ImageView>(gfx::Image::named(isDebug_ ? "logo_gary" : "logo_black"));
    navigationItem().setTitleView(logo_);
}

void ZVSquareParentViewController::setupMessagesEntry() {
    messages_ = ZVMessagesEntryButton::create();
    std::weak_ptr<ZVSquareParentViewController> weak =
        std::static_pointer_cast<ZVSquareParentViewController>(shared_from_this());
    messages_->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->openMessages();
        },
        ui::ControlEvents::TouchUpInside);
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withCustomView(messages_));
}

// Nothing happens when the host has released the messages screen or the square has no navigation
// controller.
void ZVSquareParentViewController::openMessages() {
    auto screen = messagesScreen_.lock();
    auto nav = navigationController();
    if (!screen || !nav) return;
    screen->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(screen, true);
}

// Called once, from viewDidLoad; a second call would register every handler again and add a second
// set of tokens.
void ZVSquareParentViewController::observeNotifications() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    // The tokens live with the screen, so no handler outlives it.
    observations_.push_back(center.addObserver(
        kOpenChannelViewController, {},
        [this](const foundation::Notification& n) { openChannelNotification(n); }));
    observations_.push_back(center.addObserver(
        kSquareOpenUserHomeV, {},
        [this](const foundation::Notification& n) { openUserHomeNotification(n); }));
    // The scroll-to-top token joins the same list, so it is released with the others.
    observations_.push_back(observeScrollToTop(0, [this] { scrollToTopNotification(); }));
    observations_.push_back(center.addObserver(
        kOpenRewardDetailViewController, {},
        [this](const foundation::Notification& n) { openRewardDetailNotification(n); }));
}

// On every appearance the bar items turn white (viewWillDisappear restores the shared colours),
// the gate is checked again, and the logo is rebuilt only when the debug flag differs from the one
// it was built with.
void ZVSquareParentViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController())
        nav->navigationBar()->setTintColor(gfx::Color::whiteColor());
    checkForLogin();
    const bool debug = ZVConfig::sharedConfig().isDebug();
    if (logo_ && debug != isDebug_) setupLogo();
}

void ZVSquareParentViewController::viewWillDisappear(bool animated) {
    ZVBaseViewController::viewWillDisappear(animated);
    // The screens pushed from here get the bar of every other screen back:
    // the yellow is the bar's, their back arrows stay dark on it.
    if (auto nav = navigationController()) {
        const auto& bar = nav->navigationBar();
        bar->setBarTintColor(colorWithHexColorString(ZVBaseNavigationController::kBarColorHex, 1));
        bar->setTintColor(colorWithHexColorString(ZVBaseNavigationController::kItemColorHex, 1));
    }
}

// When no account is signed in, pushes a sign-in screen over the current stack without animation.
// ZVLocalStorage picks which one: the login screen when the guide is hidden, otherwise a camera
// screen set up as the new-user guide. Nothing happens without a navigation controller.
void ZVSquareParentViewController::checkForLogin() {
    if (AccountManager::sharedAccountManager().isLogined()) return;
    auto nav = navigationController();
    if (!nav) return;
    // One gate screen is enough: loading and appearing may both ask.
    auto top = nav->topViewController();
    if (std::dynamic_pointer_cast<LoginViewController>(top)) return;
    if (auto camera = std::dynamic_pointer_cast<ZVCameraViewController>(top);
        camera && camera->isNewUserGuide())
        return;
    std::shared_ptr<ui::ViewController> gate;
    if (ZVLocalStorage::isHiddenNewUserGuide()) {
        gate = std::make_shared<LoginViewController>();
    } else {
        auto guide = std::make_shared<ZVCameraViewController>();
        guide->setIsNewUserGuide(true);
        gate = guide;
    }
    gate->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(gate, false);
}

// If the square is in the window, the gate is pushed at once. Otherwise its stack is popped to the
// root without animation and tab 0 is selected.
void ZVSquareParentViewController::onLogout() {
    if (isVisible()) {
        checkForLogin();
        return;
    }
    if (auto nav = navigationController()) nav->popToRootViewController(false);
    // Showing the square then runs the gate.
    if (auto tabs = tabBarController(); tabs && tabs->selectedIndex() != 0)
        tabs->setSelectedIndex(0);
}

// Only presence matters here. Any positive count sets "1"; zero or a negative count sets "0",
// which hides the badge. Before the bell exists, nothing happens.
void ZVSquareParentViewController::onNotifyShowCount(std::int64_t count) {
    if (!bell_) return;
    if (auto badge = ui::ButtonBadge::of(*bell_)) badge->setValue(count > 0 ? "1" : "0");
}

void ZVSquareParentViewController::searchPeopleAction() {
    if (auto nav = navigationController())
        nav->pushViewController(std::make_shared<ZVSystemNotifyViewController>(), true);
}

void ZVSquareParentViewController::rewardListAction() {
    if (auto nav = navigationController())
        nav->pushViewController(std::make_shared<ZVRewardViewController>(), true);
}

// viewIfLoaded avoids loading the view just to ask. A loaded view counts only while it is attached
// to a window.
bool ZVSquareParentViewController::isVisible() const {
    auto v = viewIfLoaded();
    return v && v->window() != nullptr;
}

// Ignored while the square is off-screen. The post arrives as the notification's object and opens
// on this screen's stack.
void ZVSquareParentViewController::openChannelNotification(
    const foundation::Notification& notification) {
    if (!isVisible()) return;
    if (auto nav = navigationController())
        pushChannelPageForPost(*nav, notification.object.as<ZVPostModel>());
}

void ZVSquareParentViewController::openUserHomeNotification(
    const foundation::Notification& notification) {
    // The same cards show elsewhere (a reward's entries): the screen in the
    // window opens the page, on its own stack.
    if (!isVisible()) return;
    if (auto nav = navigationController()) pushUserHomeForCard(*nav, notification);
}

// Unlike the channel and user-home handlers, this one has no visibility check. It pushes whenever
// the screen has a navigation controller and userInfo carries "rewardId", read as an integer.
void ZVSquareParentViewController::openRewardDetailNotification(
    const foundation::Notification& notification) {
    auto nav = navigationController();
    if (!nav || !notification.userInfo.contains("rewardId")) return;
    nav->pushViewController(ZVRewardDetailViewController::initWithRewardId(
                                notification.userInfo.integerValue("rewardId")),
                            true);
}

// Scrolls the marked title's grid back to the top, animated. Nothing happens before a title is
// marked, for an out-of-range tag, or while that grid's view has not loaded.
void ZVSquareParentViewController::scrollToTopNotification() {
    auto selected = selTitleButton();
    if (!selected) return;
    const auto index = static_cast<std::size_t>(selected->tag());
    if (index < squares_.size() && squares_[index]->collectionView())
        squares_[index]->collectionView()->setContentOffset({0, 0}, true);
}
