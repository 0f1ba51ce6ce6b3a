/*
 * Runs speech recognition over queued tasks one at a time, each recording cut into parts. addTask
 * queues a task and posts startNextTask to the process queue. separateRecognizer reads one part,
 * opens a recogniser session and writes the bytes. RecognizerDelegate posts each report back
 * tagged with its session number, and reports from any session but the active one are ignored. A
 * finished part adds its text and moves on. The last part, or any error, ends the task, tells the
 * delegates on the main queue and starts the next task. lock_ guards the queue and the current
 * task.
 */
#include "media/ZVVoiceRecognitionManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "app/ZVDirectoryManager.h"
#include "app/ZVExtensionCenter.h"
#include "media/ZVFileHandle.h"
#include "media/ZVVoiceRecognitionSetting.h"
#include "platform/foundation/Settings.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/kits/speech/SpeechRecognizer.h"
#include "platform/kits/speech/SpeechSetting.h"

namespace {

// Every failure this file reports carries this code, whatever its cause.
constexpr long kRecognitionFailed = 4;

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes past the inserted text, so a replacement that contains the pattern is
    // never replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Bytes [offset, offset + length) of a file, cut at its end.
std::string readPart(const std::string& path, std::uint64_t offset, std::uint64_t length) {
    auto file = openFile(path, "rb");
    if (!file || std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0) return {};
    // A short read keeps only what was read: asking for 100 bytes with 40 left gives 40. An open
    // or seek failure gives an empty string.
    std::string bytes(length, '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    return bytes;
}

}  // namespace

// Hands the recogniser's reports (main queue) to the process queue.
class ZVVoiceRecognitionManager::RecognizerDelegate : public kits::SpeechRecognizerDelegate {
  public:
    RecognizerDelegate(ZVVoiceRecognitionManager& manager, std::uint64_t session)
        : manager_(manager), session_(session) {}
    void onResults(const kits::SpeechResults& results, bool isLast) override {
        std::vector<std::string> texts;
        // Only the first result set is used; each entry's text is kept and its confidence dropped.
        if (!results.empty())
            for (const auto& [text, confidence] : results.front()) texts.push_back(text);
        auto& m = manager_;
        // The manager is captured by reference. sharedInstance never deletes it, so it outlives
        // every posted task.
        m.processQueue_.async([&m, s = session_, texts, isLast] { m.onResults(s, texts, isLast); });
    }
    void onError(const foundation::Error& error) override {
        auto& m = manager_;
        m.processQueue_.async([&m, s = session_, error] { m.onSessionEnd(s, error); });
    }

  private:
    ZVVoiceRecognitionManager& manager_;
    const std::uint64_t session_;
};

ZVVoiceRecognitionManager& ZVVoiceRecognitionManager::sharedInstance() {
    static auto* instance = new ZVVoiceRecognitionManager();
    return *instance;
}

ZVVoiceRecognitionManager::ZVVoiceRecognitionManager() = default;

void ZVVoiceRecognitionManager::registerSpeechService() {
    kits::SpeechSetting::setLogLevel(kits::kSpeechLogAll);
    kits::SpeechSetting::setConsoleLog(false);
    kits::SpeechSetting::setLogDirectory(
        ZVDirectoryManager::sharedDirectoryManager().tmpCacheDirectory());
    kits::SpeechUtility::createUtility("appid=" +
                                       foundation::Settings::shared().string("speech_app_id", ""));
}

void ZVVoiceRecognitionManager::addTask(const std::shared_ptr<ZVVoiceRecognitionTask>& task) {
    if (!task) return;
    // The task is marked queued before startNextTask can see it.
    task->setStatus(ZVVoiceRecognitionTask::kQueued);
    {
        std::lock_guard lock(lock_);
        taskArray_.push_back(task);
    }
    checkAndStartTask();
}

void ZVVoiceRecognitionManager::stopTask(const std::shared_ptr<ZVVoiceRecognitionTask>& task) {
    if (!task) return;
    task->setStatus(ZVVoiceRecognitionTask::kStopped);
    std::lock_guard lock(lock_);
    // The running task is only marked stopped; it goes on until its parts end or fail. Queued
    // tasks are removed.
    if (task == currentTask_) return;
    taskArray_.erase(std::remove(taskArray_.begin(), taskArray_.end(), task), taskArray_.end());
}

void ZVVoiceRecognitionManager::stopAllTasks() {
    std::lock_guard lock(lock_);
    // The running task is left untouched and keeps going.
    taskArray_.clear();
}

void ZVVoiceRecognitionManager::reconfigureRecognizerForTesting() {
    // sync waits until the recogniser is dropped, so the next part builds it again through
    // initRecognizer.
    processQueue_.sync([this] { speechRecognizer_.reset(); });
}

std::vector<std::shared_ptr<ZVVoiceRecognitionTask>> ZVVoiceRecognitionManager::taskArray() const {
    std::lock_guard lock(lock_);
    return taskArray_;
}

std::shared_ptr<ZVVoiceRecognitionTask> ZVVoiceRecognitionManager::currentTask() const {
    std::lock_guard lock(lock_);
    return currentTask_;
}

void ZVVoiceRecognitionManager::checkAndStartTask() {
    processQueue_.async([this] { startNextTask(); });
}

void ZVVoiceRecognitionManager::startNextTask() {
    std::shared_ptr<ZVVoiceRecognitionTask> next;
    {
        std::lock_guard lock(lock_);
        // One task at a time; a task that ended has left currentTask_, so its
        // status (which a stop may still change) decides nothing here.
        if (currentTask_) return;
        if (taskArray_.empty()) return;
        next = taskArray_.front();
        taskArray_.erase(taskArray_.begin());
        currentTask_ = next;
    }
    // The part state is reset outside the lock; only process-queue tasks read or change it.
    next->setStatus(ZVVoiceRecognitionTask::kRunning);
    currentTaskPartIndex_ = 0;
    isCurrentPartEnd_ = false;
    currentPartResult_.reset();
    continueCurrentTaskPart();
}

void ZVVoiceRecognitionManager::continueCurrentTaskPart() {
    processQueue_.async([this] { separateRecognizer(); });
}

void ZVVoiceRecognitionManager::initRecognizer() {
    namespace key = kits::speech_key;
    const auto& setting = ZVVoiceRecognitionSetting::sharedInstance();
    speechRecognizer_ = kits::SpeechRecognizer::sharedInstance();
    auto& r = *speechRecognizer_;
    r.setParameter(key::kParams, "");
    r.setParameter(key::kDomain, "iat");
    r.setParameter(key::kSpeechTimeout, setting.speechTimeout);
    r.setParameter(key::kVadEos, setting.vadEos);
    r.setParameter(key::kVadBos, setting.vadBos);
    r.setParameter(key::kNetTimeout, "20000");
    r.setParameter(key::kSampleRate, setting.sampleRate);
    // The language is set only for Chinese and English, and the accent only with Chinese; other
    // languages keep whatever the recogniser already had.
    if (setting.language == ZVVoiceRecognitionSetting::chinese()) {
        r.setParameter(key::kLanguage, setting.language);
        r.setParameter(key::kAccent, setting.accent);
    } else if (setting.language == ZVVoiceRecognitionSetting::english()) {
        r.setParameter(key::kLanguage, setting.language);
    }
    r.setParameter(key::kPunctuation, setting.dot);
    r.setParameter(key::kResultType, "json");
    r.setParameter(key::kAudioSource, "-1");
}

void ZVVoiceRecognitionManager::separateRecognizer() {
    auto task = currentTask();
    if (!task) return;
    const auto& parts = task->separateVoiceRangeArray();
    if (parts.empty() && !task->speechRangeArray().empty()) {
        // Speech whose samples cannot be found (a cut file) is no success.
        onRecognizerError(kRecognitionFailed, "");
        return;
    }
    if (currentTaskPartIndex_ >= parts.size()) {
        finishCurrentTask();
        return;
    }
    const ZVTimeRange part = parts[currentTaskPartIndex_];
    if (part.getLength() == 0) {
        // A piece left empty by the rounding of the cuts: no words in it.
        isCurrentPartEnd_ = true;
        finishCurrentTaskPart();
        return;
    }
    // A recogniser already in use is cancelled so its old session ends before the new one starts.
    // The first part creates it instead.
    if (speechRecognizer_)
        speechRecognizer_->cancel();
    else
        initRecognizer();
    partHasResults_ = false;
    // Each part gets a new session number, and the delegate tags every report with it. This is how
    // stale reports from cancelled sessions are told apart.
    recognizerDelegate_ = std::make_shared<RecognizerDelegate>(*this, ++sessionCount_);
    speechRecognizer_->setDelegate(recognizerDelegate_);
    if (!speechRecognizer_->startListening()) {
        onRecognizerError(kRecognitionFailed, "");
        return;
    }
    // Set only once listening has started; a failed start never makes this session active.
    activeSession_ = sessionCount_;
    const std::string audio = readPart(task->pcmFilePath(), part.start(), part.getLength());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(audio.data());
    // The part goes to the recogniser in five pieces, the last taking the remainder: 1003 bytes
    // give four pieces of 200 and one of 203. Under 5 bytes, the first four pieces are empty and
    // skipped.
    const std::size_t size = audio.size() / 5;
    for (int i = 0; i < 5; ++i) {
        const std::size_t from = i * size;
        const std::size_t count = i < 4 ? size : audio.size() - from;
        if (count == 0) continue;
        // A refused write of one of the first four pieces fails the part at once. activeSession_
        // is cleared first so the abandoned session's reports are dropped. A refused last piece
        // falls through to stopListening, and the session's own reports decide the outcome.
        if (!speechRecognizer_->writeAudio({bytes + from, count}) && i < 4) {
            kits::SpeechSetting::log(kits::kSpeechLogNormal, "voice recognition: write refused");
            speechRecognizer_->stopListening();
            activeSession_ = 0;
            onRecognizerError(kRecognitionFailed, "");
            return;
        }
    }
    // The words arrive later through the delegate; nothing more happens here.
    speechRecognizer_->stopListening();
}

std::optional<std::string> ZVVoiceRecognitionManager::stringFromJson(
    const std::optional<std::string>& json) {
    // None comes back only for no input. Malformed JSON, or a missing "ws" array, gives an empty
    // string.
    if (!json) return std::nullopt;
    const auto parsed = nlohmann::json::parse(*json, nullptr, false);
    std::string words;
    if (parsed.is_discarded() || !parsed.is_object()) return words;
    const auto ws = parsed.find("ws");
    if (ws == parsed.end() || !ws->is_array()) return words;
    // Every candidate's word in every slot is appended in order:
    // {"ws":[{"cw":[{"w":"he"}]},{"cw":[{"w":"llo"}]}]} gives "hello".
    for (const auto& slot : *ws) {
        if (!slot.is_object() || !slot.contains("cw") || !slot["cw"].is_array()) continue;
        for (const auto& candidate : slot["cw"])
            if (candidate.is_object() && candidate.contains("w") && candidate["w"].is_string())
                words += candidate["w"].get<std::string>();
    }
    return words;
}

void ZVVoiceRecognitionManager::onResults(std::uint64_t session,
                                          const std::vector<std::string>& texts, bool isLast) {
    if (session != activeSession_) return;
    // Even a report with no text counts, so the session's end finishes the part instead of failing
    // it.
    partHasResults_ = true;
    std::string text;
    for (const auto& json : texts) text += stringFromJson(json).value_or("");
    // Text from successive reports is joined. A part whose reports hold no words keeps no result,
    // which becomes an empty string later.
    if (!text.empty()) currentPartResult_ = currentPartResult_.value_or("") + text;
    if (isLast) isCurrentPartEnd_ = true;
}

void ZVVoiceRecognitionManager::onSessionEnd(std::uint64_t session,
                                             const foundation::Error& error) {
    if (session != activeSession_) return;
    // Cleared first so that no later report of this session is taken.
    activeSession_ = 0;
    if (error.code != 0) {
        onRecognizerError(kRecognitionFailed, error.text);
    } else if (isCurrentPartEnd_ || partHasResults_) {
        // A session that ends without marking its last result still ends the
        // part with what arrived, so the queue moves on.
        finishCurrentTaskPart();
    } else {
        onRecognizerError(kRecognitionFailed, "");
    }
}

void ZVVoiceRecognitionManager::finishCurrentTaskPart() {
    auto task = currentTask();
    if (!task) return;
    // Full stops (。) become spaces in the stored text.
    const std::string text = replaceAll(currentPartResult_.value_or(""), "。", " ");
    const auto& ranges = task->speechRangeArray();
    // The text is paired with the speech range of the same index, or with an empty range when
    // there are fewer ranges than parts.
    task->recognitionResult().push_back({text, currentTaskPartIndex_ < ranges.size()
                                                   ? ranges[currentTaskPartIndex_]
                                                   : ZVTimeRange()});
    ++currentTaskPartIndex_;
    currentPartResult_.reset();
    isCurrentPartEnd_ = false;
    if (currentTaskPartIndex_ < task->separateVoiceRangeArray().size())
        continueCurrentTaskPart();
    else
        finishCurrentTask();
}

void ZVVoiceRecognitionManager::finishCurrentTask() {
    auto task = currentTask();
    if (!task) return;
    task->setStatus(ZVVoiceRecognitionTask::kFinished);
    endCurrentTask();
    // Delegates hear on the main queue; an empty error means success. The task is captured so it
    // outlives the broadcast.
    foundation::DispatchQueue::main().async([task] {
        zvbus::broadcast<ZVVoiceRecognitionManagerDelegate>(
            [&](ZVVoiceRecognitionManagerDelegate& o) {
                o.voiceRecognitionFinish(task, std::nullopt);
            });
    });
    // Called directly, because this already runs on the process queue.
    startNextTask();
}

void ZVVoiceRecognitionManager::endCurrentTask() {
    std::lock_guard lock(lock_);
    currentTask_.reset();
}

void ZVVoiceRecognitionManager::onRecognizerError(long code, const std::string& errorString) {
    auto task = currentTask();
    if (!task) return;
    kits::Analytics::shared().event("remix_fail");
    task->setStatus(ZVVoiceRecognitionTask::kFailed);
    const auto& ranges = task->speechRangeArray();
    // An empty result for every part left, or every speech range when the
    // task has no parts at all.
    const std::size_t count = std::max(task->separateVoiceRangeArray().size(),
                                       currentTaskPartIndex_ == 0 ? ranges.size() : 0);
    // With three parts and a failure at index 1, parts 1 and 2 each get an empty result. A task
    // with no parts that fails before its first part gets one empty result per speech range.
    for (std::size_t i = currentTaskPartIndex_; i < count; ++i)
        task->recognitionResult().push_back({"", i < ranges.size() ? ranges[i] : ZVTimeRange()});
    // The current task is cleared before the broadcast and before startNextTask, which returns
    // early while a current task is set.
    endCurrentTask();
    currentPartResult_.reset();
    isCurrentPartEnd_ = false;
    const foundation::Error error(errorString, code);
    foundation::DispatchQueue::main().async([task, error] {
        zvbus::broadcast<ZVVoiceRecognitionManagerDelegate>(
            [&](ZVVoiceRecognitionManagerDelegate& o) { o.voiceRecognitionFinish(task, error); });
    });
    startNextTask();
}
