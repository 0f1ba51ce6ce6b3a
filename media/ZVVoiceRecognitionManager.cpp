#include "media/ZVVoiceRecognitionManager.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Settings.h"
#include "platform/kits/speech/SpeechSetting.h"

void ZVVoiceRecognitionManager::registerIFly() {
    // The directory manager's scratch cache (Documents/ZorCache/tmp/); the
    // media folder sits below the app folder and cannot ask it.
    const auto logDirectory = foundation::FileManager::documentsDirectory() / "ZorCache" / "tmp";
    foundation::FileManager::createDirectory(logDirectory);
    kits::SpeechSetting::setLogLevel(kits::kSpeechLogAll);
    kits::SpeechSetting::setConsoleLog(false);
    kits::SpeechSetting::setLogDirectory(logDirectory);
    const std::string appId = foundation::Settings::shared().string("speech_app_id", "");
    kits::SpeechUtility::createUtility("appid=" + appId);
}
