#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/AccountManager.h"
#include "messaging/ZVMessageContainerConversation.h"
#include "messaging/ZVMessageContainerEvent.h"
#include "messaging/ZVMessageManager.h"
#include "platform/ui/Button.h"

// The way into the messages screen from a bar: a speech bubble carrying the
// unread count of every conversation and event as a badge, hidden at zero.
// It reads the count from the messaging core whenever the core announces a
// change (a message in, a container read, the list reloaded for a new user),
// and drops it at sign-out. The tap is the host's: add a target.
// Main thread; the bus calls it on the main queue.
class ZVMessagesEntryButton : public ui::Button,
                              public ZVMessageManagerDelegate,
                              public ZVMessageContainerConversationDelegate,
                              public ZVMessageContainerEventDelegate,
                              public AccountManagerDelegate {
  public:
    // Made and registered on the bus, showing the current count.
    static std::shared_ptr<ZVMessagesEntryButton> create();
    ~ZVMessagesEntryButton() override;

    // What an unread badge shows for n: none at zero or below, "99+" from 100.
    static std::optional<std::string> badgeText(std::int64_t n);

    // Reads the count again.
    void updateNewCount();

    void onContainerConversationListUpdate(
        const std::vector<ZVConversationListItem>& list) override;
    void onConversationMessageCountNewUpdate() override { updateNewCount(); }
    void onEventMessageCountNewUpdate() override { updateNewCount(); }
    void onLogin(const std::shared_ptr<UserInfo>& userInfo) override;
    void onLogout() override;

    ZVMessagesEntryButton();

  private:
    bool registered_ = false;
};
