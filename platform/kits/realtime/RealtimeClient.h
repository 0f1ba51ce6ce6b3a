#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"

namespace kits {

// States of a real-time client. None is the state of a client that was
// never opened; every later state is one of the others.
enum class RealtimeClientStatus {
    None,
    Opening,
    Opened,
    Paused,    // the connection was lost while open; it is being reconnected
    Resuming,  // a reconnection is under way
    Closing,
    Closed,
};

// Hears a client; every call arrives on the main thread.
class RealtimeClientDelegate {
  public:
    virtual ~RealtimeClientDelegate() = default;
    // A common message's content.
    virtual void clientDidReceiveCommonMessage(const std::string& content) {}
    // A typed message's text.
    virtual void clientDidReceiveTypedMessage(const std::string& text) {}
    virtual void clientPaused() {}
    virtual void clientPaused(const foundation::Error& error) {}
    virtual void clientResuming() {}
    virtual void clientResumed() {}
};

// The hosted real-time messaging client: registered once per process with the
// service's application id and client key, opened under a client id, closed.
// Called on the main thread; completions run on the main thread.
class RealtimeClient {
  public:
    using Completion = std::function<void(bool succeeded, std::optional<foundation::Error> error)>;

    virtual ~RealtimeClient() = default;

    // Registration with the service.
    static void setApplicationId(std::string applicationId, std::string clientKey);
    static std::string applicationId();
    static std::string clientKey();

    // The process-wide client; tests may install a scripted one.
    static RealtimeClient& shared();
    static void setShared(std::shared_ptr<RealtimeClient> client);

    // Opens under the client id. An open fails (completion NO with the
    // error) when the service cannot be reached or refuses the client; it is
    // not retried. Once open, a lost connection is the client's business:
    // the delegate hears paused, then resuming and resumed when it is back.
    virtual void openWithClientId(const std::string& clientId, Completion completion) = 0;
    // Ends the connection (or a pending reconnection); nothing is delivered
    // afterwards.
    virtual void closeWithCallback(Completion completion) = 0;
    virtual RealtimeClientStatus status() const = 0;
    virtual void setDelegate(std::weak_ptr<RealtimeClientDelegate> delegate) = 0;
};

// The client over an HTTP event stream (server-sent events): GET
// <stream URL>?clientId=<id> with the application id and a signature of the
// client key, "event: common" and "event: typed" events (a missing event
// type counts as common) whose data is the message text. The stream URL is
// the setting "realtime_stream_url", read at every open. A lost stream is
// reconnected after 1, 2, 4 … up to 60 seconds of the run loop's clock; so is
// one that stays silent (not a byte, comments included) for the setting
// "realtime_idle_seconds" (90) or sends a line longer than kMaxLineBytes. The
// wait starts again at 1 second only after a healthy stream: one that
// delivered a message or stayed up for the longest wait. An address that
// answers and ends at once (not the stream service) is not retried faster.
class EventStreamRealtimeClient : public RealtimeClient,
                                  public std::enable_shared_from_this<EventStreamRealtimeClient> {
  public:
    EventStreamRealtimeClient();
    ~EventStreamRealtimeClient() override;

    void openWithClientId(const std::string& clientId, Completion completion) override;
    void closeWithCallback(Completion completion) override;
    RealtimeClientStatus status() const override;
    void setDelegate(std::weak_ptr<RealtimeClientDelegate> delegate) override;

    // The header that carries the signature: "<md5 hex of timestamp, client
    // id and client key>,<timestamp in ms>". The service refuses another
    // client's signature and a stale timestamp.
    static std::string signature(const std::string& clientKey, const std::string& clientId,
                                 long long timestampMs);

    static constexpr std::size_t kMaxLineBytes = 1 << 20;

  private:
    struct Connection;
    void connect();
    void onConnected(std::uint64_t generation);
    void onEvent(std::uint64_t generation, const std::string& type, const std::string& data);
    void onEnded(std::uint64_t generation, std::optional<foundation::Error> error);
    void scheduleReconnect();
    void watchIdle(const std::shared_ptr<Connection>& connection, double limit);

    // Main thread only.
    RealtimeClientStatus status_ = RealtimeClientStatus::None;
    std::uint64_t generation_ = 0;
    std::uint64_t closingGeneration_ = 0;
    std::string clientId_;
    std::string lastEventId_;
    Completion openCompletion_;
    Completion closeCompletion_;
    std::weak_ptr<RealtimeClientDelegate> delegate_;
    std::shared_ptr<Connection> connection_;
    double backoff_ = 1;
    // Whether the current stream has shown it is the service, and since when it is up.
    bool streamHealthy_ = false;
    double connectedAt_ = 0;
    std::uint64_t reconnectTimer_ = 0;
    std::uint64_t idleTimer_ = 0;
};

}  // namespace kits
