#pragma once

#include <memory>
#include <string>
#include <vector>

#include "messaging/ZVMessageContainerConversation.h"
#include "messaging/ZVMessageContainerEvent.h"
#include "messaging/screens/ZVChatViewController.h"
#include "tests/messaging/screens/PublishedEventsTestSupport.h"

namespace chattest {

using eventstest::json;
using ConversationPtr = std::shared_ptr<ZVMessageContainerConversation>;
using EntryPtr = std::shared_ptr<ZVMessageContainerEventEntry>;
using MessagePtr = std::shared_ptr<ZVMessage>;

// The signed-in core against the fixture server (user records answered,
// pictures painted), with the messages screen as the root of its own stack
// in a window once `showChat` ran.
class ChatScreensTest : public eventstest::EventScreensTest {
  protected:
    ChatScreensTest();
    ~ChatScreensTest() override;

    // A conversation with the user whose last message is `last`; the user's
    // record is cached so that rows draw it at once.
    ConversationPtr conversation(long long conversationId, long long uid, MessagePtr last,
                                 long long countNew = 0, long long lastUpdateTime = 0);
    static EntryPtr eventEntry(bool hasNewLike = false);
    // A stranger's call message (a voice file on the fixture server).
    MessagePtr strangerCall(const std::string& messageId, bool hasRead = false,
                            long long durationMs = 12000);
    // A stranger's video call held in the core's queue while calls are held.
    MessagePtr preparingCall(const std::string& messageId);

    void showChat();
    // The core's two list callbacks, as the core sends them.
    void announce(const std::vector<ZVConversationListItem>& list);
    void announceStrangers(const std::vector<MessagePtr>& strangers);

    template <class Cell>
    std::shared_ptr<Cell> cellAt(ui::TableView& table, long row) {
        return std::dynamic_pointer_cast<Cell>(
            table.cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)));
    }

    std::shared_ptr<ZVChatViewController> chat;
};

}  // namespace chattest
