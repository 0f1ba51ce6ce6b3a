#pragma once

#include <string>

#include "tests/support/FixtureServer.h"

namespace zvtest {

// Whether a request carries "sig" = Base64(HMAC-SHA1(secret, canonical)),
// where canonical is "k=v&…" over every other parameter (form fields, or the
// query of a GET) in ascending key order. Computed here independently of the
// app's own signing code.
bool hasValidSignature(const FixtureRequest& request, const std::string& secret);

// The canonical string the server rebuilds from a request.
std::string canonicalParameters(const FixtureRequest& request);

// Answers `reply` to a correctly signed request and the envelope
// {"status": 4001, "message": "签名错误"} to any other.
FixtureServer::Handler requireSignature(std::string secret, FixtureReply reply);

}  // namespace zvtest
