#pragma once

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Error.h"
#include "platform/http/Request.h"
#include "platform/http/Task.h"

namespace http {

// An HTTP client in the platform's manner. Clients are cheap: make one per
// call and set it up; all of them share one transfer thread, so nothing here
// blocks the caller except the *Sync calls. Callbacks and progress run on the
// completion queue (the main queue unless set otherwise).
//
// Transport failures are foundation::Error in the http domain with the
// platform's codes (HttpError.h); a cancelled transfer fails with -999.
class HttpClient {
  public:
    using JsonSuccess = std::function<void(const nlohmann::json& reply)>;
    using Failure = std::function<void(const foundation::Error& error)>;
    using Completion = std::function<void(const Result& result)>;

    HttpClient();

    // Without progress this long a request fails with -1001; 60 by default.
    void setTimeout(double seconds) { timeout_ = seconds; }
    double timeout() const { return timeout_; }
    // Bound on establishing a connection; 0 (the default) leaves it to the time-out.
    void setConnectTimeout(double seconds) { connectTimeout_ = seconds; }
    double connectTimeout() const { return connectTimeout_; }
    // Sets (or with an empty value removes) a header sent with every request.
    // The defaults are a language preference and a user agent.
    void setHeader(const std::string& name, const std::string& value);
    const Headers& headers() const { return headers_; }
    void setCompletionQueue(foundation::DispatchQueue& queue) { queue_ = &queue; }
    foundation::DispatchQueue& completionQueue() const { return *queue_; }

    // JSON requests. A reply is accepted with a status of 200 to 299 and a
    // content type of application/json, text/json or text/javascript, and is
    // handed on parsed, whatever its top-level kind (an empty body gives null).
    // Otherwise -1011 (status), -1016 (content type) or -1017 (not JSON), each
    // carrying the HTTP status.
    std::shared_ptr<Task> request(Request request, JsonSuccess success, Failure failure);
    std::shared_ptr<Task> get(std::string url, Parameters parameters, JsonSuccess success,
                              Failure failure);
    std::shared_ptr<Task> post(std::string url, Parameters parameters, JsonSuccess success,
                               Failure failure);
    std::shared_ptr<Task> put(std::string url, Parameters parameters, JsonSuccess success,
                              Failure failure);
    // Blocking form for code already on a background queue (never the main
    // thread). Fills reply and answers none, or answers the error.
    std::optional<foundation::Error> requestSync(Request request, nlohmann::json& reply);

    // Raw transfers: any HTTP status counts as a response; only transport
    // failures are errors.
    std::shared_ptr<Task> send(Request request, Completion completion);
    Result sendSync(Request request);

    // PUT of raw bytes with upload progress, answered raw (object storage).
    std::shared_ptr<Task> upload(std::string url, std::string body, std::string contentType,
                                 Headers headers, Progress progress, Completion completion);

    // GET streamed into a file that is created or truncated first. A status
    // outside 200 to 299 fails with -1011; what arrived stays in the file,
    // as it does after any failure or a cancel.
    std::shared_ptr<Task> download(std::string url, std::filesystem::path path, Progress progress,
                                   std::function<void()> success, Failure failure);

  private:
    double timeout_ = 60;
    double connectTimeout_ = 0;
    Headers headers_;
    foundation::DispatchQueue* queue_;
};

}  // namespace http
