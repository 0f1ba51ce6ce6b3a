/*
 * Recognises speech offline with pocketsphinx, one session at a time. startListening checks the
 * parameters into a SessionConfig, creates a Session and queues a model load on the worker queue.
 * writeAudio queues copies of each byte chunk for feed, which joins bytes into samples, buffers
 * them and runs the activity detector, and may end the session on a limit. stopListening queues
 * finish, which decodes the whole buffer with the cached Engine and posts one result and the end
 * of the session. current_ is guarded by mutex_; a Session's open and cancelled flags are atomic
 * because both callers and the worker read them.
 */
#include "platform/kits/speech/PocketSphinxRecognizer.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/kits/speech/PcmResampler.h"
#include "platform/kits/speech/SpeechActivityDetector.h"
#include "platform/kits/speech/SpeechResultText.h"
#include "platform/kits/speech/SpeechSetting.h"

namespace kits {

namespace fs = std::filesystem;

namespace {

// The decoder is configured for this rate (the "-samprate" argument below), so finish resamples
// audio written at any other rate.
constexpr int kEngineRate = 16000;
// Converts segment frames to milliseconds: frame 37 begins at 370 ms.
constexpr int kFrameRate = 100;  // decoder frames per second

// Engine compares all three paths to decide whether its loaded decoder can be reused.
struct ModelFiles {
    fs::path acoustic, languageModel, dictionary;
};

// Defaults apply when a parameter is absent: 60 s of audio per session, 5 s allowed before speech,
// and 2 s of silence to end it.
struct SessionConfig {
    int sampleRate = kEngineRate;
    long speechTimeoutMs = 60000;
    long vadBosMs = 5000;
    long vadEosMs = 2000;
    bool punctuation = true;
    bool json = true;
    ModelFiles model;
};

// A whole decimal number, or nothing.
std::optional<long> parseLong(const std::string& text) {
    long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars must consume the whole text, so "12ms", " 12" and "+12" are all refused. A
    // leading '-' is accepted.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Milliseconds; an absent or unreadable value keeps the default, 0 or less
// means no limit.
long parseMs(const std::map<std::string, std::string>& params, const char* key, long fallback) {
    auto it = params.find(key);
    if (it == params.end()) return fallback;
    // A value such as "-1" parses and then disables its limit, because feed only applies limits
    // above 0.
    return parseLong(it->second).value_or(fallback);
}

std::string valueOf(const std::map<std::string, std::string>& params, const char* key) {
    auto it = params.find(key);
    // An absent key and an empty value both read as "", so callers handle them alike.
    return it == params.end() ? std::string() : it->second;
}

// Language names become path components: letters and one '_' only.
bool isLanguageName(const std::string& lang) {
    // A second '_' falls through to the range test and fails, since '_' lies outside 'a'..'z'.
    // Capitals and digits fail the same way.
    if (lang.empty() || lang.size() > 16) return false;
    bool underscore = false;
    for (char c : lang) {
        if (c == '_' && !underscore) {
            underscore = true;
        } else if (c < 'a' || c > 'z') {
            return false;
        }
    }
    // A leading or trailing '_' is refused, so "en_us" passes but "_en" does not.
    return lang.front() != '_' && lang.back() != '_';
}

std::optional<SessionConfig> readConfig(const std::map<std::string, std::string>& params,
                                        std::string* why) {
    SessionConfig config;
    if (auto rate = valueOf(params, speech_key::kSampleRate); !rate.empty()) {
        auto value = parseLong(rate);
        // Accepted rates run from 8000 to 48000 inclusive. Anything unparsable is refused.
        if (!value || *value < 8000 || *value > 48000) {
            *why = "unsupported sample rate";
            return std::nullopt;
        }
        config.sampleRate = static_cast<int>(*value);
    }
    // Only an empty value or "-1" is accepted for the audio source.
    if (auto source = valueOf(params, speech_key::kAudioSource);
        !source.empty() && source != "-1") {
        *why = "only audio written by the application is supported";
        return std::nullopt;
    }
    // "plain" selects plain text; an empty value or "json" keeps JSON; any other value is refused.
    if (auto type = valueOf(params, speech_key::kResultType); type == "plain") {
        config.json = false;
    } else if (!type.empty() && type != "json") {
        *why = "unsupported result type";
        return std::nullopt;
    }
    // Punctuation is off only for exactly "0"; absent or any other value keeps it on.
    config.punctuation = valueOf(params, speech_key::kPunctuation) != "0";
    config.speechTimeoutMs = parseMs(params, speech_key::kSpeechTimeout, config.speechTimeoutMs);
    config.vadBosMs = parseMs(params, speech_key::kVadBos, config.vadBosMs);
    config.vadEosMs = parseMs(params, speech_key::kVadEos, config.vadEosMs);

    std::string lang = valueOf(params, speech_key::kLanguage);
    if (lang.empty()) lang = "en_us";
    if (!isLanguageName(lang)) {
        *why = "unsupported language";
        return std::nullopt;
    }
    std::string dirName = lang;
    // "en_us" gives the directory "en-us", holding the model folder en-us, en-us.lm.bin and
    // cmudict-en-us.dict.
    std::replace(dirName.begin(), dirName.end(), '_', '-');
    fs::path dir = SpeechSetting::modelDirectory() / dirName;
    config.model = {dir / dirName, dir / (dirName + ".lm.bin"),
                    dir / ("cmudict-" + dirName + ".dict")};
    // With an error_code these checks do not throw. A path that cannot be examined counts as
    // missing.
    std::error_code ec;
    if (!fs::is_directory(config.model.acoustic, ec) ||
        !fs::is_regular_file(config.model.languageModel, ec) ||
        !fs::is_regular_file(config.model.dictionary, ec)) {
        *why = "no recognition model installed for language " + lang;
        return std::nullopt;
    }
    return config;
}

void sphinxLog(void*, err_lvl_t level, const char* format, ...) {
    char buf[1024];
    va_list args;
    va_start(args, format);
    // Messages longer than the buffer are truncated.
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    std::string line(buf);
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    if (line.empty()) return;
    // Messages from ERR_WARN upward log at the normal level; quieter ones appear only when
    // everything is logged.
    SpeechSetting::log(level >= ERR_WARN ? kSpeechLogNormal : kSpeechLogAll, "engine: " + line);
}

bool isFiller(const char* word) {
    // Null, empty and bracketed entries are markers rather than words and are left out of the
    // result.
    return word == nullptr || word[0] == '<' || word[0] == '[' || word[0] == '\0';
}

// "the(2)" is the dictionary's second pronunciation of "the".
std::string spelling(const char* word) {
    std::string text(word);
    // A '(' at position 0 is kept, so such a word is never emptied.
    if (auto paren = text.find('('); paren != std::string::npos && paren > 0) text.erase(paren);
    return text;
}

}  // namespace

// open is cleared by stopListening, cancel and finish, so writeAudio refuses afterwards. The
// fields below open are touched only by tasks on the worker.
struct PocketSphinxRecognizer::Session : SessionToken {
    explicit Session(SessionConfig c) : config(std::move(c)), vad(config.sampleRate) {}

    const SessionConfig config;
    std::atomic<bool> open{true};
    // Worker only.
    bool ended = false;
    std::vector<std::int16_t> samples;
    // This holds the byte left over from an odd-length chunk until the next chunk supplies its
    // high byte.
    std::optional<std::uint8_t> oddByte;
    // The detector is built at the session's rate, so its 10 ms frames hold rate/100 samples.
    SpeechActivityDetector vad;
};

// The decoder of the last language used, kept between sessions (loading a
// model takes a while).
struct PocketSphinxRecognizer::Engine {
    ~Engine() { release(); }

    // If all three paths match the loaded model, the decoder is reused. Otherwise the old one is
    // freed before loading, so only one model is ever held.
    ps_decoder_t* decoder(const ModelFiles& model) {
        if (ps_ && model.acoustic == loaded_.acoustic &&
            model.languageModel == loaded_.languageModel && model.dictionary == loaded_.dictionary)
            return ps_;
        release();
        // The argument list is name/value pairs ended by nullptr. TRUE makes unknown argument
        // names an error.
        config_ = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", model.acoustic.c_str(), "-lm",
                              model.languageModel.c_str(), "-dict", model.dictionary.c_str(),
                              "-samprate", "16000", nullptr);
        if (config_) ps_ = ps_init(config_);
        if (!ps_) {
            release();
            // After a failed load nothing counts as loaded, so the next call tries again.
            return nullptr;
        }
        loaded_ = model;
        return ps_;
    }

    void release() {
        // The decoder is freed before the configuration it was built from.
        if (ps_) ps_free(ps_);
        if (config_) cmd_ln_free_r(config_);
        ps_ = nullptr;
        config_ = nullptr;
        // Clearing loaded_ ensures a later call with the same paths loads afresh.
        loaded_ = {};
    }

    cmd_ln_t* config_ = nullptr;
    ps_decoder_t* ps_ = nullptr;
    ModelFiles loaded_;
};

PocketSphinxRecognizer::PocketSphinxRecognizer() : engine_(std::make_unique<Engine>()) {
    static std::once_flag logOnce;
    // The engine's log hooks are process-wide, so they are installed once however many recognisers
    // are built.
    std::call_once(logOnce, [] {
        // The engine prints its whole configuration straight to its log stream:
        // none; its messages come through the callback.
        err_set_logfp(nullptr);
        err_set_callback(&sphinxLog, nullptr);
    });
}

PocketSphinxRecognizer::~PocketSphinxRecognizer() {
    // Cancelling first makes the tasks still queued, which worker_ runs as it is destroyed, skip
    // the session.
    cancel();
}

bool PocketSphinxRecognizer::startListening() {
    std::string why;
    // Parameters are read before mutex_ is taken. parameters() takes the base class's own lock,
    // and the config is a snapshot for the whole session.
    auto config = readConfig(parameters(), &why);
    if (!config) {
        SpeechSetting::log(kSpeechLogNormal, "speech: session refused: " + why);
        return false;
    }
    std::lock_guard lock(mutex_);
    // A session that is stopped but still decoding no longer counts as running; a new one may
    // start, and the old one still delivers.
    if (current_ && current_->open) return false;
    auto session = std::make_shared<Session>(std::move(*config));
    current_ = session;
    SpeechSetting::log(kSpeechLogAll, "speech: session started");
    // Load the model now, so the end of the session only decodes.
    worker_.async([this, session] {
        // This preloads the model. A session cancelled before the task runs skips the load.
        if (!session->cancelled) engine_->decoder(session->config.model);
    });
    return true;
}

bool PocketSphinxRecognizer::writeAudio(std::span<const std::uint8_t> pcm) {
    std::lock_guard lock(mutex_);
    if (!current_ || !current_->open) return false;
    // The bytes are copied because the caller's span may not outlive the call. Capturing the
    // session keeps it alive for the task.
    worker_.async([this, session = current_,
                   bytes = std::vector<std::uint8_t>(pcm.begin(), pcm.end())]() mutable {
        feed(session, std::move(bytes));
    });
    return true;
}

void PocketSphinxRecognizer::stopListening() {
    std::lock_guard lock(mutex_);
    if (!current_ || !current_->open) return;
    // open is cleared now, not in finish, so audio written after stop is refused at once. current_
    // stays set so cancel can still silence the pending result.
    current_->open = false;
    worker_.async([this, session = current_] { finish(session, kSpeechErrorNone); });
}

void PocketSphinxRecognizer::cancel() {
    std::lock_guard lock(mutex_);
    if (!current_) return;
    // The token is flagged before current_ is dropped, so queued feed and finish tasks and pending
    // deliveries of this session see it. A new session may start straight away.
    current_->cancelled = true;
    current_->open = false;
    current_.reset();
}

bool PocketSphinxRecognizer::isListening() const {
    std::lock_guard lock(mutex_);
    return current_ && current_->open;
}

void PocketSphinxRecognizer::feed(const std::shared_ptr<Session>& session,
                                  std::vector<std::uint8_t> bytes) {
    // A session already ended by a limit or by stop ignores the chunks still queued behind it.
    if (session->ended || session->cancelled) return;
    std::vector<std::int16_t> fresh;
    fresh.reserve(bytes.size() / 2 + 1);
    std::size_t i = 0;
    if (session->oddByte && !bytes.empty()) {
        // Samples are little-endian: a held 0x34 followed by 0x12 gives 0x1234.
        fresh.push_back(static_cast<std::int16_t>(*session->oddByte | (bytes[0] << 8)));
        session->oddByte.reset();
        i = 1;
    }
    for (; i + 1 < bytes.size(); i += 2)
        fresh.push_back(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    // A final unpaired byte waits for the next chunk.
    if (i < bytes.size()) session->oddByte = bytes[i];

    const auto& config = session->config;
    session->samples.insert(session->samples.end(), fresh.begin(), fresh.end());
    session->vad.feed(fresh);
    const auto& vad = session->vad;
    const double heardMs =
        1000.0 * static_cast<double>(session->samples.size()) / config.sampleRate;
    // The checks run in this order, and a limit of 0 or less is skipped. Reaching the timeout
    // trims the buffer to exactly the limit: 60000 ms at 16000 Hz keeps 960000 samples.
    if (config.speechTimeoutMs > 0 && heardMs >= static_cast<double>(config.speechTimeoutMs)) {
        session->samples.resize(static_cast<std::size_t>(config.speechTimeoutMs) *
                                static_cast<std::size_t>(config.sampleRate) / 1000);
        finish(session, kSpeechErrorNone);
    } else if (config.vadBosMs > 0 && !vad.speechStarted() &&
               vad.audioMs() >= static_cast<double>(config.vadBosMs)) {
        // The begin-of-speech limit ends the session with no decoding at all.
        finish(session, kSpeechErrorNoSpeech);
    } else if (config.vadEosMs > 0 && vad.speechStarted() &&
               vad.trailingSilenceMs() >= static_cast<double>(config.vadEosMs)) {
        // Enough trailing silence after speech ends the session normally.
        finish(session, kSpeechErrorNone);
    }
}

void PocketSphinxRecognizer::finish(const std::shared_ptr<Session>& session, long code) {
    // finish can be reached twice, from feed on a limit and from the task queued by stopListening.
    // The flag makes the second call do nothing.
    if (session->ended) return;
    session->ended = true;
    session->open = false;
    // The buffer is moved out before the cancelled check, so its memory is released on every path.
    std::vector<std::int16_t> samples = std::move(session->samples);
    if (session->cancelled) return;
    if (code == kSpeechErrorNoSpeech) {
        SpeechSetting::log(kSpeechLogAll, "speech: no speech in the session");
        postEnd(session, foundation::Error("No speech was heard.", kSpeechErrorNoSpeech));
        return;
    }
    const auto& config = session->config;
    // Usually already loaded by the task queued in startListening.
    ps_decoder_t* ps = engine_->decoder(config.model);
    if (!ps) {
        SpeechSetting::log(kSpeechLogNormal, "speech: the recognition model could not be loaded");
        postEnd(session,
                foundation::Error("The speech model could not be loaded.", kSpeechErrorEngine));
        return;
    }
    if (config.sampleRate != kEngineRate)
        samples = resamplePcm16(samples, config.sampleRate, kEngineRate);

    std::vector<RecognizedWord> words;
    int confidence = 0;
    // ps_end_utt is called even when processing failed, so the decoder is out of the utterance for
    // the next session.
    bool ok = ps_start_utt(ps) >= 0;
    // Whole utterance at once: the cepstral mean comes from all of it.
    if (ok && !samples.empty())
        ok = ps_process_raw(ps, samples.data(), samples.size(), FALSE, TRUE) >= 0;
    if (ps_end_utt(ps) < 0) ok = false;
    if (!ok) {
        SpeechSetting::log(kSpeechLogNormal, "speech: the engine failed on the audio");
        postEnd(session,
                foundation::Error("The speech could not be recognised.", kSpeechErrorEngine));
        return;
    }
    for (ps_seg_t* seg = ps_seg_iter(ps); seg; seg = ps_seg_next(seg)) {
        const char* word = ps_seg_word(seg);
        if (isFiller(word)) continue;
        int startFrame = 0, endFrame = 0;
        ps_seg_frames(seg, &startFrame, &endFrame);
        // ps_seg_frames yields start and end frames; only the start is kept, as milliseconds.
        words.push_back({spelling(word), startFrame * 1000L / kFrameRate});
    }
    if (!words.empty()) {
        // The utterance's log probability is converted to linear and clamped to 0..1 before
        // scaling to percent. A non-finite value, or no words, leaves 0.
        double probability = logmath_exp(ps_get_logmath(ps), ps_get_prob(ps));
        if (std::isfinite(probability))
            confidence = static_cast<int>(std::lround(std::clamp(probability, 0.0, 1.0) * 100));
    }
    // Sentence number 1, marked last, since each session delivers exactly one result.
    std::string text = config.json ? speechResultJson(words, 1, true, config.punctuation)
                                   : speechResultPlain(words, config.punctuation);
    SpeechSetting::log(kSpeechLogAll,
                       "speech: session ended with " + std::to_string(words.size()) + " words");
    postResults(session, SpeechResults{{{std::move(text), confidence}}}, true);
    // The end of the session is posted after the results; an empty message with code none marks a
    // normal end.
    postEnd(session, foundation::Error("", kSpeechErrorNone));
}

}  // namespace kits
