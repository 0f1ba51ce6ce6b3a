/*
 * Loads one category's posts page by page through ZVSquareRequestOperator and shows them in a
 * ZVSquareLayout grid. load takes a request token from data_ (refresh or more), and applyPage
 * hands the answer back to data_ with that same token. Only an applied page moves context_,
 * reloads the grid and updates the paging controls. The refresh header and footer start the two
 * kinds of load, and viewDidLoad starts the first refresh. The controller must be owned by a
 * shared_ptr, since it hands shared_from_this to the grid and to the requests.
 */
#include "feed/screens/ZVSquareViewController.h"

#include "feed/ZVSquareModel.h"
#include "feed/ZVSquareRequestOperator.h"
#include "feed/screens/ZVGridPaging.h"
#include "feed/screens/ZVSquareCell.h"
#include "feed/screens/ZVSquareLayout.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"

ZVSquareViewController::ZVSquareViewController() : ZVSquareViewController(0) {}

ZVSquareViewController::ZVSquareViewController(long long category) : category_(category) {
    setTitle("广场");
}

void ZVSquareViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    const auto background = colorWithHexColorString("efeff4", 1);
    view()->setBackgroundColor(background);

    const auto bounds = view()->bounds();
    // The grid starts 8 points down and is 80 points shorter than the view; autoresizing then
    // follows the view's size.
    collectionView_ = std::make_shared<ui::CollectionView>(
        gfx::Rect{0, 8, bounds.size.width, bounds.size.height - 8 - 72},
        std::make_shared<ZVSquareLayout>());
    collectionView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                         ui::Autoresizing::FlexibleHeight);
    auto self = std::static_pointer_cast<ZVSquareViewController>(shared_from_this());
    collectionView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    collectionView_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
    collectionView_->registerClass<ZVSquareCell>(ZVSquareCell::kReuseIdentifier);
    collectionView_->setBackgroundColor(background);
    collectionView_->setShowsVerticalScrollIndicator(false);
    collectionView_->setScrollsToTop(true);

    // Header and footer are subviews of the grid this controller owns, so their blocks hold it
    // weakly.
    std::weak_ptr<ZVSquareViewController> weak = self;
    header_ = ZVRefreshHeader::headerWithRefreshingBlock([weak] {
        if (auto grid = weak.lock()) grid->loadNewData();
    });
    collectionView_->addSubview(header_);
    footer_ = ZVRefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto grid = weak.lock()) grid->loadMoreData();
    });
    collectionView_->addSubview(footer_);
    view()->addSubview(collectionView_);

    // Runs after the header and footer exist, because a finished load stops them.
    loadNewData();
}

void ZVSquareViewController::loadNewData() {
    load(false);
}

void ZVSquareViewController::loadMoreData() {
    load(true);
}

void ZVSquareViewController::load(bool more) {
    // The answer holds the grid until it arrives, as the grid lives with its tab.
    auto self = std::static_pointer_cast<ZVSquareViewController>(shared_from_this());
    // A "more" request sends the stored context. A refresh sends none and asks for the first page.
    const auto request = more ? data_.more(context_) : data_.refresh();
    ZVSquareRequestOperator::getSquareListByCategory(
        category_, kPageSize, more ? context_ : std::nullopt,
        [self, request, more](std::shared_ptr<ZVSquareModel> page) {
            // An answer with no model counts as a failed request.
            if (page)
                self->applyPage(request, more, *page);
            else
                self->data_.fail(request);
        },
        [self, request, more](const foundation::Error&) {
            self->data_.fail(request);
            endFailedPaging(self->header_.get(), self->footer_.get(), more);
        });
}

void ZVSquareViewController::applyPage(const ZVPagedPosts::Request& request, bool more,
                                       const ZVSquareModel& page) {
    // When data_ reports the page was not applied, the controls stop as after a failure. context_
    // keeps its old value, so the next "more" asks from the same place.
    if (!data_.apply(request, page.posts).applied()) {
        endFailedPaging(header_.get(), footer_.get(), more);
        return;
    }
    context_ = page.context;
    if (collectionView_) collectionView_->reloadData();
    endPagingControls(header_.get(), footer_.get(), page.hasMore);
}

long ZVSquareViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long) {
    // With no posts the grid still shows kPlaceholderCount cards, which cellForItem leaves
    // unfilled.
    return data_.empty() ? kPlaceholderCount : static_cast<long>(data_.size());
}

std::shared_ptr<ui::CollectionViewCell>
ZVSquareViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                             const ui::IndexPath& indexPath) {
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifier(
        ZVSquareCell::kReuseIdentifier, indexPath);
    auto card = std::dynamic_pointer_cast<ZVSquareCell>(cell);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Rows past data_, the placeholders, get the dequeued cell as it is.
    if (card && row < data_.size()) card->updateCellWithPostModel(data_.items()[row]);
    return cell;
}

void ZVSquareViewController::collectionViewDidSelectItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    // Selecting a card only clears its highlight, without animation.
    collectionView.deselectItemAtIndexPath(indexPath, false);
}
