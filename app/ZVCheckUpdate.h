#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/ui/AlertView.h"

// Asks the update source once at start-up whether a newer version exists and
// offers it, at most once per version, in an alert whose button opens the
// download address.
class ZVCheckUpdate : public ui::AlertViewDelegate,
                      public std::enable_shared_from_this<ZVCheckUpdate> {
  public:
    using Answer = std::map<std::string, std::string>;

    static ZVCheckUpdate& sharedInstance();

    // Nothing for enterprise builds.
    void checkUpdate();
    // The update source's answer: "version", "update_log", "path".
    void appUpdate(const Answer& answer);
    void showUpdateMessage();
    void alertViewClickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;

    Answer dicAppInfo() const;

  private:
    mutable std::mutex mutex_;
    Answer dicAppInfo_;
};
