/*
 * Implements the messages screen: two tables swapped by a two-part title view, one for the
 * conversation list and events entry and one for stranger call messages, plus an empty-state
 * picture and a notification button with a count badge. The messaging core fills the tables
 * through bus callbacks, and each callback replaces containerArray_ or strangerArray_ wholesale
 * and reloads. A row delete removes the element from the array and the table before telling the
 * core. viewDidLoad registers the screen for the protocols listed in forEachProtocol and sets
 * registered_, and the destructor unregisters the same list. pushTarget and presenter choose where
 * screens go when this one is not on screen. The screen must be owned by a shared_ptr because
 * self() uses shared_from_this.
 */
#include "messaging/screens/ZVChatViewController.h"

#include <cstdio>

#include "account/AccountManager.h"
#include "account/UserInfo.h"
#include "app/ZVBaseNavigationController.h"
#include "app/ZVConfig.h"
#include "app/ZVExtensionCenter.h"
#include "calls/ZVCallViewController.h"
#include "messaging/ZVMessage.h"
#include "messaging/screens/ZVConversationViewController.h"
#include "messaging/screens/ZVMessagesEntryButton.h"
#include "messaging/screens/ZVPublishDetailViewController.h"
#include "messaging/screens/ZVPublishedContainerEventListViewController.h"
#include "messaging/screens/ZVSystemNotifyViewController.h"
#include "people/NewGuideViewController.h"
#include "people/ZVContactSearchViewController.h"
#include "people/ZVUserHomeViewController.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "settings/LoginViewController.h"
#include "settings/RegisterForUserInfoViewController.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVSuperscriptView.h"
#include "ui/ZVTopMessage.h"

namespace {

// This is the colour of the unselected title half, used both when the title is built and when tabs
// are switched.
constexpr const char* kUnselected = "DFEEC1";

// The root of the application's window (the tab shell).
std::shared_ptr<ui::ViewController> windowRoot() {
    auto window = ui::Application::shared().keyWindow();
    return window ? window->rootViewController() : nullptr;
}

// One list of protocols serves both registering and unregistering, so the two cannot drift apart.
// Each protocol is passed to each as a template argument.
template <class Observer>
void forEachProtocol(Observer&& each) {
    each.template operator()<ZVMessageManagerDelegate>();
    each.template operator()<ZVMessageContainerConversationDelegate>();
    each.template operator()<ZVMessageContainerEventDelegate>();
    each.template operator()<AccountManagerDelegate>();
    each.template operator()<ZVNetworkDelegate>();
}

}  // namespace

ZVChatViewController::ZVChatViewController() = default;

ZVChatViewController::~ZVChatViewController() {
    if (!registered_) return;
    // The registered_ guard means a screen destroyed before viewDidLoad ran does not try to
    // unregister.
    forEachProtocol([this]<class P>() { zvbus::unregisterObserver<P>(this); });
}

// shared_from_this throws std::bad_weak_ptr when the object is not owned by a shared_ptr, so every
// caller of self() needs shared ownership.
std::shared_ptr<ZVChatViewController> ZVChatViewController::self() {
    return std::static_pointer_cast<ZVChatViewController>(shared_from_this());
}

void ZVChatViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    view()->setBackgroundColor(colorWithHexColorString("f2f2f2", 1));
    initTitleView();
    initTableView();
    // Registration comes after the title and tables are built, because the callbacks write to
    // those views.
    std::shared_ptr<ZVObserver> me = self();
    forEachProtocol([&]<class P>() { zvbus::registerObserver<P>(me); });
    registered_ = true;
    initBarButtons();
    // Login is checked here and again on every appearance. When logged out, a login screen is
    // pushed without animation.
    checkForLogin();
}

void ZVChatViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
    checkForLogin();
}

void ZVChatViewController::initTitleView() {
    auto titleView = std::make_shared<ui::View>(gfx::Rect{0, 0, 120, 25});
    titleView->setBackgroundColor(gfx::Color::clear());
    // Each call builds one 60-wide tab button at x and centres the label in it. For example, a
    // label 32 wide sits at x 14. The white underline matches the label's width, sits 5 below it
    // and is 3 high. The label and line are returned through the reference parameters.
    auto half = [&](const char* text, double x, const char* colour,
                    std::shared_ptr<ui::Label>& label, std::shared_ptr<ui::View>& line,
                    void (ZVChatViewController::*action)()) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({x, 0, 60, 25});
        label = std::make_shared<ui::Label>();
        label->setText(text);
        label->setFont(gfx::Font::systemFont(16));
        label->setTextColor(colorWithHexColorString(colour, 1));
        label->sizeToFit();
        const gfx::Size size = label->frame().size;
        label->setFrame({(60 - size.width) / 2, 0, size.width, size.height});
        button->addSubview(label);
        line = std::make_shared<ui::View>(
            gfx::Rect{label->frame().x(), size.height + 5, size.width, 3});
        line->setBackgroundColor(gfx::Color::whiteColor());
        button->addSubview(line);
        button->addTarget(self(), action, ui::ControlEvents::TouchUpInside);
        titleView->addSubview(button);
        return button;
    };
    titleButtonMessage_ = half("消息", 0, "ffffff", titleLabelMessage_, titleMessageLineView_,
                               &ZVChatViewController::onTitleButtonMessageClick);
    titleButtonStranger_ =
        half("陌生人", 60, kUnselected, titleLabelStranger_, titleStrangerLineView_,
             &ZVChatViewController::onTitleButtonStrangerClick);
    // The stranger half starts unselected, so its underline is hidden.
    titleStrangerLineView_->setHidden(true);
    // The red dot sits at x 50 inside the 60-wide stranger button, near its top-right corner, and
    // starts hidden.
    strangerNewMessageView_ = std::make_shared<ui::View>(gfx::Rect{50, 0, 6, 6});
    strangerNewMessageView_->setBackgroundColor(gfx::Color::red());
    strangerNewMessageView_->layer()->setCornerRadius(3);
    strangerNewMessageView_->setHidden(true);
    titleButtonStranger_->addSubview(strangerNewMessageView_);
    navigationItem().setTitleView(titleView);
}

void ZVChatViewController::initTableView() {
    auto me = self();
    // Both tables fill the view and share this screen as data source and delegate. The table
    // callbacks tell them apart by comparing pointers.
    auto table = [&](auto factory, const char* identifier) {
        auto t = std::make_shared<ui::TableView>(view()->bounds());
        t->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
        t->setBackgroundColor(gfx::Color::clear());
        t->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        t->setAllowsMultipleSelection(false);
        t->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
        t->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
        t->registerClass(factory, identifier);
        view()->addSubview(t);
        return t;
    };
    messageTableView_ =
        table([](const std::string& id) { return ZVChatContainerTableViewCell::create(id); },
              ZVChatContainerTableViewCell::kReuseIdentifier);
    strangerTableView_ =
        table([](const std::string& id) { return ZVChatStrangerTableViewCell::create(id); },
              ZVChatStrangerTableViewCell::kReuseIdentifier);
    // The stranger table starts hidden, matching the title, which starts with the messages half
    // selected.
    strangerTableView_->setHidden(true);

    emptyBackgroundImageView_ = std::make_shared<ui::ImageView>(gfx::Image::named("list_empty_bg"));
    const gfx::Rect bounds = view()->bounds();
    // The empty-state picture is centred horizontally and sits 60 above the view's vertical
    // middle.
    emptyBackgroundImageView_->setCenter({bounds.width() / 2, bounds.height() / 2 - 60});
    emptyBackgroundImageView_->setHidden(true);
    view()->addSubview(emptyBackgroundImageView_);
}

void ZVChatViewController::initBarButtons() {
    auto bell = gfx::Image::named("nav_notifications");
    notificationButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    notificationButton_->setImage(bell);
    // If the bell image is missing, the button still gets a 22 × 22 frame.
    const gfx::Size size = bell ? bell->size() : gfx::Size{22, 22};
    notificationButton_->setFrame({0, 0, size.width, size.height});
    notificationButton_->addTarget(self(), &ZVChatViewController::showNotification,
                                   ui::ControlEvents::TouchUpInside);
    notifySuperscriptView_ = std::make_shared<ZVSuperscriptView>(gfx::Rect{12, -8, 16, 16});
    // The badge starts from the stored unread count and is hidden below 1. onNotifyShowCount
    // updates it later.
    const std::int64_t unread = ZVConfig::sharedConfig().noReadNotifyCount();
    notifySuperscriptView_->setShowNum(static_cast<long>(unread));
    notifySuperscriptView_->setHidden(unread < 1);
    notificationButton_->addSubview(notifySuperscriptView_);

    // Pushed over the square, the left side is the way back: people search
    // stands beside the notifications on the right.
    std::weak_ptr<ZVChatViewController> weak = self();
    navigationItem().setRightBarButtonItems(
        {ui::BarButtonItem::withCustomView(notificationButton_),
         ui::BarButtonItem::withImage(gfx::Image::named("top_findppl"),
                                      ui::BarButtonItem::Style::Plain, [weak] {
                                          if (auto screen = weak.lock())
                                              screen->searchPeopleAction();
                                      })});
}

// ---- Operations

void ZVChatViewController::checkForLogin() {
    if (AccountManager::sharedAccountManager().isLogined()) return;
    auto login = std::make_shared<LoginViewController>();
    login->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(login, false);
}

void ZVChatViewController::updateNewCount() {
    // The tab badge text is derived from the core's total count of new messages.
    tabBarItem().setBadgeValue(ZVMessagesEntryButton::badgeText(
        ZVMessageManager::sharedInstance().getMessageContainerTotalNewCount()));
}

void ZVChatViewController::setStrangerNewFlag() {
    // The new-stranger dot is shown only while the strangers tab is not the current one.
    if (currentTabIndex_ != 1) strangerNewMessageView_->setHidden(false);
}

void ZVChatViewController::clearStrangerNewFlag() {
    strangerNewMessageView_->setHidden(true);
}

bool ZVChatViewController::isVisible() {
    return isViewLoaded() && view()->window() != nullptr;
}

void ZVChatViewController::checkEmptyBackgroundForCurrentTab() {
    bool show = false;
    // Any index other than 0 or 1 leaves show false, so the picture is hidden.
    if (currentTabIndex_ == 0) show = containerArray_.empty();
    if (currentTabIndex_ == 1) show = strangerArray_.empty();
    emptyBackgroundImageView_->setHidden(!show);
}

void ZVChatViewController::switchTabToIndex(long index) {
    // Selecting the current tab again returns early, and the empty check is skipped as well.
    if (index == currentTabIndex_) return;
    currentTabIndex_ = index;
    // Any other index only updates currentTabIndex_; the titles and tables stay as they are.
    if (index == 0 || index == 1) {
        const bool strangers = index == 1;
        titleLabelMessage_->setTextColor(
            colorWithHexColorString(strangers ? kUnselected : "ffffff", 1));
        titleLabelStranger_->setTextColor(
            colorWithHexColorString(strangers ? "ffffff" : kUnselected, 1));
        titleMessageLineView_->setHidden(strangers);
        messageTableView_->setHidden(strangers);
        titleStrangerLineView_->setHidden(!strangers);
        strangerTableView_->setHidden(!strangers);
    }
    checkEmptyBackgroundForCurrentTab();
}

void ZVChatViewController::onTitleButtonMessageClick() {
    switchTabToIndex(0);
    clearStrangerNewFlag();
}

void ZVChatViewController::onTitleButtonStrangerClick() {
    kits::Analytics::shared().event("Page_stranger");
    switchTabToIndex(1);
    clearStrangerNewFlag();
}

void ZVChatViewController::showVoiceCall(const MessagePtr& message, bool isCallIn,
                                         bool needPreCall) {
    ZVCallViewController::showVoiceCall(message, isCallIn, self(), needPreCall);
}

std::shared_ptr<ui::NavigationController> ZVChatViewController::pushTarget() {
    // When this screen is visible, its own navigation controller is used. Otherwise the selected
    // tab's controller is used, which is null if that tab is not a navigation controller. If the
    // root is not a tab bar, the code falls back to the screen's own navigation controller.
    if (isVisible()) return navigationController();
    if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(windowRoot()))
        return std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
    return navigationController();
}

std::shared_ptr<ui::ViewController> ZVChatViewController::presenter() {
    // When this screen is not visible, the window root presents instead, with this screen as the
    // fallback if there is no root.
    if (isVisible()) return self();
    auto root = windowRoot();
    return root ? root : self();
}

void ZVChatViewController::push(const std::shared_ptr<ui::ViewController>& screen, bool animated) {
    if (auto nav = pushTarget()) nav->pushViewController(screen, animated);
}

void ZVChatViewController::openConversationDetail(const ConversationPtr& conversation) {
    auto chat = ZVConversationViewController::initWithConversation(conversation);
    chat->setHidesBottomBarWhenPushed(true);
    chat->setEdgesForExtendedLayout(ui::RectEdge::None);
    if (auto nav = navigationController()) nav->pushViewController(chat, true);
}

void ZVChatViewController::openEventDetail(const std::shared_ptr<ZVMessageContainerEvent>& event) {
    // 0 marks an event the server has not accepted yet: it has no detail.
    if (!event || !event->eventId || *event->eventId == 0) return;
    auto detail = ZVPublishDetailViewController::initWithContainerEvent(event);
    detail->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

void ZVChatViewController::openEventEntry() {
    auto list = std::make_shared<ZVPublishedContainerEventListViewController>();
    list->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(list, true);
}

void ZVChatViewController::showNotification() {
    auto notify = std::make_shared<ZVSystemNotifyViewController>();
    notify->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(notify, true);
}

void ZVChatViewController::searchPeopleAction() {
    push(std::make_shared<ZVContactSearchViewController>(), true);
}

// ---- Messaging core

void ZVChatViewController::onContainerConversationListUpdate(
    const std::vector<ZVConversationListItem>& list) {
    // Each update replaces the whole list, then refreshes the tab badge and the empty-state
    // picture.
    containerArray_ = list;
    messageTableView_->reloadData();
    updateNewCount();
    checkEmptyBackgroundForCurrentTab();
}

void ZVChatViewController::onStrangerMessageListUpdate(const Messages& messages) {
    strangerArray_ = messages;
    strangerTableView_->reloadData();
    checkEmptyBackgroundForCurrentTab();
}

void ZVChatViewController::onCallMessageShow(const MessagePtr& message, bool isCallIn,
                                             bool needPreCall) {
    showVoiceCall(message, isCallIn, needPreCall);
}

void ZVChatViewController::onMessageCallFinish(const MessagePtr& message) {
    // Someone following fewer than two people is offered the guide, until it
    // has been seen through.
    const auto me = AccountManager::sharedAccountManager().myInfo();
    // A missing follows count counts as fewer than two. For example, 1 follow and not an old
    // person shows the guide, while 2 follows does not.
    const auto follows = me ? me->followsCount : std::nullopt;
    if ((!follows || *follows < 2) && !ZVConfig::sharedConfig().isOldPerson())
        presenter()->presentViewController(std::make_shared<ZVBaseNavigationController>(
                                               std::make_shared<NewGuideViewController>()),
                                           true);
    // The stranger dot is set only for a stranger's message whose call status is 3 or 4.
    if (message && message->isStrangerMessage &&
        (message->resourceCallStatus() == 3 || message->resourceCallStatus() == 4))
        setStrangerNewFlag();
}

void ZVChatViewController::onNotifyShowCount(std::int64_t count) {
    notifySuperscriptView_->setShowNum(static_cast<long>(count));
    // A count of zero or less hides the badge.
    notifySuperscriptView_->setHidden(count <= 0);
}

void ZVChatViewController::onEventMessageUploadFinish(const MessagePtr& message, bool success) {
    ZVTopMessage::showPublishSuccessMessage(message, success ? 2 : 3);
}

void ZVChatViewController::onRespondEventMessageFinish(
    const MessagePtr&, bool success, const std::optional<foundation::Error>& error) {
    if (success) {
        ZVTopMessage::showTopMessageNew("评论成功", 2);
        return;
    }
    // The reason the user reads travels in the error's text.
    if (error && !error->text.empty())
        ZVTopMessage::showTopMessage("评论失败:" + error->text, 1);
    else
        ZVTopMessage::showTopMessage("评论失败", 1);
}

// ---- Account

void ZVChatViewController::onLogout() {
    // While visible, the screen only checks the login, which pushes the login screen over it.
    // Otherwise it pops to its root without animation and switches the tab shell to the first tab.
    if (isVisible()) {
        checkForLogin();
        return;
    }
    if (auto nav = navigationController()) nav->popToRootViewController(false);
    auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(windowRoot());
    if (tabs && tabs->selectedIndex() != 0) tabs->setSelectedIndex(0);
}

void ZVChatViewController::needAddUserInfo() {
    push(std::make_shared<RegisterForUserInfoViewController>(), true);
}

// ---- The call screen's answers

void ZVChatViewController::onViewRespondText(const std::string& text, const MessagePtr& message) {
    // Both callbacks are empty, so the result of the send is not acted on.
    ZVMessageManager::sharedInstance().respondText(
        text, message, [] {}, [](const foundation::Error&) {});
}

void ZVChatViewController::onViewClickLikeForMessage(const MessagePtr& message,
                                                     std::int64_t likeCount) {
    ZVMessageManager::sharedInstance().commitLikeCountForEventMessage(
        message, likeCount, [] {}, [](const foundation::Error&) {});
}

// ---- Rows

void ZVChatViewController::onDeleteContainerCell(ZVChatContainerTableViewCell& cell,
                                                 const ZVConversationListItem&) {
    // The row is looked up from the cell, not from the passed item, so the current position is
    // used. The bounds check skips a cell that is no longer in the table.
    auto row = messageTableView_->indexPathForCell(cell);
    if (row && row->row >= 0 && row->row < static_cast<long>(containerArray_.size())) {
        // The element is copied before erase, which would invalidate a reference. The array
        // shrinks before deleteRows so the row count matches when the table asks.
        const ZVConversationListItem element = containerArray_[row->row];
        containerArray_.erase(containerArray_.begin() + row->row);
        messageTableView_->deleteRowsAtIndexPaths({*row}, ui::TableViewRowAnimation::Fade);
        // Only a conversation is deleted in the core. An events entry is removed only from the
        // array and the table.
        if (auto* c = std::get_if<ConversationPtr>(&element); c && *c)
            ZVMessageManager::sharedInstance().deleteConversation((*c)->conversationId);
        updateNewCount();
    }
    checkEmptyBackgroundForCurrentTab();
}

void ZVChatViewController::onDeleteStrangerCell(ZVChatStrangerTableViewCell& cell,
                                                const MessagePtr&) {
    auto row = strangerTableView_->indexPathForCell(cell);
    if (row && row->row >= 0 && row->row < static_cast<long>(strangerArray_.size())) {
        // The pointer is copied before erase so the message survives for the core's delete.
        const MessagePtr element = strangerArray_[row->row];
        strangerArray_.erase(strangerArray_.begin() + row->row);
        strangerTableView_->deleteRowsAtIndexPaths({*row}, ui::TableViewRowAnimation::Fade);
        ZVMessageManager::sharedInstance().deleteMessage(element);
    }
    checkEmptyBackgroundForCurrentTab();
}

// ---- Tables

long ZVChatViewController::tableViewNumberOfRowsInSection(ui::TableView& tableView, long) {
    // Any other table has no rows.
    if (&tableView == messageTableView_.get()) return static_cast<long>(containerArray_.size());
    if (&tableView == strangerTableView_.get()) return static_cast<long>(strangerArray_.size());
    return 0;
}

std::shared_ptr<ui::TableViewCell> ZVChatViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (&tableView == messageTableView_.get()) {
        auto cell = std::static_pointer_cast<ZVChatContainerTableViewCell>(
            tableView.dequeueReusableCellWithIdentifier(
                ZVChatContainerTableViewCell::kReuseIdentifier));
        cell->setDelegate(std::static_pointer_cast<ZVChatContainerCellDelegate>(self()));
        // For a row past the end of the array, the dequeued cell is returned without new content.
        if (indexPath.row < static_cast<long>(containerArray_.size()))
            cell->setContainer(containerArray_[indexPath.row]);
        return cell;
    }
    if (&tableView == strangerTableView_.get()) {
        auto cell = std::static_pointer_cast<ZVChatStrangerTableViewCell>(
            tableView.dequeueReusableCellWithIdentifier(
                ZVChatStrangerTableViewCell::kReuseIdentifier));
        cell->setDelegate(std::static_pointer_cast<ZVChatStrangerCellDelegate>(self()));
        if (indexPath.row < static_cast<long>(strangerArray_.size()))
            cell->setMessage(strangerArray_[indexPath.row]);
        return cell;
    }
    return nullptr;
}

std::optional<double> ZVChatViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath&) {
    if (&tableView == messageTableView_.get()) return ZVChatContainerTableViewCell::kHeight;
    if (&tableView == strangerTableView_.get()) return ZVChatStrangerTableViewCell::kHeight;
    // Any other table gets a height of 0.
    return 0.0;
}

std::optional<double> ZVChatViewController::tableViewEstimatedHeightForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    return tableViewHeightForRowAtIndexPath(tableView, indexPath);
}

void ZVChatViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                            const ui::IndexPath& indexPath) {
    // Tapping an open row closes it instead of opening its content.
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto shown = tableView.cellForRowAtIndexPath(indexPath);
    if (auto cell = std::dynamic_pointer_cast<ZVChatContainerTableViewCell>(shown);
        cell && cell->isDeleting()) {
        cell->setIsDeleting(false);
        return;
    }
    if (auto cell = std::dynamic_pointer_cast<ZVChatStrangerTableViewCell>(shown);
        cell && cell->isDeleting()) {
        cell->setIsDeleting(false);
        return;
    }
    if (&tableView == messageTableView_.get()) {
        if (indexPath.row >= static_cast<long>(containerArray_.size())) return;
        const auto& element = containerArray_[indexPath.row];
        // A null conversation does nothing. An events entry opens the list of published events.
        if (auto* c = std::get_if<ConversationPtr>(&element); c && *c)
            openConversationDetail(*c);
        else if (std::get_if<std::shared_ptr<ZVMessageContainerEventEntry>>(&element))
            openEventEntry();
    } else if (&tableView == strangerTableView_.get()) {
        selectStrangerRow(indexPath.row);
    }
}

void ZVChatViewController::selectStrangerRow(long row) {
    // Out-of-range rows and null messages are ignored.
    if (row < 0 || row >= static_cast<long>(strangerArray_.size())) return;
    const MessagePtr message = strangerArray_[row];
    if (!message) return;
    auto& core = ZVMessageManager::sharedInstance();
    // A read message opens the sender's home. An unread one is recalled, unless a call for it is
    // already being prepared.
    if (message->hasRead) {
        if (auto nav = navigationController())
            nav->pushViewController(ZVUserHomeViewController::initWithUid(message->senderUid),
                                    true);
        return;
    }
    if (core.isCallMessagePreparingToCall(message)) return;
    // The finish may come before the overlay is up only when no download
    // was needed; then there is none to show.
    struct Overlay {
        std::shared_ptr<ui::ProgressHUD> hud;
        bool finished = false;
    };
    // The overlay state is shared between this function and the recall callback. If the callback
    // runs before recallMessage returns, finished is already true and no HUD is shown. Otherwise
    // the callback hides the HUD shown below.
    auto overlay = std::make_shared<Overlay>();
    const bool ready = core.recallMessage(message, false, [overlay](auto) {
        overlay->finished = true;
        if (overlay->hud) overlay->hud->hide(true);
        overlay->hud.reset();
    });
    // The HUD is shown only when the recall is not ready at once and has not already finished.
    if (!ready && !overlay->finished) overlay->hud = ui::ProgressHUD::showHUDAddedTo(view(), true);
}
