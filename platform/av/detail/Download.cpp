/*
 * Fetches a URL on a detached thread into an unnamed temporary file and lets readers take bytes
 * while it grows. The shared State holds the file, byte counts, outcome and cancel flag under one
 * mutex, with a condition variable signalled on each arrival, the end and cancel. Download handles
 * and the thread share that State, and a process-wide registry of weak pointers lets find return
 * the live download for a URL. read waits on the condition until bytes at its offset exist, unless
 * the thread holds an Impatience, when it returns kStarved and records the miss for takeStarved.
 */
#include "platform/av/detail/Download.h"

#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "platform/av/MediaError.h"
#include "platform/av/detail/FFmpeg.h"

namespace av::detail {

struct Download::State {
    mutable std::mutex mutex;
    mutable std::condition_variable arrived;
    // tmpfile can return null; run then finishes at once with a write error.
    std::FILE* file = std::tmpfile();
    std::int64_t received = 0;
    std::int64_t total = -1;
    // Set only on success; a failure sets error instead, so the two are never both set.
    bool finished = false;
    std::optional<foundation::Error> error;
    std::atomic<bool> cancelled{false};

    ~State() {
        if (file) std::fclose(file);
    }
};

namespace {

std::mutex registryMutex;
// Maps each URL to its latest download; a new start for the same URL replaces the entry.
std::map<std::string, std::weak_ptr<Download>>& registry() {
    static std::map<std::string, std::weak_ptr<Download>> map;
    return map;
}

// Per-thread count of live Impatience guards, and whether an impatient read on this thread missed
// bytes.
thread_local int impatience = 0;
thread_local bool starved = false;

// A nonzero return makes FFmpeg abort blocking I/O, so cancel also breaks a stalled connect or
// read.
int cancelledCallback(void* opaque) {
    return static_cast<std::atomic<bool>*>(opaque)->load() ? 1 : 0;
}

}  // namespace

Download::Download(std::string url) : url_(std::move(url)), state_(std::make_shared<State>()) {}

// The entry is erased only if expired, so a newer download registered for the same URL is kept.
Download::~Download() {
    cancel();
    std::lock_guard lock(registryMutex);
    auto it = registry().find(url_);
    if (it != registry().end() && it->second.expired()) registry().erase(it);
}

std::shared_ptr<Download> Download::start(const std::string& url, Progress progress) {
    auto download = std::shared_ptr<Download>(new Download(url));
    {
        std::lock_guard lock(registryMutex);
        registry()[url] = download;
    }
    // The thread holds the state, not the download: dropping the last
    // reference cancels it and the thread ends by itself.
    std::thread(run, download->state_, url, std::move(progress)).detach();
    return download;
}

std::shared_ptr<Download> Download::find(const std::string& url) {
    std::lock_guard lock(registryMutex);
    auto it = registry().find(url);
    return it == registry().end() ? nullptr : it->second.lock();
}

void Download::run(std::shared_ptr<State> state, std::string url, Progress progress) {
    // Every exit path goes through this: it publishes the outcome, wakes readers and calls
    // progress once unless cancelled.
    auto finish = [&](std::optional<foundation::Error> error) {
        {
            std::lock_guard lock(state->mutex);
            state->finished = !error;
            state->error = std::move(error);
        }
        state->arrived.notify_all();
        if (progress && !state->cancelled) progress();
    };
    if (!state->file) return finish(mediaError(kMediaErrorWrite, "No temporary file for " + url));
    quietLogs();
    AVIOInterruptCB cb{cancelledCallback, &state->cancelled};
    AVDictionary* opts = nullptr;
    // A read or connect that stalls 20 s fails.
    av_dict_set(&opts, "rw_timeout", "20000000", 0);  // microseconds
    AVIOContext* pb = nullptr;
    int rc = avio_open2(&pb, ffmpegUrl(url).c_str(), AVIO_FLAG_READ, &cb, &opts);
    av_dict_free(&opts);
    if (rc < 0)
        return finish(mediaError(kMediaErrorNetwork, "Cannot open " + url + ": " + errorText(rc)));
    {
        std::lock_guard lock(state->mutex);
        // avio_size is zero or negative when the length is unknown; both are stored as -1.
        const std::int64_t size = avio_size(pb);
        state->total = size > 0 ? size : -1;
    }
    std::vector<std::uint8_t> buf(64 * 1024);
    std::optional<foundation::Error> error;
    while (!state->cancelled) {
        // Takes whatever is available up to 64 KiB instead of waiting for a full buffer.
        const int n = avio_read_partial(pb, buf.data(), int(buf.size()));
        if (n == AVERROR_EOF || n == 0) break;
        if (n < 0) {
            error = mediaError(kMediaErrorNetwork, "Download of " + url + ": " + errorText(n));
            break;
        }
        {
            std::lock_guard lock(state->mutex);
            // received grows only after the bytes are written, so read never serves bytes that are
            // not yet in the file.
            if (::pwrite(fileno(state->file), buf.data(), size_t(n), state->received) != n) {
                error = mediaError(kMediaErrorWrite, "Cannot keep the download of " + url);
                break;
            }
            state->received += n;
        }
        state->arrived.notify_all();
        if (progress) progress();
    }
    avio_closep(&pb);
    // Cancellation replaces any other error, so callers see why the transfer ended.
    if (state->cancelled) error = mediaError(kMediaErrorCancelled, "Download cancelled: " + url);
    finish(std::move(error));
}

std::int64_t Download::received() const {
    std::lock_guard lock(state_->mutex);
    return state_->received;
}

std::int64_t Download::total() const {
    std::lock_guard lock(state_->mutex);
    // Once finished, the total is what arrived, which also fills in a length the server did not
    // give.
    return state_->finished ? state_->received : state_->total;
}

bool Download::finished() const {
    std::lock_guard lock(state_->mutex);
    return state_->finished;
}

std::optional<foundation::Error> Download::error() const {
    std::lock_guard lock(state_->mutex);
    return state_->error;
}

void Download::cancel() {
    state_->cancelled = true;
    state_->arrived.notify_all();
}

Download::Impatience::Impatience() {
    ++impatience;
}

Download::Impatience::~Impatience() {
    --impatience;
}

bool Download::takeStarved() {
    return std::exchange(starved, false);
}

long Download::read(std::int64_t pos, std::uint8_t* buf, long size,
                    const std::atomic<bool>* interrupt) const {
    // Available bytes are checked before error and cancel, so bytes already received are still
    // served after a failure; reads past the data of a finished download return 0.
    std::unique_lock lock(state_->mutex);
    for (;;) {
        if (interrupt && *interrupt) return -1;
        if (pos < state_->received) break;
        if (state_->finished) return 0;
        if (state_->error || state_->cancelled) return -1;
        if (impatience > 0) {
            starved = true;
            return kStarved;
        }
        // Wakes now and then to see the interrupt flag.
        state_->arrived.wait_for(lock, std::chrono::milliseconds(50));
    }
    // Serves at most what has arrived: 64 KiB asked at offset 1000 with 1500 received yields 500
    // bytes.
    const long n = long(std::min<std::int64_t>(size, state_->received - pos));
    const ssize_t got = ::pread(fileno(state_->file), buf, size_t(n), pos);
    return got < 0 ? -1 : long(got);
}

}  // namespace av::detail
