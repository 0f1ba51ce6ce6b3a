/*
 * Turns an http-domain error code into a foundation::Error with a fixed readable text. makeError
 * looks the text up by code and, only for the bad-status code, appends the HTTP status so the
 * message shows which status was refused; the status rides in the error whatever the code.
 */
#include "platform/http/HttpError.h"

#include <string>

namespace http {

namespace {
// Each listed code has its own text; any other code, kErrorUnknown (-1) included, falls to the
// default text.
const char* textFor(long code) {
    switch (code) {
        case kErrorCancelled:
            return "cancelled";
        case kErrorBadUrl:
            return "bad URL";
        case kErrorTimedOut:
            return "The request timed out.";
        case kErrorUnsupportedUrl:
            return "unsupported URL";
        case kErrorCannotFindHost:
            return "A server with the specified hostname could not be found.";
        case kErrorCannotConnectToHost:
            return "Could not connect to the server.";
        case kErrorNetworkConnectionLost:
            return "The network connection was lost.";
        case kErrorTooManyRedirects:
            return "too many HTTP redirects";
        case kErrorNotConnectedToInternet:
            return "The Internet connection appears to be offline.";
        case kErrorBadServerResponse:
            return "Request failed: unacceptable status code";
        case kErrorUnacceptableContentType:
            return "Request failed: unacceptable content-type";
        case kErrorCannotParseResponse:
            return "The reply could not be read as JSON.";
        case kErrorSecureConnectionFailed:
            return "An SSL error has occurred and a secure connection to the server cannot be "
                   "made.";
        case kErrorCannotCreateFile:
            return "The file could not be created.";
        case kErrorCannotWriteToFile:
            return "The file could not be written.";
        default:
            return "An unknown error occurred.";
    }
}
}  // namespace

// Example: makeError(-1011, 404) reads "Request failed: unacceptable status code (404)", while
// makeError(-1016, 404) keeps the plain content-type text but still carries 404 as its status.
foundation::Error makeError(long code, int httpStatus) {
    std::string text = textFor(code);
    // A status of 0 means none arrived, so nothing is appended.
    if (httpStatus != 0 && code == kErrorBadServerResponse)
        text += " (" + std::to_string(httpStatus) + ")";
    return foundation::Error(std::move(text), code, kErrorDomain, httpStatus);
}

}  // namespace http
