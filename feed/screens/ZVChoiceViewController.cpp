/*
 * Lists featured posts of one post type in a two-column grid with refresh and paging, and sells
 * unlocks. load fetches a page from either the plain list or, for unlockedOnly, the unlocked list.
 * applyPage merges the page into data_ and updates the controls and empty image. Selecting a
 * locked video opens an unlock alert, and a low balance after unlockPost offers recharge. Post
 * changes heard on the observer bus replace or drop grid items.
 */
#include "feed/screens/ZVChoiceViewController.h"

#include "account/AccountManager.h"
#include "app/ZVBaseNavigationController.h"
#include "app/ZVExtensionCenter.h"
#include "feed/ZVPostModel.h"
#include "feed/ZVSquareModel.h"
#include "feed/ZVSquareRequestOperator.h"
#include "feed/screens/ZVChoiceCell.h"
#include "feed/screens/ZVChoiceLayout.h"
#include "feed/screens/ZVGridPaging.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressHUD.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"
#include "wallet/ZVPurchaseViewController.h"

namespace {

// Error code from an unlock that leads to the recharge offer instead of the plain error alert.
constexpr long kBalanceTooLow = -5000;

bool isTrue(const std::optional<long long>& flag) {
    return flag.value_or(0) != 0;
}

}  // namespace

ZVChoiceViewController::ZVChoiceViewController(unsigned long long postType,
                                               std::optional<long long> uid, bool unlockedOnly)
    : postType_(postType), uid_(uid), unlockedOnly_(unlockedOnly) {
    setTitle("精选");
    setHidesBottomBarWhenPushed(true);
}

ZVChoiceViewController::~ZVChoiceViewController() {
    // registered_ is set only in viewDidLoad, so a controller whose view never loaded has nothing
    // to remove.
    if (registered_) zvbus::unregisterObserver<ZVPostChannelManagerDelegate>(this);
}

void ZVChoiceViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    const auto background = colorWithHexColorString("f2f2f2", 1);
    view()->setBackgroundColor(background);

    auto self = std::static_pointer_cast<ZVChoiceViewController>(shared_from_this());
    const auto bounds = view()->bounds();
    // The grid starts 8 points down and gives up 80 points of height in all, so a 667-point view
    // gets a 587-point grid.
    collectionView_ = std::make_shared<ui::CollectionView>(
        gfx::Rect{0, 8, bounds.width(), bounds.height() - 8 - 72},
        std::make_shared<ZVChoiceLayout>());
    collectionView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                         ui::Autoresizing::FlexibleHeight);
    collectionView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    collectionView_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
    collectionView_->registerClass<ZVChoiceCell>(ZVChoiceCell::kReuseIdentifier);
    collectionView_->setBackgroundColor(background);
    collectionView_->setShowsVerticalScrollIndicator(false);
    collectionView_->setScrollsToTop(true);

    // The refresh blocks hold the controller weakly because the grid that keeps them is owned by
    // the controller.
    std::weak_ptr<ZVChoiceViewController> weak = self;
    header_ = ZVRefreshHeader::headerWithRefreshingBlock([weak] {
        if (auto list = weak.lock()) list->loadNewData();
    });
    collectionView_->addSubview(header_);
    footer_ = ZVRefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto list = weak.lock()) list->loadMoreData();
    });
    collectionView_->addSubview(footer_);
    // Nothing to pull up until a page says more follow.
    footer_->endRefreshingWithNoMoreData();
    view()->addSubview(collectionView_);

    imageViewNull_ = std::make_shared<ui::ImageView>(gfx::Image::named("channel_choice_null"));
    const auto grid = collectionView_->bounds();
    const auto size = imageViewNull_->frame().size;
    // The empty image is centered across the grid and lifted 50 points above its middle; only
    // applyPage shows it.
    imageViewNull_->setFrame({(grid.width() - size.width) / 2,
                              grid.height() / 2 - 50 - size.height / 2, size.width, size.height});
    imageViewNull_->setHidden(true);
    collectionView_->addSubview(imageViewNull_);

    loadNewData();
    zvbus::registerObserver<ZVPostChannelManagerDelegate>(
        std::static_pointer_cast<ZVPostChannelManagerDelegate>(self));
    registered_ = true;
}

// ---- Paging

void ZVChoiceViewController::loadNewData() {
    // Only a refresh shows the HUD; paging relies on the footer alone.
    ui::ProgressHUD::showHUDAddedTo(collectionView_, true);
    load(false);
}

void ZVChoiceViewController::loadMoreData() {
    load(true);
}

void ZVChoiceViewController::load(bool more) {
    std::weak_ptr<ZVChoiceViewController> weak =
        std::static_pointer_cast<ZVChoiceViewController>(shared_from_this());
    // Each load takes a request from data_ and hands that same request back to apply or fail, so
    // data_ can match the reply to it.
    const auto request = more ? data_.more(context_) : data_.refresh();
    auto success = [weak, request, more](std::shared_ptr<ZVSquareModel> page) {
        auto self = weak.lock();
        if (!self) return;
        // The HUD is hidden only for a refresh, the only kind that showed one. A null page is
        // recorded as a failure.
        if (!more) ui::ProgressHUD::hideHUDForView(self->collectionView_, true);
        if (page)
            self->applyPage(request, more, *page);
        else
            self->data_.fail(request);
    };
    auto failure = [weak, request, more](const foundation::Error&) {
        auto self = weak.lock();
        if (!self) return;
        self->data_.fail(request);
        endFailedPaging(self->header_.get(), self->footer_.get(), more);
        // Only a refresh showed a HUD, so paging returns before hiding one.
        if (more) return;
        ui::ProgressHUD::hideHUDForView(self->collectionView_, true);
    };
    // A refresh sends no context and so asks for the first page; paging sends the context kept
    // from the last applied page.
    const auto context = more ? context_ : std::nullopt;
    auto& account = AccountManager::sharedAccountManager();
    // The unlocked list needs the uid and token from the credentials; the plain list sends only
    // the current user id.
    if (unlockedOnly_) {
        const auto me = account.credentials();
        ZVSquareRequestOperator::getUnLockedChoiceListByPostType(
            postType_, me.uid, me.token, uid_, kPageSize, context, success, failure);
    } else {
        ZVSquareRequestOperator::getChoiceListByPostType(postType_, account.currentUserid(), uid_,
                                                         kPageSize, context, success, failure);
    }
}

void ZVChoiceViewController::applyPage(const ZVPagedPosts::Request& request, bool more,
                                       const ZVSquareModel& page) {
    // A reply that data_ does not accept is handled like a failure, leaving the context, grid and
    // empty image untouched.
    if (!data_.apply(request, page.posts).applied()) {
        endFailedPaging(header_.get(), footer_.get(), more);
        return;
    }
    // The context is saved only once its page is taken, so the next loadMoreData continues from
    // it.
    context_ = page.context;
    collectionView_->reloadData();
    endPagingControls(header_.get(), footer_.get(), page.hasMore);
    // The empty image follows the first page only; later pages never hide or show it.
    if (request.firstPage) imageViewNull_->setHidden(!data_.empty());
}

// ---- Post updates

void ZVChoiceViewController::onPostUpdated(const std::shared_ptr<ZVPostModel>& post) {
    // Posts are matched by id, and posts without one are ignored.
    if (!post || !post->postId) return;
    auto& posts = data_.items();
    for (auto it = posts.begin(); it != posts.end(); ++it) {
        if (!(*it)->postId || *(*it)->postId != *post->postId) continue;
        // A post still marked as featured replaces the stored one; any other is removed. Returning
        // right after keeps the erased iterator from being used again.
        if (isTrue(post->choice))
            *it = post;
        else
            posts.erase(it);
        if (collectionView_) collectionView_->reloadData();
        return;
    }
}

// ---- Grid

long ZVChoiceViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long) {
    return static_cast<long>(data_.size());
}

std::shared_ptr<ui::CollectionViewCell>
ZVChoiceViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                             const ui::IndexPath& indexPath) {
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifier(
        ZVChoiceCell::kReuseIdentifier, indexPath);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row past the data, or a cell of another class, is returned without being filled.
    if (auto choice = std::dynamic_pointer_cast<ZVChoiceCell>(cell); choice && row < data_.size())
        choice->updateCellWithPostModel(data_.items()[row]);
    return cell;
}

void ZVChoiceViewController::collectionViewDidSelectItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    collectionView.deselectItemAtIndexPath(indexPath, false);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= data_.size()) return;
    const auto& post = data_.items()[row];
    // Unlocked posts and non-video posts do nothing here, while a locked video opens the unlock
    // alert. Because the cell's cover ignores taps on a priced, locked video, those taps arrive
    // here.
    if (isTrue(post->unlocked)) return;
    if (post->type.value_or(0) == 1)
        showUnlockForPost(post, std::dynamic_pointer_cast<ZVChoiceCell>(
                                    collectionView.cellForItemAtIndexPath(indexPath)));
}

// ---- Unlock

std::string ZVChoiceViewController::unlockMessage(const ZVPostModel& post) {
    // A stated price of 100 or less, including 0 and negatives, gets the member-free note; 101 and
    // above do not.
    const long long price = post.price.value_or(0);
    // A post without a price reads 0 without the note.
    const bool memberFree = post.price && price < 101;
    return "解锁价格: " + std::to_string(price) + "Mibble" + (memberFree ? "(会员免费)" : "");
}

void ZVChoiceViewController::showUnlockForPost(const PostPtr& post,
                                               const std::shared_ptr<ZVChoiceCell>&) {
    if (!post) return;
    // The post is kept for the alert's answer; a newer alert replaces it.
    currentUnlockPost_ = post;
    showAlert("要解锁这个视频吗？", unlockMessage(*post), "取消", {"解锁"}, kUnlockAlertTag);
}

void ZVChoiceViewController::showAlert(std::string title, std::string message,
                                       std::optional<std::string> cancel,
                                       std::vector<std::string> others, int tag) {
    auto alert = std::make_shared<ui::AlertView>(
        std::move(title), std::move(message),
        std::static_pointer_cast<ui::AlertViewDelegate>(
            std::static_pointer_cast<ZVChoiceViewController>(shared_from_this())),
        std::move(cancel), std::move(others));
    // The tag tells alertViewClickedButtonAtIndex which action the button stands for.
    alert->setTag(tag);
    alert->show();
}

void ZVChoiceViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView,
                                                           long buttonIndex) {
    // Only index 1 acts. The error alert uses tag 0, which matches neither tag, so its buttons do
    // nothing.
    if (buttonIndex != 1) return;
    if (alertView.tag() == kUnlockAlertTag)
        unlockPost();
    else if (alertView.tag() == kRechargeAlertTag)
        doRecharge();
}

void ZVChoiceViewController::unlockPost() {
    // The copied pointer keeps the post alive for the request and the success block.
    auto post = currentUnlockPost_;
    if (!post) return;
    const auto& hudView = view();
    ui::ProgressHUD::showHUDAddedTo(hudView, true);
    std::weak_ptr<ZVChoiceViewController> weak =
        std::static_pointer_cast<ZVChoiceViewController>(shared_from_this());
    ZVPostChannelManager::sharedInstance().unlockPost(
        post,
        [weak, post](PostPtr) {
            auto self = weak.lock();
            if (!self) return;
            // The HUD was added to view(), so it is hidden from there. A type 6 post is then
            // logged as an album unlock, and any other type as a video unlock.
            ui::ProgressHUD::hideHUDForView(self->view(), true);
            // The grid follows the manager's broadcast of the unlocked post.
            kits::Analytics::shared().event(post->type.value_or(0) == 6 ? "unlock_album"
                                                                        : "unlock_video");
        },
        [weak](const foundation::Error& error) {
            auto self = weak.lock();
            if (!self) return;
            ui::ProgressHUD::hideHUDForView(self->view(), true);
            // The low-balance code opens the recharge alert, whose button leads to doRecharge; any
            // other error shows its own text.
            if (error.code == kBalanceTooLow)
                self->showAlert("", "你的余额不足，请充值", "取消", {"充值"}, kRechargeAlertTag);
            else
                self->showAlert("出错提示", error.text, "好的", {}, 0);
        });
}

void ZVChoiceViewController::doRecharge() {
    // The purchase screen is wrapped in its own navigation controller and presented modally over
    // this one.
    auto nav =
        std::make_shared<ZVBaseNavigationController>(std::make_shared<ZVPurchaseViewController>());
    presentViewController(nav, true);
}
