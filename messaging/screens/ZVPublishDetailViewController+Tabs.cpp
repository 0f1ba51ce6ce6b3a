// The three tabs of the event detail: switching, paging and rows.
#include "account/AccountManager.h"
#include "feed/ZVReplyModel.h"
#include "messaging/ZVEventRecords.h"
#include "messaging/ZVMessageContainerEvent.h"
#include "messaging/ZVMessageRequestOperator.h"
#include "messaging/screens/ZVMessagePictureTableViewCell.h"
#include "messaging/screens/ZVMessageTextTableViewCell.h"
#include "messaging/screens/ZVPublishDetailEventLikeCell.h"
#include "messaging/screens/ZVPublishDetailGiftTableViewCell.h"
#include "messaging/screens/ZVPublishDetailViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressHUD.h"
#include "ui/ZVRefreshFooter.h"
#include "wallet/ZVGiftRequesOperator.h"

namespace {

// This value is passed as the cell type to both reply-cell height helpers.
constexpr int kReplyRowType = 2;
// This is only an estimate for reply rows. The exact height comes from
// tableViewHeightForRowAtIndexPath.
constexpr double kReplyEstimatedHeight = 75;

// A reply with a non-empty resource URL is a picture row. Both cell creation and row height use
// this same test, so the cell class and its height always agree.
bool isPictureReply(const ZVReplyModel& reply) {
    return reply.resourceUrl && !reply.resourceUrl->empty();
}

}  // namespace

void ZVPublishDetailViewController::selectMarker(int index) {
    // Only the marker at the given index is shown. An index outside 0 to 2 hides all three
    // markers.
    for (int i = 0; i < 3; ++i)
        if (tabs_[i].marker) tabs_[i].marker->setHidden(i != index);
}

std::shared_ptr<ui::ProgressHUD> ZVPublishDetailViewController::showTableHUD(bool movedDown) {
    auto hud = ui::ProgressHUD::showHUDAddedTo(tableView_, true);
    // When moved down, the HUD is offset by half the header's full height, away from the table's
    // middle.
    if (movedDown) hud->setYOffset(kHeaderMaxHeight / 2);
    return hud;
}

void ZVPublishDetailViewController::endFooter(bool hasMore) {
    // With pages remaining, the footer just stops refreshing. Otherwise it enters its no-more-data
    // state.
    if (hasMore)
        footer_->endRefreshing();
    else
        footer_->endRefreshingWithNoMoreData();
}

void ZVPublishDetailViewController::stopFooter() {
    // This ends only a refresh that is actually running. It is used when an answer was not
    // applied.
    if (footer_->isRefreshing()) footer_->endRefreshing();
}

void ZVPublishDetailViewController::tapInfoView(long tag) {
    // The tag comes from initTabBar, which sets it to kTabReply plus the tab's index.
    switch (tag) {
        case kTabReply:
            selectMarker(0);
            currentTableView_ = kTabReply;
            // The like tab leaves the footer in its no-more-data state, so the reply tab resets it
            // to let pulls page again.
            footer_->resetNoMoreData();
            tableView_->reloadData();
            break;
        case kTabLike: {
            selectMarker(1);
            currentTableView_ = kTabLike;
            // Reloaded now so that no row of the last tab is asked of this one.
            tableView_->reloadData();
            // The ranking is fetched once per screen. Later visits reuse it, and because the
            // ranking has no pages, the footer goes straight to no-more-data.
            if (arrayLikeTop_) {
                footer_->endRefreshingWithNoMoreData();
                break;
            }
            showTableHUD(true);
            const auto me = AccountManager::sharedAccountManager().credentials();
            std::weak_ptr<ZVPublishDetailViewController> weak = self();
            // On failure arrayLikeTop_ stays empty, so the next visit to the tab fetches again.
            ZVMessageRequestOperator::queryEventLikeTopForUid(
                me.uid, containerEvent_->eventId, me.token,
                [weak](std::vector<LikePtr> list) {
                    auto screen = weak.lock();
                    if (!screen) return;
                    screen->arrayLikeTop_ = std::move(list);
                    screen->tableView_->reloadData();
                    ui::ProgressHUD::hideAllHUDsForView(screen->tableView_, true);
                    screen->footer_->endRefreshingWithNoMoreData();
                },
                [weak](const foundation::Error&) {
                    auto screen = weak.lock();
                    if (!screen) return;
                    ui::ProgressHUD::hideAllHUDsForView(screen->tableView_, true);
                    screen->tableView_->reloadData();
                });
            break;
        }
        case kTabGift:
            selectMarker(2);
            currentTableView_ = kTabGift;
            footer_->resetNoMoreData();
            tableView_->reloadData();
            // Gifts are fetched only while none are loaded. Later visits show the pages already
            // held, and further pages come from pulls.
            if (gifts_.empty()) loadGift();
            break;
        default:
            break;
    }
}

void ZVPublishDetailViewController::loadData() {
    // This is the footer's pull handler and the first load from viewDidLoad. It loads the next
    // page of whichever tab is current.
    if (!containerEvent_) return;
    if (currentTableView_ == kTabGift) {
        loadGift();
    } else if (currentTableView_ == kTabReply) {
        loadMessageFromEvent(false);
    } else if (footer_->isRefreshing()) {
        // The ranking has no pages: a pull there ends at once.
        endFooter(!arrayLikeTop_);
    }
}

void ZVPublishDetailViewController::loadMessageFromEvent(bool fromEvent) {
    // When called with fromEvent true, this does nothing.
    if (fromEvent || !containerEvent_) return;
    showTableHUD(true);
    // The request is registered for the page after context_. The returned token is handed back to
    // apply or fail with the answer. Replies are matched by their id, as set up in the
    // constructor.
    const auto request = replies_.more(context_);
    std::weak_ptr<ZVPublishDetailViewController> weak = self();
    ZVMessageRequestOperator::getReplyByEventId(
        containerEvent_->eventId, kReplyPageSize, context_,
        [weak, request](std::shared_ptr<ZVReplyListModel> page) {
            auto screen = weak.lock();
            if (!screen) return;
            // A null page is recorded as a failed request.
            if (!page) {
                screen->replies_.fail(request);
                return;
            }
            ui::ProgressHUD::hideAllHUDsForView(screen->tableView_, true);
            // An answer that is not applied leaves the list and the cursor unchanged, and only
            // stops the footer.
            if (!screen->replies_.apply(request, page->replyList).applied()) {
                screen->stopFooter();
                return;
            }
            screen->tableView_->reloadData();
            // The cursor moves only after an applied page, so a refused page is asked for again
            // from the same place.
            screen->context_ = page->context;
            screen->endFooter(page->hasMore);
        },
        [weak, request](const foundation::Error&) {
            auto screen = weak.lock();
            if (!screen) return;
            screen->replies_.fail(request);
            ui::ProgressHUD::hideAllHUDsForView(screen->tableView_, true);
            screen->footer_->endRefreshing();
        });
}

void ZVPublishDetailViewController::loadGift() {
    if (!containerEvent_) return;
    showTableHUD(false);
    const auto me = AccountManager::sharedAccountManager().credentials();
    // The cursor's description keys the request. A null cursor gives nullopt, which stands for the
    // first page.
    const auto request = gifts_.more(
        queryGiftContext_.isNull() ? std::nullopt : std::optional(queryGiftContext_.description()));
    std::weak_ptr<ZVPublishDetailViewController> weak = self();
    ZVGiftRequesOperator::getGiftSendHistory(
        me.uid, me.token, containerEvent_->eventId, kGiftPageSize, queryGiftContext_,
        [weak, request](bool hasMore, ZVParamValue context, std::vector<GiftPtr> list) {
            auto screen = weak.lock();
            if (!screen) return;
            ui::ProgressHUD::hideAllHUDsForView(screen->tableView_, true);
            // Gift records carry no id, so only a repeated page is refused here; repeated gifts
            // from one giver are kept.
            if (!screen->gifts_.apply(request, std::move(list)).applied()) {
                screen->stopFooter();
                return;
            }
            screen->queryGiftContext_ = std::move(context);
            screen->tableView_->reloadData();
            screen->endFooter(hasMore);
        },
        [weak, request](const foundation::Error&) {
            auto screen = weak.lock();
            if (!screen) return;
            screen->gifts_.fail(request);
            ui::ProgressHUD::hideAllHUDsForView(screen->tableView_, true);
            screen->footer_->endRefreshing();
        });
}

// ---- Rows

long ZVPublishDetailViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    switch (currentTableView_) {
        case kTabGift:
            // Row 0 is the currency row, and gifts follow from row 1. For example, 3 loaded gifts
            // give 4 rows.
            return static_cast<long>(gifts_.size()) + 1;
        case kTabLike:
            // Until the ranking arrives, the like tab has no rows.
            return arrayLikeTop_ ? static_cast<long>(arrayLikeTop_->size()) : 0;
        case kTabReply:
            return static_cast<long>(replies_.size());
        default:
            return 0;
    }
}

std::shared_ptr<ui::TableViewCell> ZVPublishDetailViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const long row = indexPath.row;
    if (currentTableView_ == kTabGift) {
        if (row == 0) {
            // The static cast relies on initTableView having registered this identifier with the
            // matching cell class.
            auto cell = std::static_pointer_cast<ZVPublishDetailGiftSprockTableViewCell>(
                tableView.dequeueReusableCellWithIdentifier(
                    ZVPublishDetailGiftSprockTableViewCell::kReuseIdentifier));
            cell->setSprockCount(sprockCount_);
            return cell;
        }
        auto cell = std::static_pointer_cast<ZVPublishDetailGiftTableViewCell>(
            tableView.dequeueReusableCellWithIdentifier(
                ZVPublishDetailGiftTableViewCell::kReuseIdentifier));
        // Row 1 shows gift 0, because row 0 is the currency row.
        cell->setGiftModel(gifts_.items().at(row - 1));
        return cell;
    }
    if (currentTableView_ == kTabLike) {
        auto cell = std::static_pointer_cast<ZVPublishDetailEventLikeCell>(
            tableView.dequeueReusableCellWithIdentifier(
                ZVPublishDetailEventLikeCell::kReuseIdentifier));
        cell->updateCellByModel(arrayLikeTop_->at(row), indexPath);
        return cell;
    }
    // Any tab other than gift and like is served as replies. Only the reply tab reports rows, so
    // only it reaches this line.
    const auto& reply = replies_.items().at(row);
    if (isPictureReply(*reply)) {
        auto cell = std::static_pointer_cast<ZVMessagePictureTableViewCell>(
            tableView.dequeueReusableCellWithIdentifier(
                ZVMessagePictureTableViewCell::kReplyReuseIdentifier));
        cell->updateCellWithReplyModel(*reply);
        return cell;
    }
    auto cell = std::static_pointer_cast<ZVMessageTextTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(
            ZVMessageTextTableViewCell::kReplyReuseIdentifier));
    cell->updateCellWithReplyModel(*reply);
    return cell;
}

std::optional<double> ZVPublishDetailViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Gift and like rows have fixed heights, so the estimate is also the exact height.
    if (currentTableView_ != kTabReply)
        return tableViewEstimatedHeightForRowAtIndexPath(tableView, indexPath);
    // A row outside the loaded replies gets height 0 instead of being read.
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(replies_.size())) return 0;
    const auto& reply = *replies_.items()[indexPath.row];
    // A picture reply's height depends only on the row type. A text reply's height is measured
    // from its content.
    return isPictureReply(reply)
               ? ZVMessagePictureTableViewCell::getCellHeightForMessageCellType(kReplyRowType)
               : ZVMessageTextTableViewCell::getCellHeight(reply.content, kReplyRowType);
}

// Exact for the gift and like rows, whose heights are fixed.
std::optional<double> ZVPublishDetailViewController::tableViewEstimatedHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    switch (currentTableView_) {
        case kTabGift:
            // Row 0, the currency row, is 55 points high. Every gift row after it is 49.
            return indexPath.row == 0 ? ZVPublishDetailGiftSprockTableViewCell::kHeight
                                      : ZVPublishDetailGiftTableViewCell::kHeight;
        case kTabLike:
            return ZVPublishDetailEventLikeCell::kHeight;
        case kTabReply:
            return kReplyEstimatedHeight;
        default:
            return 0;
    }
}

bool ZVPublishDetailViewController::tableViewShouldHighlightRowAtIndexPath(ui::TableView&,
                                                                           const ui::IndexPath&) {
    // Rows never highlight on touch.
    return false;
}
