/*
 * Keeps per-platform messages, a record of every post and an optional share handler, all behind
 * one mutex. post and presentInteractive record the post at once, then answer it later on the main
 * queue through respond, which asks the handler through answer or falls back to kNotAvailable. The
 * answer goes to the completion for post and to the weakly held screen for the interactive flow.
 */
#include "platform/kits/share/ShareService.h"

#include "platform/foundation/DispatchQueue.h"

namespace kits {

ShareService& ShareService::shared() {
    static ShareService instance;
    return instance;
}

void ShareService::setMessage(const std::string& platform, Message message) {
    std::lock_guard lock(mutex_);
    messages_[platform] = std::move(message);
}

std::optional<ShareService::Message> ShareService::message(const std::string& platform) const {
    std::lock_guard lock(mutex_);
    auto it = messages_.find(platform);
    if (it == messages_.end()) return std::nullopt;
    return it->second;
}

int ShareService::answer(const Post& post) const {
    // The handler is copied out and called without the lock, so it may call back into this service
    // without deadlocking on mutex_.
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        handler = handler_;
    }
    return handler ? handler(post) : kNotAvailable;
}

ShareResponse ShareService::respond(const Post& post) const {
    ShareResponse response;
    // Only the first platform is answered for: a post to "qq" and "qzone" gives a response for
    // "qq". With no platform the handler is not asked and the code is kNotAvailable.
    response.platform = post.platforms.empty() ? std::string() : post.platforms.front();
    response.responseCode = post.platforms.empty() ? kNotAvailable : answer(post);
    // Any code other than kSuccess and kNotAvailable reads as a failure.
    response.message = response.responseCode == kSuccess ? "shared"
                       : response.responseCode == kNotAvailable
                           ? "this service is not available on this machine"
                           : "share failed";
    return response;
}

void ShareService::post(std::vector<std::string> platforms, std::string content,
                        gfx::ImagePtr image, Completion completion) {
    Post post{std::move(platforms), std::move(content), std::move(image), std::nullopt, false};
    // The message is looked up at post time, so a later setMessage does not change this post.
    if (!post.platforms.empty()) post.message = message(post.platforms.front());
    {
        std::lock_guard lock(mutex_);
        posts_.push_back(post);
    }
    // The post is copied into the task, while the handler is read only when the task runs on the
    // main queue.
    foundation::DispatchQueue::main().async([this, post, completion] {
        const ShareResponse response = respond(post);
        if (completion) completion(response);
    });
}

void ShareService::presentInteractive(const std::string& platform, std::string text,
                                      gfx::ImagePtr image,
                                      std::weak_ptr<ShareFinishedDelegate> presenter) {
    Post post{{platform}, std::move(text), std::move(image), message(platform), true};
    {
        std::lock_guard lock(mutex_);
        posts_.push_back(post);
    }
    foundation::DispatchQueue::main().async([this, post, presenter] {
        const ShareResponse response = respond(post);
        if (auto screen = presenter.lock()) screen->didFinishSharing(response);
    });
}

void ShareService::setShareHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

std::vector<ShareService::Post> ShareService::posts() const {
    std::lock_guard lock(mutex_);
    return posts_;
}

void ShareService::reset() {
    std::lock_guard lock(mutex_);
    messages_.clear();
    handler_ = {};
    posts_.clear();
}

}  // namespace kits
