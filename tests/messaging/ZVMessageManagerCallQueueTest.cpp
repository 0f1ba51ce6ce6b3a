/*
 * Drives the message manager's call queue and checks the lines its test manager logs. Incoming
 * call messages ring one at a time, wait behind the current call or while ringing is held, and are
 * passed over as missed when too old or already read. During do-not-disturb they are refused. Each
 * test builds and stores messages with the fixture's call helper, feeds them to
 * receiveCallMessage, and moves them on with setMessageVoiceProcessStatus. Voice calls are fetched
 * from the fixture server and converted before ringing. The fixture clock drives expiry, the quiet
 * period and delayed queries.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/ZVConfig.h"
#include "messaging/ZVMessageKinds.h"
#include "messaging/ZVMessageModel.h"
#include "platform/foundation/DispatchQueue.h"
#include "tests/messaging/ZVMessageManagerTestSupport.h"

namespace {

using msgtest::json;
using msgtest::ManagerTest;

// An AMR narrow-band file of one 12.2 kbit/s frame.
const std::string kAmr = "#!AMR\n" + std::string(1, '\x3C') + std::string(31, '\x11');

// Adds two helpers to ManagerTest: one builds and stores a call message from user 9 in
// conversation 700, the other waits for the log line that shows a queued call ringing.
class ZVMessageManagerCallQueueTest : public ManagerTest {
  protected:
    // A message from another user, made now minus ageMs.
    std::shared_ptr<ZVMessage> call(const std::string& id, long long resourceType,
                                    long long ageMs = 0, const std::string& url = "") {
        // createTime is in milliseconds: the fixture clock's now() in seconds, times 1000, minus
        // ageMs. So ageMs 300000 makes the message exactly five minutes old.
        json e = chat(id, 700, 9, static_cast<long long>(time.now() * 1000) - ageMs);
        e["resourceType"] = resourceType;
        // Without a url, each call gets its own video address ending in "<id>.mp4", so two calls
        // never share a resource.
        e["resourceUrl"] = url.empty() ? "http://video.zorvel.invalid/" + id + ".mp4" : url;
        auto model = ZVMessageModel::initWithDictionary(e);
        // The manager gets an object converted from the model, while the model itself goes to the
        // database. getMessageById later shows the statuses the manager wrote back for that id.
        auto message = core().messageModelToObject(*model);
        db().addMessage(model, std::nullopt, std::nullopt);
        return message;
    }
    // "in pre" marks a call shown from the incoming queue; replays later in this file log "out
    // pre" or "out" instead.
    bool rang(const std::string& id) { return heard("callShow " + id + " in pre"); }
};

TEST_F(ZVMessageManagerCallQueueTest, AVideoCallRingsAndEndsThroughItsStatuses) {
    auto video = call("v1", 3);
    core().receiveCallMessage(video);
    ASSERT_TRUE(rang("v1"));
    EXPECT_EQ(core().currentCallMessage(), video);
    EXPECT_FALSE(core().isCallMessagePreparingToCall(video));  // ringing, out of the queue

    // Another one waits behind the current call.
    auto next = call("v2", 3);
    core().receiveCallMessage(next);
    // A second call that arrives while one is current stays queued, that is, preparing to call.
    EXPECT_TRUE(core().isCallMessagePreparingToCall(next));
    // Statuses 1 and then 2 do not release the queue, but after 2 the message counts as read.
    core().setMessageVoiceProcessStatus(1, video);
    core().setMessageVoiceProcessStatus(2, video);
    EXPECT_TRUE(video->hasRead);
    // Status 5 ends the current call. It logs "callFinish v1", and the waiting v2 rings and
    // becomes current.
    core().setMessageVoiceProcessStatus(5, video);
    ASSERT_TRUE(rang("v2"));
    EXPECT_TRUE(manager->has("callFinish v1"));
    EXPECT_EQ(core().currentCallMessage(), next);

    // The callback fills stored; the ASSERT fails if the callback has not run by the time
    // getMessageById returns.
    std::shared_ptr<ZVMessage> stored;
    core().getMessageById("v1", [&](auto m) { stored = m; });
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->resourceCallStatus(), 5);
    EXPECT_TRUE(stored->hasRead);
}

TEST_F(ZVMessageManagerCallQueueTest, ExpiredOrReadCallsArePassedOverAsMissed) {
    // While ringing is held, all three messages are received before any can ring, so the checks
    // below see each decision.
    core().setVoiceForbit(true);
    // Five minutes to the millisecond is too old; one millisecond less still rings.
    auto expired = call("old", 3, 300000);
    auto read = call("read", 3);
    read->hasRead = true;
    auto fresh = call("fresh", 3, 299999);
    for (const auto& m : {expired, read, fresh}) core().receiveCallMessage(m);
    // Even while ringing is held, the expired call is not kept in the queue.
    EXPECT_FALSE(core().isCallMessagePreparingToCall(expired));
    // Releasing the hold rings only fresh, which is one millisecond under the limit; the old and
    // read calls both get status 4 and the task list ends empty.
    core().setVoiceForbit(false);
    ASSERT_TRUE(rang("fresh"));
    EXPECT_EQ(expired->resourceCallStatus(), 4);
    EXPECT_EQ(read->resourceCallStatus(), 4);
    EXPECT_TRUE(core().voiceMessageTaskList()->empty());
    // A null message counts as expired.
    EXPECT_TRUE(core().isCallMessageExpire(nullptr));
}

TEST_F(ZVMessageManagerCallQueueTest, TheForbidCounterHoldsCallsAndNeverGoesBelowZero) {
    // Two releases from zero leave the counter at 0 rather than -2, so the single hold from the
    // view-appear call below is enough to stop ringing.
    core().setVoiceForbit(false);
    core().setVoiceForbit(false);
    EXPECT_EQ(core().voiceForbitCount(), 0);
    core().setVoiceForbitWhileViewAppear();
    auto video = call("v1", 3);
    core().receiveCallMessage(video);
    // settle runs pending work first, so the missing ring line below means the call was really
    // held.
    settle();
    EXPECT_FALSE(manager->has("callShow v1 in pre"));
    EXPECT_TRUE(core().isCallMessagePreparingToCall(video));
    // The matching view-disappear call drops the counter back to zero, and the held call rings.
    core().setVoiceDisforbitWhileViewDisappear();
    EXPECT_TRUE(rang("v1"));
}

TEST_F(ZVMessageManagerCallQueueTest, DoNotDisturbRefusesCallsForTenMinutes) {
    // q is queued under a hold and rings when the hold is released; w then waits behind it.
    core().setVoiceForbit(true);
    auto queued = call("q", 3);
    core().receiveCallMessage(queued);
    core().setVoiceForbit(false);
    ASSERT_TRUE(rang("q"));
    auto waiting = call("w", 3);
    core().receiveCallMessage(waiting);

    // Turning on do-not-disturb ends both the current and the waiting call with status 3, logs
    // callFinish for each, and leaves no current call.
    core().setVoiceNotDisturbForTimeInterval();
    EXPECT_TRUE(core().isVoiceNotDisturb());
    settle();
    EXPECT_EQ(queued->resourceCallStatus(), 3);
    EXPECT_EQ(waiting->resourceCallStatus(), 3);
    EXPECT_TRUE(manager->has("callFinish q"));
    EXPECT_TRUE(manager->has("callFinish w"));
    EXPECT_FALSE(core().currentCallMessage());

    // A call that arrives during the quiet period gets status 3 at once and never rings.
    auto during = call("d", 3);
    core().receiveCallMessage(during);
    settle();
    EXPECT_EQ(during->resourceCallStatus(), 3);
    EXPECT_FALSE(manager->has("callShow d in pre"));

    // The clock counts seconds, since now() is multiplied by 1000 to give milliseconds, so 600 is
    // the ten minutes. After that the mode is off and its stored time is reset to 0.
    time.advance(600);
    EXPECT_FALSE(core().isVoiceNotDisturb());
    EXPECT_EQ(core().voiceNotDisturbTime(), 0);
    auto after = call("a", 3);
    core().receiveCallMessage(after);
    EXPECT_TRUE(rang("a"));
}

TEST_F(ZVMessageManagerCallQueueTest, AnAmrVoiceIsFetchedAndConvertedBeforeItRings) {
    // The fixture server serves kAmr, and the resource-type-2 call points its url there.
    server.on("GET", "/voice/v.amr", zvtest::FixtureReply::text(kAmr, "audio/amr"));
    auto voice = call("v", 2, 0, server.url("/voice/v.amr"));
    core().receiveCallMessage(voice);
    // Ringing waits for the download and conversion. Afterwards resourcePath names an existing
    // .wav file, the download status is 2, and the stored copy has the same path.
    ASSERT_TRUE(rang("v"));
    ASSERT_TRUE(voice->resourcePath);
    EXPECT_EQ(std::filesystem::path(*voice->resourcePath).extension(), ".wav");
    EXPECT_TRUE(std::filesystem::exists(*voice->resourcePath));
    EXPECT_EQ(voice->resourceDownloadStatus, 2);
    std::shared_ptr<ZVMessage> stored;
    core().getMessageById("v", [&](auto m) { stored = m; });
    EXPECT_EQ(stored->resourcePath, voice->resourcePath);

    // A replay of a voice whose file is gone fetches it again first.
    core().setMessageVoiceProcessStatus(3, voice);
    std::filesystem::remove(*voice->resourcePath);
    // The outer optional stays empty until the completion runs; the inner one holds the error and
    // is empty on success.
    std::optional<std::optional<foundation::Error>> done;
    // recallMessage returns false when it must fetch first. Its completion then reports success,
    // the file is back, and the call shows with "out pre".
    EXPECT_FALSE(core().recallMessage(voice, true, [&](auto error) { done = error; }));
    ASSERT_TRUE(heard("callShow v out pre"));
    ASSERT_TRUE(done);
    EXPECT_FALSE(*done);
    EXPECT_TRUE(std::filesystem::exists(*voice->resourcePath));
    // With its file in place it is presented at once.
    EXPECT_TRUE(core().recallMessage(voice, false, nullptr));
    EXPECT_TRUE(heard("callShow v out"));
}

TEST_F(ZVMessageManagerCallQueueTest, AVoiceThatCannotBeFetchedOrConvertedIsNotLeftPreparing) {
    server.on("GET", "/voice/bad.amr", zvtest::FixtureReply::text("#!AMR\n\x7C", "audio/amr"));
    struct Case {
        const char* id;
        std::string path;
    };
    // One path the server does not serve and one whose data the converter rejects. Each must end
    // with call status 3 and download status 0, out of the queue and never rung.
    for (const Case& c : {Case{"gone", "/voice/none.amr"}, Case{"bad", "/voice/bad.amr"}}) {
        auto voice = call(c.id, 2, 0, server.url(c.path));
        core().receiveCallMessage(voice);
        // The failure arrives asynchronously, so the test polls until the call status becomes 3.
        ASSERT_TRUE(waitFor([&] { return voice->resourceCallStatus() == 3; })) << c.id;
        EXPECT_EQ(voice->resourceDownloadStatus, 0) << c.id;
        EXPECT_FALSE(core().isCallMessagePreparingToCall(voice)) << c.id;
        EXPECT_FALSE(manager->has(std::string("callShow ") + c.id + " in pre")) << c.id;
    }
    // A replay reports the failure.
    auto voice = call("bad2", 2, 0, server.url("/voice/bad.amr"));
    std::optional<std::optional<foundation::Error>> done;
    core().recallMessage(voice, true, [&](auto error) { done = error; });
    ASSERT_TRUE(waitFor([&] { return done.has_value(); }));
    ASSERT_TRUE(*done);
    EXPECT_EQ((*done)->text, "音频编码转换失败");
}

TEST_F(ZVMessageManagerCallQueueTest, AStrangersEndedCallAsksForTheNextAfterThePeriod) {
    ZVConfig::sharedConfig().setRecommendCallPeriod(30);
    time.advance(2);  // the sign-in's own query
    auto queries = [&] { return server.requests("/recommendCall/list").size(); };
    // The count starts at 1, from the sign-in's query.
    ASSERT_TRUE(waitFor([&] { return queries() == 1u; }));
    auto stranger = call("s", 3);
    stranger->isStrangerMessage = true;
    core().receiveCallMessage(stranger);
    ASSERT_TRUE(rang("s"));
    // Ending a stranger's call with status 3 starts a delayed query instead of sending one at
    // once.
    core().setMessageVoiceProcessStatus(3, stranger);
    EXPECT_TRUE(core().isDelayQueryingNewStrangerMessage());
    // 29 seconds after the call ended, nothing has been sent even with the global queue drained.
    // The 30th second sends the second query.
    time.advance(29);
    foundation::DispatchQueue::global().drain();
    EXPECT_EQ(queries(), 1u);
    time.advance(1);
    EXPECT_TRUE(waitFor([&] { return queries() == 2u; }));
}

TEST_F(ZVMessageManagerCallQueueTest, SignOutEndsTheCurrentCallForTheNextUser) {
    auto video = call("v1", 3);
    core().receiveCallMessage(video);
    ASSERT_TRUE(rang("v1"));
    // Signing in again clears the current call, so v2 rings at once instead of waiting behind v1.
    signInAgain();
    EXPECT_FALSE(core().currentCallMessage());
    auto next = call("v2", 3);
    core().receiveCallMessage(next);
    EXPECT_TRUE(rang("v2"));
}

}  // namespace
