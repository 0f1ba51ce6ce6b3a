#include "account/AccountManager.h"
#include "feed/ZVPostChannelRequestOperator.h"
#include "feed/ZVPostModel.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Saturating.h"

namespace {
constexpr double kLikeCommitDelay = 10.0;
}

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
    if (isCommiting) return;
    isCommiting = true;
    // The scheduled commit holds the record, so the gathered likes go out.
    foundation::dispatchAfter(
        kLikeCommitDelay, foundation::DispatchQueue::main(), [self = shared_from_this()] {
            const long long n = self->likeToCommit;
            self->likeToCommit = 0;
            self->isCommiting = false;
            const auto owner = self->likeOwner_;
            const auto signer = AccountManager::sharedAccountManager().signerFor(owner->ticket);
            if (!signer) return;
            ZVPostChannelRequestOperator::postLike(
                self->postId, n, *signer, nullptr, [self, n, owner](const foundation::Error&) {
                    // A refused post id is reported off the main queue; the
                    // count is only ever touched there. The likes go back
                    // only to the batch of the user who gave them.
                    foundation::DispatchQueue::main().async([self, n, owner] {
                        if (self->likeOwner_ != owner) return;
                        self->likeToCommit = foundation::saturatingAdd(self->likeToCommit, n);
                    });
                });
        });
}
