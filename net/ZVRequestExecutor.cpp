/*
 * Sends one API request and routes its outcome back to the caller. sendRaw puts the description
 * and callbacks into a shared Call and moves to the global queue. There prepareAndSend builds the
 * parameters, client, headers and URL and hands the request to an HttpClient. A parsed reply goes
 * to handleReply, which applies the success guard, the envelope status and the account check; a
 * transport failure goes to handleTransportError. The typed send overloads only adapt their
 * callbacks to sendRaw's SuccessReplyHandler.
 */
#include "net/ZVRequestExecutor.h"

#include <nlohmann/json.hpp>

#include "net/ZVDNSManager.h"
#include "net/ZVReplyEnvelope.h"
#include "net/ZVRequestHooks.h"
#include "net/ZVServerSettings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/http/HttpClient.h"
#include "platform/kits/analytics/Analytics.h"

namespace {

// A value outside the three listed cases falls back to GET.
http::Method httpMethod(ZVHttpMethod method) {
    switch (method) {
        case ZVHttpMethod::GET:
            return http::Method::Get;
        case ZVHttpMethod::POST:
            return http::Method::Post;
        case ZVHttpMethod::PUT:
            return http::Method::Put;
    }
    return http::Method::Get;
}

// Each value is sent as its description() string; a null params pointer gives an empty form, so
// the request goes out with no parameters.
http::Parameters formParameters(const ZVParamsPtr& params) {
    http::Parameters form;
    if (params)
        for (const auto& [key, value] : *params) form.emplace(key, value.description());
    return form;
}

// Everything the reply handlers need once the request is out.
struct Call {
    ZVRequestDescription description;
    // Records whether the caller gave a success callback before send wraps it, because the wrapper
    // itself is never empty; handleReply's success guard reads this flag.
    bool hasSuccess;
    ZVRequestExecutor::SuccessReplyHandler onSuccessStatus;
    ZVFailure failure;
};

// The background step: parameters, client, headers, URL, then the request.
// The call moves on to the callbacks that end on the main queue: what the
// caller's callbacks hold is released there, never on this thread.
void prepareAndSend(std::shared_ptr<Call> call) {
    const ZVRequestDescription& d = call->description;
    ZVParamsPtr params = d.parameters;
    // When set, buildParameters replaces d.parameters; an error from it ends the call here and no
    // request is made.
    if (d.buildParameters) {
        auto built = d.buildParameters();
        if (const auto* error = std::get_if<foundation::Error>(&built)) {
            // Callers keep their state on the main thread, as for every reply.
            foundation::DispatchQueue::main().async([call = std::move(call), error = *error] {
                if (call->failure) call->failure(error);
            });
            return;
        }
        params = std::get<ZVParamsPtr>(std::move(built));
    }

    // A new client for each request; both reply lambdas capture it, so it lives until the request
    // has answered one way or the other.
    auto client = std::make_shared<http::HttpClient>();
    if (d.timeout) client->setTimeout(*d.timeout);
    if (d.deviceHeader) {
        std::string deviceId = ZVRequestHooks::deviceId();
        // An empty device id sends no "deviceId" header at all.
        if (!deviceId.empty()) client->setHeader("deviceId", deviceId);
    }

    http::Request request;
    request.method = httpMethod(d.method);
    // Resolving the host can block, which is one reason this whole step runs on the global queue
    // and not on the caller's thread.
    request.url =
        ZVDNSManager::sharedInstance().queryAbsoluteUrlForHost(ZVServerSettings::apiHost(), d.path);
    request.parameters = formParameters(params);

    // This lambda copies call, while the error lambda below moves it; onReply must therefore be
    // built first, or it would capture an empty pointer.
    auto onReply = [call, client](const nlohmann::json& reply) {
        ZVRequestExecutor::handleReply(call->description, call->hasSuccess, reply,
                                       call->onSuccessStatus, call->failure);
    };
    client->request(
        std::move(request), std::move(onReply),
        [call = std::move(call), client](const foundation::Error& error) {
            ZVRequestExecutor::handleTransportError(call->description, error, call->failure);
        });
}

}  // namespace

void ZVRequestExecutor::send(ZVRequestDescription description, std::function<void()> success,
                             ZVFailure failure) {
    // Read before success is moved into the wrapper below, since the wrapper's own std::function
    // is never empty.
    const bool hasSuccess = static_cast<bool>(success);
    sendRaw(
        std::move(description), hasSuccess,
        [success = std::move(success)](const nlohmann::json&, const nlohmann::json&,
                                       const ZVFailure&) {
            if (success) success();
        },
        std::move(failure));
}

void ZVRequestExecutor::sendRaw(ZVRequestDescription description, bool hasSuccess,
                                SuccessReplyHandler onSuccessStatus, ZVFailure failure) {
    // Takes the account check of the sign-in current at send time, so that a late reply is checked
    // against the user who made the request and not whoever is signed in when it arrives.
    if (description.accountCheck && !description.accountCheckOfSignIn)
        description.accountCheckOfSignIn = ZVRequestHooks::accountInvalidCheck();
    auto call = std::make_shared<Call>(
        Call{std::move(description), hasSuccess, std::move(onSuccessStatus), std::move(failure)});
    // The call returns at once; all remaining work happens on the global queue.
    foundation::DispatchQueue::global().async(
        [call = std::move(call)]() mutable { prepareAndSend(std::move(call)); });
}

void ZVRequestExecutor::handleReply(const ZVRequestDescription& description, bool hasSuccess,
                                    const nlohmann::json& reply,
                                    const SuccessReplyHandler& onSuccessStatus,
                                    const ZVFailure& failure) {
    // With the success guard on and no success callback, the reply is dropped entirely, and the
    // failure callback is not called either.
    if (description.successGuard && !hasSuccess) return;
    if (ZVReplyEnvelope::isSuccess(reply)) {
        if (onSuccessStatus) onSuccessStatus(ZVReplyEnvelope::data(reply), reply, failure);
        return;
    }
    foundation::Error error = ZVReplyEnvelope::serverError(reply);
    if (description.accountCheck) {
        // handleReply can also be called directly, with no check taken at send time; the check of
        // the current sign-in is then fetched now.
        auto check = description.accountCheckOfSignIn ? description.accountCheckOfSignIn
                                                      : ZVRequestHooks::accountInvalidCheck();
        // The check gets the server's error code; failure still runs afterwards, whatever the
        // check returns.
        if (check) check(error.code);
    }
    if (failure) failure(error);
}

void ZVRequestExecutor::handleTransportError(const ZVRequestDescription& description,
                                             const foundation::Error& error,
                                             const ZVFailure& failure) {
    // The analytics event is sent even when there is no failure callback; its "code" is the error
    // code as a decimal string.
    if (description.transportEvent)
        kits::Analytics::shared().event("http_error", {{"code", std::to_string(error.code)}});
    if (!failure) return;
    // wrapTransportError chooses between the envelope's transport error and the raw client error.
    failure(description.wrapTransportError ? ZVReplyEnvelope::transportError(error) : error);
}
