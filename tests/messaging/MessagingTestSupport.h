#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "messaging/ZVMessage.h"
#include "messaging/ZVMessageContainerConversation.h"
#include "messaging/ZVMessageContainerEvent.h"
#include "messaging/ZVMessageManager.h"
#include "platform/foundation/Error.h"
#include "tests/support/ApiServerTest.h"
#include "tests/support/EventStreamFixture.h"
#include "tests/support/Outcome.h"

namespace msgtest {

using json = nlohmann::json;

constexpr long long kMyUid = 42;
constexpr const char* kMyToken = "tok-42";
constexpr const char* kMessageUserId = "5f0c1a2b3c4d5e6f70818293";

std::string okReply(const json& data);
std::string errorReply(long status, const std::string& message);

// Hears every bus protocol of the message records and containers and notes
// what arrived, in order.
class BusRecorder : public ZVMessageDelegate,
                    public ZVMessageContainerConversationDelegate,
                    public ZVMessageContainerEventDelegate,
                    public ZVMessageManagerDelegate {
  public:
    void onMessageSendStatus(const std::shared_ptr<ZVMessage>& m, unsigned long status) override;
    void onMessageResourceCallStatus(const std::shared_ptr<ZVMessage>& m,
                                     unsigned long status) override;
    void onMessageCanRepeatRead(const std::shared_ptr<ZVMessage>& m, bool can) override;
    void onConversationMessageCountNewUpdate() override;
    void onEventMessageCountNewUpdate() override;
    void onUpdateConversation(
        const std::shared_ptr<ZVMessageContainerConversation>& conversation) override;
    void onUpdateEvent(const std::shared_ptr<ZVMessageContainerEvent>& event) override;

    std::vector<std::string> log;
    std::vector<std::shared_ptr<ZVMessage>> messages;  // the message of each message notice

    void registerAll(const std::shared_ptr<BusRecorder>& self);
    void unregisterAll();
};

// Hears the messaging core's own protocol and notes what arrived, in order.
class ManagerRecorder : public ZVMessageManagerDelegate {
  public:
    void onContainerConversationListUpdate(
        const std::vector<ZVConversationListItem>& list) override;
    void onContainerEventListUpdate(const Events& events) override;
    void onUpdateEventEntry(const std::shared_ptr<ZVMessageContainerEventEntry>& entry) override;
    void onMessageReceiveForConversation(long long id, const Messages& list) override;
    void onMessageReceiveForEvent(long long id, const Messages& list) override;
    void onCallMessageShow(const std::shared_ptr<ZVMessage>& m, bool isCallIn,
                           bool needPreCall) override;
    void onStrangerMessageListUpdate(const Messages& messages) override;
    void onMessageCallFinish(const std::shared_ptr<ZVMessage>& m) override;
    void onNotifyShowCount(std::int64_t count) override;
    void onEventMessageUploadFinish(const std::shared_ptr<ZVMessage>& m, bool success) override;
    void onRespondEventMessageFinish(const std::shared_ptr<ZVMessage>& m, bool success,
                                     const std::optional<foundation::Error>& error) override;

    bool has(const std::string& entry) const;

    std::vector<std::string> log;
    std::vector<ZVConversationListItem> conversationList;
    Events eventList;
    Messages strangers;
};

// A fresh home and manual time; the fixture server as the API host; a user
// signed in (uid 42) whose message core and database are open; a recorder on
// the bus.
class MessagingTest : public zvtest::ApiServerTest {
  protected:
    MessagingTest();
    ~MessagingTest() override;

    // The real-time service, there before the user signs in.
    zvtest::FixtureEventStream stream{server};

    // Turns the main queue until it is idle (queued notices run).
    void settle() { time.runUntilIdle(); }
    bool waitFor(const std::function<bool()>& pred) { return time.waitFor(pred); }

    std::shared_ptr<BusRecorder> recorder = std::make_shared<BusRecorder>();
    std::shared_ptr<ManagerRecorder> manager = std::make_shared<ManagerRecorder>();
};

using zvtest::Outcome;

}  // namespace msgtest
