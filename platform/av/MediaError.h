#pragma once

#include <string>

#include "platform/foundation/Error.h"

namespace av {

// Errors of the media layer carry this domain and one of these codes; the
// text says what went wrong in words a log reader understands.
inline constexpr const char* kMediaErrorDomain = "av";

enum MediaErrorCode : long {
    kMediaErrorFileNotFound = 1,
    kMediaErrorNotMedia = 2,  // the bytes are not a container we can read
    kMediaErrorNoAudioTrack = 3,
    kMediaErrorNoVideoTrack = 4,
    kMediaErrorDecode = 5,
    kMediaErrorEncode = 6,
    kMediaErrorWrite = 7,        // the output file cannot be made or written
    kMediaErrorUnsupported = 8,  // settings or a preset we cannot honour
    kMediaErrorCancelled = 9,
    kMediaErrorNetwork = 10,
    kMediaErrorInvalidState = 11,
};

inline foundation::Error mediaError(MediaErrorCode code, std::string text) {
    return foundation::Error(std::move(text), code, kMediaErrorDomain);
}

}  // namespace av
