/*
 * Stores the app key and the WeChat, QQ and Weibo registrations behind one mutex and matches
 * callback links against the registered app ids; every accessor returns a copy taken under the
 * lock, and registering again replaces the earlier value.
 */
#include "platform/kits/share/ShareKit.h"

#include <algorithm>
#include <cctype>

namespace kits {

namespace {

std::string lower(std::string text) {
    // The cast to unsigned char keeps bytes above 127 valid input for std::tolower.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

ShareKit& ShareKit::shared() {
    static ShareKit kit;
    return kit;
}

void ShareKit::registerApp(const std::string& appKey) {
    std::lock_guard lock(mutex_);
    appKey_ = appKey;
}

void ShareKit::connectWeChat(WeChat account) {
    std::lock_guard lock(mutex_);
    weChat_ = std::move(account);
}

void ShareKit::connectQQ(QQ account) {
    std::lock_guard lock(mutex_);
    qq_ = std::move(account);
}

void ShareKit::openWeiboSSO(const std::string& redirectUrl) {
    std::lock_guard lock(mutex_);
    weibo_ = redirectUrl;
}

std::string ShareKit::appKey() const {
    std::lock_guard lock(mutex_);
    return appKey_;
}

std::optional<ShareKit::WeChat> ShareKit::weChat() const {
    std::lock_guard lock(mutex_);
    return weChat_;
}

std::optional<ShareKit::QQ> ShareKit::qq() const {
    std::lock_guard lock(mutex_);
    return qq_;
}

std::optional<std::string> ShareKit::weiboRedirectUrl() const {
    std::lock_guard lock(mutex_);
    return weibo_;
}

bool ShareKit::handleOpenURL(const std::string& url) const {
    const auto colon = url.find("://");
    // A link without "://" or with an empty scheme matches nothing.
    if (colon == std::string::npos || colon == 0) return false;
    const std::string scheme = lower(url.substr(0, colon));
    std::lock_guard lock(mutex_);
    // Both sides are lower-cased before comparing, and an empty app id never matches; for QQ app
    // id "AB12" the scheme must be "tencentab12".
    if (weChat_ && !weChat_->appId.empty() && scheme == lower(weChat_->appId)) return true;
    return qq_ && !qq_->appId.empty() && scheme == "tencent" + lower(qq_->appId);
}

void ShareKit::reset() {
    std::lock_guard lock(mutex_);
    appKey_.clear();
    weChat_.reset();
    qq_.reset();
    weibo_.reset();
}

}  // namespace kits
