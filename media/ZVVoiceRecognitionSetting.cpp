/*
 * Provides one shared setting object, made on first use and never destroyed, and restores its
 * subtitle defaults; accentIdentifer is left as it is.
 */
#include "media/ZVVoiceRecognitionSetting.h"

ZVVoiceRecognitionSetting& ZVVoiceRecognitionSetting::sharedInstance() {
    static auto* instance = new ZVVoiceRecognitionSetting();
    return *instance;
}

void ZVVoiceRecognitionSetting::defaultSetting() {
    speechTimeout = "60000";
    vadEos = "10000";
    vadBos = "10000";
    dot = isDot();
    sampleRate = highSampleRate();
    language = chinese();
    accent = mandarin();
    haveView = false;
    accentNickName = {"粤语", "普通话", "河南话", "英文"};
}
