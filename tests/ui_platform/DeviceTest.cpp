/*
 * Tests the shared device object's orientation and proximity announcements through the default
 * notification center. The fixture senses portrait, observes the orientation notification and logs
 * the orientation the device reports each time it is posted. On teardown it ends every outstanding
 * begin and senses portrait again, because the device is process-wide and would otherwise carry
 * state into later tests. Orientation is expected to read Unknown unless notifications are being
 * generated, to be announced after the caller's turn, to skip repeats and to count nested begins.
 * Proximity is expected to need a sensor and to be read and announced only while monitoring is on.
 */
#include "platform/ui/Device.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "tests/support/TestEnvironment.h"

namespace {

using ui::Device;
using O = ui::DeviceOrientation;

class DeviceTest : public zvtest::PlatformTest {
  protected:
    DeviceTest() {
        device.setSensedOrientation(O::Portrait);
        token = foundation::NotificationCenter::defaultCenter().addObserver(
            ui::kDeviceOrientationDidChangeNotification, {},
            [this](const foundation::Notification&) { heard.push_back(device.orientation()); });
    }
    ~DeviceTest() override {
        // Begin calls nest, so end is called until the count reaches zero.
        while (device.isGeneratingDeviceOrientationNotifications())
            device.endGeneratingDeviceOrientationNotifications();
        device.setSensedOrientation(O::Portrait);
    }

    // A reference to the process-wide device, so anything left set here is seen by later tests.
    Device& device = Device::current();
    foundation::NotificationCenter::Token token;
    std::vector<O> heard;
};

TEST_F(DeviceTest, OrientationIsAnnouncedOnlyWhileGenerated) {
    // Not generated: unknown, and turning says nothing.
    device.setSensedOrientation(O::LandscapeLeft);
    EXPECT_EQ(device.orientation(), O::Unknown);
    // Drains queued work, so a deferred announcement would show up here if there were one.
    time.runUntilIdle();
    EXPECT_TRUE(heard.empty());

    // The first begin announces what is sensed, after the caller's turn.
    device.beginGeneratingDeviceOrientationNotifications();
    // Still empty right after begin, because the announcement only arrives once queued work runs.
    EXPECT_TRUE(heard.empty());
    time.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<O>{O::LandscapeLeft}));

    device.beginGeneratingDeviceOrientationNotifications();  // nested: no second announcement
    // The repeated FaceUp is expected to be announced once, because only changes are announced.
    for (O o : {O::FaceUp, O::FaceUp, O::LandscapeRight, O::PortraitUpsideDown, O::FaceDown})
        device.setSensedOrientation(o);
    time.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<O>{O::LandscapeLeft, O::FaceUp, O::LandscapeRight,
                                     O::PortraitUpsideDown, O::FaceDown}));

    device.endGeneratingDeviceOrientationNotifications();
    // Two begins and one end leave generation on.
    EXPECT_TRUE(device.isGeneratingDeviceOrientationNotifications());
    device.endGeneratingDeviceOrientationNotifications();
    EXPECT_FALSE(device.isGeneratingDeviceOrientationNotifications());
    heard.clear();
    device.setSensedOrientation(O::Portrait);
    // Once the last end is called, the orientation reads Unknown again and a sensed turn adds
    // nothing to heard.
    EXPECT_EQ(device.orientation(), O::Unknown);
    EXPECT_TRUE(heard.empty());
}

}  // namespace

namespace {

// A sensor whose nearness the test sets directly; the device is told to read it through
// proximitySensorMoved.
struct Hand : ui::ProximitySensor {
    bool near = false;
    bool isNear() const override { return near; }
};

TEST_F(DeviceTest, ProximityNeedsASensorAndIsAnnouncedWhileMonitored) {
    int announced = 0;
    // Counts proximity announcements for the whole test.
    auto watch = foundation::NotificationCenter::defaultCenter().addObserver(
        ui::kDeviceProximityStateDidChangeNotification, {},
        [&](const foundation::Notification&) { ++announced; });
    // No sensor here: monitoring stays off and the state far.
    device.setProximityMonitoringEnabled(true);
    // Enabling without a sensor is expected to leave monitoring off.
    EXPECT_FALSE(device.isProximityMonitoringEnabled());
    EXPECT_FALSE(device.proximityState());

    auto hand = std::make_shared<Hand>();
    device.setProximitySensor(hand);
    hand->near = true;
    device.proximitySensorMoved();
    // A move while monitoring is off is ignored.
    EXPECT_FALSE(device.proximityState());  // not monitored
    device.setProximityMonitoringEnabled(true);
    EXPECT_TRUE(device.isProximityMonitoringEnabled());
    EXPECT_TRUE(device.proximityState());
    hand->near = false;
    device.proximitySensorMoved();
    EXPECT_FALSE(device.proximityState());
    // Two announcements: far to near when monitoring was enabled, then near to far on the move.
    EXPECT_EQ(announced, 2);
    // Turning it off while near drops the state without a word.
    hand->near = true;
    device.proximitySensorMoved();
    // The third announcement comes from the near move just above. Disabling then clears the state
    // and sends none.
    device.setProximityMonitoringEnabled(false);
    EXPECT_FALSE(device.proximityState());
    EXPECT_EQ(announced, 3);
    // Clears the sensor so the shared device keeps no sensor from this test.
    device.setProximitySensor(nullptr);
}

}  // namespace
