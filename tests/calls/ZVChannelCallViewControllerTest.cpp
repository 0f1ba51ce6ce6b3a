/*
 * Drives the channel call screen through a fixture built on the shared call-screen test base.
 * voicePost writes a short tone recording, serves the same bytes from the fixture server and
 * builds a voice post around it. presentPost shows a controller for that post on the host and lets
 * it settle. The tests then step the window's clock through dialling, talking, ended, closing and
 * dismissal, using shown to check exactly which views are visible and serverCalls to check that no
 * other requests went out. Each loop case ends with the host presenting nothing, ready for the
 * next case.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "account/ZVUserInfoSimpleModel.h"
#include "calls/ZVChannelCallViewController.h"
#include "calls/ZVRadarView.h"
#include "feed/ZVPostModel.h"
#include "platform/av/AudioSession.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "tests/calls/CallScreenTestSupport.h"

namespace zv_channel_call_view_controller_test {

using zvtest::FixtureReply;
using State = ZVChannelCallViewController::CallState;
namespace fs = std::filesystem;

class ZVChannelCallViewControllerTest : public zvtest::CallScreenTest {
  protected:
    // A voice post of `seconds`, on this device or, with the file deleted,
    // only on the fixture server.
    std::shared_ptr<ZVPostModel> voicePost(bool localFile, double seconds = 1.2) {
        // The recording lives under the fixture home's Documents folder, and create_directories
        // accepts a folder that already exists.
        const fs::path dir = home.path() / "Documents";
        fs::create_directories(dir);
        const fs::path path = zvtest::makeToneWav(dir / "post.wav", seconds);
        std::ifstream in(path, std::ios::binary);
        // The whole file is read so the server can hand out identical bytes, and the route is
        // registered before the deletion below, so the URL still works once the file is gone.
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        server.on("GET", "/post.wav", FixtureReply::text(bytes, "audio/wav"));
        auto post = std::make_shared<ZVPostModel>();
        post->type = ZVPostModel::Voice;
        post->userInfoSimple = std::make_shared<ZVUserInfoSimpleModel>();
        post->userInfoSimple->nickName = "小雨";
        post->userInfoSimple->avatarUrl = serveAvatar();
        post->localResourcePath = path.string();
        post->resourceUrl = server.url("/post.wav");
        if (!localFile) fs::remove(path);
        return post;
    }
    std::shared_ptr<ZVChannelCallViewController> presentPost(std::shared_ptr<ZVPostModel> post) {
        auto call = std::make_shared<ZVChannelCallViewController>(std::move(post));
        // Presented without animation and run until idle, so the controller has loaded its views
        // and started dialling before the caller looks at it.
        host->presentViewController(call, false);
        window.runUntilIdle();
        return call;
    }
    // The player's clock is the run loop's: moves it on in ticks, letting the
    // decoder report in between, until the call has left the talk.
    bool advanceUntilTalkEnds(const ZVChannelCallViewController& call, double limit = 5) {
        // Steps of 0.05 s up to the limit, which with the default 5 s is at most 100 steps; the
        // loop stops as soon as the state leaves talking.
        for (double t = 0; t < limit && call.callState() == State::kCallStateTalking; t += 0.05) {
            window.advance(0.05);
            time.waitFor([] { return true; }, 0.01);
        }
        // True when the talk ended within the limit; false means it was still talking after the
        // last step.
        return call.callState() != State::kCallStateTalking;
    }
    static std::set<std::string> shown(const ZVChannelCallViewController& call) {
        // Only these six views are named; the nickname label is not among them and is checked on
        // its own.
        const std::pair<const char*, std::shared_ptr<ui::View>> elements[] = {
            {"callTime", call.labelCallTime()},
            {"reject", call.buttonReject()},
            {"talkingEnd", call.labelTalkingEnd()},
            {"routeTip", call.viewChangeRouteTip()},
            {"radar", call.viewRadar()},
            {"headRound", call.viewHeadRound()},
        };
        // Comparing whole sets fails on an extra visible view as well as a missing one, and
        // ignores the order of the table above.
        std::set<std::string> names;
        for (const auto& [name, view] : elements)
            if (!view->isHidden()) names.insert(name);
        return names;
    }
    // Requests other than the recording, the avatar and the signed-in user's
    // own channel list.
    std::vector<std::string> serverCalls() const {
        std::vector<std::string> paths;
        // Everything the fixture server saw, minus the three paths a call screen is expected to
        // fetch; the tests want the rest empty.
        for (const auto& r : server.requests())
            if (r.path != "/post.wav" && r.path != "/avatar.png" && r.path != "/channel/list")
                paths.push_back(r.path);
        return paths;
    }
};

// Dials for two seconds with the ring, talks, and closes one second after the
// end: by the recording's end or by hanging up, from the file or the URL.
TEST_F(ZVChannelCallViewControllerTest, DialsTalksAndClosesItself) {
    struct Case {
        const char* name;
        bool localFile;
        bool hangUp;
        std::string source;
    } cases[] = {
        {"local file, to the end", true, false, "file://"},
        {"deleted file, from the URL, hung up", false, true, "http://"},
    };
    // Each case builds a new post and call; the previous call was dismissed by the end of the loop
    // body, so the host is free to present again.
    for (const auto& c : cases) {
        auto call = presentPost(voicePost(c.localFile));
        EXPECT_EQ(call->callState(), State::kCallStateDialling) << c.name;
        EXPECT_EQ(call->labelTalkingEnd()->text(), "正在来电...");
        EXPECT_EQ(shown(*call), (std::set<std::string>{"talkingEnd", "reject", "radar"}));
        EXPECT_EQ(call->labelNickname()->text(), "小雨");
        ASSERT_TRUE(call->player()) << c.name << ": the ring";
        EXPECT_TRUE(call->player()->isPlaying());
        // Dialling lasts between 1.95 s and 2.1 s: the state is still dialling after 1.95 s and
        // talking after another 0.15 s.
        window.advance(1.95);
        EXPECT_EQ(call->callState(), State::kCallStateDialling) << c.name;
        window.advance(0.15);
        EXPECT_EQ(call->callState(), State::kCallStateTalking) << c.name;
        EXPECT_FALSE(call->player()) << c.name << ": the ring stopped";
        EXPECT_EQ(shown(*call), (std::set<std::string>{"callTime", "reject", "routeTip", "radar"}));
        ASSERT_TRUE(call->audioPlayer());
        EXPECT_EQ(call->audioPlayer()->currentItemId().rfind(c.source, 0), 0u)
            << call->audioPlayer()->currentItemId();
        // The time follows the player, not the clock.
        ASSERT_TRUE(time.waitFor([&] {
            return call->audioPlayer()->state() == av::StreamingState::Playing;
        })) << c.name;
        // Half a second into playback the label shows 00:00, and 1.1 s in it shows 00:01, so the
        // label counts whole seconds played, truncated.
        window.advance(0.5);
        EXPECT_EQ(call->labelCallTime()->text(), "00:00") << c.name;
        window.advance(0.6);
        EXPECT_EQ(call->labelCallTime()->text(), "00:01") << c.name;
        // In the second case the tap cuts the 1.2 s recording at about 1.1 s; the first case lets
        // it play out.
        if (c.hangUp) {
            ASSERT_TRUE(window.tap(call->buttonReject()));
        } else {
            ASSERT_TRUE(advanceUntilTalkEnds(*call)) << c.name;
        }
        EXPECT_EQ(call->callState(), State::kCallStateEnded) << c.name;
        EXPECT_EQ(call->labelTalkingEnd()->text(), "通话结束");
        EXPECT_EQ(shown(*call), (std::set<std::string>{"talkingEnd", "headRound"})) << c.name;
        // The ended state also shows the round head view; 0.1 s later the state is closing and
        // only the end label is left.
        window.advance(0.1);
        EXPECT_EQ(call->callState(), State::kCallStateClosing) << c.name;
        EXPECT_EQ(shown(*call), (std::set<std::string>{"talkingEnd"})) << c.name;
        // The closing tick came within 0.1 s of the end; the dismissal a second after it.
        window.advance(0.85);
        EXPECT_TRUE(host->presentedViewController()) << c.name;
        EXPECT_FALSE(call->isBeingDismissed()) << c.name;
        // At 0.1 + 0.85 = 0.95 s after the end the call is still up; at 1.15 s it is being
        // dismissed, and another 0.5 s completes the dismissal.
        window.advance(0.2);
        EXPECT_TRUE(call->isBeingDismissed()) << c.name << ": a second after the end";
        window.advance(0.5);
        EXPECT_FALSE(host->presentedViewController()) << c.name;
        // Playing from either source reaches the server only on the filtered paths, and the
        // fixture records no event ids.
        EXPECT_TRUE(serverCalls().empty()) << c.name;
        EXPECT_TRUE(eventIds().empty()) << c.name;
    }
}

TEST_F(ZVChannelCallViewControllerTest, HangingUpWhileDiallingClosesAtOnceWithoutPlaying) {
    auto call = presentPost(voicePost(true));
    // The hang-up comes at 1 s, before the roughly 2 s mark at which dialling turns into talking.
    window.advance(1);
    ASSERT_TRUE(window.tap(call->buttonReject()));
    window.advance(0.5);
    EXPECT_FALSE(host->presentedViewController());
    EXPECT_FALSE(call->audioPlayer());
    EXPECT_FALSE(call->player());
    // Three more seconds pass the point where talking would have begun; the state staying at
    // dialling shows that the dial step never ran after the hang-up.
    window.advance(3);
    EXPECT_EQ(call->callState(), State::kCallStateDialling);
}

TEST_F(ZVChannelCallViewControllerTest, SensorRoutesTheSoundAndTheBackgroundPauses) {
    // installSensor gives the fixture a proximity sensor whose near flag the loop below sets by
    // hand.
    installSensor();
    auto& session = av::AudioSession::shared();
    auto& device = ui::Device::current();
    // A 3 s recording keeps the talk going through the pause and resume checks below.
    auto call = presentPost(voicePost(true, 3));
    EXPECT_TRUE(device.isProximityMonitoringEnabled());
    using Category = av::AudioSession::Category;
    for (const bool near : {true, false}) {
        sensor->near = near;
        // Near selects PlayAndRecord and far selects Playback, and the category is checked right
        // after the move is reported, so the switch happens synchronously.
        device.proximitySensorMoved();
        EXPECT_EQ(session.category(), near ? Category::PlayAndRecord : Category::Playback);
    }
    window.advance(2.1);
    ASSERT_TRUE(call->audioPlayer());
    ASSERT_TRUE(
        time.waitFor([&] { return call->audioPlayer()->state() == av::StreamingState::Playing; }));
    auto& center = foundation::NotificationCenter::defaultCenter();
    // Each check follows its post directly, so the pause on resign-active and the resume on
    // become-active both take effect before post returns.
    center.post(ui::kApplicationWillResignActiveNotification);
    EXPECT_EQ(call->audioPlayer()->state(), av::StreamingState::Paused);
    center.post(ui::kApplicationDidBecomeActiveNotification);
    EXPECT_EQ(call->audioPlayer()->state(), av::StreamingState::Playing);
    ASSERT_TRUE(window.tap(call->buttonReject()));
    // Hanging up turns proximity monitoring back off.
    EXPECT_FALSE(device.isProximityMonitoringEnabled());
}

TEST_F(ZVChannelCallViewControllerTest, Screenshots) {
    auto call = presentPost(voicePost(true, 5));
    // Drains the global queue, then waits out the full 0.3 s with a predicate that never holds, so
    // background work started by presenting has time to finish before the first shot.
    foundation::DispatchQueue::global().drain();
    time.waitFor([] { return false; }, 0.3);
    shoot("channel_call_dialling.png");
    // 2.1 s moves past dialling, and the 5 s recording leaves the talk running for the second
    // shot.
    window.advance(2.1);
    ASSERT_TRUE(
        time.waitFor([&] { return call->audioPlayer()->state() == av::StreamingState::Playing; }));
    window.advance(1.05);
    shoot("channel_call_talking.png");
}

}  // namespace zv_channel_call_view_controller_test
