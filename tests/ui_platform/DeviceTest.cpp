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
        while (device.isGeneratingDeviceOrientationNotifications())
            device.endGeneratingDeviceOrientationNotifications();
        device.setSensedOrientation(O::Portrait);
    }

    Device& device = Device::current();
    foundation::NotificationCenter::Token token;
    std::vector<O> heard;
};

TEST_F(DeviceTest, OrientationIsAnnouncedOnlyWhileGenerated) {
    // Not generated: unknown, and turning says nothing.
    device.setSensedOrientation(O::LandscapeLeft);
    EXPECT_EQ(device.orientation(), O::Unknown);
    time.runUntilIdle();
    EXPECT_TRUE(heard.empty());

    // The first begin announces what is sensed, after the caller's turn.
    device.beginGeneratingDeviceOrientationNotifications();
    EXPECT_TRUE(heard.empty());
    time.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<O>{O::LandscapeLeft}));

    device.beginGeneratingDeviceOrientationNotifications();  // nested: no second announcement
    for (O o : {O::FaceUp, O::FaceUp, O::LandscapeRight, O::PortraitUpsideDown, O::FaceDown})
        device.setSensedOrientation(o);
    time.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<O>{O::LandscapeLeft, O::FaceUp, O::LandscapeRight,
                                     O::PortraitUpsideDown, O::FaceDown}));

    device.endGeneratingDeviceOrientationNotifications();
    EXPECT_TRUE(device.isGeneratingDeviceOrientationNotifications());
    device.endGeneratingDeviceOrientationNotifications();
    EXPECT_FALSE(device.isGeneratingDeviceOrientationNotifications());
    heard.clear();
    device.setSensedOrientation(O::Portrait);
    EXPECT_EQ(device.orientation(), O::Unknown);
    EXPECT_TRUE(heard.empty());
}

}  // namespace
