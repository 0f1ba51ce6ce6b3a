/*
 * Runs every HTTP transfer on one background thread that drives a single curl multi handle.
 * startTransfer passes a TransferSpec to the shared Engine, which queues it under a mutex and
 * wakes the thread. On each pass the loop adopts queued transfers, gives each an easy handle,
 * performs, and reports finished ones through complete. Per-transfer state lives in Transfer: the
 * curl callbacks update it through their user pointer, and it owns the easy handle, the header
 * list and the output file. Cancels and idle timeouts are checked on every pass, and onDone runs
 * on the transfer thread with either a response or an error code.
 */
#include "platform/http/CurlEngine.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <strings.h>

#include "platform/http/DnsResolver.h"
#include "platform/http/HttpError.h"

namespace http::detail {

namespace {

using Clock = std::chrono::steady_clock;

// Everything one transfer needs. It is owned by a unique_ptr, first in incoming_ and then in
// active_, so its address stays fixed for the curl callbacks that receive it as user data.
// lastProgress is when headers, body or byte counts last moved, and the idle timeout counts from
// it. lastUp and lastDown start at -1 so that the first progress report counts as a change.
struct Transfer {
    TransferSpec spec;
    std::shared_ptr<Task> task;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    FILE* file = nullptr;
    bool writeFailed = false;
    Response response;
    Clock::time_point lastProgress = Clock::now();
    curl_off_t lastUp = -1;
    curl_off_t lastDown = -1;
    // curl writes its error message here through CURLOPT_ERRORBUFFER, so the buffer must live as
    // long as the easy handle.
    char errorText[CURL_ERROR_SIZE] = {};

    // Releases whatever begin and configure set up; fields left null by an early failure are
    // skipped. finish closes the file and nulls it, so it is not closed twice.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
        if (file) std::fclose(file);
    }
};

// The URL's problem, if it has one that stops the transfer before it starts.
std::optional<long> checkUrl(const std::string& url) {
    // Parses with curl's URL API so that malformed, non-http(s) or hostless URLs, and names under
    // .invalid, fail with a specific error before any connection. If the URL handle can't be
    // created the answer is kErrorUnknown.
    CURLU* u = curl_url();
    if (!u) return kErrorUnknown;
    std::optional<long> problem;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        problem = kErrorBadUrl;
    } else {
        char* scheme = nullptr;
        char* host = nullptr;
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0);
        curl_url_get(u, CURLUPART_HOST, &host, 0);
        // A missing scheme leaves the pointer null; the empty-string fallback then maps to
        // kErrorUnsupportedUrl.
        const std::string s = scheme ? scheme : "";
        if (s != "http" && s != "https") {
            problem = kErrorUnsupportedUrl;
        } else if (!host || !*host) {
            problem = kErrorBadUrl;
        } else if (isUnderInvalid(host)) {
            problem = kErrorCannotFindHost;
        }
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(u);
    return problem;
}

// Turns a curl result into the module's error codes; any code not listed becomes kErrorUnknown. A
// failed connect counts as being offline only when the OS reported the network unreachable or
// down; otherwise the host is the one that could not be reached.
long mapCurlError(CURLcode code, long osErrno) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return kErrorTimedOut;
        case CURLE_COULDNT_RESOLVE_HOST:
            return kErrorCannotFindHost;
        case CURLE_COULDNT_CONNECT:
            return osErrno == ENETUNREACH || osErrno == ENETDOWN ? kErrorNotConnectedToInternet
                                                                 : kErrorCannotConnectToHost;
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return kErrorNetworkConnectionLost;
        case CURLE_URL_MALFORMAT:
            return kErrorBadUrl;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return kErrorUnsupportedUrl;
        case CURLE_TOO_MANY_REDIRECTS:
            return kErrorTooManyRedirects;
        case CURLE_WRITE_ERROR:
            return kErrorCannotWriteToFile;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
            return kErrorSecureConnectionFailed;
        // onProgress is the only callback here that aborts, so this normally means a cancel;
        // finish downgrades it when the task is not cancelled.
        case CURLE_ABORTED_BY_CALLBACK:
            return kErrorCancelled;
        default:
            return kErrorUnknown;
    }
}

class Engine {
  public:
    static Engine& shared() {
        // Leaked: transfers may still be finishing while statics are destroyed.
        static Engine* engine = new Engine();
        // The first call builds the engine, which starts the transfer thread.
        return *engine;
    }

    // Builds the Transfer on the caller's thread and only queues it; begin runs later on the
    // transfer thread. The lambda handed to Task wakes the loop whenever it is invoked, so the
    // loop can re-check transfers without waiting out its poll.
    std::shared_ptr<Task> start(TransferSpec spec) {
        auto transfer = std::make_unique<Transfer>();
        transfer->spec = std::move(spec);
        transfer->task = std::make_shared<Task>([this] { wake(); });
        auto task = transfer->task;
        {
            std::lock_guard lock(mutex_);
            incoming_.push_back(std::move(transfer));
        }
        wake();
        return task;
    }

    // curl_multi_wakeup makes a pending or the next curl_multi_poll return at once, and it may be
    // called from any thread.
    void wake() { curl_multi_wakeup(multi_); }

  private:
    Engine() {
        // curl_global_init must come before any other curl call, so it runs before the multi
        // handle and the thread that uses it exist.
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi_ = curl_multi_init();
        thread_ = std::thread([this] { loop(); });
        // Registered after curl's own clean-up, so it runs first at exit.
        std::atexit([] { shared().shutDown(); });
    }

    // Sets the flag under the same lock loop reads it with, then wakes the poll so the loop sees
    // the flag without waiting, and waits for the thread to end.
    void shutDown() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake();
        if (thread_.joinable()) thread_.join();
    }

    // Each pass takes the queued transfers in one swap so the lock isn't held while they start,
    // lets curl work, finishes completed handles, ends cancelled or idle ones, then sleeps in
    // curl_multi_poll until curl, a wake or the nearest idle deadline needs attention.
    void loop() {
        for (;;) {
            std::deque<std::unique_ptr<Transfer>> added;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) break;
                added.swap(incoming_);
            }
            for (auto& t : added) begin(std::move(t));

            int running = 0;
            curl_multi_perform(multi_, &running);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
                // Other message kinds carry nothing to act on.
                if (msg->msg != CURLMSG_DONE) continue;
                finish(msg->easy_handle, msg->data.result);
            }
            checkCancelsAndTimeouts();

            curl_multi_poll(multi_, nullptr, 0, pollMilliseconds(), nullptr);
        }
        // On stop, the remaining transfers are detached from the multi handle and destroyed, and
        // ~Transfer cleans up their easy handles.
        for (auto& [easy, t] : active_) curl_multi_remove_handle(multi_, easy);
        active_.clear();
    }

    // The wait never exceeds curl's own timeout or 1000 ms, and never goes past the earliest idle
    // deadline. Example: curl asks for 250 ms and a 2 s timeout last saw progress 1.9 s ago; 100
    // ms are left, so the wait becomes min(250, 101) = 101. The +1 makes the wake land at or after
    // the deadline so checkCancelsAndTimeouts sees it as expired. A deadline already past gives 0.
    int pollMilliseconds() {
        long curlWait = -1;
        curl_multi_timeout(multi_, &curlWait);
        // curl reports -1 when it has no timeout of its own pending.
        long wait = curlWait < 0 ? 1000 : std::min(curlWait, 1000L);
        const auto now = Clock::now();
        for (auto& [easy, t] : active_) {
            if (t->spec.timeout <= 0) continue;
            auto deadline = t->lastProgress + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(t->spec.timeout));
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
            wait = std::min(wait, std::max(0L, static_cast<long>(left) + 1));
        }
        return static_cast<int>(wait);
    }

    void begin(std::unique_ptr<Transfer> t) {
        // Any failure before the handle is added completes the transfer at once, and the Transfer
        // is destroyed on return. The URL is checked before the file is opened, so a bad URL never
        // creates or truncates the target file.
        if (t->task->isCancelled()) return complete(*t, kErrorCancelled);
        if (auto problem = checkUrl(t->spec.url)) return complete(*t, *problem);
        if (t->spec.file) {
            t->file = std::fopen(t->spec.file->c_str(), "wb");
            if (!t->file) return complete(*t, kErrorCannotCreateFile);
        }
        CURL* e = curl_easy_init();
        if (!e) return complete(*t, kErrorUnknown);
        t->easy = e;
        configure(*t);
        // The idle timeout counts from the real start, not from when the transfer was queued.
        t->lastProgress = Clock::now();
        curl_multi_add_handle(multi_, e);
        // Keyed by easy handle because curl's completion messages name transfers by it.
        active_.emplace(e, std::move(t));
    }

    // Every pointer given to curl here (error buffer, body, header list, the Transfer itself)
    // belongs to the Transfer or to a static, so it stays valid while the handle lives.
    void configure(Transfer& t) {
        CURL* e = t.easy;
        const auto& s = t.spec;
        curl_easy_setopt(e, CURLOPT_URL, s.url.c_str());
        // Stops curl from using signals for its timeouts, which matters because it runs off the
        // main thread.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 16L);
        // Loopback never goes through a proxy from the environment.
        curl_easy_setopt(e, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
        if (s.connectTimeout > 0)
            curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                             static_cast<long>(s.connectTimeout * 1000));
        switch (s.method) {
            case Method::Get:
                curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
                break;
            case Method::Post:
                curl_easy_setopt(e, CURLOPT_POST, 1L);
                break;
            case Method::Put:
                // PUT goes out as a POST with the method renamed, so its body takes the same
                // POSTFIELDS path.
                curl_easy_setopt(e, CURLOPT_POST, 1L);
                curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
                break;
        }
        if (s.method != Method::Get) {
            // A POST or PUT without a body still sends an explicit body of length 0.
            const std::string& body = s.body ? *s.body : kNoBody;
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, body.data());
        }
        bool hasContentType = false;
        for (const auto& [name, value] : s.headers) {
            // Header names compare case-insensitively, as HTTP treats them.
            if (strcasecmp(name.c_str(), "Content-Type") == 0) hasContentType = true;
            t.headerList = curl_slist_append(t.headerList, (name + ": " + value).c_str());
        }
        // curl would otherwise add a form content type and a 100-continue wait.
        if (!hasContentType) t.headerList = curl_slist_append(t.headerList, "Content-Type:");
        t.headerList = curl_slist_append(t.headerList, "Expect:");
        // The list must outlive the handle; ~Transfer frees it only after curl_easy_cleanup.
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);

        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Engine::onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Engine::onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        // Progress callbacks are off by default. Turning them on is what lets onProgress cancel
        // transfers and keep lastProgress current.
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Engine::onProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
    }

    // Called once per header line, terminator included, and any header counts as activity. Lines
    // without a colon, such as the blank line that ends a block, are skipped. The value loses its
    // leading spaces and tabs; only CR and LF are stripped from the end. Example: "Content-Type:
    // text/json\r\n" becomes ("Content-Type", "text/json").
    static size_t onHeader(char* data, size_t size, size_t count, void* user) {
        auto& t = *static_cast<Transfer*>(user);
        const size_t n = size * count;
        t.lastProgress = Clock::now();
        std::string line(data, n);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.rfind("HTTP/", 0) == 0) {
            // A new status line (after a redirect or a 100): start over.
            t.response.headers.clear();
            return n;
        }
        auto colon = line.find(':');
        if (colon == std::string::npos) return n;
        std::string value = line.substr(colon + 1);
        const auto first = value.find_first_not_of(" \t");
        value = first == std::string::npos ? "" : value.substr(first);
        t.response.headers.emplace_back(line.substr(0, colon), std::move(value));
        return n;
    }

    // Returning fewer bytes than given makes curl abort with CURLE_WRITE_ERROR; writeFailed lets
    // finish report that as a file error. Without a file, the body is collected in memory.
    static size_t onBody(char* data, size_t size, size_t count, void* user) {
        auto& t = *static_cast<Transfer*>(user);
        const size_t n = size * count;
        t.lastProgress = Clock::now();
        if (t.file) {
            if (std::fwrite(data, 1, n, t.file) != n) {
                t.writeFailed = true;
                return 0;
            }
        } else {
            t.response.body.append(data, n);
        }
        return n;
    }

    // A nonzero return aborts with CURLE_ABORTED_BY_CALLBACK, which is how a cancel reaches a
    // transfer already in flight. Only a change in the counts counts as activity, and the first
    // report of 0 after the -1 start does not, so a stalled transfer keeps aging toward its
    // timeout. Totals of 0 or less are unknown and passed on as -1.
    static int onProgress(void* user, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal,
                          curl_off_t upNow) {
        auto& t = *static_cast<Transfer*>(user);
        if (t.task->isCancelled()) return 1;
        if (upNow != t.lastUp) {
            if (t.lastUp >= 0 || upNow > 0) t.lastProgress = Clock::now();
            t.lastUp = upNow;
            if (t.spec.onUpload && (upNow > 0 || upTotal > 0))
                t.spec.onUpload(upNow, upTotal > 0 ? upTotal : -1);
        }
        if (downNow != t.lastDown) {
            if (t.lastDown >= 0 || downNow > 0) t.lastProgress = Clock::now();
            t.lastDown = downNow;
            if (t.spec.onDownload && downNow > 0)
                t.spec.onDownload(downNow, downTotal > 0 ? downTotal : -1);
        }
        return 0;
    }

    // Collects first and removes afterwards, because erasing from active_ while iterating it would
    // break the loop. The timeout is idle time since the last header, body or count change, not
    // total duration. When a transfer is both cancelled and idle, the cancel wins.
    void checkCancelsAndTimeouts() {
        const auto now = Clock::now();
        std::vector<std::pair<CURL*, long>> ended;
        for (auto& [easy, t] : active_) {
            if (t->task->isCancelled()) {
                ended.emplace_back(easy, kErrorCancelled);
            } else if (t->spec.timeout > 0 &&
                       now - t->lastProgress >= std::chrono::duration<double>(t->spec.timeout)) {
                ended.emplace_back(easy, kErrorTimedOut);
            }
        }
        for (auto [easy, code] : ended) {
            auto it = active_.find(easy);
            auto t = std::move(it->second);
            active_.erase(it);
            // Detached before complete runs, so curl no longer drives a handle whose Transfer dies
            // at the end of this iteration.
            curl_multi_remove_handle(multi_, easy);
            complete(*t, code);
        }
    }

    // Handles not in active_ are ignored. The file is closed here so that a failed close also
    // counts as a write failure. Success needs both CURLE_OK and no write failure. The HTTP status
    // is recorded but never makes an error here, even 404 or 500; callers judge it.
    void finish(CURL* easy, CURLcode code) {
        auto it = active_.find(easy);
        if (it == active_.end()) return;
        auto t = std::move(it->second);
        active_.erase(it);
        curl_multi_remove_handle(multi_, easy);
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        t->response.status = static_cast<int>(status);
        if (t->file) {
            if (std::fclose(t->file) != 0) t->writeFailed = true;
            t->file = nullptr;
        }
        if (code == CURLE_OK && !t->writeFailed) return complete(*t, 0);
        long osErrno = 0;
        curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
        long mapped = t->writeFailed ? kErrorCannotWriteToFile : mapCurlError(code, osErrno);
        // An abort that no cancel caused is not reported as a cancel.
        if (code == CURLE_ABORTED_BY_CALLBACK && !t->task->isCancelled()) mapped = kErrorUnknown;
        complete(*t, mapped);
    }

    // code 0: a response arrived.
    static void complete(Transfer& t, long code) {
        // The response moves out into the result. A nonzero code becomes an error that carries the
        // status. onDone is reset after the call, so whatever it captured is released here on the
        // transfer thread even if the Transfer lives on.
        Result result;
        result.response = std::move(t.response);
        if (code != 0) result.error = makeError(code, result.response.status);
        if (t.spec.onDone) t.spec.onDone(std::move(result));
        t.spec.onDone = nullptr;
    }

    // The body for a POST or PUT that has none. It is static so the pointer curl keeps stays
    // valid.
    static inline const std::string kNoBody;

    // Used only on the transfer thread, apart from curl_multi_wakeup, which curl allows from any
    // thread.
    CURLM* multi_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    // Hands transfers from start to loop; mutex_ guards it together with stopping_.
    std::deque<std::unique_ptr<Transfer>> incoming_;
    bool stopping_ = false;
    // Only the transfer thread touches these.
    std::map<CURL*, std::unique_ptr<Transfer>> active_;
};

}  // namespace

std::shared_ptr<Task> startTransfer(TransferSpec spec) {
    // The first call creates the engine and its thread.
    return Engine::shared().start(std::move(spec));
}

}  // namespace http::detail
