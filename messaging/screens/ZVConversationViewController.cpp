/*
 * Runs the one-to-one chat table. It builds the table and pages older messages from the
 * conversation container into a ZVPagedList keyed by message id. It appends live messages from the
 * message bus, picks a cell kind and height for each row, and routes cell taps. A page is fetched
 * with the lastMessageTime_ cursor, moved to the main queue, turned into Items and applied with
 * the request made before the fetch. The first load reloads the table, while a pull inserts rows
 * on top and keeps the visible rows in place. identifierFor drives height, cell creation and
 * registration alike, and viewDidLoad must build the table before it loads pages or registers on
 * the bus.
 */
#include "messaging/screens/ZVConversationViewController.h"

#include <algorithm>

#include "account/UserExtInfo.h"
#include "account/UserInfo.h"
#include "app/ZVConfig.h"
#include "app/ZVExtensionCenter.h"
#include "calls/ZVCallViewController.h"
#include "messaging/ZVMessageContainerConversation.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVSystemMessage.h"
#include "messaging/screens/ZVMessageEventStoryTableViewCell.h"
#include "messaging/screens/ZVMessagePersonalCardTableViewCell.h"
#include "messaging/screens/ZVMessagePictureTableViewCell.h"
#include "messaging/screens/ZVMessageTextTableViewCell.h"
#include "messaging/screens/ZVMessageTicketTableViewCell.h"
#include "messaging/screens/ZVMessageVideoTableViewCell.h"
#include "messaging/screens/ZVMessageVoiceTableViewCell.h"
#include "messaging/screens/ZVSystemMessageRespondTableViewCell.h"
#include "messaging/screens/ZVSystemMessageTimeTableViewCell.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVLikeUnit.h"
#include "ui/ZVPagedList+Table.h"
#include "ui/ZVRefreshHeader.h"

namespace {

// Messages asked of the container per page, passed as the count to getMessage.
constexpr long long kPageSize = 10;

using MessagePtr = ZVConversationViewController::MessagePtr;

// A chat message's media decides its row; other kinds have their own.
long long chatResourceType(const ZVMessage& m) {
    // An absent resourceType reads as 0, so such a message takes whichever switch case 0 matches
    // in identifierFor, the text cell by default.
    return m.resourceType.value_or(0);
}

// The three kinds whose row is chosen by media type, not by class; identifierFor tests them only
// after every specific class.
bool isChatKind(const ZVMessage& m) {
    return dynamic_cast<const ZVNormalMessage*>(&m) ||
           dynamic_cast<const ZVUseTicketMessage*>(&m) ||
           dynamic_cast<const ZVRespondEventMessage*>(&m);
}

// Maps a row to its reuse identifier: time and reply rows by variant alternative, messages by
// dynamic class in a fixed order, then chat kinds by media. A null message or an unknown class
// gives nullptr, which becomes a height of 0 and a blank cell. Both height and cell creation go
// through here, so a new kind needs a case here and a registration in initTableView. For example,
// a ZVReceiveGiftMessage gets the text cell.
const char* identifierFor(const ZVConversationViewController::Item& item) {
    if (std::holds_alternative<std::shared_ptr<ZVSystemMessageTime>>(item))
        return ZVSystemMessageTimeTableViewCell::kReuseIdentifier;
    if (std::holds_alternative<ZVConversationViewController::RespondPtr>(item))
        return ZVSystemMessageRespondTableViewCell::kReuseIdentifier;
    // Neither a time nor a reply row, so the item holds the message alternative and std::get
    // cannot throw.
    const auto& m = std::get<MessagePtr>(item);
    if (!m) return nullptr;
    if (dynamic_cast<ZVEventStoryMessage*>(m.get()))
        return ZVMessageEventStoryTableViewCell::kReuseIdentifier;
    if (dynamic_cast<ZVEventPictureMessage*>(m.get()))
        return ZVMessagePictureTableViewCell::kReuseIdentifier;
    if (dynamic_cast<ZVEventVoiceMessage*>(m.get()))
        return ZVMessageVoiceTableViewCell::kReuseIdentifier;
    if (dynamic_cast<ZVEventVideoMessage*>(m.get()))
        return ZVMessageVideoTableViewCell::kReuseIdentifier;
    if (dynamic_cast<ZVTicketMessage*>(m.get()))
        return ZVMessageTicketTableViewCell::kReuseIdentifier;
    if (dynamic_cast<ZVPersonalCardMessage*>(m.get()))
        return ZVMessagePersonalCardTableViewCell::kReuseIdentifier;
    if (dynamic_cast<ZVReceiveGiftMessage*>(m.get()))
        return ZVMessageTextTableViewCell::kReuseIdentifier;
    // For example, a ZVNormalMessage whose resourceType equals ZVMessageResourceVoice gets the
    // voice cell, and one with any unlisted media value gets the text cell.
    if (isChatKind(*m)) {
        switch (chatResourceType(*m)) {
            case ZVMessageResourcePicture:
                return ZVMessagePictureTableViewCell::kReuseIdentifier;
            case ZVMessageResourceVoice:
                return ZVMessageVoiceTableViewCell::kReuseIdentifier;
            case ZVMessageResourceVideo:
                return ZVMessageVideoTableViewCell::kReuseIdentifier;
            default:
                return ZVMessageTextTableViewCell::kReuseIdentifier;
        }
    }
    return nullptr;
}

// Builds a cell of the given class with the Default style and the dequeued identifier; one factory
// is registered per identifier.
template <class Cell>
ui::TableView::CellFactory cellFactory() {
    return [](const std::string& id) {
        return std::make_shared<Cell>(ui::TableViewCellStyle::Default, id);
    };
}

}  // namespace

// The screen is owned by a shared_ptr from the start, which self() and the weak captures in
// callbacks rely on. A null conversation makes loading and live updates return early.
std::shared_ptr<ZVConversationViewController> ZVConversationViewController::initWithConversation(
    ConversationPtr conversation) {
    auto screen = std::make_shared<ZVConversationViewController>();
    screen->containerConversation_ = std::move(conversation);
    return screen;
}

// Key function for the paged list: only a non-null message with a non-empty messageId yields a
// key, and every other row returns nullopt.
ZVConversationViewController::ZVConversationViewController()
    : messageArray_([](const Item& item) -> std::optional<std::string> {
          auto m = std::get_if<MessagePtr>(&item);
          if (!m || !*m || !(*m)->messageId || (*m)->messageId->empty()) return std::nullopt;
          return (*m)->messageId;
      }) {
    setHidesBottomBarWhenPushed(true);
}

// Unregisters from the bus only if viewDidLoad registered. The input view's content-size observer
// is replaced by an empty one and editing is switched off before the screen goes away.
ZVConversationViewController::~ZVConversationViewController() {
    if (registered_) {
        zvbus::unregisterObserver<ZVMessageManagerDelegate>(this);
        zvbus::unregisterObserver<ZVConversationMessageDelegate>(this);
    }
    if (messageInputView_) {
        messageInputView_->textView()->setContentSizeObserver({});
        messageInputView_->textView()->setEditable(false);
    }
}

// Requires the screen to be owned by a shared_ptr, as initWithConversation arranges; otherwise
// shared_from_this fails.
std::shared_ptr<ZVConversationViewController> ZVConversationViewController::self() {
    return std::static_pointer_cast<ZVConversationViewController>(shared_from_this());
}

// Nullopt when the conversation or its peer user info is missing.
std::optional<long long> ZVConversationViewController::peerUid() const {
    if (!containerConversation_ || !containerConversation_->connectUserInfo) return std::nullopt;
    return containerConversation_->connectUserInfo->uid;
}

// False while userExtInfo_ is still null, so an unknown peer counts as not following.
bool ZVConversationViewController::beFollowed() const {
    return userExtInfo_ && userExtInfo_->isBeFollowed;
}

// ---- Views

void ZVConversationViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    setEdgesForExtendedLayout(ui::RectEdge::None);
    likeUnit_ = std::make_unique<ZVLikeUnit>(view());
    view()->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    if (containerConversation_ && containerConversation_->connectUserInfo &&
        containerConversation_->connectUserInfo->nickName)
        setTitle(*containerConversation_->connectUserInfo->nickName);
    // The back button only carries a title for the next screen; its action is empty.
    navigationItem().setBackBarButtonItem(
        ui::BarButtonItem::withTitle("返回", ui::BarButtonItem::Style::Plain, {}));
    // The table and its refresh header must exist before loadMessage, whose page callback reloads
    // tableView_ and ends the header.
    initTableView();
    initViews();
    loadMessage();
    loadConversationInfo();
    // Registration comes last, once the table exists; registered_ tells the destructor whether
    // there is anything to unregister.
    auto observer = std::dynamic_pointer_cast<ZVObserver>(shared_from_this());
    zvbus::registerObserver<ZVMessageManagerDelegate>(observer);
    zvbus::registerObserver<ZVConversationMessageDelegate>(observer);
    registered_ = true;
}

void ZVConversationViewController::viewDidAppear(bool animated) {
    ZVBaseViewController::viewDidAppear(animated);
    // The new-message count is cleared on appear and again on leaving, so messages that came in
    // while the screen was shown are not left counted as new.
    if (containerConversation_) containerConversation_->clearMessageCountNew();
}

void ZVConversationViewController::viewWillDisappear(bool animated) {
    ZVBaseViewController::viewWillDisappear(animated);
    if (containerConversation_) containerConversation_->clearMessageCountNew();
}

void ZVConversationViewController::initTableView() {
    tableView_ = std::make_shared<ui::TableView>(view()->bounds());
    auto me = self();
    // The screen is its own data source and delegate, so every row question is answered from
    // messageArray_.
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    tableView_->setAllowsSelection(false);
    tableView_->setAllowsMultipleSelection(false);
    tableView_->setBackgroundColor(gfx::Color::clear());
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                    ui::Autoresizing::FlexibleHeight);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // The header and tap closures capture the screen weakly; the screen owns the table that holds
    // them, so a strong capture would keep it alive.
    std::weak_ptr<ZVConversationViewController> weak = me;
    refreshHeader_ = ZVRefreshHeader::headerWithRefreshingBlock([weak] {
        if (auto screen = weak.lock()) screen->loadMessageFromConversation(true);
    });
    tableView_->addSubview(refreshHeader_);
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto screen = weak.lock()) screen->messageInputViewHideForClick();
    });
    // Taps still reach the cells (avatars, likes, media) while also hiding the input bar.
    tap->setCancelsTouchesInView(false);
    tableView_->addGestureRecognizer(tap);
    // Each identifier identifierFor can return (nine in all) gets its factory here.
    tableView_->registerClass(cellFactory<ZVMessageEventStoryTableViewCell>(),
                              ZVMessageEventStoryTableViewCell::kReuseIdentifier);
    tableView_->registerClass(cellFactory<ZVMessagePictureTableViewCell>(),
                              ZVMessagePictureTableViewCell::kReuseIdentifier);
    tableView_->registerClass(cellFactory<ZVMessageVoiceTableViewCell>(),
                              ZVMessageVoiceTableViewCell::kReuseIdentifier);
    tableView_->registerClass(cellFactory<ZVMessageVideoTableViewCell>(),
                              ZVMessageVideoTableViewCell::kReuseIdentifier);
    tableView_->registerClass(cellFactory<ZVMessageTicketTableViewCell>(),
                              ZVMessageTicketTableViewCell::kReuseIdentifier);
    tableView_->registerClass(cellFactory<ZVMessagePersonalCardTableViewCell>(),
                              ZVMessagePersonalCardTableViewCell::kReuseIdentifier);
    tableView_->registerClass(cellFactory<ZVSystemMessageTimeTableViewCell>(),
                              ZVSystemMessageTimeTableViewCell::kReuseIdentifier);
    tableView_->registerClass(cellFactory<ZVSystemMessageRespondTableViewCell>(),
                              ZVSystemMessageRespondTableViewCell::kReuseIdentifier);
    tableView_->registerClass(cellFactory<ZVMessageTextTableViewCell>(),
                              ZVMessageTextTableViewCell::kReuseIdentifier);
    view()->addSubview(tableView_);
}

gfx::EdgeInsets ZVConversationViewController::tableViewInsetsWithBottomValue(double bottom) const {
    // The screen lays out below the navigation bar: no top guide to add.
    return {0, 0, bottom, 0};
}

// The same insets go to the content and the scroll indicator, so both end above a bar of height
// bottom.
void ZVConversationViewController::setTableViewInsetsWithBottomValue(double bottom) {
    const gfx::EdgeInsets insets = tableViewInsetsWithBottomValue(bottom);
    tableView_->setContentInset(insets);
    tableView_->setScrollIndicatorInsets(insets);
}

// ---- Paging

void ZVConversationViewController::loadMessageFromConversation(bool older) {
    // A pull passes older as true, and the first load passes it as false.
    if (!containerConversation_) return;
    if (!containerConversation_->conversationId) {
        // Nothing is stored yet and the container would never answer; the
        // pull ends on the next turn, once the header has begun refreshing.
        if (older) {
            std::weak_ptr<ZVRefreshHeader> header = refreshHeader_;
            foundation::DispatchQueue::main().async([header] {
                if (auto h = header.lock()) h->endRefreshing();
            });
        }
        return;
    }
    // The request is taken before the fetch. Its key is the cursor as text, or "newest" for the
    // first page, so the list can tell when the same page comes back.
    std::weak_ptr<ZVConversationViewController> weak = self();
    // Pages are keyed by the time they were read before; the list is never
    // replaced, so a page read twice is shown once.
    const auto request = messageArray_.more(
        lastMessageTime_ ? std::to_string(*lastMessageTime_) : std::string("newest"),
        MessageRows::Edge::Top);
    // The container's callback may arrive on any thread, so everything it touches is moved to the
    // main queue first.
    containerConversation_->getMessage(
        lastMessageTime_, kPageSize,
        [weak, older, request](ZVMessageDisplayList list, bool, std::optional<long long> oldest) {
            foundation::DispatchQueue::main().async([weak, older, request, list = std::move(list),
                                                     oldest] {
                auto screen = weak.lock();
                if (!screen) return;
                // The page's oldest time becomes the cursor. If it is T, the next pull fetches
                // with T and keys its page with T's decimal string.
                screen->lastMessageTime_ = oldest;
                std::vector<Item> items;
                std::vector<MessagePtr> messages;
                // Entries are messages or time separators, and only the messages feed the
                // ticket-tip check.
                for (const auto& entry : list) {
                    if (auto m = std::get_if<MessagePtr>(&entry)) {
                        items.emplace_back(*m);
                        messages.push_back(*m);
                    } else {
                        items.emplace_back(std::get<std::shared_ptr<ZVSystemMessageTime>>(entry));
                    }
                }
                if (!older) {
                    // Live messages may already be shown: the page goes above them.
                    const auto update = screen->messageArray_.apply(request, std::move(items));
                    screen->tableView_->reloadData();
                    // This assumes the first page starts at row 0. For a page of 10 rows it
                    // scrolls to row 9, the page's last row, without animation.
                    if (update.count > 0)
                        screen->tableView_->scrollToRowAtIndexPath(
                            ui::IndexPath::forRow(static_cast<long>(update.count) - 1, 0),
                            ui::TableViewScrollPosition::Bottom, false);
                    return;
                }
                // The header stops now, while the rows arrive on the next turn through
                // insertOldPage.
                screen->refreshHeader_->endRefreshing();
                screen->insertOldPage(request, std::move(items));
                // The tip appears only if it has never been shown, the peer does not follow, and
                // the page holds plain text received from the peer.
                if (!ZVConfig::sharedConfig().hasShowTicketTipForTextMessage() &&
                    !screen->beFollowed() && screen->holdsReceivedPlainText(messages))
                    screen->showViewTipGiudeForGetTicket();
            });
        });
}

// True when any non-null message is plain text by the manager's test and was not sent by this
// user; an empty list gives false.
bool ZVConversationViewController::holdsReceivedPlainText(
    const std::vector<MessagePtr>& messages) const {
    auto& core = ZVMessageManager::sharedInstance();
    return std::any_of(messages.begin(), messages.end(), [&](const MessagePtr& m) {
        return m && core.isNormalTextMessage(m) && !m->isSendFromMe;
    });
}

void ZVConversationViewController::insertOldMessage(std::vector<Item> items) {
    // An empty batch returns at once, with no queue hop and no table change.
    if (items.empty()) return;
    std::weak_ptr<ZVConversationViewController> weak = self();
    foundation::DispatchQueue::main().async([weak, items = std::move(items)]() mutable {
        // The rows present now: live messages may have come in and reply rows
        // gone since the items were read.
        if (auto screen = weak.lock())
            screen->showRowsAbove(
                screen->messageArray_.insert(std::move(items), MessageRows::Edge::Top));
    });
}

void ZVConversationViewController::insertOldPage(const MessageRows::Request& request,
                                                 std::vector<Item> items) {
    std::weak_ptr<ZVConversationViewController> weak = self();
    // The page is applied on the next turn, against the list as it stands then, not as it stood
    // when the page arrived.
    foundation::DispatchQueue::main().async([weak, request, items = std::move(items)]() mutable {
        if (auto screen = weak.lock())
            screen->showRowsAbove(screen->messageArray_.apply(request, std::move(items)));
    });
}

void ZVConversationViewController::showRowsAbove(const MessageRows::Update& update) {
    // Heights are read from the list after the update, so row indexes refer to the new order. For
    // example, first 0 and count 3 measure rows 0, 1 and 2.
    const auto& list = messageArray_.items();
    insertPageRows(*tableView_, update.first, update.count,
                   [&](std::size_t row) { return calculateCellHeightWithMessage(list[row]); });
}

// Every cell class has a fixed height except text, whose height depends on its content. The
// identifier from identifierFor picks the case, and nullptr gives 0.
double ZVConversationViewController::calculateCellHeightWithMessage(const Item& item) {
    const char* id = identifierFor(item);
    if (!id) return 0;
    const std::string identifier = id;
    if (identifier == ZVSystemMessageTimeTableViewCell::kReuseIdentifier)
        return ZVSystemMessageTimeTableViewCell::getCellHeight();
    if (identifier == ZVSystemMessageRespondTableViewCell::kReuseIdentifier)
        return ZVSystemMessageRespondTableViewCell::getCellHeight();
    if (identifier == ZVMessageEventStoryTableViewCell::kReuseIdentifier)
        return ZVMessageEventStoryTableViewCell::getCellHeight();
    if (identifier == ZVMessagePictureTableViewCell::kReuseIdentifier)
        return ZVMessagePictureTableViewCell::getCellHeight();
    if (identifier == ZVMessageVoiceTableViewCell::kReuseIdentifier)
        return ZVMessageVoiceTableViewCell::getCellHeight();
    if (identifier == ZVMessageVideoTableViewCell::kReuseIdentifier)
        return ZVMessageVideoTableViewCell::getCellHeight();
    if (identifier == ZVMessageTicketTableViewCell::kReuseIdentifier)
        return ZVMessageTicketTableViewCell::getCellHeight();
    if (identifier == ZVMessagePersonalCardTableViewCell::kReuseIdentifier)
        return ZVMessagePersonalCardTableViewCell::getCellHeight();
    // Only the text identifier reaches here, and identifierFor returns it only for a non-null
    // message. A missing content gives 0.
    const auto& content = std::get<MessagePtr>(item)->content;
    return content ? ZVMessageTextTableViewCell::getCellHeight(content) : 0;
}

void ZVConversationViewController::scrollToBottomAnimated(bool animated) {
    // Uses the table's own row count, not the list, so the scroll matches what the table has been
    // told; an empty table does nothing.
    const long rows = tableView_->numberOfRowsInSection(0);
    if (rows > 0)
        tableView_->scrollToRowAtIndexPath(ui::IndexPath::forRow(rows - 1, 0),
                                           ui::TableViewScrollPosition::Bottom, animated);
}

// ---- Table

long ZVConversationViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    // One section: one row per list item, whether message, time or reply.
    return static_cast<long>(messageArray_.size());
}

std::optional<double> ZVConversationViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    // A row outside the list gets height 0 instead of reading past the end.
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(messageArray_.size())) return 0;
    return calculateCellHeightWithMessage(messageArray_.items()[indexPath.row]);
}

std::shared_ptr<ui::TableViewCell> ZVConversationViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // at() throws for a row the list does not hold.
    const Item& item = messageArray_.items().at(indexPath.row);
    const char* id = identifierFor(item);
    // A row with no identifier gets a plain empty cell, matching its height of 0.
    if (!id) return std::make_shared<ui::TableViewCell>();
    auto cell = tableView.dequeueReusableCellWithIdentifier(id);
    // Time and reply cells are cast statically because their identifier fixes the class. Message
    // cells are found by dynamic casts, and the static casts to message classes rely on
    // identifierFor having picked the cell from that class.
    if (auto time = std::get_if<std::shared_ptr<ZVSystemMessageTime>>(&item)) {
        std::static_pointer_cast<ZVSystemMessageTimeTableViewCell>(cell)->setMessage(*time);
    } else if (auto respond = std::get_if<RespondPtr>(&item)) {
        std::static_pointer_cast<ZVSystemMessageRespondTableViewCell>(cell)->setMessage(*respond);
    } else {
        const MessagePtr& m = std::get<MessagePtr>(item);
        if (auto c = std::dynamic_pointer_cast<ZVMessageTextTableViewCell>(cell))
            c->setMessage(m, m->content);
        else if (auto c = std::dynamic_pointer_cast<ZVMessagePictureTableViewCell>(cell))
            c->setMessage(m, m->resourceUrl);
        else if (auto c = std::dynamic_pointer_cast<ZVMessageVoiceTableViewCell>(cell))
            c->setMessage(m);
        else if (auto c = std::dynamic_pointer_cast<ZVMessageVideoTableViewCell>(cell))
            c->setMessage(m);
        else if (auto c = std::dynamic_pointer_cast<ZVMessageTicketTableViewCell>(cell))
            c->setMessage(std::static_pointer_cast<ZVTicketMessage>(m));
        else if (auto c = std::dynamic_pointer_cast<ZVMessagePersonalCardTableViewCell>(cell))
            c->setMessage(std::static_pointer_cast<ZVPersonalCardMessage>(m));
        else if (auto c = std::dynamic_pointer_cast<ZVMessageEventStoryTableViewCell>(cell))
            c->setMessage(std::static_pointer_cast<ZVEventStoryMessage>(m));
    }
    return cell;
}

// ---- Live messages

void ZVConversationViewController::onMessageReceiveForConversation(long long conversationId,
                                                                   const Messages& messageList) {
    // Ignores other conversations, empty batches and calls made before the table exists; a
    // conversation without an id never matches.
    if (!containerConversation_ || !containerConversation_->conversationId ||
        *containerConversation_->conversationId != conversationId || messageList.empty() ||
        !tableView_)
        return;
    auto& core = ZVMessageManager::sharedInstance();
    // With no cursor yet, the first message of a class the manager accepts sets it, so a later
    // pull starts from there.
    if (!lastMessageTime_) {
        for (const auto& m : messageList)
            if (m && core.isMessageClass(m)) {
                lastMessageTime_ = m->createTime;
                break;
            }
    }
    const long oldCount = static_cast<long>(messageArray_.size());
    for (const auto& m : messageList) messageArray_.items().emplace_back(m);
    // Unlike paging, this path does not check whether the tip was already shown; it also reloads
    // the tickets.
    if (!beFollowed() && holdsReceivedPlainText(messageList)) {
        loadTickets();
        showViewTipGiudeForGetTicket();
    }
    std::vector<ui::IndexPath> rows;
    // The new rows follow the old ones. With 12 rows and 2 messages, rows 12 and 13 are inserted.
    for (long i = 0; i < static_cast<long>(messageList.size()); ++i)
        rows.push_back(ui::IndexPath::forRow(oldCount + i, 0));
    tableView_->insertRowsAtIndexPaths(rows, ui::TableViewRowAnimation::Fade);
    std::weak_ptr<ZVConversationViewController> weak = self();
    // The scroll runs 0.1 seconds later on the main queue; the weak capture skips it if the screen
    // is gone.
    foundation::dispatchAfter(0.1, foundation::DispatchQueue::main(), [weak] {
        if (auto screen = weak.lock()) screen->scrollToBottomAnimated(false);
    });
}

// ---- Cell taps

bool ZVConversationViewController::answersCellTaps() const {
    // False without a navigation controller or when another screen is on top of the stack.
    auto nav = navigationController();
    return nav && !nav->viewControllers().empty() && nav->viewControllers().back().get() == this;
}

void ZVConversationViewController::OnMessageAvatarClick(std::optional<long long> uid) {
    if (!answersCellTaps()) return;
    // The uid may be nullopt and is passed on as it is.
    navigationController()->pushViewController(ZVUserHomeViewController::initWithUid(uid), true);
}

void ZVConversationViewController::OnMessagePersonalCard(
    const std::shared_ptr<ZVPersonalCardMessage>& message) {
    if (!answersCellTaps() || !message) return;
    navigationController()->pushViewController(
        ZVUserHomeViewController::initWithUid(message->cardUid), true);
}

void ZVConversationViewController::OnMessageOpenStory(std::optional<long long>) {
    if (!answersCellTaps()) return;
    // A story tap only shows an alert with no delegate, and the event id is not used.
    auto alert = std::make_shared<ui::AlertView>("提示", "不支持的消息格式:Zor",
                                                 std::weak_ptr<ui::AlertViewDelegate>(), "好的");
    alert->show();
}

void ZVConversationViewController::OnMessageLikeEvent(
    std::optional<long long>, const std::shared_ptr<ui::TableViewCell>& cell,
    gfx::Point touchPoint) {
    if (!answersCellTaps() || !cell || !likeUnit_) return;
    // The touch point is converted from cell coordinates to the screen's view, where the like unit
    // draws.
    likeUnit_->likeAtPoint(cell->convertPointToView(touchPoint, view().get()));
}

void ZVConversationViewController::OnMessageOpenVoice(const MessagePtr& message) {
    if (!answersCellTaps() || !message) return;
    std::weak_ptr<ui::View> weakView = view();
    // If the manager call returns false, a HUD is shown, and the callback hides it. The weak view
    // makes a callback that comes after the screen has closed do nothing.
    const bool ready = ZVMessageManager::sharedInstance().recallMessage(
        message, false, [weakView](const std::optional<foundation::Error>&) {
            if (auto v = weakView.lock()) ui::ProgressHUD::hideHUDForView(v, true);
        });
    if (!ready) ui::ProgressHUD::showHUDAddedTo(view(), true);
}

void ZVConversationViewController::OnMessageOpenVideo(const MessagePtr& message) {
    if (!answersCellTaps()) return;
    // The screen answers the call's reply and likes, as for a picture.
    ZVCallViewController::showVoiceCall(
        message, false, std::static_pointer_cast<ZVMessageRespondDelegate>(self()), false);
}
