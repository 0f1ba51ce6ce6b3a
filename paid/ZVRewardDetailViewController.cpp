/*
 * Drives one reward's screen: a grid whose section header shows the reward record and whose items
 * are its entry posts, paged through data_ with context_ as the server's cursor. viewDidLoad
 * builds the grid and its pull controls, then fetches either the entries alone (a record was
 * given) or the record together with its first page (only an id). Each request takes a ticket from
 * data_ before it is sent and hands it back with the answer, and data_ reports whether it took
 * that answer. Two notification observers push channel or user pages, but only while this screen
 * is in a window.
 */
#include "paid/ZVRewardDetailViewController.h"

#include "feed/ZVPostModel.h"
#include "feed/screens/ZVGridPaging.h"
#include "feed/screens/ZVSquareCell.h"
#include "feed/screens/ZVSquareLayout.h"
#include "paid/ZVRewardDetailHeaderView.h"
#include "paid/ZVRewardModel.h"
#include "paid/ZVRewardRequestOperator.h"
#include "paid/ZVRewardViewController.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVCustomAlertView.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"

namespace {
constexpr const char* kCellIdentifier = "Cell";
}  // namespace

// data_ keys each post by its postId; a null post gives no key.
ZVRewardDetailViewController::ZVRewardDetailViewController(long long rewardId)
    : rewardId_(rewardId), data_([](const std::shared_ptr<ZVPostModel>& post) {
          return post ? post->postId : std::nullopt;
      }) {
    setTitle("悬赏话题");
    setHidesBottomBarWhenPushed(true);
}

// A null record, or one without an id, leaves rewardId_ at 0. Keeping the record makes viewDidLoad
// skip loadDetail.
ZVRewardDetailViewController::ZVRewardDetailViewController(
    std::shared_ptr<ZVRewardModel> rewardModel)
    : ZVRewardDetailViewController(rewardModel ? rewardModel->rewardId.value_or(0) : 0) {
    rewardModel_ = std::move(rewardModel);
}

std::shared_ptr<ZVRewardDetailViewController> ZVRewardDetailViewController::initWithRewardId(
    long long rewardId) {
    return std::make_shared<ZVRewardDetailViewController>(rewardId);
}

std::shared_ptr<ZVRewardDetailViewController> ZVRewardDetailViewController::initWithRewardModel(
    std::shared_ptr<ZVRewardModel> rewardModel) {
    return std::make_shared<ZVRewardDetailViewController>(std::move(rewardModel));
}

ZVRewardDetailViewController::~ZVRewardDetailViewController() = default;

void ZVRewardDetailViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    auto self = std::static_pointer_cast<ZVRewardDetailViewController>(shared_from_this());
    std::weak_ptr<ZVRewardDetailViewController> weak = self;
    // isNew_ is read only here, so setIsNew has to be called before the view loads or the default
    // back button stays.
    if (isNew_) {
        navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withImage(
            gfx::Image::named("arrowback"), ui::BarButtonItem::Style::Plain, [weak] {
                if (auto screen = weak.lock()) screen->backAction();
            }));
    }
    navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::withTitle("规则", ui::BarButtonItem::Style::Plain, [weak] {
            if (auto screen = weak.lock()) screen->rulesAction();
        }));
    // The token lives with the screen, so the handler never outlives it.
    auto& center = foundation::NotificationCenter::defaultCenter();
    openChannelObservation_ = center.addObserver(
        kOpenChannelViewController, {},
        [this](const foundation::Notification& n) { openChannelNotification(n); });
    openUserHomeObservation_ = center.addObserver(
        kSquareOpenUserHomeV, {},
        [this](const foundation::Notification& n) { openUserHomeNotification(n); });

    auto layout = std::make_shared<ZVSquareLayout>();
    layout->setSectionInset({8, 8, 0, 8});
    collectionView_ = std::make_shared<ui::CollectionView>(view()->bounds(), layout);
    collectionView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                         ui::Autoresizing::FlexibleHeight);
    // The data-source methods below dequeue cells and the header by these identifiers.
    collectionView_->registerClass<ZVSquareCell>(kCellIdentifier);
    collectionView_->registerClassForSupplementaryViewOfKind<ZVRewardDetailHeaderView>(
        ui::CollectionElementKindSectionHeader, ZVRewardDetailHeaderView::kReuseIdentifier);
    collectionView_->setBackgroundColor(colorWithHexColorString("efeff4", 1));
    collectionView_->setShowsVerticalScrollIndicator(false);
    collectionView_->setScrollsToTop(true);
    collectionView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    collectionView_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
    // Pulling down reloads the first page under the HUD, and pulling up fetches the next page.
    // Both blocks hold only a weak pointer, so the controls do not keep the screen alive.
    header_ = ZVRefreshHeader::headerWithRefreshingBlock([weak] {
        if (auto screen = weak.lock()) screen->loadNewData();
    });
    footer_ = ZVRefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto screen = weak.lock()) screen->loadMoreData();
    });
    collectionView_->addSubview(header_);
    collectionView_->addSubview(footer_);
    view()->addSubview(collectionView_);

    // With a record in hand, only entries are fetched. With only an id, loadDetail fetches the
    // record and its first page in one request, and the header draws its no-record look until the
    // answer arrives.
    if (rewardModel_)
        loadNewData();
    else
        loadDetail();
}

// ---- Loading

void ZVRewardDetailViewController::loadDetail() {
    std::weak_ptr<ZVRewardDetailViewController> weak =
        std::static_pointer_cast<ZVRewardDetailViewController>(shared_from_this());
    // The reward comes with the first page of its entries.
    const auto request = data_.refresh();
    // The null cursor asks for the first page.
    ZVRewardRequestOperator::getRewardDetailById(
        rewardId_, kPageSize, std::nullopt,
        [weak, request](std::shared_ptr<ZVRewardModel> reward,
                        std::shared_ptr<ZVRewardPostModel> page) {
            auto self = weak.lock();
            if (!self) return;
            // If either half is missing, the load counts as failed: the ticket is closed and
            // nothing else changes.
            if (!reward || !page) {
                self->data_.fail(request);
                return;
            }
            // The record is kept even when data_ turns the page away, so the header still fills on
            // the reload below.
            self->rewardModel_ = std::move(reward);
            // A pull that was answered first holds a newer first page.
            if (self->data_.apply(request, page->posts).applied()) {
                self->context_ = page->context;
                // No header control is passed because this load did not start from a pull. The
                // footer only shows whether more pages exist.
                endPagingControls(nullptr, self->footer_.get(), page->hasMore);
            }
            // The reload runs whether or not the page was applied, so the header is redrawn and
            // re-measured with the new record.
            self->collectionView_->reloadData();
            self->updatePlaceholder();
        },
        [weak, request](const foundation::Error&) {
            auto self = weak.lock();
            if (!self) return;
            self->data_.fail(request);
            // Only the footer is ended here. This path never shows the HUD, so there is none to
            // hide.
            endFailedPaging(nullptr, self->footer_.get(), true);
        });
}

void ZVRewardDetailViewController::loadNewData() {
    // The HUD covers the grid. loadPosts hides it when the first-page answer or error arrives.
    ui::ProgressHUD::showHUDAddedTo(collectionView_, true);
    loadPosts(false);
}

void ZVRewardDetailViewController::loadMoreData() {
    loadPosts(true);
}

void ZVRewardDetailViewController::loadPosts(bool more) {
    std::weak_ptr<ZVRewardDetailViewController> weak =
        std::static_pointer_cast<ZVRewardDetailViewController>(shared_from_this());
    // A next-page ticket carries the cursor it asked from. A refresh starts over and sends no
    // cursor.
    const auto request = more ? data_.more(context_) : data_.refresh();
    ZVRewardRequestOperator::getRewardPostsById(
        rewardId_, kPageSize, more ? context_ : std::nullopt,
        [weak, request, more](std::shared_ptr<ZVRewardPostModel> page) {
            auto self = weak.lock();
            if (!self) return;
            if (page)
                self->applyPage(request, more, *page);
            else
                self->data_.fail(request);
            // Only the first-page path showed the HUD, so only that path hides it.
            if (!more) ui::ProgressHUD::hideHUDForView(self->collectionView_, true);
        },
        [weak, request, more](const foundation::Error&) {
            auto self = weak.lock();
            if (!self) return;
            self->data_.fail(request);
            // more chooses which control stops spinning: the footer for a next page, the header
            // for a refresh.
            endFailedPaging(self->header_.get(), self->footer_.get(), more);
            if (!more) ui::ProgressHUD::hideHUDForView(self->collectionView_, true);
        });
}

void ZVRewardDetailViewController::applyPage(const Posts::Request& request, bool more,
                                             const ZVRewardPostModel& page) {
    // A turned-away answer still has to stop the spinning control. It is ended as a failure, and
    // the cursor and grid stay as they were.
    if (!data_.apply(request, page.posts).applied()) {
        endFailedPaging(header_.get(), footer_.get(), more);
        return;
    }
    // The cursor moves only with an accepted page, so the next pull-up continues from the rows
    // already shown.
    context_ = page.context;
    collectionView_->reloadData();
    endPagingControls(header_.get(), footer_.get(), page.hasMore);
    // Later pages only add rows, so only a first page can change whether the list is empty.
    if (request.firstPage) updatePlaceholder();
}

void ZVRewardDetailViewController::updatePlaceholder() {
    // With entries present, the placeholder is hidden rather than removed, so it can show again
    // after a refresh comes back empty.
    if (!data_.empty()) {
        if (imageViewNull_) imageViewNull_->setHidden(true);
        if (labelNull_) labelNull_->setHidden(true);
        return;
    }
    // The placeholder is built and placed once, against the grid frame and header height of that
    // moment; later calls only toggle it. Example: a 667-high grid under a 300-high header leaves
    // 367, which is at least 240, so the picture is added. A 450-high header leaves 217, so the
    // label stands alone.
    if (!labelNull_) {
        const auto grid = collectionView_->frame();
        const double headerHeight = ZVRewardDetailHeaderView::getHeight(rewardModel_);
        labelNull_ = std::make_shared<ui::Label>();
        labelNull_->setText("领赏者虚位以待");
        labelNull_->setFont(gfx::Font::systemFont(15));
        labelNull_->setTextColor(colorWithHexColorString("888888", 1));
        labelNull_->sizeToFit();
        const auto text = labelNull_->frame().size;
        if (grid.height() - headerHeight >= kPlaceholderPictureSpace) {
            imageViewNull_ = std::make_shared<ui::ImageView>(gfx::Image::named("reward_null"));
            const auto picture = imageViewNull_->frame().size;
            // The picture is centred 20 above the middle of the space under the header. With the
            // grid at y 0, 667 high, and a 300-high header: 333.5 + 150 - 20 = 463.5. The label
            // goes 15 below the picture's bottom.
            imageViewNull_->setFrame({grid.midX() + 10 - picture.width / 2,
                                      grid.midY() + (headerHeight / 2 - 20) - picture.height / 2,
                                      picture.width, picture.height});
            labelNull_->setFrame({grid.midX() - text.width / 2, imageViewNull_->frame().maxY() + 15,
                                  text.width, text.height});
            view()->addSubview(imageViewNull_);
        } else {
            // midY plus half the header height is the middle of the space under the header when
            // the grid starts at y 0. For a 667-high grid and a 300-high header that is 333.5 +
            // 150 = 483.5, halfway between 300 and 667.
            labelNull_->setFrame({grid.midX() + 10 - text.width / 2,
                                  grid.midY() + headerHeight / 2 - text.height / 2, text.width,
                                  text.height});
        }
        view()->addSubview(labelNull_);
    }
    // The picture is null when it did not fit at creation, so only the label is shown
    // unconditionally.
    if (imageViewNull_) imageViewNull_->setHidden(false);
    labelNull_->setHidden(false);
}

// ---- Grid

long ZVRewardDetailViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long) {
    // The count is the rows data_ has accepted; the header is the section's supplementary view,
    // not an item.
    return static_cast<long>(data_.size());
}

std::shared_ptr<ui::CollectionViewCell>
ZVRewardDetailViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The row check keeps an old index path from reading past data_ after a refresh shrank it;
    // such a cell is returned unfilled.
    if (auto square = std::dynamic_pointer_cast<ZVSquareCell>(cell); square && row < data_.size())
        square->updateCellWithPostModel(data_.items()[row], true);
    return cell;
}

std::shared_ptr<ui::CollectionReusableView>
ZVRewardDetailViewController::collectionViewViewForSupplementaryElementOfKindAtIndexPath(
    ui::CollectionView& collectionView, const std::string& kind, const ui::IndexPath& indexPath) {
    auto view = collectionView.dequeueReusableSupplementaryViewOfKind(
        kind, ZVRewardDetailHeaderView::kReuseIdentifier, indexPath);
    // Only the reward header is filled; any other kind is returned as dequeued.
    auto header = std::dynamic_pointer_cast<ZVRewardDetailHeaderView>(view);
    if (!header) return view;
    // rewardModel_ can still be null here, before loadDetail answers.
    header->updateViewWithRewardModel(rewardModel_);
    std::weak_ptr<ZVRewardDetailViewController> weak =
        std::static_pointer_cast<ZVRewardDetailViewController>(shared_from_this());
    // A reused header keeps one join action, not one per fill.
    header->buttonJoin()->removeTarget(this);
    // The block holds the screen weakly, and the target tag is the same one removed above.
    header->buttonJoin()->addTarget(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->joinAction();
        },
        ui::ControlEvents::TouchUpInside, this);
    return header;
}

std::optional<gfx::Size>
ZVRewardDetailViewController::collectionViewLayoutReferenceSizeForHeaderInSection(
    ui::CollectionView&, ui::CollectionViewLayout&, long) {
    // Full screen width. The height comes from the same getHeight the header is measured by, so
    // both agree for a given record.
    return gfx::Size{ui::Screen::main().size().width,
                     ZVRewardDetailHeaderView::getHeight(rewardModel_)};
}

void ZVRewardDetailViewController::collectionViewDidSelectItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    // Selection only clears its highlight; nothing opens from here.
    collectionView.deselectItemAtIndexPath(indexPath, false);
}

// ---- Actions

void ZVRewardDetailViewController::joinAction() {
    // The reward id goes out as a number; this screen opens nothing itself.
    foundation::NotificationCenter::defaultCenter().post(
        kOpenCameraForRewardViewController, foundation::NotificationObject::value(rewardId_));
}

void ZVRewardDetailViewController::rulesAction() {
    std::make_shared<ZVCustomAlertView>(gfx::Image::named("reward_rule"), "")->show();
}

void ZVRewardDetailViewController::backAction() {
    auto nav = navigationController();
    if (!nav) return;
    const auto& stack = nav->viewControllers();
    // stack[1] is the screen just above the root. Example: from root, reward list, create screen
    // and this screen, back pops to the list, and the flag makes its viewWillAppear reload the
    // first page. Any other second screen sends the user to the root.
    if (stack.size() > 1) {
        if (auto list = std::dynamic_pointer_cast<ZVRewardViewController>(stack[1])) {
            list->setNeedRefresh(true);
            nav->popToViewController(list, true);
            return;
        }
    }
    nav->popToRootViewController(true);
}

bool ZVRewardDetailViewController::isVisible() const {
    auto v = viewIfLoaded();
    // A loaded view outside any window, such as one under a pushed screen, counts as not visible.
    return v && v->window() != nullptr;
}

void ZVRewardDetailViewController::openChannelNotification(
    const foundation::Notification& notification) {
    // Posts that arrive while this screen is off screen are ignored, so it never pushes from
    // underneath another screen.
    if (!isVisible()) return;
    if (auto nav = navigationController())
        pushChannelPageForPost(*nav, notification.object.as<ZVPostModel>());
}

void ZVRewardDetailViewController::openUserHomeNotification(
    const foundation::Notification& notification) {
    if (!isVisible()) return;
    if (auto nav = navigationController()) pushUserHomeForCard(*nav, notification);
}
