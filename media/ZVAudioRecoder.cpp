/*
 * Drives a platform recorder for the voice track and turns its metering into speech and silence
 * timestamps. Starting builds a new path and recorder, sets the session to play-and-record, resets
 * the lists and starts a 10 ms timer. Each tick compares the level with a threshold. Stopping ends
 * the recorder and timer and returns the session to playback; the finish report closes open speech
 * and hands the lists to the delegate.
 */
#include "media/ZVAudioRecoder.h"

#include <cmath>

#include "app/ZVDirectoryManager.h"
#include "app/ZVUUID.h"
#include "platform/av/AudioSession.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/RunLoop.h"

namespace {

double nowMs() {
    return foundation::nowSeconds() * 1000.0;
}

}  // namespace

ZVAudioRecoder::~ZVAudioRecoder() {
    // Stops the repeating timer so it does not outlive the recorder.
    stopTimer();
}

void ZVAudioRecoder::startRecoderForDraftId(std::optional<std::int64_t> draftId) {
    pcmFilePath_ =
        ZVDirectoryManager::sharedDirectoryManager().getUserDataRemixDirectoryForDraftId(draftId) +
        ZVUUID::CreateUUID() + ".caf";
    configSetting();
    if (recorder_ && recorder_->prepareToRecord() && recorder_->record()) {
        recordStartTime_ = nowMs();
        recordEndTime_ = 0;
        isSilent_ = true;
        speakTimeNodes_.clear();
        // Recording starts as silence at 0 ms, so the first level above the threshold adds the
        // first speak node.
        silentTimeNodes_ = {0};
        startTimer();
        return;
    }
    if (auto delegate = delegate_.lock())
        delegate->onAudioRecoderError(*this, foundation::Error("音频采集启动失败", -1));
}

void ZVAudioRecoder::stopRecoder() {
    if (recorder_) recorder_->stop();
    recordEndTime_ = nowMs();
    stopTimer();
    av::AudioSession::shared().setCategory(av::AudioSession::Category::Playback);
}

void ZVAudioRecoder::configSetting() {
    av::AudioSettings settings;
    settings.format = av::AudioFormatId::LinearPcm;
    settings.sampleRate = 16000.0;
    settings.channels = 1;
    settings.bitDepth = 16;
    settings.bigEndian = false;
    settings.isFloat = false;
    settings.encoderQuality = 96;
    recorder_ = av::AudioRecorder::create(pcmFilePath_, settings);
    if (recorder_) {
        recorder_->setDelegate(weak_from_this());
        recorder_->setMeteringEnabled(true);
    }
    av::AudioSession::shared().setCategory(av::AudioSession::Category::PlayAndRecord);
}

void ZVAudioRecoder::startTimer() {
    stopTimer();
    std::weak_ptr<ZVAudioRecoder> weak = weak_from_this();
    recordTimer_ = foundation::Timer::scheduled(0.01, true, [weak](foundation::Timer&) {
        if (auto self = weak.lock()) self->updateSpeechInfo();
    });
    // Fired once at once, so the first level is read without waiting 10 ms.
    recordTimer_->fire();
}

void ZVAudioRecoder::stopTimer() {
    if (recordTimer_) recordTimer_->invalidate();
    recordTimer_.reset();
}

void ZVAudioRecoder::updateSpeechInfo() {
    if (!recorder_) return;
    recorder_->updateMeters();
    updateSpeechInfo(recorder_->averagePower(0));
}

void ZVAudioRecoder::updateSpeechInfo(float averagePower) {
    // Decibels to amplitude: -34 dB gives about 0.02, so -40 dB (0.01) is silence and -20 dB (0.1)
    // is speech.
    const float amplitude = std::pow(10.0f, 0.05f * averagePower);
    const bool silent = amplitude < 0.02f;
    // Only a change of state adds a node.
    if (silent == isSilent_) return;
    isSilent_ = silent;
    (silent ? silentTimeNodes_ : speakTimeNodes_).push_back(nowMs() - recordStartTime_);
}

// Example: silent {0, 480} and speak {120, 900}, with the end at 1500 ms. Equal sizes mean speech
// was still going, so 1500 is added, giving segments 120–480 and 900–1500.
void ZVAudioRecoder::audioRecorderDidFinishRecording(av::AudioRecorder&, bool) {
    // Ended while speaking: the end closes the last segment.
    if (silentTimeNodes_.size() <= speakTimeNodes_.size())
        silentTimeNodes_.push_back(recordEndTime_ - recordStartTime_);
    if (auto delegate = delegate_.lock())
        delegate->onAudioRecoderFinish(*this, pcmFilePath_, pcmFilePath_,
                                       recordEndTime_ - recordStartTime_, silentTimeNodes_,
                                       speakTimeNodes_);
}

void ZVAudioRecoder::audioRecorderEncodeErrorDidOccur(av::AudioRecorder&,
                                                      const foundation::Error& error) {
    if (auto delegate = delegate_.lock()) delegate->onAudioRecoderError(*this, error);
}
