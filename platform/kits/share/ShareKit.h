#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace kits {

// The social share and outside-login kit: the app registers itself and its
// WeChat, QQ and Weibo accounts once at launch. Here it keeps what was
// registered (posting to those services needs their apps, which a desktop
// does not have) and recognises the callback links they would open the app
// with.
class ShareKit {
  public:
    struct WeChat {
        std::string appId;
        std::string appSecret;
        std::string url;
    };
    struct QQ {
        std::string appId;
        std::string appKey;
        std::string url;
    };

    static ShareKit& shared();

    void registerApp(const std::string& appKey);
    void connectWeChat(WeChat account);
    void connectQQ(QQ account);
    // Weibo single sign-on through the share service's redirect address.
    void openWeiboSSO(const std::string& redirectUrl);

    std::string appKey() const;
    std::optional<WeChat> weChat() const;
    std::optional<QQ> qq() const;
    std::optional<std::string> weiboRedirectUrl() const;

    // Whether the link is a callback of a registered service: the WeChat
    // app id as scheme, or "tencent" followed by the QQ app id.
    bool handleOpenURL(const std::string& url) const;

    // Forgets every registration (tests).
    void reset();

  private:
    ShareKit() = default;

    mutable std::mutex mutex_;
    std::string appKey_;
    std::optional<WeChat> weChat_;
    std::optional<QQ> qq_;
    std::optional<std::string> weibo_;
};

}  // namespace kits
