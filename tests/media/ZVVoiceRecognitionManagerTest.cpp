/*
 * Drives the shared voice recognition manager against a scripted recogniser and checks what its
 * delegate hears. ScriptedRecognizer is installed once as the shared speech recogniser. Each test
 * loads a queue of sessions into it, adds tasks built from synthetic PCM files, then waits for
 * Observer to collect the finish reports. A session leaves the script at startListening only when
 * it refuses to start; otherwise it leaves at stopListening, which replays its results and its
 * end. The fixture stops and drains the manager after each test, because the manager and the
 * recogniser outlive it.
 */
#include <gtest/gtest.h>

#include <deque>

#include <nlohmann/json.hpp>

#include "app/ZVDirectoryManager.h"
#include "app/ZVExtensionCenter.h"
#include "media/ZVVoiceRecognitionManager.h"
#include "platform/kits/analytics/Analytics.h"
#include "platform/kits/speech/SpeechRecognizer.h"
#include "platform/kits/speech/SpeechSetting.h"
#include "tests/media/MediaTestSupport.h"

namespace {

using mediatest::AudioItem;
using mediatest::MediaTest;

// A recogniser that answers each session from a script and keeps what was
// written to it.
class ScriptedRecognizer : public kits::SpeechRecognizer {
  public:
    // One scripted recognition session; a default one posts no results and ends with code 0 and
    // empty text.
    struct Session {
        std::vector<std::pair<std::string, bool>> results;  // JSON text, last flag
        long endCode = 0;
        std::string endText;
        bool refuseStart = false;
        bool refuseWrites = false;  // starts, then takes no audio

        static Session said(std::vector<std::pair<std::string, bool>> results) {
            Session s;
            s.results = std::move(results);
            return s;
        }
        static Session ended(long code, std::string text) {
            Session s;
            s.endCode = code;
            s.endText = std::move(text);
            return s;
        }
        static Session refused() {
            Session s;
            s.refuseStart = true;
            return s;
        }
        static Session deaf() {
            Session s;
            s.refuseWrites = true;
            return s;
        }
    };

    // Replaces the whole script and forgets earlier writes and parameters, so each test sees only
    // its own sessions; a session still listening keeps listening.
    void reset(std::deque<Session> script) {
        std::lock_guard lock(mutex_);
        script_ = std::move(script);
        written_.clear();
        params_.clear();
    }
    std::vector<std::string> written() const {
        std::lock_guard lock(mutex_);
        return written_;
    }
    std::map<std::string, std::string> paramsAtStart() const {
        std::lock_guard lock(mutex_);
        return params_;
    }

    // A refusing session is consumed here and the call returns false. Any other session stays at
    // the script's front until stopListening, so a start that follows a cancel reuses it. Each
    // accepted start opens a fresh written buffer and snapshots parameters(), so written()[i]
    // holds the bytes of the i-th accepted start.
    bool startListening() override {
        std::lock_guard lock(mutex_);
        if (!script_.empty() && script_.front().refuseStart) {
            script_.pop_front();
            return false;
        }
        token_ = std::make_shared<SessionToken>();
        listening_ = true;
        // The deaf flag comes from the session that will end at the next stop; with an empty
        // script audio is taken and the later stop posts only an end with code 0.
        deaf_ = !script_.empty() && script_.front().refuseWrites;
        written_.emplace_back();
        params_ = parameters();
        return true;
    }
    // Writes fail after a stop or cancel and for a deaf session; otherwise they append to the
    // buffer opened by the latest start.
    bool writeAudio(std::span<const std::uint8_t> pcm) override {
        std::lock_guard lock(mutex_);
        if (!listening_ || deaf_) return false;
        written_.back().append(reinterpret_cast<const char*>(pcm.data()), pcm.size());
        return true;
    }
    // A stop with no listening session posts nothing. Otherwise the front session is removed, and
    // its results, each paired with the value 90, are posted in order before its end, all under
    // the token of the session being stopped.
    void stopListening() override {
        Session session;
        std::shared_ptr<SessionToken> token;
        {
            std::lock_guard lock(mutex_);
            if (!listening_) return;
            listening_ = false;
            if (!script_.empty()) {
                session = script_.front();
                script_.pop_front();
            }
            token = token_;
        }
        for (const auto& [json, last] : session.results) postResults(token, {{{json, 90}}}, last);
        postEnd(token, foundation::Error(session.endText, session.endCode));
    }
    // Marks the current token as cancelled and stops listening, but leaves the script untouched
    // and posts nothing.
    void cancel() override {
        std::lock_guard lock(mutex_);
        if (token_) token_->cancelled = true;
        listening_ = false;
    }
    bool isListening() const override {
        std::lock_guard lock(mutex_);
        return listening_;
    }

  private:
    mutable std::mutex mutex_;
    std::deque<Session> script_;
    std::shared_ptr<SessionToken> token_;
    bool listening_ = false;
    bool deaf_ = false;
    std::vector<std::string> written_;
    std::map<std::string, std::string> params_;
};

// The recogniser the queue takes once and keeps.
ScriptedRecognizer& recognizer() {
    // Built and installed as the shared recogniser on the first call only; every later call
    // returns the same object.
    static auto shared = [] {
        auto r = std::make_shared<ScriptedRecognizer>();
        kits::SpeechRecognizer::setSharedInstance(r);
        return r;
    }();
    return *shared;
}

// Builds one result with one "ws" slot per word, each holding a single candidate; words({"a",
// "b"}) gives two slots whose "w" values are "a" and "b". The "ls" field is true in every result
// built here, so the tests vary the last mark only through the flag that ScriptedRecognizer passes
// to postResults.
std::string words(std::vector<std::string> ws) {
    nlohmann::json slots = nlohmann::json::array();
    for (const auto& w : ws) slots.push_back({{"bg", 0}, {"cw", {{{"w", w}, {"sc", 0}}}}});
    return nlohmann::json{{"sn", 1}, {"ls", true}, {"ws", slots}}.dump();
}

// Records every finish report in arrival order, so tests can check which task ended, with what
// error, and that nothing more arrived.
struct Observer : ZVVoiceRecognitionManagerDelegate {
    std::vector<
        std::pair<std::shared_ptr<ZVVoiceRecognitionTask>, std::optional<foundation::Error>>>
        reports;
    void voiceRecognitionFinish(const std::shared_ptr<ZVVoiceRecognitionTask>& task,
                                const std::optional<foundation::Error>& error) override {
        reports.emplace_back(task, error);
    }
};

class ZVVoiceRecognitionManagerTest : public MediaTest {
  protected:
    // Calling recognizer() first makes the scripted recogniser the shared one before the manager
    // is touched. Resetting analytics makes each test count only its own events.
    ZVVoiceRecognitionManagerTest() {
        recognizer();
        zvbus::registerObserver<ZVVoiceRecognitionManagerDelegate>(observer);
        kits::Analytics::shared().reset();
    }
    // Stopping every task and draining the process queue keeps work from this test away from the
    // next test's observer; only after that is the observer unregistered.
    ~ZVVoiceRecognitionManagerTest() override {
        manager().stopAllTasks();
        manager().processQueue().drain();
        zvbus::unregisterObserver<ZVVoiceRecognitionManagerDelegate>(observer.get());
    }
    ZVVoiceRecognitionManager& manager() { return ZVVoiceRecognitionManager::sharedInstance(); }
    // A voice of 6 s in three parts, 1 s of speech each, 192000 raw bytes.
    std::shared_ptr<ZVVoiceRecognitionTask> threeParts(const std::string& name) {
        auto item = std::make_shared<AudioItem>();
        std::string bytes(192000, '\0');
        // Each byte is i * 7 plus a constant, so a slice read from a shifted offset does not match
        // the expected bytes unless the shift is a multiple of 256.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + name.size());
        item->pcm = writeFile(name, bytes);
        // Each speak node is closed by the next silent node, giving speech at 0–1000, 2000–3000
        // and 4000–5000 ms. At 192000 bytes over 6000 ms the file holds 32 bytes per ms.
        item->speak = {0, 2000, 4000};
        item->silent = {0, 1000, 3000, 5000};
        item->wholeTime = 6000;
        return ZVVoiceRecognitionTask::initWithAudioItem(item);
    }
    // Waits until at least count reports have arrived; tests that must also rule out extra reports
    // run the clock to idle and then check the exact size.
    bool reported(std::size_t count) {
        return waitFor([&] { return observer->reports.size() >= count; });
    }
    std::shared_ptr<Observer> observer = std::make_shared<Observer>();
};

TEST_F(ZVVoiceRecognitionManagerTest, PartsBecomeTimedTexts) {
    using S = ScriptedRecognizer::Session;
    // Three sessions for three parts: a word and a full stop in one last result, two results
    // joined in order, and a result with no words.
    recognizer().reset({S::said({{words({"你好", "。"}), true}}),
                        S::said({{words({"hello"}), false}, {words({"world"}), true}}),
                        S::said({{words({}), true}})});
    auto task = threeParts("a.pcm");
    ASSERT_EQ(task->separateVoiceRangeArray().size(), 3u);
    manager().addTask(task);
    ASSERT_TRUE(reported(1));
    EXPECT_EQ(observer->reports[0].first, task);
    EXPECT_FALSE(observer->reports[0].second);
    EXPECT_EQ(task->status(), ZVVoiceRecognitionTask::kFinished);
    const auto& results = task->recognitionResult();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].text, "你好 ");  // the full stop becomes a blank
    EXPECT_EQ(results[1].text, "helloworld");
    EXPECT_EQ(results[2].text, "");
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(results[i].speechRange, task->speechRangeArray()[i]);

    // Each part's bytes went to its own session.
    const auto written = recognizer().written();
    ASSERT_EQ(written.size(), 3u);
    const std::string file = *foundation::FileManager::readFile(task->pcmFilePath());
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& part = task->separateVoiceRangeArray()[i];
        // Part ranges are byte offsets into the PCM file, so each session's buffer must equal the
        // file's slice for that part exactly.
        EXPECT_EQ(written[i], file.substr(part.start(), part.getLength())) << i;
    }
    // The parameters were captured at the last accepted start, so they show what the manager set
    // before that session listened.
    const auto params = recognizer().paramsAtStart();
    EXPECT_EQ(params.at("domain"), "iat");
    EXPECT_EQ(params.at("sample_rate"), "16000");
    EXPECT_EQ(params.at("language"), "zh_cn");
    EXPECT_EQ(params.at("accent"), "mandarin");
    EXPECT_EQ(params.at("result_type"), "json");
    EXPECT_EQ(params.at("audio_source"), "-1");
    EXPECT_EQ(params.at("vad_eos"), "10000");
}

TEST_F(ZVVoiceRecognitionManagerTest, FailedPartEndsTheTaskWithOneResultPerPart) {
    using S = ScriptedRecognizer::Session;
    // The second part's session ends with engine code 2. The task's error carries code 4 with the
    // engine's text, and parts from the failing one on get empty texts.
    recognizer().reset({S::said({{words({"第一"}), true}}), S::ended(2, "引擎出错")});
    auto task = threeParts("b.pcm");
    manager().addTask(task);
    ASSERT_TRUE(reported(1));
    ASSERT_TRUE(observer->reports[0].second);
    EXPECT_EQ(observer->reports[0].second->code, 4);
    EXPECT_EQ(observer->reports[0].second->text, "引擎出错");
    EXPECT_EQ(task->status(), ZVVoiceRecognitionTask::kFailed);
    const auto& results = task->recognitionResult();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].text, "第一");
    EXPECT_EQ(results[1].text, "");
    EXPECT_EQ(results[2].text, "");
    EXPECT_EQ(results[2].speechRange, task->speechRangeArray()[2]);
    // Analytics was reset in the fixture, so exactly one failure event was logged for this task.
    EXPECT_EQ(kits::Analytics::shared().count("remix_fail"), 1u);
}

TEST_F(ZVVoiceRecognitionManagerTest, TasksRunOneAfterAnotherAndFailuresMoveOn) {
    using S = ScriptedRecognizer::Session;
    const S ok = S::said({{words({"x"}), true}});
    // The first task's second session cannot start; the second task runs whole.
    recognizer().reset({ok, S::refused(), ok, ok, ok});
    auto first = threeParts("c.pcm");
    auto second = threeParts("d.pcm");
    manager().addTask(first);
    manager().addTask(second);
    EXPECT_EQ(second->status(), ZVVoiceRecognitionTask::kQueued);
    ASSERT_TRUE(reported(2));
    // Running the clock to idle after two reports lets any late third report arrive before the
    // exact count is checked.
    time.runUntilIdle();
    ASSERT_EQ(observer->reports.size(), 2u);
    EXPECT_EQ(observer->reports[0].first, first);
    EXPECT_EQ(observer->reports[0].second->code, 4);
    EXPECT_EQ(observer->reports[1].first, second);
    EXPECT_FALSE(observer->reports[1].second);
    EXPECT_EQ(second->recognitionResult().size(), 3u);
}

TEST_F(ZVVoiceRecognitionManagerTest, StoppedTasks) {
    const auto ok = ScriptedRecognizer::Session::said({{words({"x"}), true}});
    recognizer().reset({ok, ok, ok});
    auto running = threeParts("e.pcm");
    auto queued = threeParts("f.pcm");
    manager().addTask(running);
    manager().addTask(queued);
    ASSERT_TRUE(waitFor([&] { return manager().currentTask() == running; }));
    // Both stops happen while the first task owns the recogniser, so one task is cut mid-run and
    // the other never starts.
    manager().stopTask(queued);
    manager().stopTask(running);
    EXPECT_EQ(running->status(), ZVVoiceRecognitionTask::kStopped);
    EXPECT_TRUE(manager().taskArray().empty());
    ASSERT_TRUE(reported(1));
    // Draining and idling give the stopped queued task every chance to start and report before the
    // count is checked.
    manager().processQueue().drain();
    time.runUntilIdle();
    ASSERT_EQ(observer->reports.size(), 1u);  // the running task still reports its end
    EXPECT_EQ(observer->reports[0].first, running);
    EXPECT_EQ(queued->status(), ZVVoiceRecognitionTask::kStopped);
}

TEST_F(ZVVoiceRecognitionManagerTest, SessionsWithoutALastResultStillEnd) {
    // Words but no last mark: the part ends with them. Nothing at all: a failure.
    using S = ScriptedRecognizer::Session;
    // The first session has one word, never marked last, and an end with code 0. The second
    // session has neither results nor an error, and that still counts as a failed part.
    recognizer().reset({S::said({{words({"半"}), false}}), S::ended(0, "")});
    auto task = threeParts("g.pcm");
    manager().addTask(task);
    ASSERT_TRUE(reported(1));
    ASSERT_TRUE(observer->reports[0].second);
    EXPECT_EQ(observer->reports[0].second->code, 4);
    EXPECT_EQ(task->recognitionResult().at(0).text, "半");
    EXPECT_EQ(task->recognitionResult().size(), 3u);
}

TEST_F(ZVVoiceRecognitionManagerTest, ACutRecordingFailsWithAnEmptyResultPerSpeechRange) {
    auto item = std::make_shared<AudioItem>();
    // A container whose audio data chunk is cut off before its samples.
    item->pcm = writeFile("cut.caf", std::string("caff\0\1\0\0data", 12) + std::string(8, '\xFF'));
    item->speak = {0, 2000};
    item->silent = {0, 1000, 3000};
    item->wholeTime = 4000;
    auto task = ZVVoiceRecognitionTask::initWithAudioItem(item);
    ASSERT_FALSE(task->speechRangeArray().empty());
    // Speech ranges come from the nodes alone, while byte parts need located samples, so the task
    // has ranges but no parts; the manager must still report one empty result per range.
    ASSERT_TRUE(task->separateVoiceRangeArray().empty());
    manager().addTask(task);
    ASSERT_TRUE(reported(1));
    ASSERT_TRUE(observer->reports[0].second);
    EXPECT_EQ(observer->reports[0].second->code, 4);
    EXPECT_EQ(task->status(), ZVVoiceRecognitionTask::kFailed);
    ASSERT_EQ(task->recognitionResult().size(), task->speechRangeArray().size());
    for (const auto& result : task->recognitionResult()) EXPECT_EQ(result.text, "");
}

TEST_F(ZVVoiceRecognitionManagerTest, AnEndedTaskNeitherBlocksNorEndsTheNext) {
    using S = ScriptedRecognizer::Session;
    const S ok = S::said({{words({"x"}), true}});
    // The first task's session takes no audio: it fails at once, and the end
    // of its session is reported later, while the second task listens.
    recognizer().reset({S::deaf(), ok, ok, ok});
    auto first = threeParts("h.pcm");
    auto second = threeParts("i.pcm");
    manager().addTask(first);
    manager().addTask(second);
    ASSERT_TRUE(reported(2));
    EXPECT_EQ(observer->reports[0].second->code, 4);
    EXPECT_FALSE(observer->reports[1].second) << observer->reports[1].second->text;
    ASSERT_EQ(second->recognitionResult().size(), 3u);
    EXPECT_EQ(second->recognitionResult()[0].text, "x");

    // Stopping a task that has ended leaves the queue free for the next.
    manager().stopTask(second);
    // A fresh script of three successful sessions for the third task; a report for it shows that
    // stopping the already ended task released the queue.
    recognizer().reset({ok, ok, ok});
    auto third = threeParts("j.pcm");
    manager().addTask(third);
    ASSERT_TRUE(reported(3));
    EXPECT_EQ(observer->reports[2].first, third);
    EXPECT_FALSE(observer->reports[2].second);
}

TEST_F(ZVVoiceRecognitionManagerTest, SpeechServiceIsRegisteredWithTheAppsId) {
    // The speech settings are process-wide, so their values are saved first and restored at the
    // end.
    const int level = kits::SpeechSetting::logLevel();
    const bool console = kits::SpeechSetting::consoleLog();
    const auto directory = kits::SpeechSetting::logDirectory();
    setSetting("speech_app_id", "0a1b2c3d");
    ZVVoiceRecognitionManager::registerSpeechService();
    ASSERT_TRUE(kits::SpeechUtility::utility());
    // Registration passes the app id from the settings on to the speech utility.
    EXPECT_EQ(kits::SpeechUtility::utility()->parameter("appid"), "0a1b2c3d");
    EXPECT_EQ(kits::SpeechSetting::logLevel(), kits::kSpeechLogAll);
    EXPECT_FALSE(kits::SpeechSetting::consoleLog());
    EXPECT_EQ(kits::SpeechSetting::logDirectory(),
              ZVDirectoryManager::sharedDirectoryManager().tmpCacheDirectory());
    kits::SpeechSetting::setLogLevel(level);
    kits::SpeechSetting::setConsoleLog(console);
    kits::SpeechSetting::setLogDirectory(directory);
}

TEST(ZVVoiceRecognitionManagerJson, WordsOfAResult) {
    // Word values are joined without separators, and the full stop is kept here; it becomes a
    // blank only in task results. A missing input gives no value, while text that is not JSON or
    // holds a non-string word gives an empty string.
    EXPECT_EQ(ZVVoiceRecognitionManager::stringFromJson(words({"a", "b", "。"})), "ab。");
    EXPECT_EQ(ZVVoiceRecognitionManager::stringFromJson(std::nullopt), std::nullopt);
    EXPECT_EQ(ZVVoiceRecognitionManager::stringFromJson("not json"), "");
    EXPECT_EQ(ZVVoiceRecognitionManager::stringFromJson(R"({"ws":[{"cw":[{"w":1}]}]})"), "");
}

}  // namespace
