#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "net/ZVParams.h"
#include "platform/foundation/Error.h"

enum class ZVHttpMethod { GET, POST, PUT };

// One API call: where it goes, what it sends, and the options of the request
// pattern. The defaults are those of nearly every operation.
struct ZVRequestDescription {
    ZVRequestDescription() = default;
    ZVRequestDescription(ZVHttpMethod method, std::string path, ZVParamsPtr parameters = nullptr)
        : method(method), path(std::move(path)), parameters(std::move(parameters)) {}

    ZVHttpMethod method = ZVHttpMethod::POST;
    // On the API host, beginning with "/"; may carry a query.
    std::string path;
    // None: the request carries no parameters at all.
    ZVParamsPtr parameters;
    // Seconds without progress before the request fails; none keeps the HTTP
    // client's default of 60.
    std::optional<double> timeout = 10.0;
    // Send the "deviceId" header (when the device id is not empty).
    bool deviceHeader = true;
    // Examine the reply only when the caller gave a success callback.
    bool successGuard = false;
    // On a server failure, hand the status to the account manager's
    // invalid-account check before the failure callback.
    bool accountCheck = false;
    // Raise the analytics event "http_error" on a transport failure.
    bool transportEvent = true;
    // Give a transport failure as "网络请求错误(%ld)" with its code, or hand
    // the transport error on unchanged.
    bool wrapTransportError = true;

    // Optional step on the background queue, before sending: the operation's
    // late argument checks and parameters that read the signed-in user there.
    // Parameters replace `parameters`; an error goes to the failure callback
    // on the main queue and nothing is sent.
    using ParameterBuilder = std::function<std::variant<ZVParamsPtr, foundation::Error>()>;
    ParameterBuilder buildParameters;

    // The usual description of an operation for the signed-in user: the
    // account check on, the other options at their defaults.
    static ZVRequestDescription accountChecked(ZVHttpMethod method, std::string path,
                                               ZVParamsPtr parameters = nullptr);

    // The common builder: tests the required values on the background queue
    // (a null one fails with missingText, code -1), then signs them with
    // ZVParamHelp together with the optional ones.
    static ParameterBuilder signedParameters(ZVParams required, std::string missingText,
                                             ZVParams optional = {});
};

// A value formatted into a path or query ("%@"), escaped for use in a URL.
std::string ZVUrlComponent(const ZVParamValue& value);
