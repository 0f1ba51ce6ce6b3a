#include "feed/ZVPostChannelManager.h"

ZVPostChannelManager& ZVPostChannelManager::sharedInstance() {
    static ZVPostChannelManager* instance = new ZVPostChannelManager();
    return *instance;
}

void ZVPostChannelManager::loginByMessageUserId(const std::optional<std::string>&) {
    std::lock_guard lock(mutex_);
    isLoginedForMsg_ = true;
}

void ZVPostChannelManager::logout() {
    std::lock_guard lock(mutex_);
    isLoginedForMsg_ = false;
}

bool ZVPostChannelManager::isLoginedForMsg() const {
    std::lock_guard lock(mutex_);
    return isLoginedForMsg_;
}

namespace {

bool empty(const ZVPostChannelManager::Text& text) {
    return !text || text->empty();
}

}  // namespace

void ZVPostChannelManager::publishPicture(const Text& picturePath, const Text& content,
                                          Number channelId, double width, double height,
                                          bool forMembership) {
    if (!channelId || empty(picturePath)) return;
    PublishingPost post;
    post.postType = 2;
    post.channelId = channelId;
    post.resourcePath = picturePath;
    post.content = content;
    post.width = width;
    post.height = height;
    post.forMembership = forMembership;
    std::lock_guard lock(mutex_);
    publishing_.push_back(std::move(post));
}

void ZVPostChannelManager::publishText(const Text& text, Number channelId) {
    if (!channelId || empty(text)) return;
    PublishingPost post;
    post.postType = 5;
    post.channelId = channelId;
    post.content = text;
    std::lock_guard lock(mutex_);
    publishing_.push_back(std::move(post));
}

void ZVPostChannelManager::publishVoice(const Text& voicePath, long long voiceDurationMS,
                                        Number channelId) {
    if (!channelId || empty(voicePath)) return;
    PublishingPost post;
    post.postType = 3;
    post.channelId = channelId;
    post.resourcePath = voicePath;
    post.voiceDurationMS = voiceDurationMS;
    std::lock_guard lock(mutex_);
    publishing_.push_back(std::move(post));
}

void ZVPostChannelManager::publishAlbum(
    const std::vector<std::shared_ptr<ZVPostPhotoModel>>& photos, const Text& title, Number price,
    const Text& coverPath, Number channelId) {
    if (!title) return;
    PublishingPost post;
    post.postType = 6;
    post.channelId = channelId;
    post.content = title;
    post.photos = photos;
    post.price = price;
    post.coverPath = coverPath;
    std::lock_guard lock(mutex_);
    publishing_.push_back(std::move(post));
}

std::vector<ZVPostChannelManager::PublishingPost> ZVPostChannelManager::publishingPosts() const {
    std::lock_guard lock(mutex_);
    return publishing_;
}

std::shared_ptr<ZVChannelModel> ZVPostChannelManager::getChannelModelById(Number) const {
    return nullptr;
}

void ZVPostChannelManager::resetPublishingPosts() {
    std::lock_guard lock(mutex_);
    publishing_.clear();
}
