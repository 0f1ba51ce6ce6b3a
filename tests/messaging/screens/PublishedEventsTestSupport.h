#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/ZVBaseNavigationController.h"
#include "messaging/ZVMessageContainerEvent.h"
#include "platform/ui/testing/TestWindow.h"
#include "tests/messaging/ZVMessageManagerTestSupport.h"
#include "tests/support/StorageBucket.h"
#include "tests/ui/ViewsTestSupport.h"

namespace eventstest {

using msgtest::json;
using EventPtr = std::shared_ptr<ZVMessageContainerEvent>;

// The signed-in messaging core with the bundle's artwork, a navigation stack
// in a 375 × 667 window, and the fixture server painting every image under
// "/img/" and "/avatar/" and answering user records.
class EventScreensTest : public msgtest::ManagerTest {
  protected:
    EventScreensTest();
    ~EventScreensTest() override;

    // An own published event as the history lists it.
    static json event(long long eventId, long long subType, long long createTime);
    // Every gift-history page answered with these gifts.
    void serveGifts(const json& list, bool hasMore);
    static json gift(long long uid, const std::string& nickName, const std::string& giftName,
                     long long num);
    // Files the events into the core through one history page.
    std::vector<EventPtr> fileHistory(const json& messages);
    // An event the server has not accepted, made here (not held by the core).
    static EventPtr localEvent(std::shared_ptr<ZVMessage> message, long long createTime);

    // A root screen with `screen` pushed over it.
    void show(const std::shared_ptr<ui::ViewController>& screen);
    // Lets server answers arrive (real time), then moves the clock.
    void pump(double seconds = 0.5);
    bool waitForRequest(const std::string& path, std::size_t count = 1);
    std::string file(const std::string& name);
    std::string imageUrl(const std::string& name) const { return server.url("/img/" + name); }
    void shoot(const std::string& name);

    zvtest::NamedImages images;
    zvtest::StorageBucket pictures{server, "oss-zorvel-story", zvtest::kTestStorageKeyId,
                                   zvtest::kTestStorageKeySecret};
    std::shared_ptr<ZVBaseNavigationController> nav;
    std::unique_ptr<ui::testing::TestWindow> window;
};

}  // namespace eventstest
