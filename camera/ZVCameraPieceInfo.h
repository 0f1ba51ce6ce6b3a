#pragma once

#include <memory>
#include <string>

class ZVAudioItem;
class ZVVideoItem;

// One recorded segment while its picture and its voice are being produced.
// Half states: 0 not started, 1 being produced, 2 failed, 3 ready.
struct ZVCameraPieceInfo {
    static constexpr int kNotStarted = 0;
    static constexpr int kProducing = 1;
    static constexpr int kFailed = 2;
    static constexpr int kReady = 3;
    static constexpr int kPending = 0;
    static constexpr int kCommitted = 2;

    int videoItemStatus = kNotStarted;
    int audioItemStatus = kNotStarted;
    int status = kPending;
    // The segment's raw movie file.
    std::string recordFileUrl;
    std::shared_ptr<ZVVideoItem> videoItem;
    std::shared_ptr<ZVAudioItem> audioItem;
};
