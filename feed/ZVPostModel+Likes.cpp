#include <algorithm>
#include <utility>

#include "account/AccountManager.h"
#include "feed/ZVPostChannelRequestOperator.h"
#include "feed/ZVPostModel.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Saturating.h"

namespace {

constexpr double kLikeCommitDelay = 10.0;
// The process ends once the quit is over: the likes get this long to arrive.
constexpr double kQuitWaitSeconds = 2.0;

// The posts holding likes not yet sent, so a sign-out or a quit can send
// them before their ten seconds are out. Main queue only.
std::vector<std::weak_ptr<ZVPostModel>>& gatheringPosts() {
    static auto* posts = new std::vector<std::weak_ptr<ZVPostModel>>();
    return *posts;
}

void forgetGathering(const ZVPostModel* post) {
    std::erase_if(gatheringPosts(), [post](const std::weak_ptr<ZVPostModel>& listed) {
        const auto alive = listed.lock();
        return !alive || alive.get() == post;
    });
}

}  // namespace

struct ZVPostModel::LikeOwner {
    AccountManager::SignInTicket ticket;
};

void ZVPostModel::addLike(long long count) {
    auto& account = AccountManager::sharedAccountManager();
    likedCount = foundation::saturatingAdd(likedCount.value_or(0), count);
    // Likes still gathered for a user who has signed out since are theirs:
    // they are dropped, and these start a batch of the user signed in now.
    if (!likeOwner_ || !account.signerFor(likeOwner_->ticket)) {
        likeToCommit = 0;
        likeOwner_ = std::make_shared<LikeOwner>(LikeOwner{account.signInTicket()});
    }
    likeToCommit = foundation::saturatingAdd(likeToCommit, count);
    keepGathering();
    if (isCommiting) return;
    isCommiting = true;
    // The scheduled commit holds the record, so the gathered likes go out.
    foundation::dispatchAfter(kLikeCommitDelay, foundation::DispatchQueue::main(),
                              [self = shared_from_this()] {
                                  self->isCommiting = false;
                                  self->commitLikes(false, nullptr);
                              });
}

void ZVPostModel::keepGathering() {
    forgetGathering(this);
    gatheringPosts().push_back(weak_from_this());
}

bool ZVPostModel::commitLikes(bool flushing, std::function<void()> ended) {
    const auto owner = likeOwner_;
    const auto signer =
        owner ? AccountManager::sharedAccountManager().signerFor(owner->ticket) : std::nullopt;
    if (!signer && flushing) return false;
    const long long n = std::exchange(likeToCommit, 0);
    forgetGathering(this);
    // None left (a sign-out or a quit sent them), or their sign-in is over.
    if (n == 0 || !signer) return false;
    ZVPostChannelRequestOperator::postLike(
        postId, n, *signer,
        [ended] {
            if (ended) ended();
        },
        [self = shared_from_this(), n, owner, flushing, ended](const foundation::Error&) {
            // The likes go back only to the batch of the user who gave them;
            // at a sign-out they could never be sent as that user again.
            if (!flushing && self->likeOwner_ == owner) {
                self->likeToCommit = foundation::saturatingAdd(self->likeToCommit, n);
                self->keepGathering();
            }
            if (ended) ended();
        });
    return true;
}

void ZVPostModel::commitGatheredLikes(std::function<void()> done) {
    std::vector<std::shared_ptr<ZVPostModel>> posts;
    for (const auto& listed : gatheringPosts())
        if (auto post = listed.lock()) posts.push_back(std::move(post));
    // Each request ends once, on the main queue, after this loop.
    auto out = std::make_shared<std::size_t>(0);
    auto ended = [out, done] {
        if (--*out == 0 && done) done();
    };
    for (const auto& post : posts)
        if (post->commitLikes(true, ended)) ++*out;
    if (*out == 0 && done) done();
}

void ZVPostModel::commitGatheredLikesAtQuit() {
    auto sent = std::make_shared<bool>(false);
    commitGatheredLikes([sent] { *sent = true; });
    // The answers come on the main queue, so it keeps turning meanwhile.
    if (!*sent) foundation::RunLoop::main().runUntil([sent] { return *sent; }, kQuitWaitSeconds);
}
