#pragma once

#include "platform/foundation/Error.h"

namespace http {

inline constexpr const char* kErrorDomain = "http";

// The platform's URL-loading codes.
enum ErrorCode : long {
    kErrorUnknown = -1,
    kErrorCancelled = -999,
    kErrorBadUrl = -1000,
    kErrorTimedOut = -1001,
    kErrorUnsupportedUrl = -1002,
    kErrorCannotFindHost = -1003,
    kErrorCannotConnectToHost = -1004,
    kErrorNetworkConnectionLost = -1005,
    kErrorTooManyRedirects = -1007,
    kErrorNotConnectedToInternet = -1009,
    kErrorBadServerResponse = -1011,
    kErrorUnacceptableContentType = -1016,
    kErrorCannotParseResponse = -1017,
    kErrorSecureConnectionFailed = -1200,
    kErrorCannotCreateFile = -3000,
    kErrorCannotWriteToFile = -3003,
};

// An error of the http domain with its standard text.
foundation::Error makeError(long code, int httpStatus = 0);

}  // namespace http
