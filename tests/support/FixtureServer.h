#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zvtest {

using FixtureHeaders = std::vector<std::pair<std::string, std::string>>;

// What the fixture server answers to one request.
struct FixtureReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    FixtureHeaders headers;
    double delay = 0;           // real seconds before answering
    bool stall = false;         // answer nothing until releaseStalled() or stop()
    long stallAfterBytes = -1;  // send this many body bytes, then stall likewise
    bool drop = false;          // send the headers and half the body, then close
    // A streamed body (an event stream), sent in chunks as the function writes
    // them; the reply ends when it returns. write answers false once the
    // client has gone or the server is stopping. Runs on the server's thread.
    std::function<void(const std::function<bool(const std::string&)>& write)> stream;

    static FixtureReply json(std::string body, int status = 200);
    static FixtureReply text(std::string body, std::string contentType = "text/plain",
                             int status = 200);
};

// One request as it reached the server.
struct FixtureRequest {
    std::string method;
    std::string path;    // decoded
    std::string target;  // as sent: path and query
    std::string query;   // raw, without "?"
    FixtureHeaders headers;
    std::map<std::string, std::string> queryItems;  // decoded
    std::map<std::string, std::string> form;        // decoded form-encoded body
    std::string body;

    // First header of that name, case-insensitive; empty when absent.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
};

// An HTTP server on 127.0.0.1 and a free port for tests. Replies are scripted
// per method and path; every request is recorded. Handlers run on the
// server's threads.
class FixtureServer {
  public:
    using Handler = std::function<FixtureReply(const FixtureRequest&)>;

    FixtureServer();
    ~FixtureServer();  // stops
    FixtureServer(const FixtureServer&) = delete;
    FixtureServer& operator=(const FixtureServer&) = delete;

    void start();
    void stop();  // lets stalled replies go first
    bool isRunning() const;
    int port() const;
    std::string hostAndPort() const;                    // "127.0.0.1:<port>"
    std::string url(std::string_view path = {}) const;  // "http://127.0.0.1:<port>" + path

    // A reply for every request to method and exact path (method "*": any).
    void on(const std::string& method, const std::string& path, FixtureReply reply);
    // A one-time reply, used (in order) before the standing one.
    void once(const std::string& method, const std::string& path, FixtureReply reply);
    // Forgets the standing and one-time replies of method and path, so that a
    // handler under its prefix answers it.
    void off(const std::string& method, const std::string& path);
    // Everything under a path prefix that has no exact reply; the longest
    // prefix wins. The hook for richer fixtures (storage, event streams).
    void handle(const std::string& method, const std::string& pathPrefix, Handler handler);

    std::vector<FixtureRequest> requests() const;
    std::vector<FixtureRequest> requests(std::string_view path) const;
    std::optional<FixtureRequest> lastRequest() const;
    void clearRequests();
    // Waits (real time) until at least count requests have arrived.
    bool waitForRequests(std::size_t count, double seconds = 5) const;
    // Waits (real time) until at least count requests that match have arrived.
    bool waitForRequests(const std::function<bool(const FixtureRequest&)>& match, std::size_t count,
                         double seconds = 5) const;
    void releaseStalled();

    // HTTP-DNS: GET /<account>/d?host=<name> answers
    // {"host":<name>,"ips":[...],"ttl":<seconds>}; an unknown name gets no
    // addresses. With a key, a query must carry t and s = md5("host-key-t").
    void setDnsAccount(std::string account, std::string key = {});
    void setDnsAnswer(const std::string& host, std::vector<std::string> ips, int ttl = 60);
    void removeDnsAnswer(const std::string& host);
    std::string dnsPath() const;  // "/<account>/d"

  private:
    struct State;
    std::shared_ptr<State> state_;
};

// A port on 127.0.0.1 that nothing listens on (connections are refused).
int unusedLocalPort();

}  // namespace zvtest
