#pragma once

namespace host {

// When the window shows a new frame: at most 60 a second, and only after
// something changed or while something moves by itself.
class FramePacer {
  public:
    explicit FramePacer(double framesPerSecond = 60) : interval_(1 / framesPerSecond) {}

    // Something on screen may look different.
    void invalidate() { dirty_ = true; }
    bool isDirty() const { return dirty_; }
    // Whether a frame should be drawn now.
    bool due(double now, bool animating) const;
    void presented(double now);
    // How long the host may wait for input or work before it is due again
    // (capped at idleWait).
    double wait(double now, bool animating, double idleWait) const;

  private:
    double interval_;
    bool dirty_ = true;
    double last_ = -1e300;
};

}  // namespace host
