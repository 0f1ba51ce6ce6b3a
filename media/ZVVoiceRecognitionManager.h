#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/ZVExtension.h"
#include "media/ZVVoiceRecognitionTask.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Error.h"

namespace kits {
class SpeechRecognizer;
}

// Told, on the main queue, when a recognition task has finished (no error) or
// failed (code 4 and the recogniser's text).
class ZVVoiceRecognitionManagerDelegate : public virtual ZVObserver {
  public:
    static constexpr const char* kProtocolName = "ZVVoiceRecognitionManagerDelegate";
    virtual void voiceRecognitionFinish(const std::shared_ptr<ZVVoiceRecognitionTask>& task,
                                        const std::optional<foundation::Error>& error) = 0;
};

// Turns voices into subtitle texts, one task at a time: each part of a task
// is one recognition session, and each part's text is paired with its speech
// range. Sessions and their results are handled on the serial queue
// "com.zorvel.processVoiceRecognition"; the queued tasks are guarded by a lock.
class ZVVoiceRecognitionManager {
  public:
    static ZVVoiceRecognitionManager& sharedInstance();
    // The speech client's log settings and its utility with the app's id.
    static void registerSpeechService();

    // Queues the task (status 1) and starts it when nothing else runs.
    void addTask(const std::shared_ptr<ZVVoiceRecognitionTask>& task);
    // Status 0; a queued task leaves the queue, a running one goes on.
    void stopTask(const std::shared_ptr<ZVVoiceRecognitionTask>& task);
    void stopAllTasks();
    void checkAndStartTask();

    // The words of one result text: every "w" of every "cw" of every "ws".
    static std::optional<std::string> stringFromJson(const std::optional<std::string>& json);

    // Tests: the recogniser is configured once per process, at its first
    // part; after this the next part configures it again from the settings.
    void reconfigureRecognizerForTesting();

    std::vector<std::shared_ptr<ZVVoiceRecognitionTask>> taskArray() const;
    std::shared_ptr<ZVVoiceRecognitionTask> currentTask() const;
    foundation::DispatchQueue& processQueue() { return processQueue_; }

  private:
    class RecognizerDelegate;
    friend class RecognizerDelegate;

    ZVVoiceRecognitionManager();
    void startNextTask();
    void continueCurrentTaskPart();
    void initRecognizer();
    void separateRecognizer();
    // Reports of a session; those of any session but the active one are ignored.
    void onResults(std::uint64_t session, const std::vector<std::string>& texts, bool isLast);
    void onSessionEnd(std::uint64_t session, const foundation::Error& error);
    void finishCurrentTaskPart();
    void finishCurrentTask();
    // The current task has ended: the next may start.
    void endCurrentTask();
    void onRecognizerError(long code, const std::string& errorString);

    mutable std::mutex lock_;
    std::vector<std::shared_ptr<ZVVoiceRecognitionTask>> taskArray_;
    // The rest is used on the process queue only (currentTask_ also under lock_).
    std::shared_ptr<ZVVoiceRecognitionTask> currentTask_;
    std::size_t currentTaskPartIndex_ = 0;
    bool isCurrentPartEnd_ = false;
    bool partHasResults_ = false;
    // Sessions so far, and the one whose reports count (0: none). Each session
    // has a delegate of its own, so a late report names its session.
    std::uint64_t sessionCount_ = 0;
    std::uint64_t activeSession_ = 0;
    std::optional<std::string> currentPartResult_;
    std::shared_ptr<kits::SpeechRecognizer> speechRecognizer_;
    std::shared_ptr<RecognizerDelegate> recognizerDelegate_;
    foundation::DispatchQueue processQueue_{"com.zorvel.processVoiceRecognition"};
};
