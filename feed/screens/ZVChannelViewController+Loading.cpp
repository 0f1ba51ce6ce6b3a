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
#include "ui/ZVRefreshFooter.h"
#include "ui/ZVRefreshHeader.h"

namespace {

using Number = std::optional<long long>;

}  // namespace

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
    postList_.clear();
    if (placeholderPostId_) {
        ZVPostChannelManager::sharedInstance().queryPostForChannel(
            channelId_, placeholderPostId_, Around, kPageSize,
            onMain([](ZVChannelViewController& page, ChannelPtr channel, PostList posts,
                      bool follows, Number mStatus) {
                page.applyPage(channel, mStatus);
                page.onAroundPost(std::move(posts), follows);
            }),
            onMainFailure([](ZVChannelViewController& page, const foundation::Error& error) {
                page.showError(error);
            }));
    } else {
        loadData();
    }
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
    ZVPostChannelManager::sharedInstance().queryPostForChannel(
        channelId_, kPageSize,
        onMain([](ZVChannelViewController& page, ChannelPtr channel, PostList posts, bool follows,
                  Number mStatus) {
            page.applyPage(channel, mStatus);
            page.onFirstPage(std::move(posts), follows);
        }),
        onMainFailure([](ZVChannelViewController& page, const foundation::Error& error) {
            page.updatePlaceholderView();
            page.showError(error);
        }));
}

void ZVChannelViewController::onFirstPage(PostList posts, bool isFollowChannelOwner) {
    // The newest page replaces the list: a reload after a reply must not show
    // the newest posts twice.
    postList_ = std::move(posts);
    tableView_->reloadData();
    scrollToLastRow();
    if (!isFollowChannelOwner) showFollowView();
    updatePlaceholderView();
    firstPageShown();
}

void ZVChannelViewController::onAroundPost(PostList posts, bool isFollowChannelOwner) {
    const std::size_t first = postList_.size();
    postList_.insert(postList_.end(), posts.begin(), posts.end());
    tableView_->reloadData();
    if (!posts.empty()) {
        std::size_t row = 0;
        for (std::size_t i = 0; i < posts.size(); ++i) {
            if (posts[i]->postId && posts[i]->postId == placeholderPostId_) {
                row = i;
                if (!placeholderPost_) placeholderPost_ = posts[i];
                break;
            }
        }
        tableView_->scrollToRowAtIndexPath({0, static_cast<long>(first + row)},
                                           ui::TableViewScrollPosition::Middle, false);
    }
    if (!isFollowChannelOwner) showFollowView();
    if (posts.size() < 2 && footer_) footer_->endRefreshingWithNoMoreData();
    firstPageShown();
}

void ZVChannelViewController::applyPage(const ChannelPtr& channel, Number mStatus) {
    updateByChannelModel(channel);
    setMembershipStatus(mStatus);
}

void ZVChannelViewController::updateByChannelModel(const ChannelPtr& channel) {
    if (!channel) return;
    channelModel_ = channel;
    setTitle(channel->channelTitle.value_or(""));
    updateMembershipTitle();
    ZVPostChannelManager::sharedInstance().updateChannelModelInfo(channel);
}

void ZVChannelViewController::setMembershipStatus(Number status) {
    membershipStatus_ = status;
    isMembership_ = !isMy_ && status && *status == 1;
}

void ZVChannelViewController::updatePlaceholderView() {
    if (placeholderView_) placeholderView_->setHidden(!postList_.empty());
}

void ZVChannelViewController::scrollToLastRow() {
    if (postList_.empty()) return;
    tableView_->scrollToRowAtIndexPath({0, static_cast<long>(postList_.size() - 1)},
                                       ui::TableViewScrollPosition::Bottom, false);
}

void ZVChannelViewController::showError(const foundation::Error& error) {
    std::weak_ptr<ZVChannelViewController> weak =
        std::static_pointer_cast<ZVChannelViewController>(shared_from_this());
    const std::string text = error.text;
    foundation::DispatchQueue::main().async([weak, text] {
        auto page = weak.lock();
        if (!page || !page->isViewLoaded()) return;
        std::make_shared<ZVErrorTipView>()->show(text, *page->view());
    });
}

// ---- Paging

void ZVChannelViewController::loadPostDataForHeaderRefresh() {
    auto& manager = ZVPostChannelManager::sharedInstance();
    if (postList_.empty()) {
        manager.queryPostForChannel(
            channelRecordId(), kPageSize,
            onMain([](ZVChannelViewController& page, ChannelPtr channel, PostList posts, bool,
                      Number mStatus) {
                page.applyPage(channel, mStatus);
                page.header_->endRefreshing();
                page.postList_.insert(page.postList_.end(), posts.begin(), posts.end());
                page.tableView_->reloadData();
                page.updatePlaceholderView();
            }),
            onMainFailure([](ZVChannelViewController& page, const foundation::Error& error) {
                page.header_->endRefreshing();
                page.showError(error);
            }));
        return;
    }
    manager.queryPostForChannel(
        channelRecordId(), postList_.front()->postId, Older, kPageSize,
        onMain([](ZVChannelViewController& page, ChannelPtr channel, PostList posts, bool,
                  Number mStatus) {
            page.applyPage(channel, mStatus);
            page.header_->endRefreshing();
            page.insertOldPost(posts);
            page.tableView_->reloadData();
            page.updatePlaceholderView();
        }),
        onMainFailure([](ZVChannelViewController& page, const foundation::Error& error) {
            page.header_->endRefreshing();
            page.showError(error);
        }));
}

void ZVChannelViewController::loadPostDataForFooterRefresh() {
    if (!footer_) return;
    if (postList_.empty()) {
        std::weak_ptr<ZVChannelViewController> weak =
            std::static_pointer_cast<ZVChannelViewController>(shared_from_this());
        foundation::DispatchQueue::main().async([weak] {
            if (auto page = weak.lock()) page->footer_->endRefreshingWithNoMoreData();
        });
        return;
    }
    ZVPostChannelManager::sharedInstance().queryPostForChannel(
        channelRecordId(), postList_.back()->postId, Newer, kPageSize,
        onMain([](ZVChannelViewController& page, ChannelPtr channel, PostList posts, bool,
                  Number mStatus) {
            page.applyPage(channel, mStatus);
            page.footer_->endRefreshing();
            if (!posts.empty()) {
                page.insertNewPost(posts);
                page.tableView_->reloadData();
            }
            if (posts.size() < 2) page.footer_->endRefreshingWithNoMoreData();
        }),
        onMainFailure([](ZVChannelViewController& page, const foundation::Error& error) {
            page.footer_->endRefreshing();
            page.showError(error);
        }));
}

void ZVChannelViewController::insertOldPost(const PostList& posts) {
    insertRows(posts, true);
}

void ZVChannelViewController::insertNewPost(const PostList& posts) {
    insertRows(posts, false);
}

void ZVChannelViewController::insertRows(PostList posts, bool above) {
    std::weak_ptr<ZVChannelViewController> weak =
        std::static_pointer_cast<ZVChannelViewController>(shared_from_this());
    foundation::DispatchQueue::main().async([weak, posts = std::move(posts), above] {
        auto page = weak.lock();
        if (!page || posts.empty()) return;
        // The list as it stands now: another page, a publish or a delete may
        // have changed it since the request was answered.
        auto& list = page->postList_;
        const std::size_t first = above ? 0 : list.size();
        gfx::Point offset = page->tableView_->contentOffset();
        std::vector<ui::IndexPath> rows;
        for (std::size_t i = 0; i < posts.size(); ++i) {
            rows.push_back({0, static_cast<long>(first + i)});
            offset.y += page->calculateCellHeightWithPostModel(*posts[i]);
        }
        list.insert(list.begin() + static_cast<long>(first), posts.begin(), posts.end());
        ui::View::setAnimationsEnabled(false);
        page->tableView_->beginUpdates();
        page->tableView_->insertRowsAtIndexPaths(rows, ui::TableViewRowAnimation::None);
        page->tableView_->endUpdates();
        ui::View::setAnimationsEnabled(true);
        // Rows added above come in without moving what is on screen.
        if (above) page->tableView_->setContentOffset(offset, false);
    });
}

// ---- The manager's reports

void ZVChannelViewController::onChannel(Number channelId, const PostPtr& post) {
    if (!post || !channelId || channelId != channelId_ || placeholderPost_) return;
    postList_.push_back(post);
    if (!tableView_) return;
    tableView_->reloadData();
    scrollToLastRow();
}

void ZVChannelViewController::onPublishPostFinish(const PostPtr& post) {
    if (!post || !post->channelId || post->channelId != channelId_) return;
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
    updateLocalPostModel(post);
}

void ZVChannelViewController::onPostUpdated(const PostPtr& post) {
    updatePostModel(post);
}

void ZVChannelViewController::updateLocalPostModel(const PostPtr& post) {
    if (!post || isNull(post->localId)) return;
    for (auto& entry : postList_) {
        if (entry->localId && *entry->localId == *post->localId) {
            entry = post;
            return;
        }
    }
}

void ZVChannelViewController::updatePostModel(const PostPtr& post) {
    if (!post || !post->postId) return;
    for (auto& entry : postList_) {
        if (entry->postId && *entry->postId == *post->postId) {
            entry = post;
            return;
        }
    }
}
