#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera/ZVRemixItem.h"

// The voice recorded with one clip (type 11).
class ZVAudioItem : public ZVMediaItem {
  public:
    ZVAudioItem() { setType(ZVRemixItemTypeAudio); }

    // Subtitle recognition of the voice.
    enum RecognitionStatus : int { NotRecognised = 0, Recognised = 3, RecognitionFailed = 4 };

    // A fresh recording; the range is that of its first audio track, or
    // stays unset when it has none.
    static std::shared_ptr<ZVAudioItem> initWithAudioPath(const std::string& audioPath,
                                                          const std::string& pcmFilePath,
                                                          std::vector<long long> slientTimeNodes,
                                                          std::vector<long long> speakTimeNodes);
    // A stored voice: the file is both the played and the reference file; the
    // range is left to the caller.
    static std::shared_ptr<ZVAudioItem> initWithURL(const std::string& path);

    // The file that plays: the recording, or what a voice preset made of it.
    const std::string& audioPath() const { return audioPath_; }
    // A changed voice: the file's asset, and a range that skips its first 0.2 s.
    void setAudioPath(const std::string& path);
    // The unchanged 16-bit PCM recording.
    const std::string& pcmFilePath() const { return pcmFilePath_; }
    void setPcmFilePath(std::string path) { pcmFilePath_ = std::move(path); }
    // Silence and speech marks, milliseconds from the start of the recording.
    const std::vector<long long>& slientTimeNodes() const { return slientTimeNodes_; }
    void setSlientTimeNodes(std::vector<long long> nodes) { slientTimeNodes_ = std::move(nodes); }
    const std::vector<long long>& speakTimeNodes() const { return speakTimeNodes_; }
    void setSpeakTimeNodes(std::vector<long long> nodes) { speakTimeNodes_ = std::move(nodes); }
    int voiceRecognitionStatus() const { return voiceRecognitionStatus_; }
    void setVoiceRecognitionStatus(int status) { voiceRecognitionStatus_ = status; }

    // Duration of the PCM recording in milliseconds (fraction kept); 0 when
    // it cannot be read.
    double getPcmWholeTime() const;
    // Removes the played file, then the recording; missing files and errors
    // are ignored.
    void clearFiles();

  private:
    std::string audioPath_;
    std::string pcmFilePath_;
    std::vector<long long> slientTimeNodes_;
    std::vector<long long> speakTimeNodes_;
    int voiceRecognitionStatus_ = NotRecognised;
};
