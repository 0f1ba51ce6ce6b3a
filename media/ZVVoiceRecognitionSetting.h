#pragma once

#include <string>
#include <vector>

// The recogniser's parameters for subtitles (texts, as the recogniser takes them).
class ZVVoiceRecognitionSetting {
  public:
    static ZVVoiceRecognitionSetting& sharedInstance();

    ZVVoiceRecognitionSetting() { defaultSetting(); }
    void defaultSetting();

    std::string speechTimeout;  // ms
    std::string vadEos;         // ms of silence that end speech
    std::string vadBos;         // ms of silence allowed before speech
    std::string dot;            // punctuation
    std::string sampleRate;
    std::string language;
    std::string accent;
    bool haveView = false;
    std::vector<std::string> accentNickName;
    std::vector<std::string> accentIdentifer;

    static std::string mandarin() { return "mandarin"; }
    static std::string cantonese() { return "cantonese"; }
    static std::string henanese() { return "henanese"; }
    static std::string chinese() { return "zh_cn"; }
    static std::string english() { return "en_us"; }
    static std::string lowSampleRate() { return "8000"; }
    static std::string highSampleRate() { return "16000"; }
    static std::string isDot() { return "1"; }
    static std::string noDot() { return "0"; }
};
