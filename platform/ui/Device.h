#pragma once

#include <memory>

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
// Posted the same way when the proximity state changes while monitored.
inline constexpr const char* kDeviceProximityStateDidChangeNotification =
    "ui.deviceProximityStateDidChange";

// Where the proximity sensor's readings come from. A desktop has none; tests
// install one and move it.
class ProximitySensor {
  public:
    virtual ~ProximitySensor() = default;
    // Something is close to the screen.
    virtual bool isNear() const = 0;
};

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

    // As the platform without a sensor: asking for monitoring leaves it off
    // and the state "far".
    bool isProximityMonitoringEnabled() const { return proximityMonitoring_; }
    void setProximityMonitoringEnabled(bool enabled);
    // Near, while monitored.
    bool proximityState() const { return proximityState_; }

    // Test-only: a sensor (none removes it). Monitoring then works; call
    // proximitySensorMoved after its reading changes.
    void setProximitySensor(std::shared_ptr<ProximitySensor> sensor);
    void proximitySensorMoved();

  private:
    Device() = default;
    void announce();

    void updateProximityState();

    DeviceOrientation sensed_ = DeviceOrientation::Portrait;
    int generating_ = 0;
    std::shared_ptr<ProximitySensor> proximitySensor_;
    bool proximityMonitoring_ = false;
    bool proximityState_ = false;
};

}  // namespace ui
