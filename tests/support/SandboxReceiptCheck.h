#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/FixtureServer.h"

namespace zvtest {

// The sandbox store's key in tests.
inline constexpr const char* kTestSandboxStoreKey = "TestSandboxStoreKey0000000000032";

// One purchase listed in a sandbox receipt.
struct SandboxReceiptPurchase {
    std::string transactionIdentifier;
    std::string productIdentifier;
    long long quantity = 0;
    bool finished = false;
};

// The purchases of a Base64 sandbox receipt whose signature the key confirms;
// none for anything else. Written from the receipt's format, apart from the
// store's own code.
std::optional<std::vector<SandboxReceiptPurchase>> verifySandboxReceipt(
    const std::string& base64Receipt, const std::string& key);

// The server's "/iapVerify": answers reply to a request signed with secret
// whose "receipt" verifies with key and lists "transId" for "packageId";
// {"status": 21002, "message": "收据无效"} to any other.
FixtureServer::Handler requireSandboxReceipt(std::string secret, std::string key,
                                             FixtureReply reply);

}  // namespace zvtest
