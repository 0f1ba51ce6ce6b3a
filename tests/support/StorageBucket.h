#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "tests/support/FixtureServer.h"

namespace zvtest {

// An object-storage bucket on the fixture server. PUT /<bucket>/<key> must
// carry the header signature (version 1): "Authorization: OSS <key id>:<sig>",
// sig = Base64(HMAC-SHA1(secret, VERB\nContent-MD5\nContent-Type\nDate\n
// CanonicalizedHeaders CanonicalizedResource)); a matching Content-MD5 is
// checked too. GET /<bucket>/<key> serves the object back: without a
// signature when it is public-read (its own "x-oss-object-acl", else the
// bucket's), with a valid one otherwise. Refusals answer as the service does:
// an XML <Error> with <Code> and <Message>.
class StorageBucket {
  public:
    StorageBucket(FixtureServer& server, std::string name, std::string accessKeyId,
                  std::string accessKeySecret);

    const std::string& name() const { return name_; }
    // What the storage client takes as host, and where objects are served.
    std::string host() const;
    std::string publicUrl(const std::string& key) const;

    // Access control of objects written without one; private by default.
    void setPublicRead(bool on);
    // Uploads are read in full, then answered only on the server's releaseStalled().
    void setStallUploads(bool on);
    // Waits (real time) until at least count uploads into the bucket have
    // reached the server.
    bool waitForUploads(std::size_t count, double seconds = 10) const;

    struct Object {
        std::string data;
        std::string contentType;
        std::string acl;
    };
    std::optional<Object> object(const std::string& key) const;
    std::size_t objectCount() const;

  private:
    struct State;
    FixtureServer& server_;
    std::string name_;
    std::shared_ptr<State> state_;
};

}  // namespace zvtest
