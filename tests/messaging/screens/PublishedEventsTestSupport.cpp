/*
 * Sets up and drives event-screen tests. It provides a fixture server that answers user records
 * and paints images, helpers that build event JSON and local events, and helpers that show a
 * screen in a navigation stack, advance time and save screenshots. show must come before pump or
 * shoot, since both use the window it creates.
 */
#include "tests/messaging/screens/PublishedEventsTestSupport.h"

#include <fstream>

#include "messaging/ZVMessageKinds.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/kits/imagecache/ImageCache.h"
#include "platform/ui/Toast.h"
#include "platform/ui/render/Screenshot.h"
#include "platform/ui/testing/Alerts.h"

namespace eventstest {

EventScreensTest::EventScreensTest() {
    // Clears the image cache, shown alerts and toasts so nothing left by an earlier test shows up
    // here.
    kits::ImageCache::sharedImageCache().clearMemory();
    ui::testing::clearShownAlerts();
    ui::Toast::reset();
    const std::string base = server.url();
    server.handle("GET", "/user/", [base](const zvtest::FixtureRequest& request) {
        const std::string uid = request.path.substr(std::string("/user/").size());
        // User records served here carry no avatar URL.
        return zvtest::FixtureReply::json(
            msgtest::okReply({{"user", {{"uid", std::stoll(uid)}, {"nickName", "用户" + uid}}}}));
    });
    auto paint = [](const zvtest::FixtureRequest& request) {
        // Uses the same low-24-bit hash colour as the message-row tests, on a 40 × 40 PNG.
        const auto colour = gfx::Color::fromRGB(
            static_cast<unsigned>(std::hash<std::string>{}(request.path) & 0xffffff));
        auto png = gfx::Image::withColor(colour, {40, 40})->pngData();
        return zvtest::FixtureReply::text(std::string(png->begin(), png->end()), "image/png");
    };
    server.handle("GET", "/img/", paint);
    server.handle("GET", "/avatar/", paint);
}

EventScreensTest::~EventScreensTest() {
    // The window goes before nav, then alerts and toasts are cleared again and pending work
    // settles.
    window.reset();
    nav.reset();
    ui::testing::clearShownAlerts();
    ui::Toast::reset();
    settle();
}

json EventScreensTest::event(long long eventId, long long subType, long long createTime) {
    json e = element("e" + std::to_string(eventId), ZVMessageTypeEvent, subType);
    e["relatiedId"] = eventId;
    e["senderUid"] = msgtest::kMyUid;
    e["senderNickname"] = "阿明";
    e["createTime"] = createTime;
    return e;
}

void EventScreensTest::serveGifts(const json& list, bool hasMore) {
    server.on("POST", "/giftDonation/list",
              zvtest::FixtureReply::json(msgtest::okReply({{"hasMore", hasMore}, {"list", list}})));
}

json EventScreensTest::gift(long long uid, const std::string& nickName, const std::string& giftName,
                            long long num) {
    return {{"uid", uid}, {"nickName", nickName}, {"giftName", giftName}, {"num", num}};
}

std::vector<EventPtr> EventScreensTest::fileHistory(const json& messages) {
    server.once(
        "POST", "/event/listByPage4Client",
        zvtest::FixtureReply::json(msgtest::okReply({{"messages", messages}, {"hasMore", true}})));
    // server.once answers a single history request. If the query finishes without values, the
    // result is an empty list.
    msgtest::Outcome<std::vector<EventPtr>, bool> outcome;
    core().queryHistoryEvent(std::nullopt, outcome.ok());
    EXPECT_TRUE(waitFor([&] { return outcome.done; }));
    settle();
    return outcome.values ? outcome.value<0>() : std::vector<EventPtr>{};
}

EventPtr EventScreensTest::localEvent(std::shared_ptr<ZVMessage> message, long long createTime) {
    message->createTime = createTime;
    // createTime is set on both the message and the container, so both report the same time.
    auto container = ZVMessageContainerEvent::initWithEventMessage(std::move(message), nullptr);
    container->createTime = createTime;
    return container;
}

void EventScreensTest::show(const std::shared_ptr<ui::ViewController>& screen) {
    // Each call builds a new navigation stack on a plain root and a new window, replacing the
    // previous ones, and pushes without animation.
    nav = std::make_shared<ZVBaseNavigationController>(std::make_shared<zvtest::PlainScreen>());
    window = std::make_unique<ui::testing::TestWindow>(nav);
    nav->pushViewController(screen, false);
    pump();
}

void EventScreensTest::pump(double seconds) {
    // Drains the global queue, then waits 0.2 s of real time on a condition that never holds so
    // server answers can arrive. Finally it moves the window clock by the given number of seconds.
    foundation::DispatchQueue::global().drain();
    time.waitFor([] { return false; }, 0.2);
    window->advance(seconds);
}

bool EventScreensTest::waitForRequest(const std::string& path, std::size_t count) {
    return waitFor([&] { return server.requests(path).size() >= count; });
}

std::string EventScreensTest::file(const std::string& name) {
    // Writes a 40 × 40 blue PNG into the test's home directory and returns its path.
    const auto path = (home.path() / name).string();
    auto png = gfx::Image::withColor(gfx::Color::blue(), {40, 40})->pngData();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()),
               static_cast<std::streamsize>(png->size()));
    return path;
}

void EventScreensTest::shoot(const std::string& name) {
    // ASSERT_TRUE ends the test, with the path in the message, if the screenshot can't be written.
    window->runUntilIdle();
    const auto path = zvtest::screenshotPath(home.path() / "shots", name);
    ASSERT_TRUE(ui::testing::screenshot(window->window(), path.string())) << path;
}

}  // namespace eventstest
