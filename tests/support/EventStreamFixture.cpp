#include "tests/support/EventStreamFixture.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/crypto/Base64.h"
#include "platform/crypto/Digest.h"
#include "platform/foundation/Date.h"

namespace zvtest {

namespace {

// One accepted connection; the test thread and the serving thread share it, always under
// State::mutex.
struct Stream {
    std::string clientId;
    // Whole event chunks waiting to be written; serve takes them all at once, so the network write
    // happens outside the lock.
    std::deque<std::string> outbox;
    // Makes serve break out at its next wake-up, and chunks still queued are never written.
    bool dropped = false;
    // While set, serve neither takes the outbox nor writes comments, so queued chunks pile up.
    bool stalled = false;
};

}  // namespace

struct FixtureEventStream::State {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<std::shared_ptr<Stream>> open;
    // Counts every stream ever accepted; unlike open, it never goes down.
    std::size_t accepted = 0;
    bool ended = false;
    // Zero means accept; checked before plainJson and the signature.
    int refuseStatus = 0;
    std::string plainJson;
    std::string applicationId;
    std::string clientKey;

    bool signatureValid(const FixtureRequest& r) const {
        // With no application id set, every request passes, including one with no headers.
        if (applicationId.empty()) return true;
        if (r.header("X-RT-Id") != applicationId) return false;
        const std::string sign = r.header("X-RT-Sign");
        const auto comma = sign.find(',');
        if (comma == std::string::npos) return false;
        const std::string ts = sign.substr(comma + 1);
        const auto clientId = r.queryItems.find("clientId");
        if (clientId == r.queryItems.end()) return false;
        // Takes the hash of timestamp, client id and key joined with no separator, and compares it
        // as text before the timestamp is even parsed.
        if (sign.substr(0, comma) != crypto::md5Hex(ts + clientId->second + clientKey))
            return false;
        long long when = 0;
        try {
            when = std::stoll(ts);
        } catch (...) {
            return false;
        }
        // The timestamp is in milliseconds and may be early or late. For example, ts 1000 against
        // a clock of 301000 differs by exactly 300000 and passes; 301001 fails.
        return std::llabs(foundation::nowMilliseconds() - when) <= kSignatureLifetimeMs;
    }

    // Serves one stream until it is dropped, the state ends or the client goes.
    void serve(const std::shared_ptr<Stream>& stream,
               const std::function<bool(const std::string&)>& write) {
        // The opening comment line is the first write, so a client that is already gone ends the
        // stream before it is ever polled.
        if (!write(": connected\n\n")) return finish(stream);
        int idle = 0;
        bool stalled = false;
        while (true) {
            std::deque<std::string> out;
            {
                std::unique_lock lock(mutex);
                // Wakes at least every 20 ms even with nothing to do, so the loop can poll the
                // server through the empty write.
                changed.wait_for(lock, std::chrono::milliseconds(20), [&] {
                    return ended || stream->dropped || !stream->outbox.empty();
                });
                if (ended || stream->dropped) break;
                stalled = stream->stalled;
                // Swapping empties the outbox under the lock; sendRaw may then queue more while
                // these chunks are written.
                if (!stalled) out.swap(stream->outbox);
            }
            bool ok = true;
            for (const auto& chunk : out) ok = ok && write(chunk);
            // A comment now and then finds a client that went away; the empty
            // write only asks whether the server is stopping.
            if (out.empty()) ok = write(!stalled && ++idle % 25 == 0 ? ":\n" : "");
            if (!ok) break;
        }
        // Reached on drop, on the end of the fixture or on a failed write; it is the only place a
        // served stream leaves open.
        finish(stream);
    }

    void finish(const std::shared_ptr<Stream>& stream) {
        std::lock_guard lock(mutex);
        std::erase(open, stream);
        // Wakes waitForNoneOpen.
        changed.notify_all();
    }
};

FixtureEventStream::FixtureEventStream(FixtureServer& server, std::string path)
    : state_(std::make_shared<State>()), url_(server.url(path)) {
    std::weak_ptr<State> weak = state_;
    // Registered as a prefix, so deeper paths reach it too; the query string is not part of the
    // match.
    server.handle("GET", path, [weak](const FixtureRequest& r) {
        auto state = weak.lock();
        // The fixture is destroyed but the server still runs this handler.
        if (!state) return FixtureReply::text("gone", "text/plain", 404);
        std::shared_ptr<Stream> stream;
        {
            std::lock_guard lock(state->mutex);
            if (state->refuseStatus)
                return FixtureReply::text("refused", "text/plain", state->refuseStatus);
            if (!state->plainJson.empty()) return FixtureReply::json(state->plainJson);
            if (!state->signatureValid(r))
                return FixtureReply::text("bad signature", "text/plain", 401);
            stream = std::make_shared<Stream>();
            auto it = r.queryItems.find("clientId");
            if (it != r.queryItems.end()) stream->clientId = it->second;
            // Joins open before the reply is returned, so a send made right after waitForAccepted
            // already finds it.
            state->open.push_back(stream);
            ++state->accepted;
            state->changed.notify_all();
        }
        FixtureReply reply;
        reply.contentType = "text/event-stream";
        // The stream keeps the State alive only while serve runs; if the fixture is already gone
        // it ends with nothing written.
        reply.stream = [weak, stream](const std::function<bool(const std::string&)>& write) {
            if (auto state = weak.lock()) state->serve(stream, write);
        };
        return reply;
    });
}

FixtureEventStream::~FixtureEventStream() {
    std::lock_guard lock(state_->mutex);
    // Every serve loop breaks at its next wake-up and removes its stream.
    state_->ended = true;
    state_->changed.notify_all();
}

std::string FixtureEventStream::url() const {
    return url_;
}

void FixtureEventStream::requireSignature(std::string applicationId, std::string clientKey) {
    std::lock_guard lock(state_->mutex);
    state_->applicationId = std::move(applicationId);
    state_->clientKey = std::move(clientKey);
}

void FixtureEventStream::refuseWith(int status) {
    std::lock_guard lock(state_->mutex);
    state_->refuseStatus = status;
}

void FixtureEventStream::answerPlainJson(std::string body) {
    std::lock_guard lock(state_->mutex);
    state_->plainJson = std::move(body);
}

std::size_t FixtureEventStream::send(const std::string& clientId, const std::string& data,
                                     const std::string& event) {
    // "a\nb" with the default event gives "event: common\ndata: a\ndata: b\n\n". Empty data still
    // gives one "data: " line.
    std::string chunk = "event: " + event + "\n";
    std::size_t start = 0;
    while (true) {
        const auto nl = data.find('\n', start);
        // On the last piece nl is npos, and the substr length overflows to take the rest.
        chunk += "data: " + data.substr(start, nl - start) + "\n";
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    chunk += "\n";
    return sendRaw(clientId, chunk);
}

std::size_t FixtureEventStream::sendPayload(const std::string& clientId,
                                            const nlohmann::json& elements,
                                            const std::string& trailer) {
    std::string text = crypto::base64Encode(elements.dump());
    // The trailer becomes a second data line after the Base64 line.
    if (!trailer.empty()) text += "\n" + trailer;
    return send(clientId, text);
}

std::size_t FixtureEventStream::sendRaw(const std::string& clientId, const std::string& bytes) {
    std::lock_guard lock(state_->mutex);
    std::size_t count = 0;
    for (const auto& stream : state_->open) {
        // Stalled streams still get the chunk and count; it waits in their outbox.
        if (stream->clientId != clientId || stream->dropped) continue;
        stream->outbox.push_back(bytes);
        ++count;
    }
    state_->changed.notify_all();
    return count;
}

void FixtureEventStream::stallAll() {
    std::lock_guard lock(state_->mutex);
    // Only streams open now; a stream accepted later starts unstalled.
    for (const auto& stream : state_->open) stream->stalled = true;
    state_->changed.notify_all();
}

void FixtureEventStream::dropAll() {
    std::lock_guard lock(state_->mutex);
    for (const auto& stream : state_->open) stream->dropped = true;
    state_->changed.notify_all();
}

std::size_t FixtureEventStream::openCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->open.size();
}

std::size_t FixtureEventStream::acceptedCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->accepted;
}

bool FixtureEventStream::waitForAccepted(std::size_t count, double seconds) const {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
        // Both must hold, so a stream that was accepted and already closed does not satisfy the
        // wait.
        return state_->accepted >= count && !state_->open.empty();
    });
}

bool FixtureEventStream::waitForNoneOpen(double seconds) const {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, std::chrono::duration<double>(seconds),
                                    [&] { return state_->open.empty(); });
}

}  // namespace zvtest
