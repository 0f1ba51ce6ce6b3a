#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/av/AudioRecorder.h"
#include "platform/foundation/Error.h"

namespace foundation {
class Timer;
}

class ZVAudioRecoder;

class ZVAudioRecoderDelegate {
  public:
    virtual ~ZVAudioRecoderDelegate() = default;
    // Both paths name the same recording; times in ms from its start.
    virtual void onAudioRecoderFinish(ZVAudioRecoder& recoder, const std::string& pcmFilePath,
                                      const std::string& codecFilePath, double audioWholeTime,
                                      const std::vector<double>& silentTimeNodes,
                                      const std::vector<double>& speakTimeNodes) = 0;
    virtual void onAudioRecoderError(ZVAudioRecoder& recoder, const foundation::Error& error) = 0;
};

// Records the voice track beside a camera segment (16 kHz mono 16-bit PCM in
// a Core Audio file in the draft's directory) and notes, every 10 ms, when
// the speaker falls silent and when speech resumes. The silent list starts
// with 0; after the finish report it holds one node more than the speak list,
// so speech segment k runs from speakTimeNodes[k] to silentTimeNodes[k + 1].
// Main thread only.
class ZVAudioRecoder : public av::AudioRecorderDelegate,
                       public std::enable_shared_from_this<ZVAudioRecoder> {
  public:
    static std::shared_ptr<ZVAudioRecoder> create() { return std::make_shared<ZVAudioRecoder>(); }
    ~ZVAudioRecoder() override;

    void setDelegate(std::weak_ptr<ZVAudioRecoderDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // A new file in the draft's directory (draft "0" without one); a recorder
    // that does not start reports "音频采集启动失败" (-1).
    void startRecoderForDraftId(std::optional<std::int64_t> draftId);
    void stopRecoder();

    void configSetting();
    void startTimer();
    void stopTimer();
    // The metering step: reads the recorder's level.
    void updateSpeechInfo();
    // The metering step for a level in decibels: below amplitude 0.02 is silence.
    void updateSpeechInfo(float averagePower);

    const std::shared_ptr<av::AudioRecorder>& recorder() const { return recorder_; }
    const std::string& pcmFilePath() const { return pcmFilePath_; }
    const std::vector<double>& silentTimeNodes() const { return silentTimeNodes_; }
    const std::vector<double>& speakTimeNodes() const { return speakTimeNodes_; }
    bool isSilent() const { return isSilent_; }
    double recordStartTime() const { return recordStartTime_; }
    double recordEndTime() const { return recordEndTime_; }

    // Recorder reports.
    void audioRecorderDidFinishRecording(av::AudioRecorder& recorder, bool successfully) override;
    void audioRecorderEncodeErrorDidOccur(av::AudioRecorder& recorder,
                                          const foundation::Error& error) override;

  private:
    std::weak_ptr<ZVAudioRecoderDelegate> delegate_;
    std::shared_ptr<av::AudioRecorder> recorder_;
    std::string pcmFilePath_;
    std::shared_ptr<foundation::Timer> recordTimer_;
    std::vector<double> silentTimeNodes_;
    std::vector<double> speakTimeNodes_;
    bool isSilent_ = true;
    double recordStartTime_ = 0;
    double recordEndTime_ = 0;
};
