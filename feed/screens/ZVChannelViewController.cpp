/*
 * Builds one channel's post page. The two factory functions create the page from a channel model
 * or from a bare id, and each registers it on the bus for manager, cell and membership reports.
 * viewDidLoad makes the comment board controller, then the views: bar buttons, a table with one
 * registered cell kind per post kind, refresh controls, the placeholder, the like unit and the
 * membership view. The table reads postList_ and picks each row's reuse identifier and height from
 * the post's type. The first appearance schedules one deferred step; disappearing stops inline
 * playback and recording and clears the channel's new marker.
 */
#include "feed/screens/ZVChannelViewController.h"

#include <algorithm>

#include "account/AccountManager.h"
#include "app/ZVBaseNavigationController.h"
#include "app/ZVExtensionCenter.h"
#include "feed/ZVPostModel.h"
#include "feed/screens/ZVChannelCommentViewController.h"
#include "feed/screens/ZVEmptyStateBlock.h"
#include "feed/screens/ZVPostCellAlbumPhoto.h"
#include "feed/screens/ZVPostCellPicture.h"
#include "feed/screens/ZVPostCellRespondComment.h"
#include "feed/screens/ZVPostCellText.h"
#include "feed/screens/ZVPostCellUnknown.h"
#include "feed/screens/ZVPostCellVideo.h"
#include "feed/screens/ZVPostCellVoice.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVLikeUnit.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"

namespace {

// A missing type is treated as 0, and any type not listed gets the unknown cell's identifier. The
// cases must stay in step with calculateCellHeightWithPostModel and with the identifiers
// registered in initViews.
const char* reuseIdentifierFor(const ZVPostModel& post) {
    switch (post.type.value_or(0)) {
        case ZVPostModel::Video:
            return ZVPostCellVideo::kReuseIdentifier;
        case ZVPostModel::Picture:
            return ZVPostCellPicture::kReuseIdentifier;
        case ZVPostModel::Voice:
            return ZVPostCellVoice::kReuseIdentifier;
        case ZVPostModel::TextPost:
            return ZVPostCellText::kReuseIdentifier;
        case ZVPostModel::Album:
            return ZVPostCellAlbumPhoto::kReuseIdentifier;
        case ZVPostModel::Reply:
            return ZVPostCellRespondComment::kReuseIdentifier;
        default:
            return ZVPostCellUnknown::kReuseIdentifier;
    }
}

// Each registered kind except the unknown one is built through ZVPostCellFrame::create, which is
// why tableViewCellForRowAtIndexPath tries the ZVPostCellFrame cast first.
template <class Cell>
ui::TableView::CellFactory frameCell() {
    return [](const std::string& id) { return ZVPostCellFrame::create<Cell>(id); };
}

// The unknown cell is built directly with the default style, so it is filled by the second cast in
// tableViewCellForRowAtIndexPath.
ui::TableView::CellFactory unknownCell() {
    return [](const std::string& id) {
        return std::make_shared<ZVPostCellUnknown>(ui::TableViewCellStyle::Default, id);
    };
}

}  // namespace

ZVChannelViewController::ZVChannelViewController() = default;

// The channel may be null; channelId_ then stays empty and computeIsMy yields false. Bus
// registration runs here, not in the constructor, because shared_from_this needs the page to be
// owned by a shared_ptr already.
std::shared_ptr<ZVChannelViewController> ZVChannelViewController::initWithChannel(
    const ChannelPtr& channel) {
    auto page = std::make_shared<ZVChannelViewController>();
    page->channelModel_ = channel;
    if (channel) page->channelId_ = channel->channelId;
    page->registerOnBus();
    return page;
}

std::shared_ptr<ZVChannelViewController> ZVChannelViewController::initWithChannelId(
    long long channelId) {
    auto page = std::make_shared<ZVChannelViewController>();
    page->channelId_ = channelId;
    page->registerOnBus();
    return page;
}

void ZVChannelViewController::registerOnBus() {
    // The same page object is registered under three delegate kinds; the destructor removes all
    // three.
    auto self = std::dynamic_pointer_cast<ZVObserver>(shared_from_this());
    zvbus::registerObserver<ZVPostChannelManagerDelegate>(self);
    zvbus::registerObserver<ZVChannelViewDelegate>(self);
    zvbus::registerObserver<ZVMembershipManagerDelegate>(self);
    // A page built with the plain constructor never registers, and this flag lets the destructor
    // skip unregistering it.
    registered_ = true;
    computeIsMy();
    setHidesBottomBarWhenPushed(true);
    setEdgesForExtendedLayout(ui::RectEdge::None);
}

ZVChannelViewController::~ZVChannelViewController() {
    if (registered_) {
        // shared_from_this is no longer usable during destruction, so the raw pointer identifies
        // the page here.
        zvbus::unregisterObserver<ZVPostChannelManagerDelegate>(this);
        zvbus::unregisterObserver<ZVChannelViewDelegate>(this);
        zvbus::unregisterObserver<ZVMembershipManagerDelegate>(this);
    }
    // Only this page's own board: a page below that is shown again has
    // installed its board by now.
    if (auto nav = baseNavigation_.lock();
        nav && commentViewController_ && nav->righMenu() == commentViewController_)
        nav->disableSlideMenu();
    // Tears down the reply input and any inline playback while the members they use still exist.
    uninitMessageInputView();
    stopPlayingVideoCell();
}

void ZVChannelViewController::computeIsMy() {
    auto me = AccountManager::sharedAccountManager().myInfo();
    // True only when the signed-in user, their default channel id and this page's id are all
    // present and equal. For example, default channel 42 with channelId_ 42 gives true, and an
    // empty channelId_ gives false. viewDidLoad computes it again because the account may change
    // between creation and load.
    isMy_ = me && me->defaultChannelId && channelId_ && *me->defaultChannelId == *channelId_;
}

void ZVChannelViewController::setPlaceholderPost(const PostPtr& post) {
    if (!post) return;
    placeholderPost_ = post;
    placeholderPostId_ = post->postId;
}

bool ZVChannelViewController::isVisable() const {
    // viewIfLoaded avoids loading the view just to test visibility.
    auto view = viewIfLoaded();
    return view && view->window() != nullptr;
}

// ---- Views

void ZVChannelViewController::viewDidLoad() {
    ZVBaseViewController::viewDidLoad();
    computeIsMy();
    // Kept weak; the destructor uses it only if the navigation controller still exists.
    baseNavigation_ = std::dynamic_pointer_cast<ZVBaseNavigationController>(navigationController());
    // A fresh board is made on each load for the page's id, with the page as its delegate.
    commentViewController_ = ZVChannelCommentViewController::initWithChannelId(channelId_);
    commentViewController_->setDelegate(std::static_pointer_cast<ZVChannelCommentViewDelegate>(
        std::static_pointer_cast<ZVChannelViewController>(shared_from_this())));
    // The views come before initData so the table and placeholder exist when posts arrive.
    initViews();
    initData();
}

void ZVChannelViewController::initViews() {
    if (channelModel_ && channelModel_->channelTitle) setTitle(*channelModel_->channelTitle);
    // Blocks stored by the page's own buttons, bar items, gesture and refresh controls capture
    // this weak pointer, so they do not keep the page alive.
    std::weak_ptr<ZVChannelViewController> weak =
        std::static_pointer_cast<ZVChannelViewController>(shared_from_this());

    auto boardImage = gfx::Image::named("channel_board");
    // The button takes the image's size, or a zero size if the image is missing.
    rightButton_ = std::make_shared<ui::Button>(
        gfx::Rect{{0, 0}, boardImage ? boardImage->size() : gfx::Size{}});
    rightButton_->setImage(boardImage);
    rightButton_->addTarget(
        [weak](ui::Control&) {
            if (auto page = weak.lock()) page->onClickComment();
        },
        ui::ControlEvents::TouchUpInside);
    auto choice = ui::BarButtonItem::withImage(gfx::Image::named("channel_choice"),
                                               ui::BarButtonItem::Style::Plain, [weak] {
                                                   if (auto page = weak.lock())
                                                       page->onClickChoice();
                                               });
    // The first item is the outer one.
    navigationItem().setRightBarButtonItems(
        {ui::BarButtonItem::withCustomView(rightButton_), choice});

    tableView_ = std::make_shared<ui::TableView>(view()->bounds());
    tableView_->setBackgroundColor(gfx::Color::clear());
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                    ui::Autoresizing::FlexibleHeight);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setAllowsSelection(false);
    tableView_->setAllowsMultipleSelection(false);
    tableView_->setContentInset({0, 0, 15, 0});
    // Every identifier that reuseIdentifierFor can return must be registered here, or dequeuing
    // that row has no factory.
    tableView_->registerClass(frameCell<ZVPostCellVideo>(), ZVPostCellVideo::kReuseIdentifier);
    tableView_->registerClass(frameCell<ZVPostCellPicture>(), ZVPostCellPicture::kReuseIdentifier);
    tableView_->registerClass(frameCell<ZVPostCellVoice>(), ZVPostCellVoice::kReuseIdentifier);
    tableView_->registerClass(frameCell<ZVPostCellText>(), ZVPostCellText::kReuseIdentifier);
    tableView_->registerClass(frameCell<ZVPostCellAlbumPhoto>(),
                              ZVPostCellAlbumPhoto::kReuseIdentifier);
    tableView_->registerClass(frameCell<ZVPostCellRespondComment>(),
                              ZVPostCellRespondComment::kReuseIdentifier);
    tableView_->registerClass(unknownCell(), ZVPostCellUnknown::kReuseIdentifier);
    // Any tap on the list closes the reply input, and still reaches the cells.
    hideInputRecognizer_ =
        std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
            if (auto page = weak.lock()) page->messageInputViewHideForClick();
        });
    hideInputRecognizer_->setCancelsTouchesInView(false);
    tableView_->addGestureRecognizer(hideInputRecognizer_);
    auto self = std::static_pointer_cast<ZVChannelViewController>(shared_from_this());
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    header_ = ZVRefreshHeader::headerWithRefreshingBlock([weak] {
        if (auto page = weak.lock()) page->loadPostDataForHeaderRefresh();
    });
    tableView_->addSubview(header_);
    // The footer is added only when a post id was set before the view loaded; a page opened at the
    // newest posts can only page through the header.
    if (placeholderPostId_) {
        footer_ = ZVRefreshFooter::footerWithRefreshingBlock([weak] {
            if (auto page = weak.lock()) page->loadPostDataForFooterRefresh();
        });
        tableView_->addSubview(footer_);
    }
    view()->addSubview(tableView_);

    initPlaceholderView();
    likeUnit_ = std::make_unique<ZVLikeUnit>(view());
    initMembershipView();
    initRespondVideoRect();
}

void ZVChannelViewController::initPlaceholderView() {
    // The wording depends on isMy_, which viewDidLoad has computed just before.
    placeholderView_ = makeEmptyStateBlock(
        "channel_placeholder", isMy_ ? "主人，你还没发布任何东西哦" : "主人，TA还没发布任何东西哦",
        &placeholderLabel_);
    view()->addSubview(placeholderView_);
    // The emptiness test reads postList_ each time it is asked, so it follows pages loaded later.
    emptyState_ = ZVEmptyState({placeholderView_}, [this] { return postList_.empty(); });
}

void ZVChannelViewController::viewWillAppear(bool animated) {
    ZVBaseViewController::viewWillAppear(animated);
    // The title is set again here because viewWillDisappear blanks it.
    if (channelModel_ && channelModel_->channelTitle) setTitle(*channelModel_->channelTitle);
}

void ZVChannelViewController::viewDidAppear(bool animated) {
    ZVBaseViewController::viewDidAppear(animated);
    // Only the first appearance schedules the deferred step; a return from a pushed screen does
    // nothing more.
    if (hasDidAppear_) return;
    hasDidAppear_ = true;
    std::weak_ptr<ZVChannelViewController> weak =
        std::static_pointer_cast<ZVChannelViewController>(shared_from_this());
    // The board flag is copied when the step is scheduled, and the step runs on a later main-queue
    // turn after appearance ends. It either opens the board once, clearing the flag, or starts the
    // first auto-play, never both.
    foundation::DispatchQueue::main().async([weak, board = openCommentBoard_] {
        auto page = weak.lock();
        if (!page) return;
        if (board) {
            page->openCommentBoard_ = false;
            page->onClickComment();
        } else {
            page->firstAutoPlay();
        }
    });
}

void ZVChannelViewController::viewWillDisappear(bool animated) {
    ZVBaseViewController::viewWillDisappear(animated);
    setTitle("");
    if (commentViewController_ && commentViewController_->isViewLoaded())
        commentViewController_->view()->setHidden(true);
    // Playback in full screen is left running; every other inline video stops.
    if (!isVideoFullScreenPlay()) stopPlayingVideoCell();
    stopRecorder();
    // Clears the channel's new marker in the manager each time the page is left.
    ZVPostChannelManager::sharedInstance().clearChannelNew(channelId_);
}

// ---- Table

double ZVChannelViewController::calculateCellHeightWithPostModel(const ZVPostModel& post) {
    // Must cover the same types as reuseIdentifierFor. The unknown height does not depend on the
    // post.
    switch (post.type.value_or(0)) {
        case ZVPostModel::Video:
            return ZVPostCellVideo::getCellHeight(post);
        case ZVPostModel::Picture:
            return ZVPostCellPicture::getCellHeight(post);
        case ZVPostModel::Voice:
            return ZVPostCellVoice::getCellHeight(post);
        case ZVPostModel::TextPost:
            return ZVPostCellText::getCellHeight(post);
        case ZVPostModel::Album:
            return ZVPostCellAlbumPhoto::getCellHeight(post);
        case ZVPostModel::Reply:
            return ZVPostCellRespondComment::getCellHeight(post);
        default:
            return ZVPostCellUnknown::getCellHeight();
    }
}

long ZVChannelViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(postList_.size());
}

std::shared_ptr<ui::TableViewCell> ZVChannelViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // at() throws on a row past the list, so the row count and postList_ must change together.
    const auto& post = postList_.items().at(static_cast<std::size_t>(indexPath.row));
    auto cell = tableView.dequeueReusableCellWithIdentifier(reuseIdentifierFor(*post), indexPath);
    // The frame cast is tried first; a cell that is neither kind is returned without a post.
    if (auto frame = std::dynamic_pointer_cast<ZVPostCellFrame>(cell))
        frame->setPostModel(post);
    else if (auto unknown = std::dynamic_pointer_cast<ZVPostCellUnknown>(cell))
        unknown->setPostModel(post);
    return cell;
}

std::optional<double> ZVChannelViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    return calculateCellHeightWithPostModel(
        *postList_.items().at(static_cast<std::size_t>(indexPath.row)));
}

void ZVChannelViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                               const ui::IndexPath& indexPath) {
    // Selection is switched off in initViews; this only clears any row the table still marks as
    // selected.
    tableView.deselectRowAtIndexPath(indexPath, true);
}
