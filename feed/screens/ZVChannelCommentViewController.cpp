/*
 * Builds the comment board's screen and keeps its list, writing mode and server calls in step.
 * Pages from ZVPostChannelRequestOperator move to the main queue and pass through commentList_, a
 * ZVPagedList whose requests decide whether an answer is applied; the table reads its rows
 * straight from that list. Tapping the input calls enterEditing, which sets isFullScreen_ and
 * animates to the wide layout; exitEditing leaves it, and userComment_ carries unsent text between
 * visits. isFullScreen_ also drives row heights and the empty-state block. initWithChannelId must
 * set isMy_ before viewDidLoad, since initViews builds a different layout for the owner.
 */
#include "feed/screens/ZVChannelCommentViewController.h"

#include <algorithm>

#include "account/AccountManager.h"
#include "account/AccountRequestOperator.h"
#include "account/UserInfo.h"
#include "feed/ZVChannelCommentModel.h"
#include "feed/ZVPostChannelRequestOperator.h"
#include "feed/screens/ZVEmptyStateBlock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Pasteboard.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "ui/UIButton+EnlargeEdge.h"
#include "ui/UIColor+Hex.h"
#include "ui/ZVPagedList+Table.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"

namespace {

// Points. The input is kInputNormal high in the normal layout and kInputFull high while writing;
// the character counter is always placed against the kInputFull height.
constexpr double kTitleTop = 36;
constexpr double kInputNormal = 38;
constexpr double kInputFull = 155;

gfx::Color hex(const char* text) {
    return colorWithHexColorString(text, 1);
}

gfx::Size screenSize() {
    return ui::Screen::main().size();
}

// Counts in UTF-16 units against kMaxLength: 12 units gives "12/140".
std::string counterText(std::size_t length) {
    return std::to_string(length) + "/" +
           std::to_string(ZVChannelCommentViewController::kMaxLength);
}

// Runs the work on a later turn of the main queue.
void onMain(std::function<void()> work) {
    foundation::DispatchQueue::main().async(std::move(work));
}

}  // namespace

// The paged list keys each comment by its id; a null comment has no key.
ZVChannelCommentViewController::ZVChannelCommentViewController()
    : commentList_(
          [](const CommentPtr& comment) { return comment ? comment->commentId : std::nullopt; }) {}

// Undoes the registration made in viewDidLoad.
ZVChannelCommentViewController::~ZVChannelCommentViewController() {
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

// isMy_ is true only when the signed-in user, their default channel and channelId are all present
// and equal; any missing value makes a visitor's board. The board is created with make_shared so
// shared_from_this works for the delegates and weak captures set up later.
std::shared_ptr<ZVChannelCommentViewController> ZVChannelCommentViewController::initWithChannelId(
    std::optional<long long> channelId) {
    auto board = std::make_shared<ZVChannelCommentViewController>();
    board->channelId_ = channelId;
    auto me = AccountManager::sharedAccountManager().myInfo();
    board->isMy_ = me && me->defaultChannelId && channelId && *me->defaultChannelId == *channelId;
    return board;
}

// Callbacks capture this weak pointer so a pending animation or server answer does not keep the
// board alive; like every shared_from_this use here, it needs a shared_ptr owner.
std::weak_ptr<ZVChannelCommentViewController> ZVChannelCommentViewController::weakSelf() {
    return std::static_pointer_cast<ZVChannelCommentViewController>(shared_from_this());
}

// ---- Views

void ZVChannelCommentViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    initViews();
    // The first load starts before header_ and footer_ exist; its answer reaches them only through
    // onMain, on a later main-queue turn, after both are assigned below.
    loadDataForHeader();
    auto weak = weakSelf();
    // Weak captures: the refresh controls are subviews the board owns, so strong captures would
    // form a cycle.
    header_ = ZVRefreshHeader::headerWithRefreshingBlock([weak] {
        if (auto board = weak.lock()) board->loadDataForHeader();
    });
    tableView_->addSubview(header_);
    footer_ = ZVRefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto board = weak.lock()) board->loadDataForFooter();
    });
    tableView_->addSubview(footer_);
    foundation::NotificationCenter::defaultCenter().addObserver(
        std::static_pointer_cast<ZVChannelCommentViewController>(shared_from_this()),
        ui::kApplicationDidEnterBackgroundNotification,
        &ZVChannelCommentViewController::onAppEnterBackgroundNotification);
}

void ZVChannelCommentViewController::onAppEnterBackgroundNotification(
    const foundation::Notification&) {
    onAppEnterBackground();
}

void ZVChannelCommentViewController::initViews() {
    const auto [W, H] = screenSize();
    auto weak = weakSelf();
    view()->setBackgroundColor(hex("25262a"));

    labelTitle_ = std::make_shared<ui::Label>();
    labelTitle_->setText("留言板");
    labelTitle_->setTextColor(hex("a0a0a0"));
    labelTitle_->setFont(gfx::Font::systemFont(18));
    labelTitle_->sizeToFit();
    const auto title = labelTitle_->frame().size;
    // Centred in the area right of the strip: with W 375 and a 54-point title, x = (375 - 54 - 60)
    // / 2 + 60 = 190.5.
    labelTitle_->setFrame({(W - title.width - kScreenOffset) / 2 + kScreenOffset, kTitleTop,
                           title.width, title.height});
    view()->addSubview(labelTitle_);
    const double T = labelTitle_->frame().maxY();
    // Stored because both layouts place the input, line and table relative to it.
    inputTop_ = T + 15;
    const double I = inputTop_;

    // The input starts at x 70, 10 points right of the 60-point strip, and ends 10 short of the
    // screen edge.
    textView_ = std::make_shared<ui::TextView>(gfx::Rect{70, I, W - 80, kInputNormal});
    textView_->setBackgroundColor(gfx::Color::whiteColor());
    textView_->setFont(gfx::Font::systemFont(15));
    textView_->setTextColor(hex("191919"));
    textView_->layer()->setCornerRadius(6);
    textView_->setClipsToBounds(true);
    textView_->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(
        std::static_pointer_cast<ZVChannelCommentViewController>(shared_from_this())));
    // The owner never writes here: input and placeholder are hidden, and the line and table move
    // up below the title.
    textView_->setHidden(isMy_);
    view()->addSubview(textView_);

    labelPlaceholder_ = std::make_shared<ui::Label>();
    labelPlaceholder_->setText("想说点什么吗？");
    labelPlaceholder_->setTextColor(hex("B5B5B5"));
    labelPlaceholder_->setFont(gfx::Font::systemFont(15));
    labelPlaceholder_->setBackgroundColor(gfx::Color::clear());
    labelPlaceholder_->setEnabled(false);
    labelPlaceholder_->sizeToFit();
    const auto hint = labelPlaceholder_->frame().size;
    // Offset 14 and 10 into the input so the hint sits inside its top left.
    labelPlaceholder_->setFrame({70 + 14, I + 10, hint.width, hint.height});
    labelPlaceholder_->setHidden(isMy_);
    view()->addSubview(labelPlaceholder_);

    labelCharCount_ = std::make_shared<ui::Label>();
    labelCharCount_->setTextColor(hex("FF800F"));
    labelCharCount_->setFont(gfx::Font::systemFont(12));
    labelCharCount_->setBackgroundColor(gfx::Color::clear());
    labelCharCount_->setEnabled(false);
    labelCharCount_->setHidden(true);
    view()->addSubview(labelCharCount_);
    // Needs textView_ already built, since the counter is placed against the input's top.
    updateCharCount();

    btnClose_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    btnClose_->setImage(gfx::Image::named("gray_close"));
    btnClose_->sizeToFit();
    const auto close = btnClose_->frame().size;
    btnClose_->setFrame({10, kTitleTop, close.width, close.height});
    // Enlarges the button's touch area by 20.
    setEnlargeEdge(*btnClose_, 20);
    btnClose_->addTarget(
        [weak](ui::Control&) {
            if (auto board = weak.lock()) board->exitEditing();
        },
        ui::ControlEvents::TouchUpInside);
    // Close, publish and the counter only appear in writing mode; enterEditing shows them and
    // exitEditing hides them again.
    btnClose_->setHidden(true);
    view()->addSubview(btnClose_);

    btnPublish_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    btnPublish_->setFrame({W - 60, kTitleTop, 50, 24});
    btnPublish_->setTitle("发布");
    btnPublish_->setTitleColor(gfx::Color::black());
    btnPublish_->titleLabel()->setFont(gfx::Font::systemFont(14));
    btnPublish_->setBackgroundColor(hex("626262"));
    btnPublish_->layer()->setCornerRadius(12);
    btnPublish_->addTarget(
        [weak](ui::Control&) {
            if (auto board = weak.lock()) board->onPublish();
        },
        ui::ControlEvents::TouchUpInside);
    btnPublish_->setHidden(true);
    // setPublishEnabled keeps the enabled state and the colour together; it starts off because the
    // input is empty.
    btnPublish_->setEnabled(false);
    view()->addSubview(btnPublish_);

    const double inputBottom = I + kInputNormal;
    // For a visitor the line sits 16 below the input and the table 27 below, which equals I + 54
    // and I + 65 in layoutNormal since the input is 38 high; for the owner both sit just under the
    // title.
    lineView_ = std::make_shared<ui::View>(gfx::Rect{0, isMy_ ? T + 6 : inputBottom + 16, W, 0.5});
    lineView_->setBackgroundColor(hex("4a4a4e"));
    view()->addSubview(lineView_);

    const double Y = isMy_ ? T + 7 : inputBottom + 27;
    tableView_ =
        std::make_shared<ui::TableView>(gfx::Rect{kScreenOffset, Y, W - kScreenOffset, H - Y});
    tableView_->setBackgroundColor(gfx::Color::clear());
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setAllowsSelection(false);
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth |
                                    ui::Autoresizing::FlexibleHeight);
    tableView_->registerClass([](const std::string& id) { return ZVCommentCell::create(id); },
                              ZVCommentCell::kReuseIdentifier);
    auto self = std::static_pointer_cast<ZVChannelCommentViewController>(shared_from_this());
    // The board serves rows, heights and swipe-deletes for the table.
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(tableView_);

    // Added after the table, so the empty-state block lies above it.
    initPlaceholderView();
}

void ZVChannelCommentViewController::initPlaceholderView() {
    placeholderView_ = makeEmptyStateBlock("channel_comment_placeholder", "这里还没有人留言呢");
    // Centred within the board's part of the screen, right of the strip.
    auto frame = placeholderView_->frame();
    // Adds half the strip: a block centred at 187.5 on a 375-point screen moves to 217.5, the
    // middle of the board's area from 60 to 375.
    frame.origin.x += kScreenOffset / 2;
    placeholderView_->setFrame(frame);
    view()->addSubview(placeholderView_);
    // updatePlaceholderView drives this block through follow() and hide(); the predicate reports
    // an empty comment list.
    emptyState_ = ZVEmptyState({placeholderView_}, [this] { return commentList_.empty(); });
}

// The visitor layout from initViews again: input at x 70, line at I + 54, table from I + 65 right
// of the strip, title centred right of the strip.
void ZVChannelCommentViewController::layoutNormal() {
    const auto [W, H] = screenSize();
    const double I = inputTop_;
    textView_->setFrame({70, I, W - 80, kInputNormal});
    tableView_->setFrame({kScreenOffset, I + 65, W - kScreenOffset, H - (I + 65)});
    auto title = labelTitle_->frame();
    title.origin.x = (W - title.width() - kScreenOffset) / 2 + kScreenOffset;
    labelTitle_->setFrame(title);
    lineView_->setFrame({0, I + 54, W, 1});
}

// Writing mode: the input widens to 10 from each edge and grows to kInputFull, pushing the line to
// I + 171 and the table to I + 182, now full width; the title centres on the whole screen.
void ZVChannelCommentViewController::layoutFullScreen() {
    const auto [W, H] = screenSize();
    const double I = inputTop_;
    textView_->setFrame({10, I, W - 20, kInputFull});
    tableView_->setFrame({0, I + 182, W, H - (I + 182)});
    auto title = labelTitle_->frame();
    title.origin.x = (W - title.width()) / 2;
    labelTitle_->setFrame(title);
    lineView_->setFrame({0, I + 171, W, 1});
}

// Frames change inside a 0.3-second ease-out animation. The completion reloads the table because
// row heights depend on isFullScreen_; only on closing does it update the empty-state block, since
// enterEditing already hid it.
void ZVChannelCommentViewController::animateLayout(bool fullScreen) {
    auto weak = weakSelf();
    ui::View::animate(
        kAnimation, 0, ui::AnimationOptions::CurveEaseOut,
        [weak, fullScreen] {
            auto board = weak.lock();
            if (!board) return;
            if (fullScreen)
                board->layoutFullScreen();
            else
                board->layoutNormal();
        },
        [weak, fullScreen](bool) {
            auto board = weak.lock();
            if (!board) return;
            board->tableView_->reloadData();
            if (!fullScreen) board->updatePlaceholderView();
        });
}

// Counts UTF-16 units, the same measure textViewDidChange cuts at.
void ZVChannelCommentViewController::updateCharCount() {
    const auto [W, H] = screenSize();
    labelCharCount_->setText(counterText(foundation::utf16Length(textView_->text())));
    labelCharCount_->sizeToFit();
    const auto size = labelCharCount_->frame().size;
    // Bottom right of the full-height input, whatever its current height, 15 from the screen edge
    // and 8 above that bottom: input top 100 and label height 14 give y = 100 + 155 - 8 - 14 =
    // 233.
    labelCharCount_->setFrame({W - 15 - size.width,
                               textView_->frame().y() + kInputFull - 8 - size.height, size.width,
                               size.height});
}

void ZVChannelCommentViewController::setPublishEnabled(bool enabled) {
    btnPublish_->setEnabled(enabled);
    btnPublish_->setBackgroundColor(hex(enabled ? "fff000" : "626262"));
}

void ZVChannelCommentViewController::updatePlaceholderView() {
    // The full-screen input covers the list; the list's state shows again when it closes.
    if (isFullScreen_)
        emptyState_.hide();
    else
        emptyState_.follow();
}

void ZVChannelCommentViewController::onCommentOpen() {
    ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::LightContent);
}

void ZVChannelCommentViewController::onCommentClose() {
    ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::Default);
}

// ---- Paging

void ZVChannelCommentViewController::loadDataForHeader() {
    // Holds the board strongly until the answer is handled. refresh() opens a request on the paged
    // list; apply(request, ...) reports whether this answer was taken, and when it was not,
    // context_, the footer and the table stay as they are.
    auto self = std::static_pointer_cast<ZVChannelCommentViewController>(shared_from_this());
    const auto request = commentList_.refresh();
    ZVPostChannelRequestOperator::queryCommentList(
        channelId_, kPageSize, std::nullopt,
        [self, request](CommentList comments, std::optional<std::string> context, bool hasMore) {
            onMain([self, request, comments = std::move(comments), context, hasMore] {
                // The header stops even for an answer that was not taken.
                self->header_->endRefreshing();
                if (!self->commentList_.apply(request, comments).applied()) return;
                self->context_ = context;
                // More pages: reset the footer so a previous no-more-data state does not block
                // loading.
                if (hasMore)
                    self->footer_->resetNoMoreData();
                else
                    self->footer_->endRefreshingWithNoMoreData();
                self->tableView_->reloadData();
                self->updatePlaceholderView();
            });
        },
        [self, request](const foundation::Error&) {
            onMain([self, request] {
                // Closes the request in the paged list; the rows shown stay.
                self->commentList_.fail(request);
                self->header_->endRefreshing();
                self->updatePlaceholderView();
            });
        });
}

void ZVChannelCommentViewController::loadDataForFooter() {
    auto self = std::static_pointer_cast<ZVChannelCommentViewController>(shared_from_this());
    // more() opens a request tied to the current cursor, and the same cursor goes to the server.
    const auto request = commentList_.more(context_);
    ZVPostChannelRequestOperator::queryCommentList(
        channelId_, kPageSize, context_,
        [self, request](CommentList comments, std::optional<std::string> context, bool hasMore) {
            onMain([self, request, comments = std::move(comments), context, hasMore] {
                // The page itself is applied one turn later; the cursor and the no-more-data state
                // change only if it is taken.
                self->insertOldComment(request, comments, [context, hasMore](auto& board) {
                    board.context_ = context;
                    if (!hasMore) board.footer_->endRefreshingWithNoMoreData();
                });
                // Runs before that deferred insertion, so the footer stops spinning now and may be
                // set to no more data once the page lands.
                if (self->footer_->isRefreshing()) self->footer_->endRefreshing();
            });
        },
        [self, request](const foundation::Error&) {
            onMain([self, request] {
                self->commentList_.fail(request);
                self->footer_->endRefreshing();
            });
        });
}

void ZVChannelCommentViewController::insertOldComment(
    const Comments::Request& request, const CommentList& comments,
    std::function<void(ZVChannelCommentViewController&)> applied) {
    auto weak = weakSelf();
    // The rows come in as one update without animation, so the visible rows
    // stay where they are. They go below the rows shown at that moment (a
    // comment published meanwhile stays on top), unless a refresh replaced
    // the list since the page was asked for.
    onMain([weak, request, comments, applied] {
        auto board = weak.lock();
        if (!board) return;
        // apply places the page and says how: Replaced means the list was rebuilt, so every row
        // reloads; otherwise update.first and update.count name the new rows for insertPageRows.
        const auto update = board->commentList_.apply(request, comments);
        if (!update.applied()) return;
        if (update.kind == Comments::Update::Kind::Replaced)
            board->tableView_->reloadData();
        else
            insertPageRows(*board->tableView_, update.first, update.count);
        board->updatePlaceholderView();
        // Only after the rows exist, so applied sees the list with this page in it.
        applied(*board);
    });
}

// ---- Table

long ZVChannelCommentViewController::tableViewNumberOfRowsInSection(ui::TableView&, long) {
    // The single section has one row per comment in the paged list.
    return static_cast<long>(commentList_.size());
}

std::shared_ptr<ui::TableViewCell> ZVChannelCommentViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<ZVCommentCell>(
        tableView.dequeueReusableCellWithIdentifier(ZVCommentCell::kReuseIdentifier, indexPath));
    // Delegate and model are set on each dequeue, as reused cells keep the values from their last
    // row.
    cell->setDelegate(std::static_pointer_cast<ZVCommentCellDelegate>(
        std::static_pointer_cast<ZVChannelCommentViewController>(shared_from_this())));
    cell->setCommentModel(commentList_.items().at(static_cast<std::size_t>(indexPath.row)));
    return cell;
}

std::optional<double> ZVChannelCommentViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    // Rows are measured for the width they get: no offset in writing mode, the 60-point strip
    // otherwise.
    return ZVCommentCell::getHeight(
        *commentList_.items().at(static_cast<std::size_t>(indexPath.row)),
        isFullScreen_ ? 0 : kScreenOffset);
}

bool ZVChannelCommentViewController::tableViewCanEditRowAtIndexPath(ui::TableView&,
                                                                    const ui::IndexPath&) {
    // Only the owner's rows can be swiped to delete.
    return isMy_;
}

void ZVChannelCommentViewController::tableViewCommitEditingStyleForRowAtIndexPath(
    ui::TableView&, ui::TableViewCellEditingStyle style, const ui::IndexPath& indexPath) {
    // Rechecked here, as is the row, which must still lie inside the list.
    if (!isMy_ || style != ui::TableViewCellEditingStyle::Delete) return;
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= commentList_.size()) return;
    // The row stays until the server confirms; removeComment then takes it out by identity.
    deleteComment(commentList_.items()[row]);
}

// ---- Writing

void ZVChannelCommentViewController::textViewDidBeginEditing(ui::TextView&) {
    enterEditing();
}

// Puts back unsent text first so updateCharCount counts it. isFullScreen_ is set before
// updatePlaceholderView, which then hides the empty-state block, and before animateLayout, whose
// completion reloads rows at full width.
void ZVChannelCommentViewController::enterEditing() {
    if (!userComment_.empty()) {
        textView_->setText(userComment_);
        // Text put back can be published as it stands.
        setPublishEnabled(true);
    }
    updateCharCount();
    isFullScreen_ = true;
    // The hint label is emptied rather than hidden; exitEditing puts its text back.
    labelPlaceholder_->setText("");
    btnClose_->setHidden(false);
    btnPublish_->setHidden(false);
    labelCharCount_->setHidden(false);
    updatePlaceholderView();
    if (auto d = delegate()) d->onEnterFullScreen();
    animateLayout(true);
}

// Publish changes only when the input turns empty or non-empty.
void ZVChannelCommentViewController::textViewDidChange(ui::TextView& textView) {
    const bool empty = textView.text().empty();
    if (!empty && !btnPublish_->isEnabled())
        setPublishEnabled(true);
    else if (empty && btnPublish_->isEnabled())
        setPublishEnabled(false);
    // Never cut inside a surrogate pair: that would leave invalid text.
    if (foundation::utf16Length(textView.text()) > kMaxLength)
        textView.setText(foundation::utf16Prefix(textView.text(), kMaxLength));
    // After any cut, so a paste of 150 units shows "140/140".
    updateCharCount();
}

void ZVChannelCommentViewController::onPublish() {
    const std::string text = textView_->text();
    if (text.empty()) return;
    textView_->setText("");
    setPublishEnabled(false);
    updateCharCount();
    // The text is on its way: it is no longer unsent, unless the request fails.
    userComment_.clear();
    // Without a delegate the membership status goes out empty.
    std::optional<long long> status;
    if (auto d = delegate()) status = d->getMembershipStatusForChannelOwner();
    auto weak = weakSelf();
    ZVPostChannelRequestOperator::publishComment(
        text, channelId_, status,
        [weak](CommentPtr comment) {
            // Success puts the new comment on top of the list directly, outside the paged list's
            // requests, and reloads every row.
            onMain([weak, comment] {
                auto board = weak.lock();
                if (!board || !comment) return;
                auto& list = board->commentList_.items();
                list.insert(list.begin(), comment);
                board->tableView_->reloadData();
                board->updatePlaceholderView();
            });
        },
        [weak, text](const foundation::Error&) {
            onMain([weak, text] {
                if (auto board = weak.lock()) board->keepUnsentText(text);
            });
        });
    // Runs after the input was emptied, so exitEditing stores an empty unsent text; only a failed
    // publish brings the text back.
    if (isFullScreen_) exitEditing();
}

void ZVChannelCommentViewController::keepUnsentText(const std::string& text) {
    // What the user wrote since wins over the failed text.
    if (isFullScreen_) {
        if (!textView_->text().empty()) return;
        textView_->setText(text);
        setPublishEnabled(true);
        updateCharCount();
        return;
    }
    // Outside writing mode the text waits in userComment_ for the next enterEditing, unless newer
    // unsent text is already there.
    if (userComment_.empty()) userComment_ = text;
}

void ZVChannelCommentViewController::exitEditing() {
    isFullScreen_ = false;
    btnClose_->setHidden(true);
    if (auto d = delegate()) d->onExitFullScreen();
    if (textView_->isFirstResponder()) textView_->resignFirstResponder();
    // The input was filled from the unsent text on entry, so what it holds
    // now (possibly emptied by the user) is the unsent text.
    userComment_ = textView_->text();
    labelPlaceholder_->setText("想说点什么吗？");
    // Emptied so the normal-size input shows only the hint; its text now lives in userComment_.
    textView_->setText("");
    setPublishEnabled(false);
    btnPublish_->setHidden(true);
    labelCharCount_->setHidden(true);
    // Animates last, after isFullScreen_ is false, so the completion reloads rows at the narrower
    // width and lets the empty-state block show again.
    animateLayout(false);
}

void ZVChannelCommentViewController::onAppEnterBackground() {
    // Writing mode closes when the app goes to the background, keeping the text as unsent; the
    // status bar goes back to its default style.
    if (isFullScreen_) exitEditing();
    ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::Default);
}

// ---- Rows

void ZVChannelCommentViewController::onReplyComment(const CommentPtr& comment) {
    if (auto d = delegate()) d->onReplyComment(comment);
}

void ZVChannelCommentViewController::onClickAvatar(std::optional<long long> uid) {
    // Writing mode closes before the delegate acts on the avatar.
    if (isFullScreen_) exitEditing();
    if (auto d = delegate()) d->onCommentClickAvatar(uid);
}

void ZVChannelCommentViewController::onClickMembership() {
    // The owner's own board ignores membership taps.
    if (isMy_) return;
    if (auto d = delegate()) d->onClickCommentMembership();
}

void ZVChannelCommentViewController::onClickComment(const CommentPtr& comment) {
    // Ignored while the input has focus. The comment is kept in currentCommentModel_ for the
    // sheet's answer, which arrives later.
    if (!comment || textView_->isFirstResponder()) return;
    currentCommentModel_ = comment;
    // The button indexes follow these titles: owner reply 0, delete 1, copy 2; visitor copy 0,
    // report 1. actionSheetClickedButtonAtIndex relies on this order.
    const std::vector<std::string> titles = isMy_ ? std::vector<std::string>{"回复", "删除", "复制"}
                                                  : std::vector<std::string>{"复制", "举报"};
    actionSheet_ = std::make_shared<ui::ActionSheet>(
        "",
        std::static_pointer_cast<ui::ActionSheetDelegate>(
            std::static_pointer_cast<ZVChannelCommentViewController>(shared_from_this())),
        "取消", std::nullopt, titles);
    actionSheet_->setButtonTitleColor(colorWithHexColorString("535353", 1));
    actionSheet_->showInView(view());
}

void ZVChannelCommentViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet,
                                                                     long buttonIndex) {
    auto comment = currentCommentModel_;
    // The cancel button is checked before the index is mapped to an action.
    if (!comment || buttonIndex == sheet.cancelButtonIndex()) return;
    if (isMy_) {
        if (buttonIndex == 0)
            onReplyComment(comment);
        else if (buttonIndex == 1)
            deleteComment(comment);
        else if (buttonIndex == 2)
            copyComment(comment);
        return;
    }
    if (buttonIndex == 0)
        copyComment(comment);
    else if (buttonIndex == 1)
        reportComment(comment);
}

void ZVChannelCommentViewController::deleteComment(const CommentPtr& comment) {
    if (!comment) return;
    auto weak = weakSelf();
    // Server first; a failure is dropped and the row stays.
    ZVPostChannelRequestOperator::deleteComment(
        comment->commentId, channelId_,
        [weak, comment] {
            onMain([weak, comment] {
                if (auto board = weak.lock()) board->removeComment(comment);
            });
        },
        [](const foundation::Error&) {});
}

void ZVChannelCommentViewController::removeComment(const CommentPtr& comment) {
    // By identity: a refresh meanwhile may have moved or dropped the row.
    auto& list = commentList_.items();
    const auto it = std::find(list.begin(), list.end(), comment);
    if (it == list.end()) return;
    const long row = static_cast<long>(it - list.begin());
    list.erase(it);
    // The row goes after the erase, so the table finds one row fewer in the data source when it
    // animates.
    tableView_->deleteRowsAtIndexPaths({{0, row}}, ui::TableViewRowAnimation::Fade);
    updatePlaceholderView();
}

void ZVChannelCommentViewController::copyComment(const CommentPtr& comment) {
    // A comment with no content copies an empty string.
    if (comment) foundation::Pasteboard::general().setString(comment->content.value_or(""));
}

void ZVChannelCommentViewController::reportComment(const CommentPtr& comment) {
    if (!comment) return;
    // The HUD shows now and done hides it on success or failure; once the board is gone, hiding is
    // skipped.
    ui::ProgressHUD::showHUDAddedTo(view(), true);
    const auto me = AccountManager::sharedAccountManager().credentials();
    auto weak = weakSelf();
    auto done = [weak] {
        onMain([weak] {
            if (auto board = weak.lock()) ui::ProgressHUD::hideHUDForView(board->view(), true);
        });
    };
    AccountRequestOperator::reportWithUid(me.uid, me.token, 4, 0, comment->commentId, "留言板举报",
                                          done, [done](const foundation::Error&) { done(); });
}
