/*
 * Builds and tears down the call-screen fixture declared in the header and supplies the helpers
 * its tests use. The constructor resets the shared analytics, sound, toast and sign-in state, then
 * registers `finishes` for call ends and answers the gift history request. `makeMessage` picks a
 * message class from the spec and writes its voice or video file under the home's Documents
 * folder. `present` shows a call controller on `host`, `advanceUntilState` steps the window clock
 * toward a call state, and `shoot`, `shownElements` and `eventIds` read back what the screen did.
 * The destructor runs the queued work out before undoing the global settings.
 */
#include "tests/calls/CallScreenTestSupport.h"

#include <fstream>
#include <iterator>

#include "app/ZVLocalStorage.h"
#include "calls/ZVRadarView.h"
#include "platform/av/MuteSwitchDetector.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "tests/ui/SharingTestSupport.h"

namespace zvtest {

namespace fs = std::filesystem;

CallScreenTest::CallScreenTest() {
    kits::Analytics::shared().reset();
    av::SystemSound::resetRequests();
    ui::Toast::reset();
    signInTestUser();
    setSetting("ringer_silent", "0");
    zvbus::registerObserver<ZVMessageManagerDelegate>(finishes);
    // Two gift entries with hasMore false, so a single page of history is all there is.
    server.on("POST", "/giftDonation/list",
              FixtureReply::json(R"({"status": 0, "data": {"hasMore": false, "list": [
                  {"giftId": 3, "giftName": "玫瑰", "num": 2, "uid": 42, "nickName": "小明"},
                  {"giftId": 5, "giftName": "钻戒", "num": 1, "uid": 43, "nickName": "小红"}]}})"));
    // Runs the work queued by the steps above before the test body starts.
    window.runUntilIdle();
}

CallScreenTest::~CallScreenTest() {
    // Runs the main queue, drains the global queue, then runs the main queue again, because work
    // finished on the global queue can post back to the main queue. All of this happens while the
    // observer and the sensor are still installed.
    window.runUntilIdle();
    foundation::DispatchQueue::global().drain();
    window.runUntilIdle();
    zvbus::unregisterObserver<ZVMessageManagerDelegate>(finishes.get());
    ui::Device::current().setProximitySensor(nullptr);
    ui::Application::shared().setIdleTimerDisabled(false);
    av::MuteSwitchDetector::sharedInstance().setDelegate({});
    ui::Toast::reset();
    AccountManager::resetSharedAccountManagerForTesting();
}

std::shared_ptr<ZVMessage> CallScreenTest::makeMessage(const MessageSpec& spec) {
    // The two video kinds always get an event video message, whatever `spec.event` says. Otherwise
    // `event` chooses between a voice event and a plain message marked as voice.
    const bool video = spec.media == Media::VideoFile || spec.media == Media::VideoUrl;
    std::shared_ptr<ZVMessage> message;
    if (video)
        message = std::make_shared<ZVEventVideoMessage>();
    else if (spec.event)
        message = std::make_shared<ZVEventVoiceMessage>();
    else {
        message = std::make_shared<ZVNormalMessage>();
        message->resourceType = ZVMessageResourceVoice;
    }
    message->senderUid = 42;
    message->senderNickname = "小雨";
    message->relatiedId = 900;
    message->isSendFromMe = spec.own;
    message->isStrangerMessage = spec.stranger;
    message->hasRead = spec.read;
    const fs::path dir = home.path() / "Documents";
    // Succeeds when the folder already exists, so several messages in one test can share it.
    fs::create_directories(dir);
    switch (spec.media) {
        case Media::Wav:
            message->resourcePath = makeToneWav(dir / "voice.wav", spec.seconds).string();
            break;
        case Media::Aac:
        // UpperAac differs from Aac only in the upper-case file extension.
        case Media::UpperAac: {
            const fs::path path = dir / (spec.media == Media::Aac ? "voice.aac" : "voice.AAC");
            makeToneFile(path, "adts", "aac", spec.seconds);
            message->resourcePath = path.string();
            break;
        }
        case Media::VideoFile:
        case Media::VideoUrl: {
            VideoFixture fixture;
            fixture.seconds = spec.seconds;
            fixture.withAudio = false;
            fixture.fastStart = true;
            // Kept in `videoPath` so tests can reach the generated file.
            videoPath = makeVideo(dir / "video.mp4", fixture).string();
            if (spec.media == Media::VideoFile) {
                message->resourcePath = videoPath;
            } else {
                std::ifstream in(videoPath, std::ios::binary);
                std::string bytes((std::istreambuf_iterator<char>(in)), {});
                server.on("GET", "/video.mp4", FixtureReply::text(bytes, "video/mp4"));
                // For VideoUrl the bytes are served at /video.mp4, and the local path names a file
                // this code never creates, so the video is only available through the URL.
                message->resourcePath = (dir / "missing.mp4").string();
            }
            message->resourceUrl = server.url("/video.mp4");
            break;
        }
    }
    return message;
}

std::shared_ptr<ZVCallViewController> CallScreenTest::present(
    const std::shared_ptr<ZVMessage>& message, bool isCallIn) {
    auto call = std::make_shared<ZVCallViewController>(message, isCallIn, owner);
    host->presentViewController(call, false);
    window.runUntilIdle();
    return call;
}

bool CallScreenTest::advanceUntilState(ZVCallViewController& call, unsigned state, double limit) {
    // Steps of 0.05 s, so the default limit of 5 allows at most 100 steps. The result tells
    // whether the state was reached, not whether time ran out.
    for (double t = 0; t < limit && call.callState() != state; t += 0.05) {
        window.advance(0.05);
        // Media decode on worker threads; their reports come through the main queue.
        time.waitFor([] { return true; }, 0.01);
    }
    return call.callState() == state;
}

std::string CallScreenTest::serveAvatar() {
    // A 200×200 solid-colour PNG at scale 1, served at /avatar.png.
    auto avatar = *gfx::Image::withColor(gfx::Color::fromRGB(0xe0a040), {200, 200}, 1)->pngData();
    server.on("GET", "/avatar.png",
              FixtureReply::text(std::string(avatar.begin(), avatar.end()), "image/png"));
    return server.url("/avatar.png");
}

void CallScreenTest::installSensor() {
    // Kept on the fixture so tests can set `near`; the destructor removes it from the device.
    sensor = std::make_shared<HandSensor>();
    ui::Device::current().setProximitySensor(sensor);
}

void CallScreenTest::shoot(const std::string& name) {
    window.runUntilIdle();
    const auto path = screenshotPath(home.path() / "shots", name);
    // The radar builds its rings at its first drawing: draw once, let them swell.
    ASSERT_TRUE(ui::testing::screenshot(window.window(), path.string())) << path;
    // The second shot writes to the same path and replaces the first.
    window.advance(0.6);
    ASSERT_TRUE(ui::testing::screenshot(window.window(), path.string())) << path;
}

std::set<std::string> CallScreenTest::shownElements(const ZVCallViewController& call) {
    // Each name maps to the view the controller returns for it.
    const std::pair<const char*, std::shared_ptr<ui::View>> elements[] = {
        {"headRound", call.viewHeadRound()},
        {"callTime", call.labelCallTime()},
        {"talkingEnd", call.labelTalkingEnd()},
        {"radar", call.viewRadar()},
        {"receive", call.buttonReceive()},
        {"reject", call.buttonReject()},
        {"routeTip", call.viewChangeRouteTip()},
        {"close", call.buttonClose()},
        {"gift", call.buttonGift()},
        {"share", call.buttonShare()},
        {"more", call.buttonMore()},
        {"follow", call.buttonFollow()},
        {"replay", call.buttonReplay()},
        {"reply", call.buttonReply()},
        {"like", call.buttonLike()},
    };
    std::set<std::string> shown;
    for (const auto& [name, view] : elements)
        if (view && !view->isHidden()) shown.insert(name);
    return shown;
}

std::vector<std::string> CallScreenTest::eventIds() {
    std::vector<std::string> ids;
    // Ids come in the recorded order. Analytics is reset in the constructor, so only this test's
    // events are listed.
    for (const auto& e : kits::Analytics::shared().events()) ids.push_back(e.id);
    return ids;
}

}  // namespace zvtest
