/*
 * Turns a Request into a TransferSpec for the shared transfer thread and delivers the outcome on
 * the client's completion queue. makeSpec merges client and request headers, puts GET parameters
 * in the URL and other methods' parameters in a form body, and wraps progress callbacks so they
 * reach the queue coalesced. Each public call installs its own onDone: the JSON calls check and
 * parse the reply on the transfer thread, send passes the raw Result, download checks the status,
 * and sendSync blocks its caller on a promise instead of using the queue.
 */
#include "platform/http/HttpClient.h"

#include <nlohmann/json.hpp>

#include <strings.h>
#include <atomic>
#include <future>

#include "platform/foundation/Json.h"
#include "platform/http/CurlEngine.h"
#include "platform/http/FormEncoding.h"
#include "platform/http/HttpError.h"

namespace http {

namespace {

using foundation::DispatchQueue;
using foundation::Error;

constexpr const char* kFormContentType = "application/x-www-form-urlencoded; charset=utf-8";

// Removes every header of that name regardless of case, then appends the new one; an empty value
// only removes.
void setHeaderIn(Headers& headers, const std::string& name, const std::string& value) {
    std::erase_if(headers,
                  [&](const auto& h) { return strcasecmp(h.first.c_str(), name.c_str()) == 0; });
    if (!value.empty()) headers.emplace_back(name, value);
}

// Progress reaches the queue coalesced: at most one report waits there, and
// it reads the latest counts when it runs.
std::function<void(std::int64_t, std::int64_t)> relay(DispatchQueue& queue, Progress progress) {
    // A null Progress gives a null relay, which the engine checks before calling. The flag is set
    // before posting, so reports that arrive while one is queued only update the counts. Example:
    // reports of 10, 20 and 30 bytes before the queue runs post one task, and it reports 30.
    if (!progress) return nullptr;
    struct State {
        std::atomic<std::int64_t> done{0};
        std::atomic<std::int64_t> total{-1};
        std::atomic<bool> waiting{false};
        Progress progress;
    };
    auto state = std::make_shared<State>();
    state->progress = std::move(progress);
    return [state, q = &queue](std::int64_t done, std::int64_t total) {
        state->done = done;
        state->total = total;
        if (state->waiting.exchange(true)) return;
        q->async([state] {
            state->waiting = false;
            state->progress(state->done.load(), state->total.load());
        });
    };
}

// Checks in this order: transport error, status outside 2xx, blank body, content type, parse. A
// blank body with a 2xx status is success with a null reply, whatever its type. The content-type
// error names the type received, or "none".
std::optional<Error> acceptJson(const Result& result, nlohmann::json& reply) {
    if (result.error) return result.error;
    const int status = result.response.status;
    if (status < 200 || status > 299) return makeError(kErrorBadServerResponse, status);
    const std::string& body = result.response.body;
    if (body.find_first_not_of(" \t\r\n") == std::string::npos) {
        reply = nullptr;  // an empty reply is no content, not a parse failure
        return std::nullopt;
    }
    const std::string type = result.response.mimeType();
    if (type != "application/json" && type != "text/json" && type != "text/javascript") {
        Error error = makeError(kErrorUnacceptableContentType, status);
        error.text += ": " + (type.empty() ? std::string("none") : type);
        return error;
    }
    reply = foundation::parseJson(body);
    if (reply.is_discarded()) {
        reply = nullptr;
        return makeError(kErrorCannotParseResponse, status);
    }
    return std::nullopt;
}

detail::TransferSpec makeSpec(const HttpClient& client, Request request) {
    detail::TransferSpec spec;
    spec.method = request.method;
    spec.url = std::move(request.url);
    spec.headers = client.headers();
    std::string contentType;
    if (request.method == Method::Get) {
        if (!request.parameters.empty()) {
            const auto fragment = spec.url.find('#');
            if (fragment != std::string::npos) spec.url.erase(fragment);
            spec.url += spec.url.find('?') == std::string::npos ? '?' : '&';
            spec.url += formEncode(request.parameters);
        }
    } else if (request.body) {
        spec.body = std::move(request.body);
        contentType = request.contentType;
    } else if (!request.parameters.empty()) {
        spec.body = formEncode(request.parameters);
        contentType = kFormContentType;
    }
    if (!contentType.empty()) setHeaderIn(spec.headers, "Content-Type", contentType);
    for (const auto& [name, value] : request.headers) setHeaderIn(spec.headers, name, value);
    spec.timeout = request.timeout.value_or(client.timeout());
    spec.connectTimeout = request.connectTimeout.value_or(client.connectTimeout());
    spec.onUpload = relay(client.completionQueue(), std::move(request.uploadProgress));
    spec.onDownload = relay(client.completionQueue(), std::move(request.downloadProgress));
    return spec;
}

}  // namespace

// Defaults to the main queue. These two headers go into every request unless setHeader replaces or
// removes them.
HttpClient::HttpClient() : queue_(&DispatchQueue::main()) {
    headers_.emplace_back("Accept-Language", "zh-Hans-CN;q=1, en-CN;q=0.9");
    headers_.emplace_back("User-Agent", std::string("Zorvel/") + ZORVEL_VERSION + " (Linux)");
}

void HttpClient::setHeader(const std::string& name, const std::string& value) {
    setHeaderIn(headers_, name, value);
}

// The completion callbacks move to the queue with the outcome, both of them:
// the transfer thread keeps no copy, so what they hold (a screen waiting for
// its reply, a request's state) is released on the queue's thread, after
// they ran, never on the transfer thread.
std::shared_ptr<Task> HttpClient::request(Request request, JsonSuccess success, Failure failure) {
    // The reply sits in a shared_ptr so the posted task copies a pointer, not the JSON.
    auto spec = makeSpec(*this, std::move(request));
    spec.onDone = [q = queue_, success = std::move(success),
                   failure = std::move(failure)](Result result) mutable {
        auto reply = std::make_shared<nlohmann::json>();
        auto error = acceptJson(result, *reply);
        q->async([success = std::move(success), failure = std::move(failure), reply, error] {
            if (error) {
                if (failure) failure(*error);
            } else if (success) {
                success(*reply);
            }
        });
    };
    return detail::startTransfer(std::move(spec));
}

namespace {
Request formRequest(Method method, std::string url, Parameters parameters) {
    Request r;
    r.method = method;
    r.url = std::move(url);
    r.parameters = std::move(parameters);
    return r;
}
}  // namespace

std::shared_ptr<Task> HttpClient::get(std::string url, Parameters parameters, JsonSuccess success,
                                      Failure failure) {
    return request(formRequest(Method::Get, std::move(url), std::move(parameters)),
                   std::move(success), std::move(failure));
}

std::shared_ptr<Task> HttpClient::post(std::string url, Parameters parameters, JsonSuccess success,
                                       Failure failure) {
    return request(formRequest(Method::Post, std::move(url), std::move(parameters)),
                   std::move(success), std::move(failure));
}

std::shared_ptr<Task> HttpClient::put(std::string url, Parameters parameters, JsonSuccess success,
                                      Failure failure) {
    return request(formRequest(Method::Put, std::move(url), std::move(parameters)),
                   std::move(success), std::move(failure));
}

std::optional<Error> HttpClient::requestSync(Request request, nlohmann::json& reply) {
    // Blocks like sendSync. reply is left null after a blank body or a parse failure.
    return acceptJson(sendSync(std::move(request)), reply);
}

std::shared_ptr<Task> HttpClient::send(Request request, Completion completion) {
    // With no completion nothing is posted and the outcome is dropped. The Result sits in a
    // shared_ptr so the posted task copies only a pointer.
    auto spec = makeSpec(*this, std::move(request));
    spec.onDone = [q = queue_, completion = std::move(completion)](Result result) mutable {
        if (!completion) return;
        auto shared = std::make_shared<Result>(std::move(result));
        q->async([completion = std::move(completion), shared] { completion(*shared); });
    };
    return detail::startTransfer(std::move(spec));
}

Result HttpClient::sendSync(Request request) {
    // Blocks the calling thread until the transfer thread fulfils the promise. Capturing the
    // promise by reference relies on onDone running before future.get returns. The task is
    // discarded, so the caller has no handle to cancel with.
    auto spec = makeSpec(*this, std::move(request));
    std::promise<Result> promise;
    auto future = promise.get_future();
    spec.onDone = [&promise](Result result) { promise.set_value(std::move(result)); };
    detail::startTransfer(std::move(spec));
    return future.get();
}

// A PUT of the given body and content type. The extra headers override the client's, and progress
// reports upload bytes.
std::shared_ptr<Task> HttpClient::upload(std::string url, std::string body, std::string contentType,
                                         Headers headers, Progress progress,
                                         Completion completion) {
    Request r;
    r.method = Method::Put;
    r.url = std::move(url);
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    r.headers = std::move(headers);
    r.uploadProgress = std::move(progress);
    return send(std::move(r), std::move(completion));
}

// A GET whose body streams into path; the file is set on the spec after makeSpec because Request
// has no field for it. A status outside 2xx becomes an error even though the transfer itself
// succeeded, so the file may already hold the server's error body when failure runs.
std::shared_ptr<Task> HttpClient::download(std::string url, std::filesystem::path path,
                                           Progress progress, std::function<void()> success,
                                           Failure failure) {
    Request r;
    r.url = std::move(url);
    r.downloadProgress = std::move(progress);
    auto spec = makeSpec(*this, std::move(r));
    spec.file = std::move(path);
    spec.onDone = [q = queue_, success = std::move(success),
                   failure = std::move(failure)](Result result) mutable {
        std::optional<Error> error = result.error;
        const int status = result.response.status;
        if (!error && (status < 200 || status > 299))
            error = makeError(kErrorBadServerResponse, status);
        q->async([success = std::move(success), failure = std::move(failure), error] {
            if (error) {
                if (failure) failure(*error);
            } else if (success) {
                success();
            }
        });
    };
    return detail::startTransfer(std::move(spec));
}

}  // namespace http
