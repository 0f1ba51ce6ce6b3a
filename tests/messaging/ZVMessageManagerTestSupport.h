#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "messaging/ZVMessageContainerConversation.h"
#include "messaging/ZVMessageContainerEvent.h"
#include "messaging/ZVMessageDatabase.h"
#include "messaging/ZVMessageManager.h"
#include "tests/messaging/MessagingTestSupport.h"

namespace msgtest {

// A signed-in messaging core whose stored containers have loaded and whose
// real-time client is open on the fixture's event stream.
class ManagerTest : public MessagingTest {
  protected:
    ManagerTest();

    static ZVMessageManager& core() { return ZVMessageManager::sharedInstance(); }
    ZVMessageDatabase& db() { return *core().database(); }

    // Signs in again (after changing what the sign-in reads) and waits as
    // the constructor does.
    void signInAgain();
    // Waits for the containers and the client.
    void waitReady();
    // One delivery through the event stream; waits until pred holds.
    void deliver(const json& elements, const std::function<bool()>& pred,
                 const std::string& trailer = {});
    // Waits until the recorder heard entry.
    bool heard(const std::string& entry);

    // The text of one delivery.
    static std::string payload(const json& elements);
    // A message element as the server sends it.
    static json element(const std::string& msgId, long long msgType, long long subType = 0);
    static json chat(const std::string& msgId, long long conversationId, long long senderUid,
                     long long createTime);

    // Rows of the message table with that server id.
    std::size_t storedCount(const std::string& msgId);
};

}  // namespace msgtest
