/*
 * Keeps the process-wide registration and shared client, and runs the event-stream client. Each
 * open or reconnect creates a Connection that drives one libcurl transfer on a detached thread,
 * parses the server-sent-event lines and posts every report back through the main queue. Each
 * Connection carries the generation it was started under, and open and close bump generation_, so
 * reports from older transfers fail the checks in onConnected, onEvent and onEnded. Status goes
 * Opening → Opened; a lost stream goes Paused → Resuming → Opened through scheduleReconnect; a
 * close goes Closing → Closed once the running transfer reports its end.
 */
#include "platform/kits/realtime/RealtimeClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/crypto/Digest.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/Text.h"

namespace kits {

namespace {

// Guards the registration strings and the shared client; each accessor copies under it.
std::mutex registryMutex;
std::string registeredApplicationId;
std::string registeredClientKey;
std::shared_ptr<RealtimeClient> sharedClient;

// Longest reconnect wait in seconds, and also how long a stream must stay up to count as healthy
// without a message.
constexpr double kMaxBackoff = 60;

}  // namespace

void RealtimeClient::setApplicationId(std::string applicationId, std::string clientKey) {
    std::lock_guard lock(registryMutex);
    registeredApplicationId = std::move(applicationId);
    registeredClientKey = std::move(clientKey);
}

std::string RealtimeClient::applicationId() {
    std::lock_guard lock(registryMutex);
    return registeredApplicationId;
}

std::string RealtimeClient::clientKey() {
    std::lock_guard lock(registryMutex);
    return registeredClientKey;
}

RealtimeClient& RealtimeClient::shared() {
    std::lock_guard lock(registryMutex);
    // Created lazily on first use as the event-stream client; setShared replaces what later calls
    // return.
    if (!sharedClient) sharedClient = std::make_shared<EventStreamRealtimeClient>();
    return *sharedClient;
}

void RealtimeClient::setShared(std::shared_ptr<RealtimeClient> client) {
    std::lock_guard lock(registryMutex);
    sharedClient = std::move(client);
}

// One HTTP transfer of the event stream, on its own thread. It reports to the
// client through the main queue, tagged with the generation it was started
// for, so reports of an abandoned connection are ignored.
struct EventStreamRealtimeClient::Connection {
    using Report = std::function<void(std::function<void(EventStreamRealtimeClient&)>)>;

    // The client's generation_ when connect made this connection; every report carries it.
    std::uint64_t generation = 0;
    std::string url;
    std::vector<std::string> headers;
    Report report;

    // stopping is set by stop() on the main thread and read by the transfer loop and onBody;
    // finished is set by run just before its last report.
    std::atomic<bool> stopping{false};
    std::atomic<bool> finished{false};
    std::mutex mutex;
    // Non-null only while run is inside the transfer; stop() reads it under mutex, so it never
    // wakes a handle being cleaned up.
    CURLM* multi = nullptr;

    // Run-loop time of the last byte received (or of the start).
    std::atomic<double> lastActivity{0};
    // idle is set by the main-thread idle timer before it stops the transfer, and overlong by
    // onBody; run reads both to choose the ending error.
    std::atomic<bool> idle{false};
    bool overlong = false;

    // Parser state, touched only from curl callbacks on the transfer thread: the last status code,
    // whether connected was reported, unfinished line bytes, and the event being assembled.
    long httpStatus = 0;
    bool connected = false;
    std::string buffer;
    std::string eventType;
    std::string data;
    bool hasData = false;

    // The flag is set before the wakeup, so the loop in run sees it as soon as curl_multi_poll
    // returns instead of sleeping out its 1-second poll.
    void stop() {
        stopping = true;
        std::lock_guard lock(mutex);
        if (multi) curl_multi_wakeup(multi);
    }

    static size_t onHeader(char* ptr, size_t size, size_t count, void* user) {
        auto* self = static_cast<Connection*>(user);
        const std::string line(ptr, size * count);
        // A status line such as "HTTP/1.1 200 OK" yields 200 from the text after the first space;
        // each status line overwrites the previous one.
        if (line.rfind("HTTP/", 0) == 0) {
            const auto space = line.find(' ');
            self->httpStatus = space == std::string::npos ? 0 : std::atol(line.c_str() + space + 1);
        } else if ((line == "\r\n" || line == "\n") && self->httpStatus == 200 &&
                   !self->connected) {
            // The blank line ends the headers; only a 200 response reports connected, and only
            // once per connection.
            self->connected = true;
            const auto generation = self->generation;
            self->report([generation](EventStreamRealtimeClient& c) { c.onConnected(generation); });
        }
        return size * count;
    }

    static size_t onBody(char* ptr, size_t size, size_t count, void* user) {
        auto* self = static_cast<Connection*>(user);
        // Returning 0 makes libcurl abort with a write error, which run does not report as a
        // libcurl failure; a non-200 body is dropped this way and the status explains the end.
        if (self->stopping || self->httpStatus != 200) return 0;
        // Every byte, comment lines included, counts as activity for the idle timer.
        self->lastActivity = foundation::RunLoop::main().now();
        self->buffer.append(ptr, size * count);
        std::size_t start = 0;
        // Splits off each complete line: a buffer of "data: a\r\ndat" gives the line "data: a"
        // (its CR dropped) and keeps "dat" for the next chunk.
        for (std::size_t nl; (nl = self->buffer.find('\n', start)) != std::string::npos;
             start = nl + 1) {
            std::string line = self->buffer.substr(start, nl - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            self->readLine(line);
        }
        self->buffer.erase(0, start);
        // A line (or an event's data) that never ends would take all memory.
        if (self->buffer.size() + self->data.size() > kMaxLineBytes) {
            self->overlong = true;
            return 0;
        }
        return size * count;
    }

    // One line of the event-stream format.
    void readLine(const std::string& line) {
        // A blank line dispatches the assembled event if it had a data line, and resets the event
        // fields either way.
        if (line.empty()) {
            if (hasData) {
                // Type and text are copied into the report because the fields are cleared right
                // after.
                auto type = eventType.empty() ? std::string("common") : eventType;
                auto text = data;
                const auto g = generation;
                report([g, type, text](EventStreamRealtimeClient& c) { c.onEvent(g, type, text); });
            }
            eventType.clear();
            data.clear();
            hasData = false;
            return;
        }
        // Lines starting with a colon are comments: they count as activity but change nothing.
        if (line[0] == ':') return;
        const auto colon = line.find(':');
        const std::string field = line.substr(0, colon);
        // A line with no colon is a field with an empty value; only one leading space is stripped,
        // so "data:  x" gives " x".
        std::string value = colon == std::string::npos ? std::string() : line.substr(colon + 1);
        if (!value.empty() && value[0] == ' ') value.erase(0, 1);
        if (field == "data") {
            // Data lines join with newlines: "data: a" then "data: b" give "a\nb".
            if (hasData) data += '\n';
            data += value;
            hasData = true;
        } else if (field == "event") {
            eventType = value;
        } else if (field == "id") {
            // The id is stored on the main thread, and only while the client is still on this
            // generation, so a reconnect can send it as Last-Event-ID.
            const auto g = generation;
            report([g, value](EventStreamRealtimeClient& c) {
                if (c.generation_ == g) c.lastEventId_ = value;
            });
        }
    }

    // Builds the easy handle, drives it through a multi handle until it ends or stop() is called,
    // then always sends exactly one onEnded report with the error explaining the end.
    void run() {
        CURL* easy = curl_easy_init();
        curl_slist* list = nullptr;
        for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
        // NOSIGNAL keeps libcurl from using signals for timeouts on this thread; the 10-second
        // connect timeout is the only timeout on the transfer.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 10L);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Connection::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Connection::onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        {
            std::lock_guard lock(mutex);
            multi = curl_multi_init();
        }
        curl_multi_add_handle(multi, easy);
        int running = 1;
        while (running && !stopping) {
            if (curl_multi_perform(multi, &running) != CURLM_OK) break;
            // The poll waits at most 1000 ms, so stopping is rechecked at least once a second.
            if (running) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        CURLcode result = CURLE_OK;
        int pending = 0;
        // A transfer left because of stopping has no done message, so result stays CURLE_OK.
        while (CURLMsg* msg = curl_multi_info_read(multi, &pending))
            if (msg->msg == CURLMSG_DONE) result = msg->data.result;
        curl_multi_remove_handle(multi, easy);
        {
            std::lock_guard lock(mutex);
            curl_multi_cleanup(multi);
            multi = nullptr;
        }
        curl_easy_cleanup(easy);
        curl_slist_free_all(list);

        // The first matching cause wins: a non-200 status, an overlong line, silence, then a
        // libcurl failure other than onBody's own abort; anything else, such as the server ending
        // the stream, is a plain disconnect. So every end carries an error.
        std::optional<foundation::Error> error;
        if (httpStatus != 0 && httpStatus != 200)
            error = foundation::Error("实时消息服务拒绝连接(" + std::to_string(httpStatus) + ")",
                                      httpStatus, "RealtimeClient", static_cast<int>(httpStatus));
        else if (overlong)
            error = foundation::Error("实时消息过长", -2, "RealtimeClient");
        else if (idle)
            error = foundation::Error("实时消息连接无响应", -3, "RealtimeClient");
        else if (result != CURLE_OK && result != CURLE_WRITE_ERROR)
            error = foundation::Error(curl_easy_strerror(result), result, "RealtimeClient");
        else
            error = foundation::Error("实时消息连接已断开", -1, "RealtimeClient");
        // Set before the report is queued, so a closeWithCallback running before that report is
        // delivered can close at once.
        finished = true;
        const auto g = generation;
        report([g, error](EventStreamRealtimeClient& c) { c.onEnded(g, error); });
    }
};

EventStreamRealtimeClient::EventStreamRealtimeClient() = default;

EventStreamRealtimeClient::~EventStreamRealtimeClient() {
    // Only stops the transfer; the thread keeps its Connection alive, and its queued reports find
    // the client gone through the weak pointer.
    if (connection_) connection_->stop();
}

std::string EventStreamRealtimeClient::signature(const std::string& clientKey,
                                                 const std::string& clientId,
                                                 long long timestampMs) {
    // For timestamp 1234 and client id "u1" this hashes "1234u1" followed by the key and returns
    // "<hex>,1234".
    const auto ts = std::to_string(timestampMs);
    return crypto::md5Hex(ts + clientId + clientKey) + "," + ts;
}

RealtimeClientStatus EventStreamRealtimeClient::status() const {
    return status_;
}

void EventStreamRealtimeClient::setDelegate(std::weak_ptr<RealtimeClientDelegate> delegate) {
    delegate_ = std::move(delegate);
}

void EventStreamRealtimeClient::openWithClientId(const std::string& clientId,
                                                 Completion completion) {
    // Reopening abandons any current transfer and pending reconnect; their later reports carry an
    // old generation and are dropped.
    if (connection_) connection_->stop();
    connection_.reset();
    if (reconnectTimer_) foundation::RunLoop::main().cancel(reconnectTimer_);
    reconnectTimer_ = 0;
    // Whatever was pending ends here: the earlier open failed, the close is done.
    if (auto open = std::exchange(openCompletion_, nullptr))
        foundation::DispatchQueue::main().async(
            [open] { open(false, foundation::Error("实时消息连接已关闭", -1, "RealtimeClient")); });
    // A close still waiting for its transfer is reported done, since that transfer is abandoned
    // here.
    if (auto done = std::exchange(closeCompletion_, nullptr))
        foundation::DispatchQueue::main().async([done] { done(true, std::nullopt); });
    // Bumped before connect, so the new Connection is tagged with the new generation.
    ++generation_;
    clientId_ = clientId;
    // A new open starts from scratch: no Last-Event-ID and a 1-second backoff.
    lastEventId_.clear();
    backoff_ = 1;
    openCompletion_ = std::move(completion);
    status_ = RealtimeClientStatus::Opening;
    connect();
}

void EventStreamRealtimeClient::closeWithCallback(Completion completion) {
    // Bumping the generation drops every queued report of the current transfer except its end,
    // which onEnded matches against closingGeneration_ while Closing.
    ++generation_;
    if (reconnectTimer_) foundation::RunLoop::main().cancel(reconnectTimer_);
    reconnectTimer_ = 0;
    if (idleTimer_) foundation::RunLoop::main().cancel(idleTimer_);
    idleTimer_ = 0;
    // An open still waiting fails, since the close ends it.
    if (auto open = std::exchange(openCompletion_, nullptr))
        foundation::DispatchQueue::main().async(
            [open] { open(false, foundation::Error("实时消息连接已关闭", -1, "RealtimeClient")); });
    // A transfer that has already ended may have reported on a run loop that
    // no longer runs its work; it is closed either way.
    if (!connection_ || connection_->finished) {
        connection_.reset();
        status_ = RealtimeClientStatus::Closed;
        if (completion)
            foundation::DispatchQueue::main().async([completion] { completion(true, {}); });
        return;
    }
    // Closed once the transfer has ended, which reports under this generation.
    status_ = RealtimeClientStatus::Closing;
    closeCompletion_ = std::move(completion);
    closingGeneration_ = connection_->generation;
    connection_->stop();
}

// Creates one Connection for the current generation and client id, installs it as connection_,
// arms the idle watch and starts its thread; callers set status_ themselves.
void EventStreamRealtimeClient::connect() {
    auto connection = std::make_shared<Connection>();
    connection->generation = generation_;
    std::string url = foundation::Settings::shared().string("realtime_stream_url", "");
    // "/stream" becomes "/stream?clientId=…", while "/s?a=1" gets "&clientId=…" appended.
    url += (url.find('?') == std::string::npos ? "?" : "&");
    url += "clientId=" + foundation::percentEncode(clientId_);
    connection->url = url;
    // The signature is made fresh on every connect, reconnects included, so its timestamp is
    // current.
    const auto now = static_cast<long long>(foundation::nowSeconds() * 1000.0);
    connection->headers = {"Accept: text/event-stream", "Cache-Control: no-cache",
                           "X-RT-Id: " + applicationId(),
                           "X-RT-Sign: " + signature(clientKey(), clientId_, now)};
    if (!lastEventId_.empty()) connection->headers.push_back("Last-Event-ID: " + lastEventId_);
    std::weak_ptr<EventStreamRealtimeClient> weak = weak_from_this();
    // Reports hop to the main queue holding only a weak pointer, so a client destroyed meanwhile
    // receives nothing.
    connection->report = [weak](std::function<void(EventStreamRealtimeClient&)> step) {
        foundation::DispatchQueue::main().async([weak, step = std::move(step)] {
            if (auto self = weak.lock()) step(*self);
        });
    };
    // Starting the idle clock at creation makes a server that never sends a byte count as idle
    // too.
    connection->lastActivity = foundation::RunLoop::main().now();
    connection_ = connection;
    const auto idleLimit = foundation::Settings::shared().integer("realtime_idle_seconds", 90);
    // A setting of 0 or less turns the idle watch off.
    if (idleLimit > 0) watchIdle(connection, static_cast<double>(idleLimit));
    std::thread([connection] { connection->run(); }).detach();
}

// Only a connect time-out guards the transfer itself: a connection that dies
// without closing is found by its silence.
void EventStreamRealtimeClient::watchIdle(const std::shared_ptr<Connection>& connection,
                                          double limit) {
    auto& loop = foundation::RunLoop::main();
    if (idleTimer_) loop.cancel(idleTimer_);
    std::weak_ptr<EventStreamRealtimeClient> weak = weak_from_this();
    std::weak_ptr<Connection> watched = connection;
    // Fires at last activity plus the limit; if bytes arrived meanwhile it re-arms instead: with
    // limit 90 and activity at 0 then 50, the check at 90 sees 40 seconds of silence and re-arms
    // for 140.
    idleTimer_ = loop.scheduleAt(connection->lastActivity + limit, [weak, watched, limit] {
        auto self = weak.lock();
        auto connection = watched.lock();
        // A timer for a replaced or ended connection does nothing.
        if (!self || !connection || self->connection_ != connection) return;
        self->idleTimer_ = 0;
        if (foundation::RunLoop::main().now() - connection->lastActivity < limit) {
            self->watchIdle(connection, limit);
            return;
        }
        // idle is set before stop so run reports the silence error rather than a plain disconnect.
        connection->idle = true;
        connection->stop();
    });
}

void EventStreamRealtimeClient::onConnected(std::uint64_t generation) {
    if (generation != generation_) return;
    // Answering is not enough to be healthy: an address that answers and
    // ends at once would be hammered every second.
    streamHealthy_ = false;
    // connectedAt_ lets onEnded treat a stream that stayed up kMaxBackoff seconds as healthy even
    // without a message.
    connectedAt_ = foundation::RunLoop::main().now();
    if (status_ == RealtimeClientStatus::Opening) {
        status_ = RealtimeClientStatus::Opened;
        // Only the first connection of an open answers its completion; a reconnection tells the
        // delegate instead.
        if (auto open = std::exchange(openCompletion_, nullptr)) open(true, std::nullopt);
    } else if (status_ == RealtimeClientStatus::Resuming) {
        status_ = RealtimeClientStatus::Opened;
        if (auto d = delegate_.lock()) d->clientResumed();
    }
}

void EventStreamRealtimeClient::onEvent(std::uint64_t generation, const std::string& type,
                                        const std::string& data) {
    // Events are dropped outside Opened; types other than typed and common reach no delegate
    // method but still mark the stream healthy.
    if (generation != generation_ || status_ != RealtimeClientStatus::Opened) return;
    streamHealthy_ = true;
    auto d = delegate_.lock();
    if (!d) return;
    if (type == "typed")
        d->clientDidReceiveTypedMessage(data);
    else if (type == "common")
        d->clientDidReceiveCommonMessage(data);
}

void EventStreamRealtimeClient::onEnded(std::uint64_t generation,
                                        std::optional<foundation::Error> error) {
    // While Closing, generation_ has moved on, so the end of the transfer being closed is matched
    // against the generation recorded by closeWithCallback.
    const bool closing = status_ == RealtimeClientStatus::Closing;
    if (generation != (closing ? closingGeneration_ : generation_)) return;
    // The transfer is over either way, so connection_ keeps meaning a transfer that has not ended.
    connection_.reset();
    if (idleTimer_) foundation::RunLoop::main().cancel(idleTimer_);
    idleTimer_ = 0;
    switch (status_) {
        case RealtimeClientStatus::Closing:
            status_ = RealtimeClientStatus::Closed;
            if (auto done = std::exchange(closeCompletion_, nullptr)) done(true, std::nullopt);
            return;
        case RealtimeClientStatus::Opening:
            status_ = RealtimeClientStatus::Closed;
            // A first connection that fails ends the open with its error; it is not retried.
            if (auto open = std::exchange(openCompletion_, nullptr)) open(false, error);
            return;
        case RealtimeClientStatus::Opened:
            // Only a healthy stream resets the wait to 1; one that answers and drops at once keeps
            // doubling the wait.
            if (streamHealthy_ || foundation::RunLoop::main().now() - connectedAt_ >= kMaxBackoff)
                backoff_ = 1;
            status_ = RealtimeClientStatus::Paused;
            if (auto d = delegate_.lock()) {
                if (error)
                    d->clientPaused(*error);
                else
                    d->clientPaused();
            }
            scheduleReconnect();
            return;
        // A reconnect that ends before its headers returns to Paused without telling the delegate
        // again and retries after the next, doubled wait.
        case RealtimeClientStatus::Resuming:
            status_ = RealtimeClientStatus::Paused;
            scheduleReconnect();
            return;
        // Other states have nothing to end.
        default:
            return;
    }
}

void EventStreamRealtimeClient::scheduleReconnect() {
    // Uses the current wait and doubles the next, capped at kMaxBackoff: 1, 2, 4, 8, 16, 32, 60,
    // 60 …
    const double delay = backoff_;
    backoff_ = std::min(backoff_ * 2, kMaxBackoff);
    std::weak_ptr<EventStreamRealtimeClient> weak = weak_from_this();
    const auto generation = generation_;
    reconnectTimer_ = foundation::RunLoop::main().scheduleAfter(delay, [weak, generation] {
        auto self = weak.lock();
        // Drops a reconnect scheduled before a later open or close.
        if (!self || self->generation_ != generation) return;
        self->reconnectTimer_ = 0;
        if (self->status_ != RealtimeClientStatus::Paused) return;
        self->status_ = RealtimeClientStatus::Resuming;
        if (auto d = self->delegate_.lock()) d->clientResuming();
        self->connect();
    });
}

}  // namespace kits
