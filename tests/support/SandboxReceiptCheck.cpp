/*
 * Checks sandbox receipts: verifySandboxReceipt unwraps a Base64 JSON envelope, confirms its
 * HMAC-SHA1 signature over the payload string, then lists the payload's purchases;
 * requireSandboxReceipt wraps that in a route handler that first checks the request signature.
 */
#include "tests/support/SandboxReceiptCheck.h"

#include <nlohmann/json.hpp>

#include "platform/crypto/Base64.h"
#include "platform/crypto/Digest.h"
#include "tests/support/SignatureCheck.h"

namespace zvtest {

std::optional<std::vector<SandboxReceiptPurchase>> verifySandboxReceipt(
    const std::string& base64Receipt, const std::string& key) {
    auto bytes = crypto::base64Decode(base64Receipt);
    if (!bytes) return std::nullopt;
    // Parsing without exceptions gives a discarded value for bad JSON, which fails the is_object()
    // check.
    auto receipt = nlohmann::json::parse(*bytes, nullptr, false);
    if (!receipt.is_object() || !receipt.contains("payload") || !receipt["payload"].is_string() ||
        !receipt.contains("signature") || !receipt["signature"].is_string())
        return std::nullopt;
    const std::string payload = receipt["payload"];
    // The HMAC covers the payload string exactly as sent, before it is parsed.
    if (receipt["signature"] != crypto::base64Encode(crypto::hmacSha1(key, payload)))
        return std::nullopt;
    auto body = nlohmann::json::parse(payload, nullptr, false);
    if (!body.is_object() || body.value("environment", "") != "Sandbox" ||
        !body.contains("transactions") || !body["transactions"].is_array())
        return std::nullopt;
    std::vector<SandboxReceiptPurchase> purchases;
    for (const auto& t : body["transactions"]) {
        // One non-object transaction rejects the whole receipt; missing fields fall back to empty
        // strings, 0 and false.
        if (!t.is_object()) return std::nullopt;
        purchases.push_back({t.value("transactionIdentifier", ""), t.value("productIdentifier", ""),
                             t.value("quantity", 0LL), t.value("finished", false)});
    }
    return purchases;
}

FixtureServer::Handler requireSandboxReceipt(std::string secret, std::string key,
                                             FixtureReply reply) {
    return [secret = std::move(secret), key = std::move(key),
            reply = std::move(reply)](const FixtureRequest& request) {
        // A bad request signature is refused with status 4001 before the receipt is looked at.
        if (!hasValidSignature(request, secret))
            return FixtureReply::json(R"({"status": 4001, "message": "签名错误"})");
        auto field = [&](const char* name) {
            auto it = request.form.find(name);
            return it == request.form.end() ? std::string() : it->second;
        };
        // A missing form field reads as an empty string; only transaction and product ids must
        // match, while quantity and finished are not checked.
        if (auto purchases = verifySandboxReceipt(field("receipt"), key))
            for (const auto& p : *purchases)
                if (p.transactionIdentifier == field("transId") &&
                    p.productIdentifier == field("packageId"))
                    return reply;
        return FixtureReply::json(R"({"status": 21002, "message": "收据无效"})");
    };
}

}  // namespace zvtest
