/*
 * Runs the notification screen, a table fed from notifyList_, which issues requests for pages and
 * applies their answers. A pull-down header asks the messaging core for new notices, and a pull-up
 * footer loads older stored ones from the oldest timestamp shown. Each callback holds the
 * controller weakly and does nothing once it is gone. Row taps come back through the cell delegate
 * methods, which open channels, user homes or reward details by the notice's type.
 */
#include "messaging/screens/ZVSystemNotifyViewController.h"

#include <algorithm>

#include "account/ZVUserInfoSimpleModel.h"
#include "feed/ZVPostChannelManager.h"
#include "feed/screens/ZVChannelViewController.h"
#include "messaging/ZVMessageManager.h"
#include "messaging/ZVSystemNotifyModel.h"
#include "paid/ZVRewardDetailViewController.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"

ZVSystemNotifyViewController::ZVSystemNotifyViewController()
    : notifyList_([](const NotifyPtr& notice) -> std::optional<std::string> {
          if (!notice) return std::nullopt;
          const auto part = [](const std::optional<long long>& n) {
              return n ? std::to_string(*n) : std::string("-");
          };
          const auto& sender = notice->userInfoSimple;
          return part(sender ? sender->uid : std::nullopt) + " " + part(notice->type) + " " +
                 part(notice->relatedId) + " " + part(notice->timestamp);
      }) {
    setHidesBottomBarWhenPushed(true);
}

ZVSystemNotifyViewController::~ZVSystemNotifyViewController() = default;

std::shared_ptr<ZVSystemNotifyViewController> ZVSystemNotifyViewController::self() {
    return std::static_pointer_cast<ZVSystemNotifyViewController>(shared_from_this());
}

void ZVSystemNotifyViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    view()->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    setTitle("提醒");
    auto me = self();
    tableView_ = std::make_shared<ui::TableView>(view()->bounds());
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                    ui::Autoresizing::FlexibleHeight);
    tableView_->setBackgroundColor(gfx::Color::clear());
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setAllowsMultipleSelection(false);
    tableView_->registerClass<ZVSystemNotifyTableViewCell>(
        ZVSystemNotifyTableViewCell::kReuseIdentifier);
    // The controller is both the data source and the delegate of its own table.
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    std::weak_ptr<ZVSystemNotifyViewController> weak = me;
    header_ = ZVRefreshHeader::headerWithRefreshingBlock([weak] {
        if (auto screen = weak.lock()) screen->queryNewData();
    });
    footer_ = ZVRefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto screen = weak.lock()) screen->loadMoreData();
    });
    tableView_->addSubview(header_);
    tableView_->addSubview(footer_);
    view()->addSubview(tableView_);
    kits::Analytics::shared().event("Page_bell");
    buildPlaceholder();
}

void ZVSystemNotifyViewController::buildPlaceholder() {
    auto image = std::make_shared<ui::ImageView>(gfx::Image::named("notify_placeholder"));
    auto text = std::make_shared<ui::Label>();
    text->setText("主人，你还没收到任何消息哦");
    text->setFont(gfx::Font::systemFont(15));
    text->setTextColor(colorWithHexColorString("888888", 1));
    text->sizeToFit();
    const gfx::Size imageSize = image->frame().size;
    const gfx::Size textSize = text->frame().size;
    // Stacks the image over the text with a 17-point gap, both centred in a box as wide as the
    // wider one. A 100-by-80 image over 180-by-18 text gives a 180-by-115 box, with the image at x
    // 40 and the text at y 97.
    const double width = std::max(imageSize.width, textSize.width);
    const double height = imageSize.height + 17 + textSize.height;
    image->setFrame({(width - imageSize.width) / 2, 0, imageSize.width, imageSize.height});
    text->setFrame(
        {(width - textSize.width) / 2, imageSize.height + 17, textSize.width, textSize.height});
    const gfx::Rect screen = ui::Screen::main().bounds();
    // The box is centred horizontally, and its centre sits 60 points above the screen's middle.
    placeholderView_ = std::make_shared<ui::View>(gfx::Rect{
        (screen.width() - width) / 2, screen.height() / 2 - 60 - height / 2, width, height});
    placeholderView_->addSubview(image);
    placeholderView_->addSubview(text);
    placeholderView_->setHidden(true);
    view()->addSubview(placeholderView_);
    // Ties the placeholder to an empty list; follow() is run after each change to refresh it.
    emptyState_ = ZVEmptyState({placeholderView_}, [this] { return notifyList_.empty(); });
}

void ZVSystemNotifyViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
    // The unseen count is cleared both on appearing and on leaving, so notices that arrive while
    // the screen is open do not stay counted.
    ZVMessageManager::sharedInstance().clearNotifyShowCount();
    // Only the first appearance does the initial load; later ones just ask for new notices.
    if (hasLoadInit_)
        queryNewData();
    else
        loadInitData();
}

void ZVSystemNotifyViewController::viewWillDisappear(bool animated) {
    ZVBaseViewController::viewWillDisappear(animated);
    ZVMessageManager::sharedInstance().clearNotifyShowCount();
}

void ZVSystemNotifyViewController::loadInitData() {
    // Set before the request goes out, so an appearance during it asks for new notices instead of
    // starting a second initial load.
    hasLoadInit_ = true;
    const auto request = askNewNotices();
    std::weak_ptr<ZVSystemNotifyViewController> weak = self();
    ZVMessageManager::sharedInstance().queryNewNotify(
        [weak, request](std::vector<NotifyPtr> list) {
            auto screen = weak.lock();
            if (!screen) return;
            // No new notices, or a failed query, marks the request failed and falls back to the
            // stored notices through loadMoreData.
            if (list.empty()) {
                screen->notifyList_.fail(request);
                screen->loadMoreData();
                return;
            }
            screen->applyNotices(request, std::move(list));
        },
        [weak, request](const foundation::Error&) {
            auto screen = weak.lock();
            if (!screen) return;
            screen->notifyList_.fail(request);
            screen->loadMoreData();
        });
}

void ZVSystemNotifyViewController::loadMoreData() {
    // The first page has no key; later pages are keyed by the oldest timestamp shown, as text.
    const auto request = notifyList_.more(
        lastNotifyTimestamp_ ? std::optional(std::to_string(*lastNotifyTimestamp_)) : std::nullopt);
    std::weak_ptr<ZVSystemNotifyViewController> weak = self();
    ZVMessageManager::sharedInstance().loadNotifyFromTimestamp(
        lastNotifyTimestamp_, kPageSize, [weak, request](std::vector<NotifyPtr> page) {
            auto screen = weak.lock();
            if (!screen) return;
            screen->footer_->endRefreshing();
            if (!page.empty()) {
                screen->applyNotices(request, std::move(page));
            } else {
                screen->notifyList_.fail(request);
                // An empty page ends paging, and the footer shows there is nothing more.
                screen->footer_->endRefreshingWithNoMoreData();
            }
            screen->emptyState_.follow();
        });
}

void ZVSystemNotifyViewController::queryNewData() {
    const auto request = askNewNotices();
    std::weak_ptr<ZVSystemNotifyViewController> weak = self();
    ZVMessageManager::sharedInstance().queryNewNotify(
        [weak, request](std::vector<NotifyPtr> list) {
            auto screen = weak.lock();
            if (!screen) return;
            screen->header_->endRefreshing();
            if (list.empty())
                screen->notifyList_.fail(request);
            else
                screen->applyNotices(request, std::move(list));
            screen->emptyState_.follow();
        },
        [weak, request](const foundation::Error&) {
            auto screen = weak.lock();
            if (!screen) return;
            // A failed query only ends the header; the empty state is not refreshed.
            screen->notifyList_.fail(request);
            screen->header_->endRefreshing();
        });
}

// Each query for new notices answers different ones, so each is a page of
// its own.
ZVSystemNotifyViewController::Notices::Request ZVSystemNotifyViewController::askNewNotices() {
    // The counter makes each key distinct, "new 1", "new 2" and so on, and the page goes in at the
    // top edge.
    return notifyList_.more("new " + std::to_string(++newNoticeQueries_), Notices::Edge::Top);
}

void ZVSystemNotifyViewController::applyNotices(const Notices::Request& request,
                                                std::vector<NotifyPtr> list) {
    // An answer the list does not apply changes nothing on screen.
    if (!notifyList_.apply(request, std::move(list)).applied()) return;
    // The next stored page starts below the oldest row shown.
    if (!notifyList_.empty()) lastNotifyTimestamp_ = notifyList_.items().back()->timestamp;
    tableView_->reloadData();
    emptyState_.follow();
}

void ZVSystemNotifyViewController::push(const std::shared_ptr<ui::ViewController>& screen) {
    // Outside a navigation controller, nothing opens.
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

void ZVSystemNotifyViewController::onAvatarClick(ZVSystemNotifyTableViewCell&,
                                                 const NotifyPtr& notify) {
    const auto& sender = notify ? notify->userInfoSimple : nullptr;
    // System notices, with no uid or uid 0, have no home to open.
    if (!sender || !sender->uid || *sender->uid == 0) return;
    auto home = ZVUserHomeViewController::initWithUid(sender->uid);
    home->setHidesBottomBarWhenPushed(true);
    push(home);
}

void ZVSystemNotifyViewController::onCheckClick(ZVSystemNotifyTableViewCell&,
                                                const NotifyPtr& notify) {
    if (!notify) return;
    const long long relatedId = notify->relatedId.value_or(0);
    switch (notify->type.value_or(0)) {
        case 1:
        case 10:
        case 11:
            // Types 1, 10 and 11 open the channel named by extRelatedId, passing relatedId as its
            // placeholder post, but only for a channel id of 1 or more.
            if (notify->extRelatedId.value_or(0) >= 1) {
                auto channel = ZVChannelViewController::initWithChannelId(*notify->extRelatedId);
                channel->setPlaceholderPostId(notify->relatedId);
                push(channel);
            }
            break;
        case 3: {
            const auto& sender = notify->userInfoSimple;
            // The outcome is dropped; the cell has already shown the followed image.
            ZVPostChannelManager::sharedInstance().followUser(
                sender ? sender->uid : std::nullopt, [] {}, [](const foundation::Error&) {});
            break;
        }
        case 5:
            // Type 5 opens the channel in relatedId with its comment board, and 6 and 7 open the
            // reward detail; neither acts on an id of 0 or less.
            if (relatedId > 0) {
                auto channel = ZVChannelViewController::initWithChannelId(relatedId);
                channel->setOpenCommentBoard(true);
                push(channel);
            }
            break;
        case 6:
        case 7:
            if (relatedId > 0) push(ZVRewardDetailViewController::initWithRewardId(relatedId));
            break;
        case 8:
        case 9:
            // Types 8 and 9 open the home of the user in relatedId whenever one is present, 0
            // included.
            if (notify->relatedId) {
                auto home = ZVUserHomeViewController::initWithUid(notify->relatedId);
                home->setHidesBottomBarWhenPushed(true);
                push(home);
            }
            break;
        default:
            break;
    }
}

long ZVSystemNotifyViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(notifyList_.size());
}

std::shared_ptr<ui::TableViewCell> ZVSystemNotifyViewController::tableViewCellForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    // Rows are made anew: a reused row would keep the last one's follow answer.
    auto cell = std::make_shared<ZVSystemNotifyTableViewCell>(
        ui::TableViewCellStyle::Value1, ZVSystemNotifyTableViewCell::kReuseIdentifier);
    cell->setDelegate(std::static_pointer_cast<ZVSystemNotifyCellDelegate>(self()));
    // A row outside the list gets a cell with only its delegate set.
    if (indexPath.row >= 0 && indexPath.row < static_cast<long>(notifyList_.size()))
        cell->setSystemNotify(notifyList_.items()[indexPath.row]);
    return cell;
}

std::optional<double> ZVSystemNotifyViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    // Each row takes the cell's fixed 75-point height.
    return ZVSystemNotifyTableViewCell::kHeight;
}

void ZVSystemNotifyViewController::tableViewDidSelectRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Selection is undone at once; row actions come only through the cell's tap areas.
    tableView.deselectRowAtIndexPath(indexPath, true);
}
