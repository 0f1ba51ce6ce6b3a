#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "feed/ZVChannelModel.h"
#include "feed/ZVPostModel.h"

// PLACEHOLDER: sign-in state and the publish calls' checks, which keep what they took; no channel
// list, post database, paging, upload or publishing.
class ZVPostChannelManager {
  public:
    using Number = std::optional<long long>;
    using Text = std::optional<std::string>;

    static ZVPostChannelManager& sharedInstance();

    // A post handed over for publishing, as the publish call took it.
    struct PublishingPost {
        int postType = 0;  // 2 picture, 3 voice, 5 text, 6 photo set
        Number channelId;
        Text resourcePath;
        Text content;
        long long voiceDurationMS = 0;
        double width = 0, height = 0;
        bool forMembership = false;
        std::vector<std::shared_ptr<ZVPostPhotoModel>> photos;
        Number price;
        Text coverPath;
    };
    void publishPicture(const Text& picturePath, const Text& content, Number channelId,
                        double width, double height, bool forMembership);
    void publishText(const Text& text, Number channelId);
    void publishVoice(const Text& voicePath, long long voiceDurationMS, Number channelId);
    void publishAlbum(const std::vector<std::shared_ptr<ZVPostPhotoModel>>& photos,
                      const Text& title, Number price, const Text& coverPath, Number channelId);
    std::vector<PublishingPost> publishingPosts() const;
    // No channel is ever loaded here.
    std::shared_ptr<ZVChannelModel> getChannelModelById(Number channelId) const;
    void resetPublishingPosts();

    // Any id is taken, an empty one included; every call starts afresh.
    void loginByMessageUserId(const std::optional<std::string>& messageUserId);
    void logout();

    bool isLoginedForMsg() const;

  private:
    ZVPostChannelManager() = default;

    mutable std::mutex mutex_;
    bool isLoginedForMsg_ = false;
    std::vector<PublishingPost> publishing_;
};
