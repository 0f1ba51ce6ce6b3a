#pragma once

#include <memory>
#include <mutex>

#include "platform/foundation/DispatchQueue.h"
#include "platform/kits/speech/SpeechRecognizer.h"

namespace kits {

// The local engine: pocketsphinx with the installed models (see
// SpeechSetting::modelDirectory). Audio is gathered on the recogniser's own
// thread, where energy-based end-pointing applies the "vad_bos", "vad_eos" and
// "speech_timeout" limits in audio time; at the end of the session the whole
// utterance is decoded at once, which recognises far better than streaming
// with a cold cepstral mean. One result per session, marked last.
class PocketSphinxRecognizer final : public SpeechRecognizer {
  public:
    PocketSphinxRecognizer();
    ~PocketSphinxRecognizer() override;

    bool startListening() override;
    bool writeAudio(std::span<const std::uint8_t> pcm) override;
    void stopListening() override;
    void cancel() override;
    bool isListening() const override;

  private:
    struct Session;
    struct Engine;

    void feed(const std::shared_ptr<Session>& session, std::vector<std::uint8_t> bytes);
    void finish(const std::shared_ptr<Session>& session, long code);

    std::unique_ptr<Engine> engine_;  // used on the worker only
    mutable std::mutex mutex_;
    std::shared_ptr<Session> current_;
    // Declared last: destroyed first, running what is queued while the rest lives.
    foundation::DispatchQueue worker_{"com.zorvel.speech.recognizer"};
};

}  // namespace kits
