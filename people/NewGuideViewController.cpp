/*
 * Runs the new-user guide: a grid of recommended users, all checked at first, that the user may
 * toggle before following. viewDidLoad builds the views and fetches the recommendations once. 完成
 * follows the checked users and 一键全部关注 follows every user, one request at a time through
 * followNext, and the guide is left only if every follow in the round succeeded. recommendList_
 * and checkList_ run in parallel and have the same length after each load, and following_ keeps
 * two rounds from overlapping. Skipping leaves at once, and every exit marks the user as old in
 * ZVConfig.
 */
#include "people/NewGuideViewController.h"

#include "account/AccountModel.h"
#include "app/ZVConfig.h"
#include "app/ZVHelp.h"
#include "feed/ZVPostChannelManager.h"
#include "messaging/ZVMessageManager.h"
#include "people/NewGuideUserCollectionViewCell.h"
#include "people/ZVContactRequestOperator.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVTopMessage.h"

namespace {
// The grid is inset 12 on each side (w - 24) and starts 40 down, and kGridHeightLess is taken from
// the view height: a view 667 high gives a grid 501 high.
constexpr double kGridLeft = 12;
constexpr double kGridTop = 40;
constexpr double kGridHeightLess = 166;
constexpr gfx::Size kFollowAllSize{210, 38};
}  // namespace

NewGuideViewController::NewGuideViewController() = default;
NewGuideViewController::~NewGuideViewController() = default;

void NewGuideViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    buildViews();
    loadRecommendations();
    kits::Analytics::shared().event("Page_recommend");
}

// The bar items and the button capture only a weak reference, so none of them keeps the guide
// alive.
void NewGuideViewController::buildViews() {
    auto self = std::static_pointer_cast<NewGuideViewController>(shared_from_this());
    std::weak_ptr<NewGuideViewController> weak = self;
    // Found now, hidden in viewDidAppear and shown again in viewDidDisappear.
    if (auto nav = navigationController())
        hairline_ = ZVHelp::findHairlineImageViewUnder(nav->navigationBar());
    setTitle("");
    navigationItem().setLeftBarButtonItem(
        ui::BarButtonItem::withTitle("跳过", ui::BarButtonItem::Style::Done, [weak] {
            if (auto guide = weak.lock()) guide->skipAction();
        }));
    navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::withTitle("完成  ", ui::BarButtonItem::Style::Plain, [weak] {
            if (auto guide = weak.lock()) guide->finishAction();
        }));

    const auto b = view()->bounds();
    const double w = b.width();
    const double h = b.height();
    view()->setBackgroundColor(colorWithHexColorString("fff000", 1));
    auto background = std::make_shared<ui::ImageView>(gfx::Image::named("guide_follow_bg"));
    const double bgHeight = background->sizeThatFits({0, 0}).height;
    background->setFrame({0, 0, w, bgHeight});
    view()->addSubview(background);

    // Each item is a quarter of the grid width and a third of the grid height less 25. At 375 by
    // 667 that is 87.75 by 142.
    cellWidth_ = (w - 24) / 4;
    cellHeight_ = (h - kGridHeightLess) / 3 - 25;
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setItemSize({cellWidth_, cellHeight_});
    layout->setSectionInset({20, 20, 20, 20});
    collectionView_ = std::make_shared<ui::CollectionView>(
        gfx::Rect{kGridLeft, kGridTop, w - 24, h - kGridHeightLess}, layout);
    collectionView_->setBackgroundColor(gfx::Color::whiteColor());
    collectionView_->layer()->setCornerRadius(5);
    collectionView_->layer()->setMasksToBounds(true);
    collectionView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    collectionView_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
    collectionView_->registerClass<NewGuideUserCollectionViewCell>(kCellIdentifier);
    view()->addSubview(collectionView_);

    // The button is centred horizontally, 15 points under the grid.
    followAllButton_ = std::make_shared<ui::Button>(
        gfx::Rect{(w - kFollowAllSize.width) / 2, collectionView_->frame().maxY() + 15,
                  kFollowAllSize.width, kFollowAllSize.height});
    followAllButton_->setBackgroundColor(gfx::Color::whiteColor());
    followAllButton_->layer()->setCornerRadius(kFollowAllSize.height / 2);
    followAllButton_->addTarget(
        [weak](ui::Control&) {
            if (auto guide = weak.lock()) guide->followAllAction();
        },
        ui::ControlEvents::TouchUpInside, this);
    auto label = std::make_shared<ui::Label>();
    label->setText("一键全部关注");
    label->setFont(gfx::Font::systemFont(17));
    label->setTextColor(colorWithHexColorString("fff000", 1));
    label->setBackgroundColor(gfx::Color::clear());
    label->sizeToFit();
    const auto size = label->frame().size;
    // Centres the label in the button's own coordinates.
    label->setFrame({(kFollowAllSize.width - size.width) / 2,
                     (kFollowAllSize.height - size.height) / 2, size.width, size.height});
    followAllButton_->addSubview(label);
    view()->addSubview(followAllButton_);
}

void NewGuideViewController::loadRecommendations() {
    // The HUD stays up until either callback. After a failure the grid stays empty, and finishing
    // or following all then follows nobody and leaves.
    ui::ProgressHUD::showHUDAddedTo(view(), true);
    std::weak_ptr<NewGuideViewController> weak =
        std::static_pointer_cast<NewGuideViewController>(shared_from_this());
    ZVContactRequestOperator::getRecommendUserForNewGuide(
        [weak](std::vector<std::shared_ptr<AccountModel>> users) {
            auto self = weak.lock();
            if (!self) return;
            ui::ProgressHUD::hideHUDForView(self->view(), true);
            // New users are appended, and every entry, earlier ones included, is marked checked
            // again.
            self->recommendList_.insert(self->recommendList_.end(), users.begin(), users.end());
            self->checkList_.assign(self->recommendList_.size(), true);
            self->collectionView_->reloadData();
        },
        [weak](const foundation::Error&) {
            if (auto self = weak.lock()) ui::ProgressHUD::hideHUDForView(self->view(), true);
        });
}

void NewGuideViewController::viewDidAppear(bool animated) {
    ZVBaseViewController::viewDidAppear(animated);
    if (hairline_) hairline_->setHidden(true);
    ZVMessageManager::sharedInstance().setVoiceForbitWhileViewAppear();
}

void NewGuideViewController::viewDidDisappear(bool animated) {
    ZVBaseViewController::viewDidDisappear(animated);
    if (hairline_) hairline_->setHidden(false);
    ZVMessageManager::sharedInstance().setVoiceDisforbitWhileViewDisappear();
}

void NewGuideViewController::skipAction() {
    exit();
}

void NewGuideViewController::finishAction() {
    followUser(false);
}

void NewGuideViewController::followAllAction() {
    followUser(true);
}

// With all set, unchecked users are followed too; otherwise only the checked ones are.
void NewGuideViewController::followUser(bool all) {
    // A second tap while a round runs would follow the same users twice.
    if (following_) return;
    following_ = true;
    ui::ProgressHUD::showHUDAddedTo(view(), true);
    std::vector<std::size_t> pending;
    for (std::size_t i = 0; i < recommendList_.size(); ++i)
        if (all || checkList_[i]) pending.push_back(i);
    followNext(std::move(pending), std::nullopt);
}

// Follows the users one after another: each callback calls back here with the rest of the list, so
// a failure does not stop the round. With pending {0, 1, 2} and 1 failing, 0 and 2 are still
// followed and the error from 1 is reported.
void NewGuideViewController::followNext(std::vector<std::size_t> pending,
                                        std::optional<foundation::Error> firstError) {
    if (pending.empty()) {
        finishFollowing(firstError);
        return;
    }
    const auto index = pending.front();
    pending.erase(pending.begin());
    std::weak_ptr<NewGuideViewController> weak =
        std::static_pointer_cast<NewGuideViewController>(shared_from_this());
    ZVPostChannelManager::sharedInstance().followUser(
        recommendList_[index]->uid,
        [weak, index, pending, firstError] {
            auto self = weak.lock();
            if (!self) return;
            // Followed: not offered again in the next round.
            self->checkList_[index] = false;
            self->followNext(pending, firstError);
        },
        [weak, pending, firstError](const foundation::Error& error) {
            // Only the first error is kept; later errors are dropped.
            if (auto self = weak.lock()) self->followNext(pending, firstError ? firstError : error);
        });
}

void NewGuideViewController::finishFollowing(const std::optional<foundation::Error>& firstError) {
    // The guard is cleared before leaving or reporting, so a new round can start after a failure.
    following_ = false;
    ui::ProgressHUD::hideHUDForView(view(), true);
    if (!firstError) {
        exit();
        return;
    }
    // The reload shows the checks cleared for users followed in this round before the error text
    // appears.
    collectionView_->reloadData();
    ZVTopMessage::showTopMessage(firstError->text, 1);
}

void NewGuideViewController::exit() {
    ZVConfig::sharedConfig().setIsOldPerson(true);
    // Dismisses through the navigation controller when there is one, otherwise from the guide
    // itself.
    auto nav = navigationController();
    (nav ? std::static_pointer_cast<ui::ViewController>(nav) : shared_from_this())
        ->dismissViewController(true);
}

long NewGuideViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long) {
    return static_cast<long>(recommendList_.size());
}

std::shared_ptr<ui::CollectionViewCell>
NewGuideViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                             const ui::IndexPath& indexPath) {
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath);
    // A row outside the list is returned as dequeued, without data.
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (auto item = std::dynamic_pointer_cast<NewGuideUserCollectionViewCell>(cell);
        item && row < recommendList_.size()) {
        item->updateCellByUserRecommendServerModel(recommendList_[row]);
        item->setIsChecked(checkList_[row]);
    }
    return cell;
}

void NewGuideViewController::collectionViewDidSelectItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    collectionView.deselectItemAtIndexPath(indexPath, false);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row without a check entry is ignored.
    if (row >= checkList_.size()) return;
    checkList_[row] = !checkList_[row];
    // A visible cell is updated in place. A cell off screen gets its state when it is next
    // dequeued.
    if (auto item = std::dynamic_pointer_cast<NewGuideUserCollectionViewCell>(
            collectionView.cellForItemAtIndexPath(indexPath)))
        item->setIsChecked(checkList_[row]);
}

std::optional<gfx::Size> NewGuideViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView&, ui::CollectionViewLayout&, const ui::IndexPath&) {
    // Every item gets the same size as the layout's itemSize.
    return gfx::Size{cellWidth_, cellHeight_};
}
