#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/av/AudioSession.h"
#include "publish/ZVPublishAudioViewController.h"
#include "tests/publish/PublishTestSupport.h"
#include "tests/support/MediaFixtures.h"

namespace zvtest {

// What a voice screen handed over.
struct VoiceReceiver : ZVPublishAudioDelegate {
    struct Call {
        ZVBaseViewController* screen;
        std::string path;
        std::int64_t duration;
    };
    std::vector<Call> calls;
    unsigned long onPublishAudio(ZVBaseViewController& screen, const std::string& path,
                                 std::int64_t duration) override {
        calls.push_back({&screen, path, duration});
        return 0;
    }
};

// A voice screen's world: the recorders hear a WAV file (a tone unless a
// test feeds another), the microphone is allowed unless a test refuses it.
class VoiceScreenTest : public ComposeScreenTest {
  protected:
    VoiceScreenTest() {
        av::AudioSession::shared().reset();
        tone = makeToneWav(home.path() / "tone.wav", 30, 8000, 1, 440, 0.5);
        silence = makeToneWav(home.path() / "silence.wav", 30, 8000, 1, 440, 0);
        hear(tone);
    }
    ~VoiceScreenTest() override {
        unsetenv("ZORVEL_AUDIO_INPUT");
        unsetenv("ZORVEL_RECORD_PERMISSION");
        av::AudioSession::shared().reset();
    }
    // The input of the next recording.
    static void hear(const std::filesystem::path& wav) {
        setenv("ZORVEL_AUDIO_INPUT", wav.c_str(), 1);
    }
    void refuseMicrophone() {
        setenv("ZORVEL_RECORD_PERMISSION", "denied", 1);
        av::AudioSession::shared().setRecordPermissionAnswer(false);
        av::AudioSession::shared().requestRecordPermission([](bool) {});
        window.runUntilIdle();
    }

    std::filesystem::path tone, silence;
    std::shared_ptr<VoiceReceiver> receiver = std::make_shared<VoiceReceiver>();
};

}  // namespace zvtest
