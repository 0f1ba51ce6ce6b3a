#include "media/ZVVoiceRecognitionManager.h"

#include "app/ZVDirectoryManager.h"
#include "platform/foundation/Settings.h"
#include "platform/kits/speech/SpeechSetting.h"

void ZVVoiceRecognitionManager::registerIFly() {
    const std::string logDirectory = ZVDirectoryManager::sharedDirectoryManager().tmpCacheDirectory();
    kits::SpeechSetting::setLogLevel(kits::kSpeechLogAll);
    kits::SpeechSetting::setConsoleLog(false);
    kits::SpeechSetting::setLogDirectory(logDirectory);
    const std::string appId = foundation::Settings::shared().string("speech_app_id", "");
    kits::SpeechUtility::createUtility("appid=" + appId);
}
