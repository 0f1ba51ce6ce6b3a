#pragma once

#include <functional>
#include <memory>

namespace av::detail {

// Whether sound goes through a device or follows the main run loop's clock.
// A manual clock (tests) always follows the clock, whatever hardware exists.
bool clockDrivesAudio();

// SDL's audio subsystem, started once. False without a real driver (none
// works, or SDL_AUDIODRIVER names "dummy").
bool sdlAudioReady();

// One SDL audio device delivering or taking interleaved float frames. The
// callback runs on SDL's audio thread.
class SdlDevice {
  public:
    using PlaybackFill = std::function<void(float* out, int frames)>;
    using CaptureSink = std::function<void(const float* in, int frames)>;

    static std::unique_ptr<SdlDevice> openPlayback(int rate, int channels, PlaybackFill fill);
    static std::unique_ptr<SdlDevice> openCapture(int rate, int channels, CaptureSink sink);
    ~SdlDevice();

    void setPaused(bool paused);
    int channels() const { return channels_; }

  private:
    SdlDevice() = default;
    static std::unique_ptr<SdlDevice> open(std::unique_ptr<SdlDevice> d, int rate, int samples);
    static void callback(void* userdata, unsigned char* stream, int len);

    unsigned id_ = 0;
    bool capture_ = false;
    int channels_ = 1;
    PlaybackFill fill_;
    CaptureSink sink_;
};

}  // namespace av::detail
