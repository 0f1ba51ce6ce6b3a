#include "messaging/ZVMessageManager.h"

#include "account/AccountManager.h"
#include "app/ZVConfig.h"
#include "app/ZVExtensionCenter.h"
#include "messaging/ZVMessageDatabase.h"
#include "messaging/ZVTicketManager.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/kits/realtime/RealtimeClient.h"

// The manager as the real-time client's delegate. The client calls it on
// the main thread.
class ZVMessageManager::ClientDelegate : public kits::RealtimeClientDelegate {
  public:
    void clientDidReceiveCommonMessage(const std::string& content) override {
        ZVMessageManager::sharedInstance().receiveMessage(content);
    }
    void clientDidReceiveTypedMessage(const std::string& text) override {
        ZVMessageManager::sharedInstance().receiveMessage(text);
    }
    // Pausing and resuming are the client's business; nothing changes here.
};

ZVMessageManager& ZVMessageManager::sharedInstance() {
    static ZVMessageManager* instance = new ZVMessageManager();
    return *instance;
}

ZVMessageManager::ZVMessageManager() : clientDelegate_(std::make_shared<ClientDelegate>()) {
    const auto& settings = foundation::Settings::shared();
    kits::RealtimeClient::setApplicationId(settings.string("realtime_app_id", ""),
                                           settings.string("realtime_client_key", ""));
}

long long ZVMessageManager::nowMs() {
    return static_cast<long long>(foundation::nowSeconds() * 1000.0);
}

void ZVMessageManager::tellObservers(std::function<void(ZVMessageManagerDelegate&)> call) {
    foundation::DispatchQueue::main().async(
        [call = std::move(call)] { zvbus::broadcast<ZVMessageManagerDelegate>(call); });
}

void ZVMessageManager::loginByMessageUserId(const Text& messageUserId) {
    if (!messageUserId || messageUserId->empty()) return;
    // A refresh signs the same user in again: starting over would load the
    // containers and ask for the history a second time, next to the first.
    if (isLoginedForMsg() && currentMessageUserId() == messageUserId) return;
    if (isLoginedForMsg()) logout(false);
    ZVTicketManager::sharedInstance().loginForTicket();
    auto database = std::make_shared<ZVMessageDatabase>(messageUserId);
    {
        std::lock_guard lock(mutex_);
        signIn_.begin(*messageUserId, database);
        currentMessageUserId_ = messageUserId;
        database_ = std::move(database);
    }
    // Signed in before the stored containers load: they look their messages
    // up through the signed-in core.
    {
        std::lock_guard lock(mutex_);
        isLoginedForMsg_ = true;
    }
    loadEventsAndConversations();
    kits::RealtimeClient::shared().setDelegate(clientDelegate_);
    openClientWithClientId(*messageUserId, [this, ticket = signInTicket()](
                                               bool, std::optional<foundation::Error> error) {
        std::lock_guard lock(mutex_);
        if (!error && isCurrentSignIn(ticket) && isLoginedForMsg_) isClientOpened_ = true;
    });
    loadMediaTaskList();
    loadStrangerMessageList();

    std::int64_t delay = 3;
    if (!ZVConfig::sharedConfig().isOldPerson()) {
        auto me = AccountManager::sharedAccountManager().myInfo();
        if (me && me->followsCount.value_or(0) <= 1) delay = 1;
    }
    delayQueryNewStrangerMessage(delay);
}

void ZVMessageManager::logout() {
    logout(false);
}

void ZVMessageManager::logout(bool keepClient) {
    bool closeClient = false;
    std::shared_ptr<ZVMessageDatabase> database;
    {
        std::lock_guard lock(mutex_);
        isLoginedForMsg_ = false;
        signIn_.end();
        closeClient = !keepClient && isClientOpened_;
        if (closeClient) isClientOpened_ = false;
        voiceMessageTaskList_.reset();
        // A call of this user must not hold back the next user's calls, nor
        // a stranger query scheduled for this user ask for the next one.
        currentCallMessage_.reset();
        if (strangerQuery_) strangerQuery_->cancel();
        strangerQuery_.reset();
        isDelayQueryingNewStrangerMessage_ = false;
        database = database_;
    }
    if (closeClient) kits::RealtimeClient::shared().closeWithCallback(nullptr);
    // The unread number is kept for the device, not per user: the next user
    // must not see the former one's.
    if (!keepClient) clearNotifyShowCount();
    saveMediaTaskList();
    if (database) database->closeDatabase();
    ZVTicketManager::sharedInstance().logoutForTicket();
    std::lock_guard lock(mutex_);
    currentMessageUserId_.reset();
    eventDic_.reset();
    conversationDic_.reset();
    containerEventEntry_.reset();
    strangerMessageList_.reset();
}

void ZVMessageManager::close() {
    if (isLoginedForMsg()) logout(true);
}

void ZVMessageManager::onAppBecomeActive() {
    if (isLoginedForMsg()) delayQueryNewStrangerMessage(15);
}

void ZVMessageManager::openClientWithClientId(
    const std::string& clientId, std::function<void(bool, std::optional<foundation::Error>)> done) {
    auto& client = kits::RealtimeClient::shared();
    if (client.status() == kits::RealtimeClientStatus::None) {
        client.openWithClientId(clientId, std::move(done));
        return;
    }
    client.closeWithCallback(
        [clientId, done = std::move(done)](bool, std::optional<foundation::Error>) {
            kits::RealtimeClient::shared().openWithClientId(clientId, done);
        });
}

bool ZVMessageManager::isLoginedForMsg() const {
    std::lock_guard lock(mutex_);
    return isLoginedForMsg_;
}

bool ZVMessageManager::isClientOpened() const {
    std::lock_guard lock(mutex_);
    return isClientOpened_;
}

ZVMessageManager::Text ZVMessageManager::currentMessageUserId() const {
    std::lock_guard lock(mutex_);
    return currentMessageUserId_;
}

std::shared_ptr<ZVMessageDatabase> ZVMessageManager::storeOf(const SignInTicket& ticket) const {
    if (!ticket.startedSignedIn()) return nullptr;
    if (auto open = signIn_.ifCurrent(ticket)) return open;
    return std::make_shared<ZVMessageDatabase>(ticket.user());
}

std::shared_ptr<ZVMessageDatabase> ZVMessageManager::database() const {
    std::lock_guard lock(mutex_);
    return database_;
}
