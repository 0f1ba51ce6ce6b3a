#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "net/ZVRequestDescription.h"
#include "platform/foundation/Error.h"

using ZVFailure = std::function<void(const foundation::Error&)>;

// What an operation's reply mapping made of a successful reply: the values for
// the success callback, a local failure, or nothing to report at all.
template <class... V>
class ZVMapped {
  public:
    ZVMapped(V... values) requires(sizeof...(V) > 0)
        : state_(std::tuple<V...>(std::move(values)...)) {}
    ZVMapped() requires(sizeof...(V) == 0) : state_(std::tuple<>()) {}
    ZVMapped(foundation::Error error) : state_(std::move(error)) {}
    static ZVMapped nothing() { return ZVMapped(std::monostate{}); }

    bool isNothing() const { return std::holds_alternative<std::monostate>(state_); }
    const foundation::Error* error() const { return std::get_if<foundation::Error>(&state_); }
    std::tuple<V...>* values() { return std::get_if<std::tuple<V...>>(&state_); }

  private:
    explicit ZVMapped(std::monostate m) : state_(m) {}
    std::variant<std::monostate, std::tuple<V...>, foundation::Error> state_;
};

// Turns a successful reply's "data" (JSON null when absent) into the success
// values; the whole reply is there for the few operations that read it.
template <class... V>
using ZVReplyMapping =
    std::function<ZVMapped<V...>(const nlohmann::json& data, const nlohmann::json& reply)>;

// The one road to the API server. A call returns at once; the request is
// prepared on the global queue (host resolution blocks there) and both
// callbacks run on the main queue, failures found while preparing included.
// Either callback may be empty. Keeps no state between calls.
class ZVRequestExecutor {
  public:
    // Operations with nothing to hand on: success() on status 0, "data" unread.
    static void send(ZVRequestDescription description, std::function<void()> success,
                     ZVFailure failure);

    // Operations with records: the mapping runs on status 0 and its values go
    // to success; a local failure it gives goes to failure.
    template <class... V>
    static void send(ZVRequestDescription description, ZVReplyMapping<V...> mapping,
                     std::type_identity_t<std::function<void(V...)>> success, ZVFailure failure) {
        const bool hasSuccess = static_cast<bool>(success);
        sendRaw(
            std::move(description), hasSuccess,
            [mapping = std::move(mapping), success = std::move(success)](
                const nlohmann::json& data, const nlohmann::json& reply, const ZVFailure& failure) {
                ZVMapped<V...> mapped = mapping(data, reply);
                if (auto* values = mapped.values()) {
                    if (success) std::apply(success, std::move(*values));
                } else if (const auto* error = mapped.error()) {
                    if (failure) failure(*error);
                }
            },
            std::move(failure));
    }

    // The untyped core: onSuccessStatus runs for a reply with status 0.
    using SuccessReplyHandler = std::function<void(
        const nlohmann::json& data, const nlohmann::json& reply, const ZVFailure& failure)>;
    static void sendRaw(ZVRequestDescription description, bool hasSuccess,
                        SuccessReplyHandler onSuccessStatus, ZVFailure failure);

    // Reply handling, exposed for the benchmark and tests: applies the success
    // guard, the envelope's status and the account check to a parsed reply.
    static void handleReply(const ZVRequestDescription& description, bool hasSuccess,
                            const nlohmann::json& reply, const SuccessReplyHandler& onSuccessStatus,
                            const ZVFailure& failure);
    // Transport failures: the analytics event and the wrapped or raw error.
    static void handleTransportError(const ZVRequestDescription& description,
                                     const foundation::Error& error, const ZVFailure& failure);
};
