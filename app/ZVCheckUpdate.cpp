/*
 * Takes the analytics service's update answer, filters it so each version is offered once, and
 * shows an alert on the main queue. The answer is stored under a mutex in dicAppInfo_ and read
 * again to build the alert and when its button is pressed. The callbacks hold the shared instance
 * weakly.
 */
#include "app/ZVCheckUpdate.h"


#include "app/ZVConfig.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/ui/Application.h"

namespace {

// A missing key gives an empty string, which the callers treat as absent.
std::string value(const ZVCheckUpdate::Answer& answer, const std::string& key) {
    auto it = answer.find(key);
    return it == answer.end() ? std::string() : it->second;
}

}  // namespace

ZVCheckUpdate& ZVCheckUpdate::sharedInstance() {
    // Shared ownership so the alert can hold its delegate weakly.
    static std::shared_ptr<ZVCheckUpdate> instance = std::make_shared<ZVCheckUpdate>();
    return *instance;
}

void ZVCheckUpdate::checkUpdate() {
    if (ZVConfig::sharedConfig().isEnterprise()) return;
    std::weak_ptr<ZVCheckUpdate> weak = weak_from_this();
    kits::Analytics::shared().checkUpdate([weak](const kits::Analytics::Attributes& answer) {
        if (auto self = weak.lock()) self->appUpdate(answer);
    });
}

void ZVCheckUpdate::appUpdate(const Answer& answer) {
    const std::string version = value(answer, "version");
    if (version.empty()) return;
    auto& config = ZVConfig::sharedConfig();
    const auto last = config.lastShowedUpdateMessageVersion();
    // The version is saved before the alert is built, so it is not offered again even if this
    // alert is dismissed or never shown.
    if (last && !last->empty() && *last == version) return;
    config.setLastShowedUpdateMessageVersion(version);
    {
        std::lock_guard lock(mutex_);
        dicAppInfo_ = answer;
    }
    std::weak_ptr<ZVCheckUpdate> weak = weak_from_this();
    // The answer may arrive on any thread; the alert is built on the main queue.
    foundation::DispatchQueue::main().async([weak] {
        if (auto self = weak.lock()) self->showUpdateMessage();
    });
}

void ZVCheckUpdate::showUpdateMessage() {
    const Answer info = dicAppInfo();
    auto alert = std::make_shared<ui::AlertView>(
        "检查到有新版本" + value(info, "version"), value(info, "update_log"),
        std::weak_ptr<ui::AlertViewDelegate>(shared_from_this()), "取消",
        std::vector<std::string>{"立即升级"});
    alert->show();
}

void ZVCheckUpdate::alertViewClickedButtonAtIndex(ui::AlertView&, long buttonIndex) {
    // Only the button at index 1 acts, and only when the answer carried a non-empty path.
    if (buttonIndex != 1) return;
    const std::string path = value(dicAppInfo(), "path");
    if (!path.empty()) ui::Application::shared().openURL(path);
}

ZVCheckUpdate::Answer ZVCheckUpdate::dicAppInfo() const {
    std::lock_guard lock(mutex_);
    return dicAppInfo_;
}
