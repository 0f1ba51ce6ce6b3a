#include "feed/screens/ZVSquareParentViewController.h"

#include <algorithm>

#include "app/ZVConfig.h"
#include "app/ZVExtensionCenter.h"
#include "app/ZVLocalStorage.h"
#include "camera/ZVCameraViewController.h"
#include "feed/ZVPostModel.h"
#include "feed/ZVScrollToTop.h"
#include "feed/screens/ZVChannelViewController.h"
#include "feed/screens/ZVSquareCell.h"
#include "feed/screens/ZVSquareViewController.h"
#include "messaging/screens/ZVSystemNotifyViewController.h"
#include "paid/ZVRewardDetailViewController.h"
#include "people/ZVUserHomeViewController.h"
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

struct Category {
    long long number;
    const char* title;
};
// The page order is fixed: it gives the button and page index.
constexpr Category kCategories[] = {{2, "发现"}, {1, "最新"}, {5, "Cosplay"}};
constexpr double kIndicatorY = 31.5;
constexpr double kIndicatorHeight = 3;
constexpr double kGreyOnPage = 0.612;

gfx::Size screenSize() {
    return ui::Screen::main().size();
}

}  // namespace

ZVSquareParentViewController::ZVSquareParentViewController() {
    setTitle("广场");
}

ZVSquareParentViewController::~ZVSquareParentViewController() {
    if (observing_) {
        zvbus::unregisterObserver<AccountManagerDelegate>(this);
        zvbus::unregisterObserver<ZVMessageManagerDelegate>(this);
    }
}

void ZVSquareParentViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    setEdgesForExtendedLayout(ui::RectEdge::None);
    view()->setBackgroundColor(colorWithHexColorString("efeff4", 1));
    setupTitleScrollView();
    setupContentScrollView();
    addChildViewControllers();
    setupTitle();
    contentScrollView_->setContentSize(
        {screenSize().width * static_cast<double>(squares_.size()), 0});
    contentScrollView_->setPagingEnabled(true);
    contentScrollView_->setShowsHorizontalScrollIndicator(false);
    contentScrollView_->setDelegate(
        std::static_pointer_cast<ZVSquareParentViewController>(shared_from_this()));
    observeNotifications();
    auto self = std::dynamic_pointer_cast<ZVObserver>(shared_from_this());
    observing_ = zvbus::registerObserver<AccountManagerDelegate>(self);
    zvbus::registerObserver<ZVMessageManagerDelegate>(self);
    checkForLogin();
    setupBell();
    setupLogo();
}

void ZVSquareParentViewController::setupTitleScrollView() {
    const double W = screenSize().width;
    auto line = std::make_shared<ui::Layer>();
    line->setFrame({0, 0, W, 1});
    line->setBackgroundColor(colorWithHexColorString("d9d9d9", 1));
    view()->layer()->addSublayer(line);

    titleScrollView_ = std::make_shared<ui::ScrollView>(gfx::Rect{0, kTitleTop, W, kTitleHeight});
    titleScrollView_->setBackgroundColor(gfx::Color::whiteColor());
    titleScrollView_->setScrollsToTop(false);
    view()->addSubview(titleScrollView_);

    viewSelected_ = std::make_shared<ui::View>(gfx::Rect{0, kIndicatorY, 100, kIndicatorHeight});
    viewSelected_->layer()->setCornerRadius(1.5);
    viewSelected_->setClipsToBounds(true);
    viewSelected_->setBackgroundColor(colorWithHexColorString("fff000", 1));
    titleScrollView_->addSubview(viewSelected_);
}

void ZVSquareParentViewController::setupContentScrollView() {
    const auto screen = screenSize();
    contentScrollView_ = std::make_shared<ui::ScrollView>(
        gfx::Rect{0, kTitleTop + kTitleHeight, screen.width, screen.height});
    contentScrollView_->setScrollsToTop(false);
    contentScrollView_->setBackgroundColor(colorWithHexColorString("efeff4", 1));
    view()->addSubview(contentScrollView_);
}

void ZVSquareParentViewController::addChildViewControllers() {
    for (const auto& category : kCategories) {
        auto square = std::make_shared<ZVSquareViewController>(category.number);
        square->setTitle(category.title);
        squares_.push_back(square);
        addChildViewController(square);
    }
}

void ZVSquareParentViewController::setupTitle() {
    const double W = screenSize().width;
    const double n = static_cast<double>(squares_.size());
    std::weak_ptr<ZVSquareParentViewController> weak =
        std::static_pointer_cast<ZVSquareParentViewController>(shared_from_this());
    for (std::size_t i = 0; i < squares_.size(); ++i) {
        auto button = std::make_shared<ui::Button>(
            gfx::Rect{static_cast<double>(i) * W / n, 0, W / n, kTitleHeight});
        button->setTag(static_cast<int>(i));
        button->setTitle(squares_[i]->title());
        button->setTitleColor(colorWithHexColorString("999999", 1));
        button->titleLabel()->setFont(gfx::Font::systemFont(14));
        button->addTarget(
            [weak](ui::Control& control) {
                if (auto self = weak.lock()) self->chick(static_cast<ui::Button&>(control));
            },
            ui::ControlEvents::TouchDown);
        buttons_.push_back(button);
        titleScrollView_->addSubview(button);
        if (i == 0) chick(*button);
    }
    titleScrollView_->setContentSize({W, 0});
    titleScrollView_->setShowsHorizontalScrollIndicator(false);
}

double ZVSquareParentViewController::titleWidth(ui::Button& button) const {
    return button.titleLabel()->sizeThatFits({1000, 1000}).width;
}

void ZVSquareParentViewController::chick(ui::Button& button) {
    selTitleBtn(button);
    const auto index = static_cast<std::size_t>(button.tag());
    setUpOneChildViewController(index);
    contentScrollView_->setContentOffset({static_cast<double>(index) * screenSize().width, 0});
}

void ZVSquareParentViewController::selTitleBtn(ui::Button& button) {
    if (auto previous = selTitleButton_.lock()) {
        previous->setTitleColor(colorWithHexColorString("999999", 1));
        previous->setTransform(gfx::AffineTransform::identity());
    }
    button.setTitleColor(colorWithHexColorString("000000", 1));
    button.setTransform(gfx::AffineTransform::makeScale(1, 1));
    for (const auto& b : buttons_)
        if (b.get() == &button) selTitleButton_ = b;
    // Page 0 at start moves no offset, so nothing else would place the bar.
    if (button.tag() == 0) {
        const double t = titleWidth(button) + 12;
        auto frame = viewSelected_->frame();
        viewSelected_->setFrame(
            {(button.frame().size.width - t) / 2, frame.origin.y, t, frame.size.height});
    }
    // Exactly the visible grid answers a status-bar tap.
    for (const auto& square : squares_)
        if (square->collectionView()) square->collectionView()->setScrollsToTop(false);
    const auto index = static_cast<std::size_t>(button.tag());
    if (index < squares_.size() && squares_[index]->collectionView())
        squares_[index]->collectionView()->setScrollsToTop(true);
}

void ZVSquareParentViewController::setUpOneChildViewController(std::size_t index) {
    if (index >= squares_.size()) return;
    auto page = squares_[index]->view();
    if (page->superview()) return;
    const auto screen = screenSize();
    const double top = contentScrollView_->frame().origin.y;
    page->setFrame(
        {static_cast<double>(index) * screen.width, 0, screen.width, screen.height - top});
    contentScrollView_->addSubview(page);
}

void ZVSquareParentViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (buttons_.empty()) return;
    const double W = screenSize().width;
    const double o = scrollView.contentOffset().x;
    const double position = std::max(0.0, o / W);
    const auto i = std::min(static_cast<std::size_t>(position), buttons_.size() - 1);
    const double f = position - static_cast<double>(i);
    auto& left = *buttons_[i];
    left.setTransform(gfx::AffineTransform::makeScale(1, 1));
    left.setTitleColor(gfx::Color::white(kGreyOnPage * f));
    if (i + 1 < buttons_.size()) {
        auto& right = *buttons_[i + 1];
        right.setTransform(gfx::AffineTransform::makeScale(1, 1));
        right.setTitleColor(gfx::Color::white(kGreyOnPage * (1 - f)));
    }
    const double t = titleWidth(left) + 12;
    const double content = scrollView.contentSize().width;
    const double strip = titleScrollView_->contentSize().width;
    auto frame = viewSelected_->frame();
    const double x = (content > 0 ? o / content * strip : 0) + (left.frame().size.width - t) / 2;
    viewSelected_->setFrame({x, frame.origin.y, t, frame.size.height});
}

void ZVSquareParentViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    if (buttons_.empty()) return;
    const double position = std::max(0.0, scrollView.contentOffset().x / screenSize().width);
    const auto i = std::min(static_cast<std::size_t>(position), buttons_.size() - 1);
    selTitleBtn(*buttons_[i]);
    setUpOneChildViewController(i);
}

void ZVSquareParentViewController::setupBell() {
    auto image = gfx::Image::named("top_bell");
    bell_ = std::make_shared<ui::Button>(gfx::Rect{{0, 0}, image ? image->size() : gfx::Size{}});
    bell_->setImage(image);
    std::weak_ptr<ZVSquareParentViewController> weak =
        std::static_pointer_cast<ZVSquareParentViewController>(shared_from_this());
    bell_->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->searchPeopleAction();
        },
        ui::ControlEvents::TouchUpInside);
    // Text and fill share one colour, so the badge reads as a dot.
    auto badge = ui::ButtonBadge::attach(*bell_);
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
    isDebug_ = ZVConfig::sharedConfig().isDebug();
    logo_ =
        std::make_shared<ui::ImageView>(gfx::Image::named(isDebug_ ? "logo_gary" : "logo_black"));
    navigationItem().setTitleView(logo_);
}

void ZVSquareParentViewController::observeNotifications() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    // The tokens live with the screen, so no handler outlives it.
    observations_.push_back(center.addObserver(
        kOpenChannelViewController, {},
        [this](const foundation::Notification& n) { openChannelNotification(n); }));
    observations_.push_back(center.addObserver(
        kSquareOpenUserHomeV, {},
        [this](const foundation::Notification& n) { openUserHomeNotification(n); }));
    observations_.push_back(observeScrollToTop(0, [this] { scrollToTopNotification(); }));
    observations_.push_back(center.addObserver(
        kOpenRewardDetailViewController, {},
        [this](const foundation::Notification& n) { openRewardDetailNotification(n); }));
}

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
    if (auto nav = navigationController())
        nav->navigationBar()->setTintColor(colorWithHexColorString("fff000", 1));
}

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

void ZVSquareParentViewController::onNotifyShowCount(std::int64_t count) {
    if (!bell_) return;
    if (auto badge = ui::ButtonBadge::of(*bell_)) badge->setValue(count > 0 ? "1" : "0");
}

void ZVSquareParentViewController::searchPeopleAction() {
    if (auto nav = navigationController())
        nav->pushViewController(std::make_shared<ZVSystemNotifyViewController>(), true);
}

bool ZVSquareParentViewController::isVisible() const {
    auto v = viewIfLoaded();
    return v && v->window() != nullptr;
}

void ZVSquareParentViewController::openChannelNotification(
    const foundation::Notification& notification) {
    if (!isVisible()) return;
    auto post = notification.object.as<ZVPostModel>();
    auto nav = navigationController();
    if (!post || !post->channelId || !nav) return;
    auto page = ZVChannelViewController::initWithChannelId(*post->channelId);
    page->setPlaceholderPost(post);
    nav->pushViewController(page, true);
}

void ZVSquareParentViewController::openUserHomeNotification(
    const foundation::Notification& notification) {
    auto nav = navigationController();
    if (!nav || !notification.userInfo.contains("uid")) return;
    auto home = ZVUserHomeViewController::initWithUid(notification.userInfo.integerValue("uid"));
    home->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(home, true);
}

void ZVSquareParentViewController::openRewardDetailNotification(
    const foundation::Notification& notification) {
    auto nav = navigationController();
    if (!nav || !notification.userInfo.contains("rewardId")) return;
    nav->pushViewController(ZVRewardDetailViewController::initWithRewardId(
                                notification.userInfo.integerValue("rewardId")),
                            true);
}

void ZVSquareParentViewController::scrollToTopNotification() {
    auto selected = selTitleButton_.lock();
    if (!selected) return;
    const auto index = static_cast<std::size_t>(selected->tag());
    if (index < squares_.size() && squares_[index]->collectionView())
        squares_[index]->collectionView()->setContentOffset({0, 0}, true);
}
