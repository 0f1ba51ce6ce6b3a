/*
 * Decides whether sound goes through an SDL device or follows the run loop's clock, and wraps one
 * SDL audio device. The device's SDL callback hands each buffer of interleaved floats to a fill
 * function (playback) or a sink (capture). The SdlDevice object itself is the callback's userdata,
 * so it must live until SDL_CloseAudioDevice in its destructor has returned.
 */
#include "platform/av/detail/SdlAudio.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <mutex>

#include "platform/foundation/RunLoop.h"

namespace av::detail {

bool clockDrivesAudio() {
    // A manual clock is checked first, so tests never need the audio subsystem. Otherwise this
    // falls back to sdlAudioReady.
    return foundation::RunLoop::main().clock()->isManual() || !sdlAudioReady();
}

bool sdlAudioReady() {
    // Evaluated once per process. An explicit "dummy" or "none" driver returns false without
    // initialising SDL audio at all.
    static const bool ready = [] {
        const char* wanted = SDL_getenv("SDL_AUDIODRIVER");
        if (wanted && (std::strcmp(wanted, "dummy") == 0 || std::strcmp(wanted, "none") == 0))
            return false;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        const char* driver = SDL_GetCurrentAudioDriver();
        // SDL can still come up on its dummy driver, for example when it picks that driver itself,
        // so that case also counts as not ready.
        return driver && std::strcmp(driver, "dummy") != 0;
    }();
    return ready;
}

std::unique_ptr<SdlDevice> SdlDevice::open(std::unique_ptr<SdlDevice> d, int rate, int samples) {
    SDL_AudioSpec want{}, have{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = Uint8(d->channels_);
    want.samples = Uint16(samples);
    want.callback = &SdlDevice::callback;
    // A raw pointer to the device object. Ownership moves to the caller, but the address stays the
    // same, so the callback keeps finding it.
    want.userdata = d.get();
    // No allowed changes: SDL converts to whatever the hardware takes.
    d->id_ = SDL_OpenAudioDevice(nullptr, d->capture_ ? 1 : 0, &want, &have, 0);
    // On failure the device object is freed here and the caller receives null.
    if (d->id_ == 0) return nullptr;
    return d;
}

std::unique_ptr<SdlDevice> SdlDevice::openPlayback(int rate, int channels, PlaybackFill fill) {
    if (!sdlAudioReady()) return nullptr;
    std::unique_ptr<SdlDevice> d(new SdlDevice());
    d->fill_ = std::move(fill);
    d->channels_ = channels;
    // Playback asks for 1024-frame buffers and capture for 512.
    return open(std::move(d), rate, 1024);
}

std::unique_ptr<SdlDevice> SdlDevice::openCapture(int rate, int channels, CaptureSink sink) {
    if (!sdlAudioReady() || SDL_GetNumAudioDevices(1) <= 0) return nullptr;
    std::unique_ptr<SdlDevice> d(new SdlDevice());
    d->capture_ = true;
    d->sink_ = std::move(sink);
    d->channels_ = channels;
    return open(std::move(d), rate, 512);
}

SdlDevice::~SdlDevice() {
    // Waits for a running callback to return.
    if (id_) SDL_CloseAudioDevice(id_);
}

void SdlDevice::setPaused(bool paused) {
    if (id_) SDL_PauseAudioDevice(id_, paused ? 1 : 0);
}

void SdlDevice::callback(void* userdata, unsigned char* stream, int len) {
    auto* d = static_cast<SdlDevice*>(userdata);
    // Bytes are converted to frames of 32-bit floats. For example, len 8192 with 2 channels gives
    // 8192 / 8 = 1024 frames.
    const int frames = len / int(sizeof(float) * d->channels_);
    if (d->capture_) {
        if (d->sink_) d->sink_(reinterpret_cast<const float*>(stream), frames);
    } else {
        // The buffer is zeroed first, so any frames that fill leaves untouched play as silence.
        std::memset(stream, 0, size_t(len));
        if (d->fill_) d->fill_(reinterpret_cast<float*>(stream), frames);
    }
}

}  // namespace av::detail
