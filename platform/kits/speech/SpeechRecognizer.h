#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"

namespace kits {

// Keys of the recogniser's text parameters. Values are texts too.
namespace speech_key {
inline constexpr char kParams[] = "params";                 // "" clears every parameter
inline constexpr char kDomain[] = "domain";                 // "iat": dictation
inline constexpr char kSpeechTimeout[] = "speech_timeout";  // ms of audio per session
inline constexpr char kVadEos[] = "vad_eos";                // ms of silence that end speech
inline constexpr char kVadBos[] = "vad_bos";                // ms of audio allowed before speech
inline constexpr char kNetTimeout[] = "net_timeout";        // ms; no network is used here
inline constexpr char kSampleRate[] = "sample_rate";        // of the written audio, e.g. "16000"
inline constexpr char kLanguage[] = "language";             // "en_us", "zh_cn", ...
inline constexpr char kAccent[] = "accent";                 // "mandarin", ...
inline constexpr char kPunctuation[] = "punctuation";       // "1": end sentences with a stop
inline constexpr char kResultType[] = "result_type";        // "json" or "plain"
inline constexpr char kAudioSource[] = "audio_source";      // "-1": audio written by the app
}  // namespace speech_key

// Codes of the end-of-session error.
enum SpeechErrorCode : long {
    kSpeechErrorNone = 0,      // the session ended normally
    kSpeechErrorNoSpeech = 1,  // no speech began within the begin-of-speech silence
    kSpeechErrorEngine = 2,    // the engine failed on the audio
};

// One delivery of results: the first element maps each result text (JSON
// {"sn":…,"ls":…,"ws":[{"bg":ms,"cw":[{"w":"word","sc":0}]}]} for result type
// "json") to its confidence, 0 to 100.
using SpeechResults = std::vector<std::map<std::string, int>>;

// Called on the main queue.
class SpeechRecognizerDelegate {
  public:
    virtual ~SpeechRecognizerDelegate() = default;
    virtual void onResults(const SpeechResults& results, bool isLast) = 0;
    // Ends every session that was not cancelled; code kSpeechErrorNone when
    // it ended normally. A cancelled session reports nothing more.
    virtual void onError(const foundation::Error& error) = 0;
};

// A recogniser of written PCM audio (mono, 16-bit little-endian, at the
// "sample_rate" parameter). One session at a time: startListening, writeAudio…,
// stopListening, then results and the end of the session reach the delegate.
// Methods may be called from any thread.
class SpeechRecognizer {
  public:
    // The shared recogniser: the local engine unless one was installed.
    static std::shared_ptr<SpeechRecognizer> sharedInstance();
    // Installs another recogniser (scripted answers in tests); none restores the engine.
    static void setSharedInstance(std::shared_ptr<SpeechRecognizer> recognizer);

    virtual ~SpeechRecognizer() = default;

    // Key "params" with an empty value clears every parameter. Returns false
    // for an empty key.
    bool setParameter(const std::string& key, const std::string& value);
    std::string parameter(const std::string& key) const;
    void setDelegate(std::weak_ptr<SpeechRecognizerDelegate> delegate);

    // Starts a session with the parameters as they are now. False when a session
    // is running or the parameters cannot be served (the reason is logged).
    virtual bool startListening() = 0;
    // False outside a running session (also after the session ended by itself).
    virtual bool writeAudio(std::span<const std::uint8_t> pcm) = 0;
    // No more audio: the session ends once the written audio is recognised.
    virtual void stopListening() = 0;
    // Ends the session at once; nothing more of it is reported.
    virtual void cancel() = 0;
    virtual bool isListening() const = 0;

  protected:
    // What deliveries of one session check before they reach the delegate.
    struct SessionToken {
        std::atomic<bool> cancelled{false};
    };
    std::map<std::string, std::string> parameters() const;
    // Post to the main queue; dropped when the token is cancelled by then.
    void postResults(const std::shared_ptr<SessionToken>& token, SpeechResults results,
                     bool isLast) const;
    void postEnd(const std::shared_ptr<SessionToken>& token, foundation::Error error) const;

  private:
    void post(const std::shared_ptr<SessionToken>& token,
              std::function<void(SpeechRecognizerDelegate&)> call) const;

    mutable std::mutex mutex_;
    std::map<std::string, std::string> parameters_;
    std::weak_ptr<SpeechRecognizerDelegate> delegate_;
};

}  // namespace kits
