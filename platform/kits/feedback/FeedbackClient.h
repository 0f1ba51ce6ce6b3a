#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/Error.h"

namespace kits {

// The user-feedback client: posts one message (a JSON object) to the feedback
// service and tells success from failure.
class FeedbackClient {
  public:
    using Completion = std::function<void(const std::optional<foundation::Error>& error)>;

    virtual ~FeedbackClient() = default;

    // The process-wide client; tests may install a scripted one.
    static FeedbackClient& shared();
    static void setShared(std::shared_ptr<FeedbackClient> client);

    virtual void setAppKey(const std::string& appKey) = 0;
    // Returns at once; the completion runs later on the client's own queue.
    virtual void postMessage(const nlohmann::json& message, Completion completion) = 0;
};

// Posts the message as a JSON body to the feedback endpoint, the setting
// "feedback_url" (ZORVEL_FEEDBACK_URL) unless one is set here, with the app
// key in the "X-App-Key" header. A reply of 200 to 299 is success; any other
// status, a transport failure or a missing endpoint is an error.
class HttpFeedbackClient : public FeedbackClient {
  public:
    static constexpr const char* kErrorDomain = "FeedbackClientError";

    void setAppKey(const std::string& appKey) override;
    void setEndpoint(std::optional<std::string> url);
    void postMessage(const nlohmann::json& message, Completion completion) override;

  private:
    std::optional<std::string> endpoint() const;

    mutable std::mutex mutex_;
    std::string appKey_;
    std::optional<std::string> endpoint_;
};

}  // namespace kits
