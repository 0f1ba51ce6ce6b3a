/*
 * Builds a one-section table of published container events. It starts from the messaging core's
 * list when the view loads and swaps in every list the core sends later through the observer bus.
 * Older events are added a page at a time by the refresh footer, and each page is queried below
 * the last row's event id. A delete goes through the core, and the row is only removed when the
 * core reports success. Every async callback holds a weak pointer, so an answer that arrives after
 * the screen is gone does nothing.
 */
#include "messaging/screens/ZVPublishedContainerEventListViewController.h"

#include <algorithm>
#include <set>

#include "app/ZVExtensionCenter.h"
#include "messaging/ZVMessageContainerEvent.h"
#include "messaging/screens/ZVPublishedContainerTableViewCell.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationController.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVTopMessage.h"

ZVPublishedContainerEventListViewController::ZVPublishedContainerEventListViewController() =
    default;

ZVPublishedContainerEventListViewController::~ZVPublishedContainerEventListViewController() {
    // registered_ is set only in viewDidLoad, so a screen whose view never loaded never registered
    // and must not unregister.
    if (registered_) zvbus::unregisterObserver<ZVMessageManagerDelegate>(this);
}

std::shared_ptr<ZVPublishedContainerEventListViewController>
ZVPublishedContainerEventListViewController::self() {
    // shared_from_this requires the controller to already be owned by a shared_ptr when views load
    // or callbacks are made; the cast recovers this type from the base's pointer.
    return std::static_pointer_cast<ZVPublishedContainerEventListViewController>(
        shared_from_this());
}

void ZVPublishedContainerEventListViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::whiteColor());
    setTitle("群发消息");
    navigationItem().setBackBarButtonItem(
        ui::BarButtonItem::withTitle("返回", ui::BarButtonItem::Style::Plain, {}));
    // An empty optional from the core leaves the table with no rows rather than failing the load.
    containerArray_ =
        ZVMessageManager::sharedInstance().queryContainerEventList().value_or(Events{});

    auto me = self();
    tableView_ = std::make_shared<ui::TableView>(view()->bounds());
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                    ui::Autoresizing::FlexibleHeight);
    tableView_->setBackgroundColor(gfx::Color::clear());
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setAllowsMultipleSelection(false);
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    tableView_->registerClass(
        [](const std::string& id) {
            return std::make_shared<ZVPublishedContainerTableViewCell>(
                ui::TableViewCellStyle::Default, id);
        },
        ZVPublishedContainerTableViewCell::kReuseIdentifier);
    // The footer is a subview of the table, which the screen owns; a strong capture here would
    // make a cycle that keeps the screen alive forever.
    std::weak_ptr<ZVPublishedContainerEventListViewController> weak = me;
    footer_ = ZVRefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto screen = weak.lock()) screen->loadHistroyData();
    });
    tableView_->addSubview(footer_);
    view()->addSubview(tableView_);

    // Once registered, onContainerEventListUpdate can replace containerArray_ at any time,
    // including between a history request and its answer.
    zvbus::registerObserver<ZVMessageManagerDelegate>(std::dynamic_pointer_cast<ZVObserver>(me));
    registered_ = true;
}

void ZVPublishedContainerEventListViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
    // The new-like marker is cleared both on appearing and on leaving, so likes that arrive while
    // the list is shown do not stay marked.
    ZVMessageManager::sharedInstance().clearContainerEventEntryNewLike();
}

void ZVPublishedContainerEventListViewController::viewWillDisappear(bool animated) {
    ZVBaseViewController::viewWillDisappear(animated);
    ZVMessageManager::sharedInstance().clearContainerEventEntryNewLike();
}

void ZVPublishedContainerEventListViewController::loadHistroyData() {
    // eventId is itself optional, so if the list is empty or the last row has no id, no lower
    // bound is sent.
    std::optional<long long> minEventId;
    if (!containerArray_.empty()) minEventId = containerArray_.back()->eventId;
    std::weak_ptr<ZVPublishedContainerEventListViewController> weak = self();
    ZVMessageManager::sharedInstance().queryHistoryEvent(
        minEventId, [weak](std::vector<EventPtr> containers, bool hasMore) {
            auto screen = weak.lock();
            if (!screen) return;
            screen->appendEvents(containers);
            // If hasMore is false, the footer is left in its no-more-data state; otherwise it is
            // re-armed for the next pull.
            screen->tableView_->reloadData();
            if (hasMore)
                screen->footer_->endRefreshing();
            else
                screen->footer_->endRefreshingWithNoMoreData();
        });
}

void ZVPublishedContainerEventListViewController::appendEvents(const Events& containers) {
    // A page can repeat an event the list already shows (one that a refresh
    // of the core's list brought, or the same page answered twice).
    std::set<long long> shown;
    // Example: the rows have ids {9, 7} and a page brings {7, 5, an event without id, null}. Then
    // 5 and the id-less event are appended, 7 is skipped, and null is dropped. Events without an
    // id cannot be matched, so they are always added.
    for (const auto& c : containerArray_)
        if (c && c->eventId) shown.insert(*c->eventId);
    for (const auto& c : containers)
        if (c && (!c->eventId || shown.insert(*c->eventId).second)) containerArray_.push_back(c);
}

void ZVPublishedContainerEventListViewController::openEventDetail(const EventPtr& container) {
    // An id of 0 is treated like no id, so such rows ignore taps.
    if (!container || !container->eventId || *container->eventId == 0) return;
    auto detail = ZVPublishDetailViewController::initWithContainerEvent(container);
    detail->setHidesBottomBarWhenPushed(true);
    // Making this screen the detail's delegate is what routes a delete on the detail back to
    // onDeletePublishDetail.
    detail->setDelegate(std::static_pointer_cast<ZVPublishDetailDelegate>(self()));
    if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

void ZVPublishedContainerEventListViewController::onContainerEventListUpdate(const Events& events) {
    containerArray_ = events;
    if (tableView_) tableView_->reloadData();
}

void ZVPublishedContainerEventListViewController::onDeletePublishDetail(
    ZVPublishDetailViewController&, const EventPtr& containerEvent) {
    // The match is by pointer, not by id; if a core update has replaced the list with new objects,
    // nothing is deleted.
    if (std::find(containerArray_.begin(), containerArray_.end(), containerEvent) ==
        containerArray_.end())
        return;
    deleteContainer(containerEvent);
}

void ZVPublishedContainerEventListViewController::deleteContainer(const EventPtr& container) {
    std::weak_ptr<ZVPublishedContainerEventListViewController> weak = self();
    // The row index is taken after the answer arrives and before erasing. Example: rows [a, b, c],
    // delete b: row 1 is found, b is erased, then row 1 is removed. This keeps the table's count
    // (2) equal to the data source.
    ZVMessageManager::sharedInstance().deleteEvent(
        container,
        [weak, container] {
            auto screen = weak.lock();
            if (!screen) return;
            auto& list = screen->containerArray_;
            auto it = std::find(list.begin(), list.end(), container);
            if (it == list.end()) return;
            const long row = static_cast<long>(it - list.begin());
            list.erase(it);
            screen->tableView_->deleteRowsAtIndexPaths({ui::IndexPath::forRow(row, 0)},
                                                       ui::TableViewRowAnimation::Fade);
        },
        [weak](const foundation::Error& error) {
            // The error is shown only if the screen still exists.
            if (weak.lock()) ZVTopMessage::showTopMessage(error.text, 1);
        });
}

long ZVPublishedContainerEventListViewController::tableViewNumberOfRowsInSection(ui::TableView&,
                                                                                 long) {
    return static_cast<long>(containerArray_.size());
}

std::shared_ptr<ui::TableViewCell>
ZVPublishedContainerEventListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<ZVPublishedContainerTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(
            ZVPublishedContainerTableViewCell::kReuseIdentifier));
    // A row outside the list gets the dequeued cell without a new container.
    if (indexPath.row >= 0 && indexPath.row < static_cast<long>(containerArray_.size()))
        cell->setContainer(containerArray_[indexPath.row]);
    return cell;
}

std::optional<double> ZVPublishedContainerEventListViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    return ZVPublishedContainerTableViewCell::kHeight;
}

void ZVPublishedContainerEventListViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // The deselect runs before navigating, so the row is not left highlighted when the user comes
    // back.
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row >= 0 && indexPath.row < static_cast<long>(containerArray_.size()))
        openEventDetail(containerArray_[indexPath.row]);
}

ui::TableViewCellEditingStyle
ZVPublishedContainerEventListViewController::tableViewEditingStyleForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    return ui::TableViewCellEditingStyle::Delete;
}

void ZVPublishedContainerEventListViewController::tableViewCommitEditingStyleForRowAtIndexPath(
    ui::TableView&, ui::TableViewCellEditingStyle style, const ui::IndexPath& indexPath) {
    // Inserts and other styles are ignored; a stale index after a list replacement is skipped by
    // the bounds check.
    if (style != ui::TableViewCellEditingStyle::Delete) return;
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(containerArray_.size())) return;
    deleteContainer(containerArray_[indexPath.row]);
}
