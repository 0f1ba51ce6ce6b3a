#include "feed/ZVPostChannelRequestOperator.h"
#include "feed/ZVPostModel.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Saturating.h"

namespace {
constexpr double kLikeCommitDelay = 10.0;
}

void ZVPostModel::addLike(long long count) {
    likedCount = foundation::saturatingAdd(likedCount.value_or(0), count);
    likeToCommit = foundation::saturatingAdd(likeToCommit, count);
    if (isCommiting) return;
    isCommiting = true;
    // The scheduled commit holds the record, so the gathered likes go out.
    foundation::dispatchAfter(
        kLikeCommitDelay, foundation::DispatchQueue::main(), [self = shared_from_this()] {
            const long long n = self->likeToCommit;
            self->likeToCommit = 0;
            ZVPostChannelRequestOperator::postLike(
                self->postId, n, nullptr, [self, n](const foundation::Error&) {
                    // A refused post id is reported off the main queue; the
                    // count is only ever touched there.
                    foundation::DispatchQueue::main().async([self, n] {
                        self->likeToCommit = foundation::saturatingAdd(self->likeToCommit, n);
                    });
                });
            self->isCommiting = false;
        });
}
