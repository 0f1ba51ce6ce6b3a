#pragma once

namespace ui {

// The platform's values.
enum class DeviceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,   // turned so its top points left
    LandscapeRight = 4,  // turned so its top points right
    FaceUp = 5,
    FaceDown = 6,
};

// Posted on the default centre, on the main thread, with the device as the
// sender, while orientation notifications are being generated.
inline constexpr const char* kDeviceOrientationDidChangeNotification =
    "ui.deviceOrientationDidChange";

// The device the app runs on. A desktop has no sensor: the window host turns
// it from keys, tests set it. Main thread.
class Device {
  public:
    static Device& current();

    // As sensed while notifications are generated; Unknown otherwise.
    DeviceOrientation orientation() const;
    // Calls nest: notifications go out until every begin has its end. The
    // first begin announces the sensed orientation (on the main queue, after
    // the caller has had time to observe).
    void beginGeneratingDeviceOrientationNotifications();
    void endGeneratingDeviceOrientationNotifications();
    bool isGeneratingDeviceOrientationNotifications() const { return generating_ > 0; }

    // What the sensor reads (Portrait at start). A change is announced while
    // notifications are generated.
    DeviceOrientation sensedOrientation() const { return sensed_; }
    void setSensedOrientation(DeviceOrientation orientation);

  private:
    Device() = default;
    void announce();

    DeviceOrientation sensed_ = DeviceOrientation::Portrait;
    int generating_ = 0;
};

}  // namespace ui
