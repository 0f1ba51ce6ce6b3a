#pragma once

// Internal to platform/http: the one transfer thread behind every HttpClient.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/http/Request.h"
#include "platform/http/Task.h"

namespace http::detail {

struct TransferSpec {
    Method method = Method::Get;
    std::string url;                  // with the query already in it
    std::optional<std::string> body;  // sent as is for POST and PUT
    Headers headers;                  // final set, content type included
    double timeout = 60;
    double connectTimeout = 0;
    std::optional<std::filesystem::path> file;  // stream the body here
    // Called on the transfer thread whenever the byte counts move.
    std::function<void(std::int64_t, std::int64_t)> onUpload;
    std::function<void(std::int64_t, std::int64_t)> onDownload;
    // Called exactly once, on the transfer thread.
    std::function<void(Result)> onDone;
};

std::shared_ptr<Task> startTransfer(TransferSpec spec);

}  // namespace http::detail
