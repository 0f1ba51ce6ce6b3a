/*
 * Runs a scriptable HTTP server on a loopback port for tests. Each request is copied into a
 * FixtureRequest and recorded. A reply is then picked from one-time replies, standing replies, the
 * built-in HTTP-DNS endpoint and prefix handlers, in that order. The FixtureReply can delay, stall
 * until released, stream chunks, cut the body short or stop after some bytes. All scripts,
 * recorded requests, the release counter and the DNS table live in one State behind one mutex. Its
 * condition variable is notified on each new request, on release and on stop, which drives both
 * the test-side waits and the paused handlers.
 */
#include "tests/support/FixtureServer.h"

#include <httplib.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/crypto/Digest.h"

namespace zvtest {

namespace {

// Compares names case-insensitively, and only when the lengths are equal; "content-type" matches
// "Content-Type".
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes URL form encoding: "+" becomes a space and "%41" becomes "A". A "%" that is not followed
// by two hex digits is kept as it is, so "%zz" stays "%zz".
std::string formDecode(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out.push_back(' ');
        } else if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 &&
                   hexValue(s[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2])));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

std::map<std::string, std::string> parseForm(std::string_view s) {
    std::map<std::string, std::string> out;
    while (!s.empty()) {
        const auto amp = s.find('&');
        std::string_view pair = s.substr(0, amp);
        // The last pair has no "&"; the view is emptied so the loop ends.
        s = amp == std::string_view::npos ? std::string_view{} : s.substr(amp + 1);
        // Empty pairs such as the gap in "a=1&&b=2" are skipped.
        if (pair.empty()) continue;
        const auto eq = pair.find('=');
        // A key with no "=" maps to an empty value. A repeated key keeps its last value, so
        // "a=1&a=2" gives a=2.
        out[formDecode(pair.substr(0, eq))] =
            eq == std::string_view::npos ? std::string{} : formDecode(pair.substr(eq + 1));
    }
    return out;
}

struct DnsEntry {
    std::vector<std::string> ips;
    // Applied when setDnsAnswer is not given a ttl; a host with no entry is answered with ttl 0.
    int ttl = 60;
};

}  // namespace

FixtureReply FixtureReply::json(std::string body, int status) {
    FixtureReply r;
    r.body = std::move(body);
    r.status = status;
    return r;
}

FixtureReply FixtureReply::text(std::string body, std::string contentType, int status) {
    FixtureReply r;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    r.status = status;
    return r;
}

std::string FixtureRequest::header(std::string_view name) const {
    // Returns the first match and an empty string when there is none; use hasHeader to tell a
    // missing header from an empty one.
    for (const auto& [key, value] : headers)
        if (sameName(key, name)) return value;
    return {};
}

bool FixtureRequest::hasHeader(std::string_view name) const {
    for (const auto& h : headers)
        if (sameName(h.first, name)) return true;
    return false;
}

struct FixtureServer::State {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    bool stopping = false;
    // A release generation: each releaseStalled adds one, and a paused request resumes once this
    // differs from the value it started with.
    std::uint64_t releases = 0;

    std::map<std::pair<std::string, std::string>, FixtureReply> standing;
    // Per method and path, a queue used first in, first out; an empty queue falls through to
    // standing replies.
    std::map<std::pair<std::string, std::string>, std::deque<FixtureReply>> oneTime;
    // Kept in the order they were added; lookup picks the longest matching prefix.
    std::vector<std::tuple<std::string, std::string, Handler>> prefixes;
    std::vector<FixtureRequest> recorded;

    // The HTTP-DNS endpoint answers on "/<account>/d", here "/100/d" until setDnsAccount.
    std::string dnsAccount = "100";
    std::string dnsKey;
    std::map<std::string, DnsEntry> dns;

    // Waits until released or stopping (false), or until seconds pass (true).
    // A release counts from `since` (the moment the request was recorded), so
    // a test that releases as soon as it sees the request never misses it.
    bool pause(std::optional<double> seconds, std::optional<std::uint64_t> since = std::nullopt) {
        std::unique_lock lock(mutex);
        // With no since, a release that came earlier does not count; only later ones end the wait.
        const auto generation = since.value_or(releases);
        auto done = [&] { return stopping || releases != generation; };
        if (seconds) {
            changed.wait_for(lock, std::chrono::duration<double>(*seconds), done);
            // Gives false only when stopping; a timeout and a release both give true.
            return !stopping;
        }
        changed.wait(lock, done);
        return !stopping;
    }

    // The copying and parsing happen before the lock is taken; only the generation snapshot and
    // the append happen under it.
    FixtureRequest record(const httplib::Request& req, std::uint64_t& generation) {
        FixtureRequest r;
        r.method = req.method;
        r.path = req.path;
        r.target = req.target;
        const auto q = req.target.find('?');
        if (q != std::string::npos) r.query = req.target.substr(q + 1);
        for (const auto& [k, v] : req.headers) r.headers.emplace_back(k, v);
        r.queryItems = parseForm(r.query);
        r.body = req.body;
        // Only a body sent as form-urlencoded, including one with a charset suffix, is parsed into
        // form.
        if (r.header("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0)
            r.form = parseForm(r.body);
        std::lock_guard lock(mutex);
        // Taken in the same lock as the append, so a release made after a test sees this request
        // always frees it.
        generation = releases;
        recorded.push_back(r);
        // Wakes waitForRequests.
        changed.notify_all();
        return r;
    }

    std::optional<FixtureReply> dnsReply(const FixtureRequest& r) {
        std::lock_guard lock(mutex);
        if (r.method != "GET" || r.path != "/" + dnsAccount + "/d") return std::nullopt;
        const auto item = [&](const char* k) {
            auto it = r.queryItems.find(k);
            return it == r.queryItems.end() ? std::string{} : it->second;
        };
        const std::string host = item("host");
        // Only checked when a key is set. The expected value is the MD5 hex of "host-key-t", built
        // from the host and t query items.
        if (!dnsKey.empty() && item("s") != crypto::md5Hex(host + "-" + dnsKey + "-" + item("t")))
            return FixtureReply::json(R"({"code":"InvalidSignature"})", 403);
        nlohmann::json answer = {{"host", host}, {"ips", nlohmann::json::array()}, {"ttl", 0}};
        if (auto it = dns.find(host); it != dns.end()) {
            answer["ips"] = it->second.ips;
            answer["ttl"] = it->second.ttl;
        }
        return FixtureReply::json(answer.dump());
    }

    // Scripted replies first, then the HTTP-DNS endpoint, then prefix handlers.
    FixtureReply lookup(const FixtureRequest& r) {
        {
            std::lock_guard lock(mutex);
            // The exact method is tried before "*", and for each, a one-time reply before a
            // standing one. A GET with a standing GET reply and a one-time "*" reply gets the
            // standing GET reply.
            for (const std::string& method : {r.method, std::string("*")}) {
                const auto key = std::make_pair(method, r.path);
                if (auto it = oneTime.find(key); it != oneTime.end() && !it->second.empty()) {
                    FixtureReply reply = std::move(it->second.front());
                    it->second.pop_front();
                    return reply;
                }
                // Returned as a copy, so a standing reply serves every request until off.
                if (auto it = standing.find(key); it != standing.end()) return it->second;
            }
        }
        // Scripted replies on the DNS path override the built-in answer.
        if (auto reply = dnsReply(r)) return *reply;
        Handler handler;
        {
            std::lock_guard lock(mutex);
            std::size_t best = 0;
            for (const auto& [method, prefix, h] : prefixes) {
                if ((method == r.method || method == "*") && r.path.rfind(prefix, 0) == 0 &&
                    prefix.size() >= best) {
                    best = prefix.size();
                    handler = h;
                }
            }
        }
        // Called without the lock, so a handler may call back into the server, as the event stream
        // handler does.
        if (handler) return handler(r);
        return FixtureReply::text("no fixture for " + r.method + " " + r.path, "text/plain", 404);
    }

    void serve(const httplib::Request& req, httplib::Response& res) {
        std::uint64_t generation = 0;
        const FixtureRequest r = record(req, generation);
        FixtureReply reply = lookup(r);
        // A release also ends the delay early, and then the reply is sent at once. On stop the
        // handler returns and sends nothing it was scripted to.
        if (reply.delay > 0 && !pause(reply.delay)) return;
        // Uses the generation from record, so a release made between recording and this line still
        // frees the request.
        if (reply.stall && !pause(std::nullopt, generation)) return;
        res.status = reply.status;
        for (const auto& [k, v] : reply.headers) res.set_header(k, v);
        if (reply.stream) {
            auto stream = std::move(reply.stream);
            res.set_chunked_content_provider(
                reply.contentType, [this, stream](size_t, httplib::DataSink& sink) {
                    // Each write from the stream first checks stopping. An empty chunk writes
                    // nothing but reports whether the connection can still take data.
                    stream([&](const std::string& data) {
                        {
                            std::lock_guard lock(mutex);
                            if (stopping) return false;
                        }
                        if (!sink.is_writable()) return false;
                        return data.empty() || sink.write(data.data(), data.size());
                    });
                    // Runs however the stream ends, so the chunked reply is always finished.
                    sink.done();
                    return true;
                });
            return;
        }
        auto body = std::make_shared<std::string>(std::move(reply.body));
        if (reply.drop) {
            // Promise the whole body, deliver half, then fail the write so the
            // connection closes mid-reply.
            const std::size_t length = body->empty() ? 1 : body->size();
            res.set_content_provider(length, reply.contentType,
                                     [body](size_t, size_t, httplib::DataSink& sink) {
                                         sink.write(body->data(), body->size() / 2);
                                         return false;
                                     });
        } else if (reply.stallAfterBytes >= 0) {
            // Clamped to the body, so a stall point past the end sends the whole body before
            // pausing.
            const auto first = std::min<std::size_t>(reply.stallAfterBytes, body->size());
            res.set_content_provider(body->size(), reply.contentType,
                                     [this, body, first, generation](size_t offset, size_t length,
                                                                     httplib::DataSink& sink) {
                                         if (offset < first) {
                                             // Sends only up to the stall point in this call, even
                                             // when more is asked for.
                                             sink.write(body->data() + offset,
                                                        std::min(length, first - offset));
                                             return true;
                                         }
                                         // Blocks a server thread until releaseStalled or stop; on
                                         // stop the provider fails and the reply stays short.
                                         if (!pause(std::nullopt, generation)) return false;
                                         sink.write(body->data() + offset, length);
                                         return true;
                                     });
        } else {
            res.set_content(*body, reply.contentType);
        }
    }
};

FixtureServer::FixtureServer() : state_(std::make_shared<State>()) {}

FixtureServer::~FixtureServer() {
    stop();
}

void FixtureServer::start() {
    // Calling start twice is harmless; after stop it makes a fresh server on a new port.
    if (isRunning()) return;
    auto server = std::make_unique<httplib::Server>();
    // One request per connection: idle keep-alive connections would hold the
    // server's threads.
    server->set_keep_alive_max_count(1);
    // Requests run on 16 threads, so at most 16 can stall or stream at the same time.
    server->new_task_queue = [] { return new httplib::ThreadPool(16); };
    std::weak_ptr<State> weak = state_;
    // The handler holds only a weak pointer, so a request after the fixture is gone gets no
    // scripted reply.
    auto handler = [weak](const httplib::Request& req, httplib::Response& res) {
        if (auto state = weak.lock()) state->serve(req, res);
    };
    server->Get(".*", handler);
    server->Post(".*", handler);
    server->Put(".*", handler);
    server->Delete(".*", handler);
    server->Patch(".*", handler);
    server->Options(".*", handler);
    const int port = server->bind_to_any_port("127.0.0.1");
    if (port <= 0) throw std::runtime_error("fixture server cannot bind 127.0.0.1");
    {
        std::lock_guard lock(state_->mutex);
        // Cleared so that a server restarted after stop does not end its requests at once.
        state_->stopping = false;
        state_->port = port;
    }
    httplib::Server* raw = server.get();
    state_->server = std::move(server);
    state_->thread = std::thread([raw] { raw->listen_after_bind(); });
    while (!raw->is_running()) std::this_thread::yield();
}

void FixtureServer::stop() {
    if (!state_->server) return;
    {
        std::lock_guard lock(state_->mutex);
        // Set before the server stops, so paused handlers and open streams see it when the notify
        // wakes them.
        state_->stopping = true;
    }
    state_->changed.notify_all();
    state_->server->stop();
    // Join waits for the listening thread to finish after the server stops.
    if (state_->thread.joinable()) state_->thread.join();
    state_->server.reset();
}

bool FixtureServer::isRunning() const {
    return state_->server && state_->server->is_running();
}

int FixtureServer::port() const {
    std::lock_guard lock(state_->mutex);
    return state_->port;
}

std::string FixtureServer::hostAndPort() const {
    return "127.0.0.1:" + std::to_string(port());
}

std::string FixtureServer::url(std::string_view path) const {
    return "http://" + hostAndPort() + std::string(path);
}

void FixtureServer::on(const std::string& method, const std::string& path, FixtureReply reply) {
    std::lock_guard lock(state_->mutex);
    state_->standing[{method, path}] = std::move(reply);
}

void FixtureServer::once(const std::string& method, const std::string& path, FixtureReply reply) {
    std::lock_guard lock(state_->mutex);
    // Replies queued for the same method and path are used in the order given.
    state_->oneTime[{method, path}].push_back(std::move(reply));
}

void FixtureServer::off(const std::string& method, const std::string& path) {
    std::lock_guard lock(state_->mutex);
    state_->standing.erase({method, path});
    // Drops every queued one-time reply as well as the standing one.
    state_->oneTime.erase({method, path});
}

void FixtureServer::handle(const std::string& method, const std::string& pathPrefix,
                           Handler handler) {
    std::lock_guard lock(state_->mutex);
    // Handlers are never removed; a later one with the same prefix takes precedence.
    state_->prefixes.emplace_back(method, pathPrefix, std::move(handler));
}

std::vector<FixtureRequest> FixtureServer::requests() const {
    std::lock_guard lock(state_->mutex);
    // Returns a copy, in arrival order; requests still being handled are included once recorded.
    return state_->recorded;
}

std::vector<FixtureRequest> FixtureServer::requests(std::string_view path) const {
    std::lock_guard lock(state_->mutex);
    std::vector<FixtureRequest> out;
    for (const auto& r : state_->recorded)
        if (r.path == path) out.push_back(r);
    return out;
}

std::optional<FixtureRequest> FixtureServer::lastRequest() const {
    std::lock_guard lock(state_->mutex);
    if (state_->recorded.empty()) return std::nullopt;
    return state_->recorded.back();
}

void FixtureServer::clearRequests() {
    std::lock_guard lock(state_->mutex);
    // waitForRequests counts from here on, since it counts what is recorded.
    state_->recorded.clear();
}

bool FixtureServer::waitForRequests(std::size_t count, double seconds) const {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, std::chrono::duration<double>(seconds),
                                    [&] { return state_->recorded.size() >= count; });
}

bool FixtureServer::waitForRequests(const std::function<bool(const FixtureRequest&)>& match,
                                    std::size_t count, double seconds) const {
    std::unique_lock lock(state_->mutex);
    // Counts every recorded request, including ones from before the call, and not only new
    // arrivals.
    return state_->changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
        return static_cast<std::size_t>(
                   std::count_if(state_->recorded.begin(), state_->recorded.end(), match)) >= count;
    });
}

void FixtureServer::releaseStalled() {
    {
        std::lock_guard lock(state_->mutex);
        // Frees every request paused so far at once; requests that pause later wait for the next
        // release.
        ++state_->releases;
    }
    state_->changed.notify_all();
}

void FixtureServer::setDnsAccount(std::string account, std::string key) {
    std::lock_guard lock(state_->mutex);
    state_->dnsAccount = std::move(account);
    // An empty key turns the signature check off.
    state_->dnsKey = std::move(key);
}

void FixtureServer::setDnsAnswer(const std::string& host, std::vector<std::string> ips, int ttl) {
    std::lock_guard lock(state_->mutex);
    // Replaces any earlier entry for the host.
    state_->dns[host] = DnsEntry{std::move(ips), ttl};
}

void FixtureServer::removeDnsAnswer(const std::string& host) {
    std::lock_guard lock(state_->mutex);
    state_->dns.erase(host);
}

int unusedLocalPort() {
    // Bound and closed at once: the kernel does not hand it out again soon.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // Port 0 lets the kernel choose a free port; getsockname then reads back which one.
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    // Converted to host byte order.
    return ntohs(addr.sin_port);
}

std::string FixtureServer::dnsPath() const {
    std::lock_guard lock(state_->mutex);
    // The same path dnsReply matches.
    return "/" + state_->dnsAccount + "/d";
}

}  // namespace zvtest
