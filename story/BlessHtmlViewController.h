#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/ZVBaseViewController.h"
#include "platform/ui/AlertView.h"
#include "ui/QJShareActivity.h"

namespace ui {
class WebView;
}

// The preview of one greeting-call event as its static web page, with
// sharing to WeChat and deleting the event. Pushed by the greeting list.
class BlessHtmlViewController : public ZVBaseViewController,
                                public QJShareActivityDelegate,
                                public ui::AlertViewDelegate {
  public:
    // `eventType` 5 group greeting, 6 greeting call, 7 video call; other
    // values open an untitled preview that shares no texts.
    BlessHtmlViewController(std::optional<long long> eventId, unsigned long eventType,
                            std::optional<std::string> blessTitle);

    void viewDidLoad() override;

    std::optional<long long> eventId() const { return eventId_; }
    unsigned long eventType() const { return eventType_; }
    const std::string& titleForVC() const { return titleForVC_; }
    const std::string& url() const { return url_; }
    const std::string& shareUrl() const { return shareUrl_; }
    const std::shared_ptr<QJShareActivity>& shareActivity() const { return shareActivity_; }
    const std::shared_ptr<ui::WebView>& webView() const { return webView_; }

    // The "分享" button: a fresh sheet with the two WeChat targets and "删除".
    void showShareSheet();
    void didClickOnShareButton(long shareType) override;
    void didClickButtonAtIndex(long index) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;

  private:
    std::shared_ptr<BlessHtmlViewController> self();
    void deleteEvent();

    std::optional<long long> eventId_;
    unsigned long eventType_;
    std::optional<std::string> blessTitle_;
    std::string titleForVC_;
    std::string url_;
    std::string shareUrl_;
    std::shared_ptr<QJShareActivity> shareActivity_;
    std::shared_ptr<ui::WebView> webView_;
    std::shared_ptr<ui::AlertView> deleteAlert_;
};
