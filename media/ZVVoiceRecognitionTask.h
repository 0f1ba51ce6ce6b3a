#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "media/ZVTimeRange.h"

// One recognised part of a voice: its text and its speech range (ms).
struct ZVVoiceSpeechResult {
    std::string text;
    ZVTimeRange speechRange;
};

// Prepares one recorded voice for subtitles: speech ranges from the
// recorder's silence and speech nodes (short utterances joined across short
// pauses) and one part of the recording per range, cut in the middle of the
// pauses. Parts cover the samples only, never a Core Audio file's header.
class ZVVoiceRecognitionTask {
  public:
    enum ErrorCode : int { kReady = 0, kNoNodes = 1, kNoFile = 2 };
    enum Status : int { kStopped = 0, kQueued = 1, kRunning = 2, kFinished = 3, kFailed = 4 };
    static constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::max();

    // From the video editor's audio item (ZVAudioItem: pcmFilePath(),
    // slientTimeNodes(), speakTimeNodes(), getPcmWholeTime()).
    template <class Item>
    static std::shared_ptr<ZVVoiceRecognitionTask> initWithAudioItem(std::shared_ptr<Item> item) {
        auto task = std::make_shared<ZVVoiceRecognitionTask>();
        if (item) {
            task->pcmFilePath_ = item->pcmFilePath();
            task->slientTimeNodes_.assign(item->slientTimeNodes().begin(),
                                          item->slientTimeNodes().end());
            task->speakTimeNodes_.assign(item->speakTimeNodes().begin(),
                                         item->speakTimeNodes().end());
            task->pcmWholeTime_ = item->getPcmWholeTime();
        }
        task->audioItem_ = std::move(item);
        task->parser();
        return task;
    }

    // The item the task was made from.
    template <class Item>
    std::shared_ptr<Item> audioItem() const {
        auto item = std::any_cast<std::shared_ptr<Item>>(&audioItem_);
        return item ? *item : nullptr;
    }

    void parser();
    void parserSpeechRange();
    void parserSeparateVoiceRange();
    // The last speech segment from index i on that closes a range: one of at
    // least the differential, or one followed by a longer pause; kNone when
    // none follows.
    static std::int64_t findNextIndexForSpeekArray(const std::vector<double>& speak,
                                                   const std::vector<double>& silent,
                                                   std::int64_t index, double differentialValue);

    const std::string& pcmFilePath() const { return pcmFilePath_; }
    const std::vector<double>& slientTimeNodes() const { return slientTimeNodes_; }
    const std::vector<double>& speakTimeNodes() const { return speakTimeNodes_; }
    double pcmWholeTime() const { return pcmWholeTime_; }

    std::int64_t tag() const { return tag_; }
    void setTag(std::int64_t tag) { tag_ = tag; }
    const std::vector<ZVTimeRange>& speechRangeArray() const { return speechRangeArray_; }
    const std::vector<ZVTimeRange>& separateVoiceRangeArray() const {
        return separateVoiceRangeArray_;
    }
    std::vector<ZVVoiceSpeechResult>& recognitionResult() { return recognitionResult_; }
    const std::vector<ZVVoiceSpeechResult>& recognitionResult() const { return recognitionResult_; }
    int errorCode() const { return errorCode_; }
    int status() const { return status_; }
    void setStatus(int status) { status_ = status; }

  private:
    std::any audioItem_;
    std::string pcmFilePath_;
    std::vector<double> slientTimeNodes_;
    std::vector<double> speakTimeNodes_;
    double pcmWholeTime_ = 0;
    std::int64_t tag_ = 0;
    std::vector<ZVTimeRange> speechRangeArray_;
    std::vector<ZVTimeRange> separateVoiceRangeArray_;
    std::vector<ZVVoiceSpeechResult> recognitionResult_;
    int errorCode_ = kReady;
    std::atomic<int> status_{kStopped};  // set by the queue and by the caller
};
