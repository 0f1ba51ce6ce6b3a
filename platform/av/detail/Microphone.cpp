/*
 * Chooses the recording source once and feeds a file source in blocks, padding with silence after
 * it ends.
 */
#include "platform/av/detail/Microphone.h"

#include <algorithm>

#include "platform/av/AudioSession.h"
#include "platform/foundation/Settings.h"

namespace av::detail {

Microphone Microphone::choose(int sampleRate, int channels, SdlDevice::CaptureSink deviceSink) {
    Microphone m;
    m.channels = channels;
    const std::string inputFile = foundation::Settings::shared().string("audio_input", "");
    // When permission is denied, the result is Silence before any file or device is opened.
    if (AudioSession::shared().recordPermission() == AudioSession::RecordPermission::Denied) {
        return m;  // as the platform records when refused
    }
    if (!inputFile.empty()) {
        foundation::Error err;
        m.file = AudioDecoder::open(inputFile, sampleRate, channels, &err);
        // A file that fails to open leaves Silence, and its error is dropped.
        if (m.file) m.kind = Kind::File;
    } else if (!clockDrivesAudio()) {
        m.device = SdlDevice::openCapture(sampleRate, channels, std::move(deviceSink));
        if (m.device) m.kind = Kind::Device;
    }
    return m;
}

void Microphone::readPaced(float* out, long frames) {
    // Zeroing first leaves silence in any part a short read did not fill. Once the file is
    // dropped, every later call yields only zeros.
    std::fill(out, out + frames * channels, 0.0f);
    if (!file) return;
    foundation::Error err;
    const long got = file->read(out, frames, &err);
    // An input that ends, or breaks, goes on as silence.
    if (got < frames) file.reset();
}

}  // namespace av::detail
