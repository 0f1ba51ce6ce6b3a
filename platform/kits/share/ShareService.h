#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

namespace kits {

// What the share kit answers after a post: 200 for a completed share.
struct ShareResponse {
    int responseCode = 0;
    std::string platform;
    std::string message;
};

// The screen that opened the interactive (Weibo) flow: told once, on the
// main queue, how the flow ended.
class ShareFinishedDelegate {
  public:
    virtual ~ShareFinishedDelegate() = default;
    virtual void didFinishSharing(const ShareResponse& response) = 0;
};

// The posting half of the share kit: per-platform messages ("wxtimeline",
// "wxsession", "qq", "qzone", "instagram", "sina") and posts to them. The
// services themselves need their phone apps, which this machine has not: a
// post answers kNotAvailable unless a share handler is configured, which
// then answers in their place (tests, or a bridge to a real service).
class ShareService {
  public:
    static constexpr int kSuccess = 200;
    // No app of that service on this machine.
    static constexpr int kNotAvailable = 5050;

    struct Message {
        std::string url;
        std::string title;
        std::string text;
    };
    struct Post {
        std::vector<std::string> platforms;
        std::string content;
        gfx::ImagePtr image;
        // The per-platform message of the target when it has one.
        std::optional<Message> message;
        // A post made through the interactive (Weibo) flow.
        bool interactive = false;
    };
    using Handler = std::function<int(const Post& post)>;
    using Completion = std::function<void(const ShareResponse& response)>;

    static ShareService& shared();

    void setMessage(const std::string& platform, Message message);
    std::optional<Message> message(const std::string& platform) const;

    // Posts to the platforms (none: nowhere). The completion runs on the
    // main queue, never inside this call.
    void post(std::vector<std::string> platforms, std::string content, gfx::ImagePtr image,
              Completion completion);
    // The service's own compose flow (Weibo). Its end goes to the presenting
    // screen, not to a completion: the handler's answer, or kNotAvailable
    // without one. A screen gone by then hears nothing.
    void presentInteractive(const std::string& platform, std::string text, gfx::ImagePtr image,
                            std::weak_ptr<ShareFinishedDelegate> presenter = {});

    void setShareHandler(Handler handler);
    // Every post so far, in order (tests).
    std::vector<Post> posts() const;
    void reset();

  private:
    int answer(const Post& post) const;
    ShareResponse respond(const Post& post) const;

    mutable std::mutex mutex_;
    std::map<std::string, Message> messages_;
    Handler handler_;
    std::vector<Post> posts_;
};

}  // namespace kits
