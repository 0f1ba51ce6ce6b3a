#include "paid/ZVChoiceParentViewController.h"

#include <utility>

#include "account/AccountManager.h"
#include "feed/ZVPostModel.h"
#include "feed/ZVScrollToTop.h"
#include "feed/screens/ZVChoiceCell.h"
#include "feed/screens/ZVChoicePlayerViewController.h"
#include "feed/screens/ZVChoiceViewController.h"
#include "feed/screens/ZVTitlePager.h"
#include "paid/ZVAlbumPhotoDetailViewController.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/NavigationController.h"
#include "ui/UIColor+Hex.h"

namespace {

struct Tab {
    unsigned long long postType;
    const char* title;
};
constexpr Tab kTabs[] = {{6, "套图"}, {1, "视频"}};

}  // namespace

ZVChoiceParentViewController::ZVChoiceParentViewController(ZVNumberField uid, std::string nickName,
                                                           bool unlockedOnly)
    : uid_(uid), nickName_(std::move(nickName)), unlockedOnly_(unlockedOnly) {
    setTitle(nickName_ + "的精选");
    setHidesBottomBarWhenPushed(true);
}

ZVChoiceParentViewController::~ZVChoiceParentViewController() = default;

void ZVChoiceParentViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    setEdgesForExtendedLayout(ui::RectEdge::None);
    pager_ = std::make_unique<ZVTitlePager>(*view(), colorWithHexColorString("f2f2f2", 1));
    std::vector<std::string> titles;
    for (const auto& tab : kTabs) {
        auto choice = std::make_shared<ZVChoiceViewController>(tab.postType, uid_, unlockedOnly_);
        choice->setTitle(tab.title);
        choices_.push_back(choice);
        addChildViewController(choice);
        titles.emplace_back(tab.title);
    }
    std::weak_ptr<ZVChoiceParentViewController> weak =
        std::static_pointer_cast<ZVChoiceParentViewController>(shared_from_this());
    pager_->addTitles(titles, [weak](ui::Button& button) {
        if (auto self = weak.lock()) self->chick(button);
    });
    chick(*pager_->buttons().front());
    pager_->contentScrollView()->setDelegate(
        std::static_pointer_cast<ui::ScrollViewDelegate>(weak.lock()));
    observeNotifications();

    if (unlockedOnly_) return;
    const auto me = AccountManager::sharedAccountManager().currentUserid();
    if (uid_ != me) {
        navigationItem().setRightBarButtonItem(
            ui::BarButtonItem::withTitle("已解锁", ui::BarButtonItem::Style::Plain, [weak] {
                if (auto self = weak.lock()) self->unlockedChoiceListAction();
            }));
    }
    kits::Analytics::shared().event("choice_show");
}

// ---- Tabs

void ZVChoiceParentViewController::chick(ui::Button& button) {
    selTitleBtn(button);
    const auto index = static_cast<std::size_t>(button.tag());
    setUpOneChildViewController(index);
    pager_->jumpToPage(index);
}

void ZVChoiceParentViewController::selTitleBtn(ui::Button& button) {
    pager_->markTitle(button);
    // Exactly the visible list answers a status-bar tap.
    for (std::size_t i = 0; i < choices_.size(); ++i)
        if (const auto& grid = choices_[i]->collectionView())
            grid->setScrollsToTop(static_cast<long>(i) == button.tag());
}

void ZVChoiceParentViewController::setUpOneChildViewController(std::size_t index) {
    if (index >= choices_.size()) return;
    pager_->addPage(index, *choices_[index]->view());
    // A list built just now learns whether it is the one that answers.
    if (auto selected = pager_->selTitleButton())
        choices_[index]->collectionView()->setScrollsToTop(static_cast<long>(index) ==
                                                           selected->tag());
}

void ZVChoiceParentViewController::scrollViewDidScroll(ui::ScrollView&) {
    if (pager_) pager_->followOffset();
}

void ZVChoiceParentViewController::scrollViewDidEndDecelerating(ui::ScrollView&) {
    if (!pager_ || pager_->buttons().empty()) return;
    const auto page = pager_->currentPage();
    selTitleBtn(*pager_->buttons()[page]);
    setUpOneChildViewController(page);
}

void ZVChoiceParentViewController::unlockedChoiceListAction() {
    if (auto nav = navigationController())
        nav->pushViewController(
            std::make_shared<ZVChoiceParentViewController>(uid_, nickName_, true), true);
}

bool ZVChoiceParentViewController::isVisible() const {
    auto v = viewIfLoaded();
    return v && v->window() != nullptr;
}

// ---- Notifications

void ZVChoiceParentViewController::observeNotifications() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    // The tokens live with the screen, so no handler outlives it.
    observations_.push_back(center.addObserver(
        kChoicePlayVideoViewController, {},
        [this](const foundation::Notification& n) { playVideoNotification(n); }));
    observations_.push_back(center.addObserver(
        kOpenAlbumDetailViewController, {},
        [this](const foundation::Notification& n) { openAlbumDetailNotification(n); }));
    observations_.push_back(observeScrollToTop(0, [this] { scrollToTopNotification(); }));
}

void ZVChoiceParentViewController::playVideoNotification(
    const foundation::Notification& notification) {
    if (!isVisible()) return;
    auto post = notification.object.as<ZVPostModel>();
    if (!post) return;
    presentViewController(std::make_shared<ZVChoicePlayerViewController>(
                              post->resourceUrl.value_or(""), post->coverUrl.value_or("")),
                          true);
}

void ZVChoiceParentViewController::openAlbumDetailNotification(
    const foundation::Notification& notification) {
    if (!isVisible()) return;
    auto post = notification.object.as<ZVPostModel>();
    auto nav = navigationController();
    if (!post || !nav) return;
    nav->pushViewController(ZVAlbumPhotoDetailViewController::initWithPostModel(post), true);
}

void ZVChoiceParentViewController::scrollToTopNotification() {
    auto selected = pager_ ? pager_->selTitleButton() : nullptr;
    if (!selected) return;
    const auto index = static_cast<std::size_t>(selected->tag());
    if (index < choices_.size() && choices_[index]->collectionView())
        choices_[index]->collectionView()->setContentOffset({0, 0}, true);
}

// ---- Views

std::shared_ptr<ui::ScrollView> ZVChoiceParentViewController::titleScrollView() const {
    return pager_ ? pager_->titleScrollView() : nullptr;
}
std::shared_ptr<ui::ScrollView> ZVChoiceParentViewController::contentScrollView() const {
    return pager_ ? pager_->contentScrollView() : nullptr;
}
std::shared_ptr<ui::View> ZVChoiceParentViewController::viewSelected() const {
    return pager_ ? pager_->viewSelected() : nullptr;
}
std::shared_ptr<ui::Button> ZVChoiceParentViewController::selTitleButton() const {
    return pager_ ? pager_->selTitleButton() : nullptr;
}
std::vector<std::shared_ptr<ui::Button>> ZVChoiceParentViewController::buttons() const {
    return pager_ ? pager_->buttons() : std::vector<std::shared_ptr<ui::Button>>{};
}
