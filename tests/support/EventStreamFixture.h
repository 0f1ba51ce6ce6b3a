#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

#include "tests/support/FixtureServer.h"

namespace zvtest {

// The real-time messaging service on the fixture server: GET <path>?clientId=…
// answers an event stream (server-sent events) that stays open until it is
// dropped or the server stops. Events go to the open streams of one client id.
class FixtureEventStream {
  public:
    explicit FixtureEventStream(FixtureServer& server, std::string path = "/rtm/stream");
    ~FixtureEventStream();  // ends every stream
    FixtureEventStream(const FixtureEventStream&) = delete;
    FixtureEventStream& operator=(const FixtureEventStream&) = delete;

    std::string url() const;
    // Streams are opened only with this application id and a signature
    // "<md5 hex of timestamp, client id and key>,<timestamp>" in X-RT-Sign whose
    // timestamp is within kSignatureLifetime of the run loop's wall clock;
    // others get 401.
    void requireSignature(std::string applicationId, std::string clientKey);
    static constexpr long long kSignatureLifetimeMs = 5 * 60 * 1000;
    // New streams are refused with this HTTP status (0: accept again).
    void refuseWith(int status);
    // New streams are answered with this JSON text (status 200) and end at
    // once, as an address that is not the stream service (empty: stream again).
    void answerPlainJson(std::string body);

    // One event to the open streams of the client id; data may hold line
    // feeds (sent as several data lines). Answers how many streams got it.
    std::size_t send(const std::string& clientId, const std::string& data,
                     const std::string& event = "common");
    // A delivery as the service sends it: Base64 of the JSON array's text,
    // then trailer (after a line feed when not empty).
    std::size_t sendPayload(const std::string& clientId, const nlohmann::json& elements,
                            const std::string& trailer = {});
    // Bytes as they are to the open streams of the client id.
    std::size_t sendRaw(const std::string& clientId, const std::string& bytes);
    // Ends every open stream; clients see the connection close.
    void dropAll();
    // The open streams go silent (not even comments) but stay open, as a
    // connection that died without closing; later streams behave.
    void stallAll();

    std::size_t openCount() const;
    std::size_t acceptedCount() const;  // streams ever accepted
    // Real time: until at least count streams were accepted and one is open.
    bool waitForAccepted(std::size_t count, double seconds = 5) const;
    bool waitForNoneOpen(double seconds = 5) const;

  private:
    struct State;
    std::shared_ptr<State> state_;
    std::string url_;
};

}  // namespace zvtest
