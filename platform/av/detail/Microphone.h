#pragma once

#include <memory>

#include "platform/av/detail/AudioDecoder.h"
#include "platform/av/detail/SdlAudio.h"

namespace av::detail {

// Where recorded sound comes from; the recorder and the capture session choose
// alike. The file named by the setting "audio_input" (ZORVEL_AUDIO_INPUT) when
// set; otherwise the default capture device through SDL2, unless the main run
// loop's clock drives audio; otherwise silence. Silence too when record
// permission was refused or the chosen input cannot be opened. A file or
// silence is fed as the clock moves (the caller paces it); a device calls
// `deviceSink` on SDL's audio thread.
struct Microphone {
    enum class Kind { File, Device, Silence };
    Kind kind = Kind::Silence;
    int channels = 1;
    std::unique_ptr<AudioDecoder> file;
    std::unique_ptr<SdlDevice> device;

    static Microphone choose(int sampleRate, int channels, SdlDevice::CaptureSink deviceSink);
    // Fills `frames` frames from a paced input (a file, then silence once it
    // ends or breaks).
    void readPaced(float* out, long frames);
};

}  // namespace av::detail
