/*
 * Fetches a channel's posts from the server. For the first page it also appends the user's locally
 * stored posts, each marked publishing while the current session's pipeline still holds it and
 * failed otherwise. The later-page overload passes the server reply straight through. The last
 * server post of a first page also refreshes the followed channel's summary on the main queue.
 */
#include "feed/ZVChannelModel.h"
#include "feed/ZVPostChannelDatabase.h"
#include "feed/ZVPostChannelManager.h"
#include "feed/ZVPostChannelRequestOperator.h"
#include "feed/ZVPostModel.h"
#include "platform/foundation/DispatchQueue.h"

using Number = ZVPostChannelManager::Number;
using PostList = ZVPostChannelManager::PostList;
using ChannelPtr = ZVPostChannelManager::ChannelPtr;

void ZVPostChannelManager::queryPostForChannel(Number channelId, long long size, PostPage success,
                                               Failure failure) {
    ZVPostChannelRequestOperator::queryServerPostListV2(
        channelId, std::nullopt, 0, size,
        [this, channelId, success](ChannelPtr channel, PostList posts, bool isFollow,
                                   Number mStatus) {
            // Only a non-empty page refreshes the channel, and posts.back() is taken before the
            // local posts are appended to the list.
            if (!posts.empty()) {
                // The channel list is main-queue state: the refresh runs there,
                // after the page has been handed over.
                foundation::DispatchQueue::main().async([this, newest = posts.back(), channel] {
                    checkAndUpdateChannelByPostModel(newest, channel);
                });
            }
            PostList local;
            // Without a signed-in session, no local posts are added.
            if (auto db = database())
                db->loadPostForChannel(channelId,
                                       [&](PostList found) { local = std::move(found); });
            if (!local.empty()) {
                for (const auto& post : local) {
                    // A stored row whose post is not in the publishing list has no running
                    // pipeline, so it is shown as failed.
                    post->localStatus =
                        isPostPublishing(post) ? ZVPostModel::Publishing : ZVPostModel::Failed;
                    posts.push_back(post);
                }
            }
            if (success) success(std::move(channel), std::move(posts), isFollow, mStatus);
        },
        std::move(failure));
}

void ZVPostChannelManager::queryPostForChannel(Number channelId, Number placeholderPostId,
                                               long long mode, long long size, PostPage success,
                                               Failure failure) {
    ZVPostChannelRequestOperator::queryServerPostListV2(channelId, placeholderPostId, mode, size,
                                                        std::move(success), std::move(failure));
}

bool ZVPostChannelManager::isPostPublishing(const PostPtr& post) const {
    // Posts are matched by localId, so a post reloaded from the store still matches the pipeline's
    // own object. A post without a localId, or a call with no session, never counts as publishing.
    if (!post || !post->localId || !session()) return false;
    for (const auto& publishing : session()->publishingPostList)
        if (publishing->localId == post->localId) return true;
    return false;
}
