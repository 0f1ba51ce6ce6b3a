// The channel page's data: the first page, opening at a post, paging both
// ways, and the manager's reports about posts.
#include "feed/screens/ZVChannelViewController.h"

#include "feed/ZVPostChannelRequestOperator.h"
#include "feed/ZVPostModel.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "ui/NSString+Helpers.h"
#include "ui/ZVErrorTipView.h"
#include "ui/ZVPagedList+Table.h"
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"

namespace {

using Number = std::optional<long long>;

}  // namespace

// Wraps a page handler so the manager's answer, from whatever thread it comes, runs on the main
// queue. It runs only if the page, held weakly, still exists; otherwise it is dropped.
ZVChannelViewController::Page ZVChannelViewController::onMain(
    std::function<void(ZVChannelViewController&, ChannelPtr, PostList, bool, Number)> handle) {
    std::weak_ptr<ZVChannelViewController> weak =
        std::static_pointer_cast<ZVChannelViewController>(shared_from_this());
    return [weak, handle = std::move(handle)](ChannelPtr channel, PostList posts, bool follows,
                                              Number mStatus) {
        foundation::DispatchQueue::main().async(
            [weak, handle, channel, posts = std::move(posts), follows, mStatus] {
                if (auto page = weak.lock()) handle(*page, channel, posts, follows, mStatus);
            });
    };
}

// Does the same for failures: the error is copied into the main-queue closure and handled only
// while the page exists.
ZVChannelViewController::Failure ZVChannelViewController::onMainFailure(
    std::function<void(ZVChannelViewController&, const foundation::Error&)> handle) {
    std::weak_ptr<ZVChannelViewController> weak =
        std::static_pointer_cast<ZVChannelViewController>(shared_from_this());
    return [weak, handle = std::move(handle)](const foundation::Error& error) {
        foundation::DispatchQueue::main().async([weak, handle, error] {
            if (auto page = weak.lock()) handle(*page, error);
        });
    };
}

std::optional<long long> ZVChannelViewController::channelRecordId() const {
    // The record's id once a page brought it; the page's own id before that,
    // so a pull after a failed first load still names the channel.
    if (channelModel_ && channelModel_->channelId) return channelModel_->channelId;
    return channelId_;
}

// ---- Starting

void ZVChannelViewController::initData() {
    postList_.reset();
    // When opened at a post, the first request asks for the posts around that post. Otherwise
    // loadData asks for the newest page.
    if (placeholderPostId_) {
        const auto request = postList_.refresh();
        ZVPostChannelManager::sharedInstance().queryPostForChannel(
            channelId_, placeholderPostId_, Around, kPageSize,
            onMain([request](ZVChannelViewController& page, ChannelPtr channel, PostList posts,
                             bool follows, Number mStatus) {
                page.applyPage(channel, mStatus);
                page.onAroundPost(request, std::move(posts), follows);
            }),
            onMainFailure([request](ZVChannelViewController& page, const foundation::Error& error) {
                page.postList_.fail(request);
                page.showError(error);
            }));
    } else {
        loadData();
    }
    // Only the owner's page asks for the unread comment count.
    if (isMy_) queryUnreadCommentCount();
}

void ZVChannelViewController::queryUnreadCommentCount() {
    std::weak_ptr<ZVChannelViewController> weak =
        std::static_pointer_cast<ZVChannelViewController>(shared_from_this());
    ZVPostChannelRequestOperator::queryUnreadCommentCount(
        channelId_,
        [weak](long long count) {
            if (count <= 0) return;
            foundation::DispatchQueue::main().async([weak] {
                if (auto page = weak.lock()) page->setBoardImage("channel_board_2");
            });
        },
        [](const foundation::Error&) {});
}

void ZVChannelViewController::loadData() {
    const auto request = postList_.refresh();
    ZVPostChannelManager::sharedInstance().queryPostForChannel(
        channelId_, kPageSize,
        onMain([request](ZVChannelViewController& page, ChannelPtr channel, PostList posts,
                         bool follows, Number mStatus) {
            page.applyPage(channel, mStatus);
            page.onFirstPage(request, std::move(posts), follows);
        }),
        onMainFailure([request](ZVChannelViewController& page, const foundation::Error& error) {
            page.postList_.fail(request);
            // Lets the empty state react to the failed first load.
            page.emptyState_.follow();
            page.showError(error);
        }));
}

void ZVChannelViewController::onFirstPage(const ZVPagedPosts::Request& request, PostList posts,
                                          bool isFollowChannelOwner) {
    // The newest page replaces the list: a reload after a reply must not show
    // the newest posts twice.
    if (!postList_.apply(request, std::move(posts)).applied()) return;
    // After the list is replaced, the table reloads and scrolls to its last row. A visitor who
    // does not follow the owner then gets the follow bar.
    tableView_->reloadData();
    scrollToLastRow();
    if (!isFollowChannelOwner) showFollowView();
    emptyState_.follow();
    firstPageShown();
}

void ZVChannelViewController::onAroundPost(const ZVPagedPosts::Request& request, PostList posts,
                                           bool isFollowChannelOwner) {
    // An answer to an outdated request changes nothing: no reload, no scroll and no bar.
    if (!postList_.apply(request, std::move(posts)).applied()) return;
    tableView_->reloadData();
    const auto& shown = postList_.items();
    // Scrolls to the opened post's row, or to row 0 when the page lacks it. The first match is
    // stored in placeholderPost_ unless one is already set, and that stops onChannel from
    // appending posts.
    if (!shown.empty()) {
        std::size_t row = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (shown[i]->postId && shown[i]->postId == placeholderPostId_) {
                row = i;
                if (!placeholderPost_) placeholderPost_ = shown[i];
                break;
            }
        }
        tableView_->scrollToRowAtIndexPath({0, static_cast<long>(row)},
                                           ui::TableViewScrollPosition::Middle, false);
    }
    if (!isFollowChannelOwner) showFollowView();
    // When fewer than two posts came back around the opened post, the footer stops asking for
    // newer ones.
    if (shown.size() < 2 && footer_) footer_->endRefreshingWithNoMoreData();
    emptyState_.follow();
    firstPageShown();
}

// Each answer updates the channel and the membership status, even when its posts are then dropped
// as outdated.
void ZVChannelViewController::applyPage(const ChannelPtr& channel, Number mStatus) {
    updateByChannelModel(channel);
    setMembershipStatus(mStatus);
}

void ZVChannelViewController::updateByChannelModel(const ChannelPtr& channel) {
    // A missing channel keeps the previous channel and title.
    if (!channel) return;
    channelModel_ = channel;
    setTitle(channel->channelTitle.value_or(""));
    updateMembershipTitle();
    ZVPostChannelManager::sharedInstance().updateChannelModelInfo(channel);
}

void ZVChannelViewController::setMembershipStatus(Number status) {
    membershipStatus_ = status;
    // Only a visitor whose status is exactly 1 is a member. The owner never is, and an absent
    // status clears the flag.
    isMembership_ = !isMy_ && status && *status == 1;
}

void ZVChannelViewController::scrollToLastRow() {
    // Guards the empty list: size() − 1 on a size_t would wrap around to a huge row.
    if (postList_.empty()) return;
    tableView_->scrollToRowAtIndexPath({0, static_cast<long>(postList_.size() - 1)},
                                       ui::TableViewScrollPosition::Bottom, false);
}

void ZVChannelViewController::showError(const foundation::Error& error) {
    std::weak_ptr<ZVChannelViewController> weak =
        std::static_pointer_cast<ZVChannelViewController>(shared_from_this());
    // The text is copied, so the tip can show after this call returns.
    const std::string text = error.text;
    foundation::DispatchQueue::main().async([weak, text] {
        auto page = weak.lock();
        // The tip is always shown on a later main-queue turn, and only if the page is still alive
        // with its view loaded.
        if (!page || !page->isViewLoaded()) return;
        std::make_shared<ZVErrorTipView>()->show(text, *page->view());
    });
}

// ---- Paging

void ZVChannelViewController::loadPostDataForHeaderRefresh() {
    auto& manager = ZVPostChannelManager::sharedInstance();
    // Builds a failure handler bound to its own request; both header branches share it.
    const auto failure = [](ZVPagedPosts::Request request) {
        return [request](ZVChannelViewController& page, const foundation::Error& error) {
            page.postList_.fail(request);
            page.header_->endRefreshing();
            page.showError(error);
        };
    };
    // With nothing shown, the header asks for the newest page with no cursor, as a first load
    // would. Otherwise it asks for posts older than the oldest one shown.
    if (postList_.empty()) {
        const auto request = postList_.more(std::nullopt);
        manager.queryPostForChannel(
            channelRecordId(), kPageSize,
            onMain([request](ZVChannelViewController& page, ChannelPtr channel, PostList posts,
                             bool, Number mStatus) {
                page.applyPage(channel, mStatus);
                page.header_->endRefreshing();
                if (!page.postList_.apply(request, std::move(posts)).applied()) return;
                page.tableView_->reloadData();
                page.emptyState_.follow();
            }),
            onMainFailure(failure(request)));
        return;
    }
    // The front of the list is the oldest post and the back the newest. The request's cursor is
    // that post's id as text.
    const auto oldest = postList_.items().front()->postId;
    const auto request = postList_.more(pageCursor(oldest), ZVPagedPosts::Edge::Top);
    manager.queryPostForChannel(channelRecordId(), oldest, Older, kPageSize,
                                onMain([request](ZVChannelViewController& page, ChannelPtr channel,
                                                 PostList posts, bool, Number mStatus) {
                                    page.applyPage(channel, mStatus);
                                    page.header_->endRefreshing();
                                    page.insertOldPost(request, posts);
                                    page.tableView_->reloadData();
                                    page.emptyState_.follow();
                                }),
                                onMainFailure(failure(request)));
}

void ZVChannelViewController::loadPostDataForFooterRefresh() {
    // Without a footer there is no paging downward.
    if (!footer_) return;
    // With nothing shown there is nothing to page after. The footer is stopped with no more data
    // on the next main-queue turn.
    if (postList_.empty()) {
        std::weak_ptr<ZVChannelViewController> weak =
            std::static_pointer_cast<ZVChannelViewController>(shared_from_this());
        foundation::DispatchQueue::main().async([weak] {
            if (auto page = weak.lock()) page->footer_->endRefreshingWithNoMoreData();
        });
        return;
    }
    const auto newest = postList_.items().back()->postId;
    const auto request = postList_.more(pageCursor(newest));
    ZVPostChannelManager::sharedInstance().queryPostForChannel(
        channelRecordId(), newest, Newer, kPageSize,
        onMain([request](ZVChannelViewController& page, ChannelPtr channel, PostList posts, bool,
                         Number mStatus) {
            page.applyPage(channel, mStatus);
            page.footer_->endRefreshing();
            // A short page is the newest: the footer has no more to ask, as
            // long as the page belongs to the posts shown.
            const bool last = posts.size() < 2;
            page.insertNewPost(request, posts, [last](ZVChannelViewController& p) {
                if (last) p.footer_->endRefreshingWithNoMoreData();
            });
            // The table reloads only when the page brought posts.
            if (!posts.empty()) page.tableView_->reloadData();
        }),
        onMainFailure([request](ZVChannelViewController& page, const foundation::Error& error) {
            page.postList_.fail(request);
            page.footer_->endRefreshing();
            page.showError(error);
        }));
}

// Example: id 57 gives "57", and an absent id gives "0".
std::string ZVChannelViewController::pageCursor(std::optional<long long> postId) {
    return std::to_string(postId.value_or(0));
}

void ZVChannelViewController::insertOldPost(const ZVPagedPosts::Request& request,
                                            const PostList& posts) {
    // Older posts go above the rows shown, with a height function so insertPageRows can measure
    // the new rows. Newer posts go below without one.
    insertRows(request, posts, true, nullptr);
}

void ZVChannelViewController::insertNewPost(const ZVPagedPosts::Request& request,
                                            const PostList& posts,
                                            std::function<void(ZVChannelViewController&)> applied) {
    insertRows(request, posts, false, std::move(applied));
}

// The request and the posts are taken by value, because they are moved into the main-queue
// closure.
void ZVChannelViewController::insertRows(ZVPagedPosts::Request request, PostList posts, bool above,
                                         std::function<void(ZVChannelViewController&)> applied) {
    std::weak_ptr<ZVChannelViewController> weak =
        std::static_pointer_cast<ZVChannelViewController>(shared_from_this());
    foundation::DispatchQueue::main().async(
        [weak, request, posts = std::move(posts), above, applied = std::move(applied)]() mutable {
            auto page = weak.lock();
            if (!page) return;
            // Onto the list as it stands now, if it still shows the posts the
            // page was asked from: another page, a publish or a delete may have
            // changed it since the request was answered, and a reload replaced it.
            const auto update = page->postList_.apply(request, std::move(posts));
            // update.first and update.count name the rows added; ten older posts put above give
            // first 0 and count 10. When the list no longer matches the request, nothing is
            // inserted and applied is not called.
            if (!update.applied()) return;
            const auto& list = page->postList_.items();
            if (above)
                insertPageRows(*page->tableView_, update.first, update.count, [&](std::size_t row) {
                    return page->calculateCellHeightWithPostModel(*list[row]);
                });
            else
                insertPageRows(*page->tableView_, update.first, update.count);
            page->emptyState_.follow();
            if (applied) applied(*page);
        });
}

// ---- The manager's reports

void ZVChannelViewController::onChannel(Number channelId, const PostPtr& post) {
    // A post the manager pushes is appended at the bottom. This happens only for this channel, and
    // only when the page was not opened at a post. The list grows even before the table exists;
    // the table then gets no reload.
    if (!post || !channelId || channelId != channelId_ || placeholderPost_) return;
    postList_.items().push_back(post);
    if (!tableView_) return;
    tableView_->reloadData();
    scrollToLastRow();
    emptyState_.follow();
}

void ZVChannelViewController::onPublishPostFinish(const PostPtr& post) {
    if (!post || !post->channelId || post->channelId != channelId_) return;
    // The local copy of the post is swapped for the published one by local id. The share sheet
    // then opens with title space, so the owner sees sharing options only.
    updateLocalPostModel(post);
    shareAction(post, "call_end", true);
    const long long type = post->type.value_or(0);
    if (type == ZVPostModel::Album)
        kits::Analytics::shared().event("publish_album");
    else if (type == ZVPostModel::Video)
        kits::Analytics::shared().event(post->price.value_or(0) < 0 ? "publish_video"
                                                                    : "publish_video_price");
}

void ZVChannelViewController::onPublishPostError(const foundation::Error&, const PostPtr& post) {
    if (!post || !post->channelId || post->channelId != channelId_) return;
    // A failed publish also replaces the local entry by local id; no other handling follows here.
    updateLocalPostModel(post);
}

// Replaces the matching model by server post id.
void ZVChannelViewController::onPostUpdated(const PostPtr& post) {
    updatePostModel(post);
}

// Replaces, in place, the first entry with the same local id. A post with no local id, or one not
// in the list, changes nothing. No row is reloaded here.
void ZVChannelViewController::updateLocalPostModel(const PostPtr& post) {
    if (!post || isNull(post->localId)) return;
    for (auto& entry : postList_.items()) {
        if (entry->localId && *entry->localId == *post->localId) {
            entry = post;
            return;
        }
    }
}

// Does the same as updateLocalPostModel but matches by server post id; posts without an id are
// ignored.
void ZVChannelViewController::updatePostModel(const PostPtr& post) {
    if (!post || !post->postId) return;
    for (auto& entry : postList_.items()) {
        if (entry->postId && *entry->postId == *post->postId) {
            entry = post;
            return;
        }
    }
}
