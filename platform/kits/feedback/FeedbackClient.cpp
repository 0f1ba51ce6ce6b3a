/*
 * Holds one replaceable process-wide FeedbackClient, created lazily as an HttpFeedbackClient, and
 * implements that client's post. The post resolves the endpoint, serializes the message and sends
 * it with a 30-second time-out. It then maps the outcome to an optional error delivered on the
 * dedicated feedback queue.
 */
#include "platform/kits/feedback/FeedbackClient.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Settings.h"
#include "platform/http/HttpClient.h"

namespace kits {

namespace {

std::mutex gSharedMutex;
std::shared_ptr<FeedbackClient> gShared;

foundation::DispatchQueue& feedbackQueue() {
    static foundation::DispatchQueue queue("com.zorvel.feedback");
    return queue;
}

}  // namespace

FeedbackClient& FeedbackClient::shared() {
    std::lock_guard guard(gSharedMutex);
    // A client is created only when none has been installed, so one given to setShared is kept.
    if (!gShared) gShared = std::make_shared<HttpFeedbackClient>();
    return *gShared;
}

void FeedbackClient::setShared(std::shared_ptr<FeedbackClient> client) {
    std::lock_guard guard(gSharedMutex);
    gShared = std::move(client);
}

void HttpFeedbackClient::setAppKey(const std::string& appKey) {
    std::lock_guard guard(mutex_);
    appKey_ = appKey;
}

void HttpFeedbackClient::setEndpoint(std::optional<std::string> url) {
    std::lock_guard guard(mutex_);
    endpoint_ = std::move(url);
}

std::optional<std::string> HttpFeedbackClient::endpoint() const {
    {
        std::lock_guard guard(mutex_);
        // An endpoint set here wins over the setting, even when it is an empty string.
        if (endpoint_) return endpoint_;
    }
    auto url = foundation::Settings::shared().string("feedback_url");
    // A feedback_url setting that exists but is empty counts as none, the same as a missing one.
    if (url && url->empty()) return std::nullopt;
    return url;
}

void HttpFeedbackClient::postMessage(const nlohmann::json& message, Completion completion) {
    auto finish = [completion](std::optional<foundation::Error> error) {
        if (completion) completion(error);
    };
    const auto url = endpoint();
    if (!url) {
        // Even a missing endpoint is answered later on the feedback queue, never inside
        // postMessage.
        feedbackQueue().async(
            [finish] { finish(foundation::Error("反馈服务不可用", -1, kErrorDomain)); });
        return;
    }
    http::Request request;
    request.method = http::Method::Post;
    request.url = *url;
    request.body = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    request.contentType = "application/json";
    {
        std::lock_guard guard(mutex_);
        // The header is only added when a key has been set.
        if (!appKey_.empty()) request.headers.emplace_back("X-App-Key", appKey_);
    }
    http::HttpClient client;
    client.setTimeout(30);
    client.setCompletionQueue(feedbackQueue());
    client.send(std::move(request), [finish](const http::Result& result) {
        // Transport errors pass through unchanged, still in the http domain.
        if (result.error) return finish(result.error);
        const int status = result.response.status;
        if (status >= 200 && status < 300) return finish(std::nullopt);
        // A non-2xx status becomes an error whose code and status are both that status; for
        // example, 503 gives code 503 in this class's domain.
        finish(foundation::Error("反馈发送失败(" + std::to_string(status) + ")", status,
                                 kErrorDomain, status));
    });
}

}  // namespace kits
