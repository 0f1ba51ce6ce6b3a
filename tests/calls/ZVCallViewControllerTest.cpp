/*
 * Drives the call screen's life from presentation to close: tables of journeys and states check
 * each status, end, analytics event and visible element. Further tests cover relation changes,
 * ring versus vibration, which player a voice file uses, video layering, proximity-sensor audio
 * routing, the message hold, the idle timer and the first-call tip. All tests use
 * `CallScreenTest`'s fake window and clock, stub server, owner and end counter. Each case
 * dismisses what it presented and drains the window before the next case.
 */
#include <gtest/gtest.h>

#include "app/ZVLocalStorage.h"
#include "calls/ZVRadarView.h"
#include "platform/av/AudioSession.h"
#include "platform/av/VideoPlayer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PlayerLayer.h"
#include "tests/calls/CallScreenTestSupport.h"
#include "wallet/ZVGiftSendModel.h"
#include "wallet/ZVGiftSendView.h"

namespace {

using zvtest::CallScreenTest;
using Media = CallScreenTest::Media;
using State = ZVCallViewController::CallState;

class ZVCallViewControllerTest : public CallScreenTest {};

// One step of a journey, applied in order by the journey test.
enum class Do { Answer, HangUp, Wait, UntilState, Close };
struct Step {
    Do action;
    // A double so a state constant can ride in the same field; it is cast back to unsigned for
    // `UntilState`.
    double value = 0;  // seconds to wait, or the state to wait for
    // The call state expected right after the step.
    unsigned stateAfter = 0;
};

TEST_F(ZVCallViewControllerTest, JourneysReportEachStepAndEndWhereTheyShould) {
    struct Journey {
        const char* name;
        bool callIn, own, read;
        std::vector<Step> steps;
        // Statuses the message held after opening and after each step, repeats
        // left out; the ends the messaging core announced.
        std::vector<long long> statuses;
        int ends;
        std::vector<std::string> events;
        // Journeys that end dismissed finish in the closed state with status 5.
        bool endPage;  // still presented on the end page; else dismissed, state 5
        int giftRequests;
    };
    // An unanswered call still rings at 14.9 s and is closed by 15.9 s. An outgoing call is
    // dialling at 1.95 s and talking by 2.1 s. Hanging up while talking reaches the end page on
    // another's message but closes on one's own. Only journeys that reach the end page fetch
    // gifts.
    const Journey journeys[] = {
        {"incoming answered, talk, media end",
         true,
         false,
         false,
         {{Do::Answer, 0, State::kCallStateTalking},
          {Do::UntilState, State::kCallStateEnded, State::kCallStateEnded}},
         {1, 2},
         0,
         {"Page_call_idol", "Call_in_idol", "Page_end"},
         true,
         1},
        {"unanswered for 15 s",
         true,
         false,
         false,
         {{Do::Wait, 14.9, State::kCallStateRinging}, {Do::Wait, 1.0, State::kCallStateClosed}},
         {1, 3},
         1,
         {"Page_call_idol"},
         false,
         0},
        {"hung up while ringing",
         true,
         false,
         false,
         {{Do::HangUp, 0, State::kCallStateClosed}},
         {1, 3},
         1,
         {"Page_call_idol", "Call_reject_idol"},
         false,
         0},
        {"outgoing talks after 2 s",
         false,
         false,
         false,
         {{Do::Wait, 1.95, State::kCallStateDialling}, {Do::Wait, 0.15, State::kCallStateTalking}},
         {1, 2},
         0,
         {"Call_out_idol"},
         true,
         0},
        {"hung up while dialling",
         false,
         false,
         false,
         {{Do::Wait, 1.0, State::kCallStateDialling}, {Do::HangUp, 0, State::kCallStateClosed}},
         {1, 3},
         1,
         {"Call_out_idol", "Call_reject_idol"},
         false,
         0},
        {"hung up while talking on another's message",
         true,
         false,
         false,
         {{Do::Answer, 0, State::kCallStateTalking},
          {Do::HangUp, 0, State::kCallStateEnded},
          {Do::Close, 0, State::kCallStateEnded},
          {Do::Wait, 1.0, State::kCallStateClosed}},
         {1, 2, 5},
         1,
         {"Page_call_idol", "Call_in_idol", "Call_reject_idol", "Page_end"},
         false,
         1},
        {"hung up while talking on one's own",
         false,
         true,
         false,
         {{Do::Wait, 2.1, State::kCallStateTalking}, {Do::HangUp, 0, State::kCallStateClosed}},
         {1, 2, 5},
         1,
         {"Call_out_idol", "Call_reject_idol"},
         false,
         0},
        // The end page is drawn during the dismissal; its close button then
        // changes nothing.
        {"one's own message ending",
         false,
         true,
         false,
         {{Do::Wait, 2.1, State::kCallStateTalking},
          {Do::UntilState, State::kCallStateEnded, State::kCallStateEnded},
          {Do::Close, 0, State::kCallStateEnded},
          {Do::Wait, 1.0, State::kCallStateClosed}},
         {1, 2, 5},
         1,
         {"Call_out_idol", "Page_end"},
         false,
         1},
        {"a played message", true, false, true, {}, {}, 0, {"Page_end", "Page_replayend"}, true, 1},
    };
    for (const Journey& j : journeys) {
        SCOPED_TRACE(j.name);
        kits::Analytics::shared().reset();
        server.clearRequests();
        finishes->count = 0;
        auto message = makeMessage({.media = Media::Wav, .own = j.own, .read = j.read});
        std::vector<long long> statuses;
        // Records the message's status after opening and after each step, skipping zeros and
        // repeats.
        auto note = [&] {
            const long long s = message->resourceCallStatus();
            if (s != 0 && (statuses.empty() || statuses.back() != s)) statuses.push_back(s);
        };
        auto call = present(message, j.callIn);
        note();
        for (const Step& step : j.steps) {
            switch (step.action) {
                case Do::Answer:
                    ASSERT_TRUE(window.tap(call->buttonReceive()));
                    break;
                case Do::HangUp:
                    ASSERT_TRUE(window.tap(call->buttonReject()));
                    break;
                case Do::Close:
                    call->closeAction();  // the close button, also mid-dismissal
                    break;
                case Do::Wait:
                    window.advance(step.value);
                    break;
                case Do::UntilState:
                    advanceUntilState(*call, static_cast<unsigned>(step.value));
                    break;
            }
            // A hang-up that leaves lets the dismissal finish.
            if (step.action == Do::HangUp) window.advance(1.0);
            note();
            EXPECT_EQ(call->callState(), step.stateAfter) << int(step.action);
        }
        window.runUntilIdle();
        EXPECT_EQ(statuses, j.statuses);
        EXPECT_EQ(finishes->count, j.ends);
        EXPECT_EQ(eventIds(), j.events);
        // True only when the screen is still the host's presented controller.
        EXPECT_EQ(host->presentedViewController() == call, j.endPage);
        if (!j.endPage) {
            EXPECT_EQ(call->callState(), State::kCallStateClosed);
        }
        // Waits for the exact number of gift requests; each must carry the fixture's user, token
        // and event id, a size of 100 and no context field.
        ASSERT_TRUE(time.waitFor(
            [&] { return giftRequests().size() == static_cast<std::size_t>(j.giftRequests); }));
        for (const auto& request : giftRequests()) {
            EXPECT_EQ(request.form.at("uid"), "7");
            EXPECT_EQ(request.form.at("token"), "tok");
            EXPECT_EQ(request.form.at("relatedId"), "900");
            EXPECT_EQ(request.form.at("size"), "100");
            EXPECT_EQ(request.form.count("context"), 0u);
        }
        // The reply's gifts queue as banners.
        if (j.giftRequests > 0) {
            // The second banner's nickname comes from the server's gift reply.
            ASSERT_TRUE(
                time.waitFor([&] { return call->giftSendView()->giftSendModels().size() == 2; }));
            EXPECT_EQ(call->giftSendView()->giftSendModels()[1]->nickName, "小红");
        }
        if (host->presentedViewController()) {
            host->dismissViewController(false);
            window.runUntilIdle();
        }
    }
}

TEST_F(ZVCallViewControllerTest, EachStateShowsItsElements) {
    using Shown = std::set<std::string>;
    // Elements every end page shows; `with` adds a case's extras to a copy of this set.
    const Shown endPage{"close", "gift", "headRound", "talkingEnd"};
    auto with = [](Shown a, std::initializer_list<const char*> more) {
        a.insert(more.begin(), more.end());
        return a;
    };
    struct Case {
        const char* name;
        MessageSpec message;
        bool callIn;
        unsigned state;
        Shown shown;
        const char* status;
    };
    // Ringing shows answer, hang-up, radar and more. Dialling drops answer and more. End pages add
    // share or more, follow or replay/reply/like, depending on the relation and the media.
    const Case cases[] = {
        {"ringing",
         {},
         true,
         State::kCallStateRinging,
         {"talkingEnd", "reject", "receive", "radar", "more"},
         "正在来电..."},
        {"ringing video",
         {.media = Media::VideoFile},
         true,
         State::kCallStateRinging,
         {"talkingEnd", "reject", "receive", "radar", "more"},
         "正在发起视频通话..."},
        {"dialling",
         {},
         false,
         State::kCallStateDialling,
         {"talkingEnd", "reject", "radar"},
         "正在拨号..."},
        {"stranger's voice event",
         {.stranger = true, .read = true},
         true,
         State::kCallStateEnded,
         with(endPage, {"share", "follow"}),
         "通话结束"},
        {"followed, plain voice message",
         {.event = false, .read = true},
         true,
         State::kCallStateEnded,
         with(endPage, {"more", "replay", "reply", "like"}),
         "通话结束"},
        {"video",
         {.media = Media::VideoFile, .read = true},
         true,
         State::kCallStateEnded,
         with(endPage, {"share", "replay", "reply", "like"}),
         "通话结束"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto call = present(makeMessage(c.message), c.callIn);
        EXPECT_EQ(call->callState(), c.state);
        EXPECT_EQ(shownElements(*call), c.shown);
        EXPECT_EQ(call->labelTalkingEnd()->text(), c.status);
        EXPECT_EQ(call->labelNickname()->text(), "小雨");
        const gfx::Rect reject = call->buttonReject()->frame();
        if (c.state == State::kCallStateDialling) {
            // While dialling, the lone hang-up button is centred at x 187.5.
            EXPECT_DOUBLE_EQ(reject.midX(), 187.5);
        }
        if (c.state == State::kCallStateRinging) {
            // While ringing, the hang-up and answer buttons sit against either side of the spacer
            // view.
            EXPECT_DOUBLE_EQ(reject.maxX(), call->viewSpace()->frame().x());
            EXPECT_DOUBLE_EQ(call->buttonReceive()->frame().x(), call->viewSpace()->frame().maxX());
        }
        if (c.shown.count("reply")) {
            // Replay at 53, reply at 159 and like at 265, each 57 wide, leave equal 49-point gaps
            // (110 to 159, 216 to 265).
            EXPECT_EQ(call->buttonReply()->frame(), gfx::Rect(159, 459, 57, 83));
            EXPECT_EQ(call->buttonReplay()->frame(), gfx::Rect(53, 459, 57, 83));
            EXPECT_EQ(call->buttonLike()->frame(), gfx::Rect(265, 459, 57, 83));
        }
        host->dismissViewController(false);
        window.runUntilIdle();
    }
}

TEST_F(ZVCallViewControllerTest, ARelationChangeForTheCallerRedrawsTheEndPage) {
    auto call = present(makeMessage({.read = true}), true);
    struct Case {
        long long uid, relationship;
        bool follow;  // else replay, reply and like
        int pageEnds;
    };
    // Only notifications for the caller (42) redraw, and each redraw logs one more end-page view.
    // Relation 0 shows follow, 1 shows reply; uid 99 changes nothing. The counts therefore go 1,
    // 2, 3, 3.
    for (const Case& c : {Case{99, 0, false, 1}, Case{42, 0, true, 2}, Case{42, 1, false, 3},
                          Case{99, 0, false, 3}}) {
        foundation::NotificationCenter::defaultCenter().post(
            "changeRelationship", {}, {{"uid", c.uid}, {"relationship", c.relationship}});
        EXPECT_EQ(call->buttonFollow()->isHidden(), !c.follow) << c.uid << c.relationship;
        EXPECT_EQ(call->buttonReply()->isHidden(), c.follow) << c.uid << c.relationship;
        EXPECT_EQ(kits::Analytics::shared().count("Page_end"), std::size_t(c.pageEnds));
    }
}

// The caller's home page posts the relation when it loads or follows, which
// can happen while the call rings or plays: the call goes on, and only its end
// page shows the new relation.
TEST_F(ZVCallViewControllerTest, ARelationChangeBeforeTheEndPageLetsTheCallGoOn) {
    struct Case {
        const char* name;
        MessageSpec message;
        bool answer;
    };
    const Case cases[] = {
        {"ringing", {}, false},
        {"video talking", {.media = Media::VideoFile, .seconds = 2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A relation change while ringing or talking marks the caller a stranger but keeps the
        // state and shows no close button.
        auto call = present(makeMessage(c.message), true);
        std::shared_ptr<ui::PlayerLayer> layer;
        if (c.answer) {
            ASSERT_TRUE(window.tap(call->buttonReceive()));
            layer = call->videoPlayerLayer();
            ASSERT_TRUE(layer);
            auto player = call->videoPlayer();
            ASSERT_TRUE(player);
            ASSERT_TRUE(time.waitFor([&] {
                return layer->isReadyForDisplay() &&
                       player->status() == av::Player::Status::ReadyToPlay;
            }));
        }
        const unsigned state = call->callState();
        foundation::NotificationCenter::defaultCenter().post(
            "changeRelationship", {}, {{"uid", 42LL}, {"relationship", 0LL}});
        EXPECT_TRUE(call->isStranger());
        EXPECT_EQ(call->callState(), state);
        EXPECT_EQ(shownElements(*call).count("close"), 0u);
        if (!c.answer) {
            EXPECT_FALSE(call->viewFirstCallTip()->isHidden());
            // Past the 15 s limit; the screen dismisses itself despite the change.
            window.advance(15.5);  // unanswered, it closes by itself
            EXPECT_FALSE(host->presentedViewController());
            continue;
        }
        EXPECT_TRUE(layer->superlayer());
        // The video layer stays until the call ends, and the end page then shows follow for the
        // new relation.
        ASSERT_TRUE(advanceUntilState(*call, State::kCallStateEnded, 4));
        EXPECT_FALSE(layer->superlayer());
        EXPECT_FALSE(call->buttonFollow()->isHidden());  // the relation, on the end page
        host->dismissViewController(false);
        window.runUntilIdle();
    }
}

TEST_F(ZVCallViewControllerTest, RingOrVibrationByTheSwitch) {
    struct Case {
        const char* name;
        bool silent, callIn;
        bool ring;  // the ring tone plays; else vibration while ringing
    };
    // Only an incoming call on silent vibrates. An outgoing call on silent still plays the ring
    // tone.
    for (const Case& c : {Case{"not silent", false, true, true}, Case{"silent", true, true, false},
                          Case{"outgoing on silent", true, false, true}}) {
        SCOPED_TRACE(c.name);
        av::SystemSound::resetRequests();
        setSetting("ringer_silent", c.silent ? "1" : "0");
        auto call = present(makeMessage({.seconds = 3}), c.callIn);
        // Incoming calls wait 3.95 s, three 1.3 s periods plus a margin, which yields three
        // vibration requests.
        window.advance(c.callIn ? 1.3 * 3 + 0.05 : 1.0);
        if (c.ring) {
            ASSERT_TRUE(call->player());
            EXPECT_EQ(std::filesystem::path(call->player()->path()).filename(), "ding.mp3");
            EXPECT_EQ(call->player()->numberOfLoops(), 10);
            EXPECT_TRUE(call->player()->isPlaying());
            EXPECT_TRUE(av::SystemSound::requests().empty());
        } else {
            EXPECT_FALSE(call->player());
            EXPECT_EQ(av::SystemSound::requests(), std::vector<unsigned>(3, 4095));
            // Answered: no more vibration; a late answer of the switch starts nothing.
            ASSERT_TRUE(window.tap(call->buttonReceive()));
            // A repeated detection after answering must not restart vibration: the count stays 3
            // over two more periods.
            call->beginDetection();
            window.advance(1.3 * 2);
            EXPECT_EQ(av::SystemSound::requests().size(), 3u);
            ASSERT_TRUE(call->player());
            // After answering, the player plays the message's own file.
            EXPECT_EQ(call->player()->path(), *call->message()->resourcePath);
        }
        host->dismissViewController(false);
        window.runUntilIdle();
    }
}

TEST_F(ZVCallViewControllerTest, VoicePlaysThroughThePlayerItsNameCalls) {
    struct Case {
        Media media;
        bool streaming;
    };
    for (const Case& c :
         {Case{Media::Wav, false}, Case{Media::UpperAac, false}, Case{Media::Aac, true}}) {
        SCOPED_TRACE(int(c.media));
        auto call = present(makeMessage({.media = c.media, .seconds = 3}), true);
        ASSERT_TRUE(window.tap(call->buttonReceive()));
        EXPECT_EQ(call->isUseStreamingPlayer(), c.streaming);
        if (c.streaming) {
            ASSERT_TRUE(call->audioPlayer());
            ASSERT_TRUE(time.waitFor(
                [&] { return call->audioPlayer()->state() == av::StreamingState::Playing; }));
            // Only the streaming player follows the application to the background.
            auto& center = foundation::NotificationCenter::defaultCenter();
            // The streaming player pauses when the app resigns active and leaves pause when it
            // becomes active again.
            center.post(ui::kApplicationWillResignActiveNotification);
            EXPECT_EQ(call->audioPlayer()->state(), av::StreamingState::Paused);
            center.post(ui::kApplicationDidBecomeActiveNotification);
            EXPECT_NE(call->audioPlayer()->state(), av::StreamingState::Paused);
        } else {
            ASSERT_TRUE(call->player());
            EXPECT_EQ(call->player()->path(), *call->message()->resourcePath);
            // 2.15 s of talking shows 00:02 on the call timer.
            window.advance(2.15);
            EXPECT_EQ(call->labelCallTime()->text(), "00:02");
            foundation::NotificationCenter::defaultCenter().post(
                ui::kApplicationWillResignActiveNotification);
            // The file player keeps playing when the app resigns active.
            EXPECT_TRUE(call->player()->isPlaying());
        }
        EXPECT_TRUE(advanceUntilState(*call, State::kCallStateEnded, 5));
        host->dismissViewController(false);
        window.runUntilIdle();
    }
}

TEST_F(ZVCallViewControllerTest, VideoPlaysInTheLayerUnderTheHangUpButton) {
    for (Media media : {Media::VideoFile, Media::VideoUrl}) {
        SCOPED_TRACE(int(media));
        auto call = present(makeMessage({.media = media, .seconds = 2}), true);
        ASSERT_TRUE(window.tap(call->buttonReceive()));
        auto layer = call->videoPlayerLayer();
        auto player = call->videoPlayer();
        ASSERT_TRUE(layer && player);
        EXPECT_EQ(player->currentItem()->url(),
                  media == Media::VideoFile ? "file://" + videoPath : server.url("/video.mp4"));
        EXPECT_EQ(layer->videoGravity(), ui::VideoGravity::ResizeAspect);
        EXPECT_EQ(layer->frame(), call->view()->bounds());
        // Drawn above every element but the hang-up button.
        auto order = call->view()->layer()->sublayersInDrawingOrder();
        std::vector<const ui::Layer*> above;
        bool after = false;
        for (const auto& l : order) {
            if (after && !l->isHidden()) above.push_back(l.get());
            after = after || l == layer;
        }
        EXPECT_EQ(above, std::vector<const ui::Layer*>{call->buttonReject()->layer().get()});
        ASSERT_TRUE(time.waitFor([&] {
            return layer->isReadyForDisplay() &&
                   player->status() == av::Player::Status::ReadyToPlay;
        }));

        // Another item ending is not the call's.
        auto other = av::PlayerItem::create("file:///elsewhere.mp4");
        foundation::NotificationCenter::defaultCenter().post(
            av::kPlayerItemDidPlayToEndTimeNotification, other);
        EXPECT_EQ(call->callState(), State::kCallStateTalking);

        if (media == Media::VideoFile) {
            // A file video ends by itself and removes its layer.
            EXPECT_TRUE(advanceUntilState(*call, State::kCallStateEnded, 4));
            EXPECT_FALSE(layer->superlayer());
        } else {
            // Hanging up a URL video ends the call, stops the player at rate 0 and releases it.
            ASSERT_TRUE(window.tap(call->buttonReject()));
            EXPECT_EQ(call->callState(), State::kCallStateEnded);
            EXPECT_FALSE(layer->superlayer());
            EXPECT_EQ(player->rate(), 0.0f);
            EXPECT_FALSE(call->videoPlayer());
        }
        host->dismissViewController(false);
        window.runUntilIdle();
    }
}

TEST_F(ZVCallViewControllerTest, TheSensorRoutesTheSoundUntilTheCallEnds) {
    installSensor();
    auto& session = av::AudioSession::shared();
    auto& device = ui::Device::current();
    auto call = present(makeMessage({.seconds = 1}), true);
    EXPECT_TRUE(device.isProximityMonitoringEnabled());
    using Category = av::AudioSession::Category;
    struct Move {
        bool near;
        Category category;
    };
    // Near routes sound to the earpiece category (PlayAndRecord); far switches back to Playback.
    // This holds while ringing as well as after answering.
    for (const Move& m : {Move{true, Category::PlayAndRecord}, Move{false, Category::Playback}}) {
        sensor->near = m.near;
        device.proximitySensorMoved();
        EXPECT_EQ(session.category(), m.category);
    }
    ASSERT_TRUE(window.tap(call->buttonReceive()));
    sensor->near = true;
    device.proximitySensorMoved();
    EXPECT_EQ(session.category(), Category::PlayAndRecord);
    ASSERT_TRUE(advanceUntilState(*call, State::kCallStateEnded));
    // Monitoring stops at the end, so a later sensor move leaves the category as last set.
    EXPECT_FALSE(device.isProximityMonitoringEnabled());
    sensor->near = false;
    device.proximitySensorMoved();
    EXPECT_EQ(session.category(), Category::PlayAndRecord);  // left as it was last set
}

TEST_F(ZVCallViewControllerTest, HoldIdleTimerLikesAndTheFirstCallTip) {
    auto& messages = ZVMessageManager::sharedInstance();
    auto& app = ui::Application::shared();
    // Read first so the hold check is relative to whatever count the process already has.
    const auto holds = messages.voiceForbitCount();
    EXPECT_FALSE(ZVLocalStorage::isHiddenFirstCallTip());

    // Unanswered: the tip shows and will show again.
    auto call = present(makeMessage({}), true);
    // Presenting adds one hold and disables the idle timer. Both are undone once the unanswered
    // call closes itself.
    EXPECT_EQ(messages.voiceForbitCount(), holds + 1);
    EXPECT_TRUE(app.isIdleTimerDisabled());
    ASSERT_TRUE(call->viewFirstCallTip());
    EXPECT_FALSE(call->viewFirstCallTip()->isHidden());
    EXPECT_TRUE(window.viewWithText("这是一个模拟电话，接听有惊喜哦!"));
    window.advance(15.5);
    EXPECT_FALSE(host->presentedViewController());
    EXPECT_EQ(messages.voiceForbitCount(), holds);
    EXPECT_FALSE(app.isIdleTimerDisabled());
    // An unanswered call does not store the tip as hidden, so it will show again.
    EXPECT_FALSE(ZVLocalStorage::isHiddenFirstCallTip());

    // Answered: the flag is stored; at the end page the display may sleep;
    // leaving tells the owner the likes given.
    call = present(makeMessage({}), true);
    ASSERT_TRUE(call->viewFirstCallTip());
    ASSERT_TRUE(window.tap(call->buttonReceive()));
    EXPECT_TRUE(call->viewFirstCallTip()->isHidden());
    // Answering hides the tip and stores the flag, and the next call has no tip view at all.
    EXPECT_TRUE(ZVLocalStorage::isHiddenFirstCallTip());
    ASSERT_TRUE(advanceUntilState(*call, State::kCallStateEnded));
    EXPECT_FALSE(app.isIdleTimerDisabled());
    // Closing sends the like count to the owner and resets it to 0.
    call->setLikeCount(3);
    ASSERT_TRUE(window.tap(call->buttonClose()));
    window.advance(1);
    EXPECT_EQ(owner->likes, std::vector<std::int64_t>{3});
    EXPECT_EQ(call->likeCount(), 0);

    call = present(makeMessage({}), true);
    EXPECT_FALSE(call->viewFirstCallTip());
}

TEST_F(ZVCallViewControllerTest, Screenshots) {
    const std::string avatarUrl = serveAvatar();
    auto withAvatar = [&](MessageSpec spec) {
        auto m = makeMessage(spec);
        m->senderAvatarUrl = avatarUrl;
        return m;
    };
    // Drains background work, waits 0.3 s, then drains the window, so avatars and animations
    // settle before a shot.
    auto settle = [&] {
        foundation::DispatchQueue::global().drain();
        time.waitFor([] { return false; }, 0.3);
        window.runUntilIdle();
    };
    auto call = present(withAvatar({.seconds = 5}), true);
    settle();
    shoot("call_ringing_tip.png");
    ASSERT_TRUE(window.tap(call->buttonReceive()));
    window.advance(1.2);
    settle();
    shoot("call_voice_talk.png");
    host->dismissViewController(false);
    window.runUntilIdle();

    call = present(withAvatar({.seconds = 5}), false);
    settle();
    shoot("call_dialling.png");
    host->dismissViewController(false);
    window.runUntilIdle();

    call = present(withAvatar({.media = Media::VideoFile, .seconds = 3}), true);
    ASSERT_TRUE(window.tap(call->buttonReceive()));
    ASSERT_TRUE(time.waitFor([&] { return call->videoPlayerLayer()->isReadyForDisplay(); }));
    window.advance(0.5);
    settle();
    shoot("call_video_talk.png");
    host->dismissViewController(false);
    window.runUntilIdle();

    call = present(withAvatar({.stranger = true, .read = true}), true);
    settle();
    shoot("call_end_stranger.png");
    host->dismissViewController(false);
    window.runUntilIdle();

    call = present(withAvatar({.event = false, .read = true}), true);
    // The followed caller's end page is shot once gift banners have arrived.
    ASSERT_TRUE(time.waitFor([&] { return !call->giftSendView()->giftSendModels().empty(); }));
    window.advance(1.0);
    settle();
    shoot("call_end_followed.png");
}

}  // namespace
