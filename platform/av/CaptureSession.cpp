/*
 * Runs a session's camera and microphone inputs and fans their frames and sound out to its
 * outputs. Every settings change goes through apply(). It pushes the preset size to the camera
 * and, while running and outside a configuration block, calls restart(). restart() first calls
 * halt(), which swaps out and stops the running camera source and Sound, and then starts fresh
 * ones. Capture threads reach only the shared Feed, through weak pointers, so the session can be
 * destroyed while a callback finishes. mutex_ guards inputs, preset, counters and the running
 * pieces; Feed has its own lock for outputs and the newest frame.
 */
#include "platform/av/CaptureSession.h"

#include <algorithm>
#include <cmath>

#include "platform/av/MediaError.h"
#include "platform/av/detail/CameraSource.h"
#include "platform/av/detail/Microphone.h"
#include "platform/foundation/RunLoop.h"

namespace av {

namespace {
// Fixed format for every microphone path; both the device callback and pace() turn sample counts
// into seconds with this rate.
constexpr int kMicrophoneRate = 44100;
constexpr int kMicrophoneChannels = 1;
constexpr double kSoundStep = 0.02;  // how often a paced microphone hands out sound
}  // namespace

// What the camera's and the microphone's threads reach: the outputs and the
// newest frame. Shared with them, so a session may go while they finish.
struct CaptureSession::Feed {
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<CaptureOutput>> outputs;
    std::shared_ptr<const gfx::PixelBuffer> latest;

    // Returns a copy so outputs are called without the lock held; an output added or removed
    // meanwhile shows up only at the next delivery.
    std::vector<std::shared_ptr<CaptureOutput>> snapshot() const {
        std::lock_guard lock(mutex);
        return outputs;
    }
    void frame(std::shared_ptr<const gfx::PixelBuffer> pixels, double time) {
        {
            std::lock_guard lock(mutex);
            // Stored before delivery, so latestFrame() already returns a frame that outputs are
            // still handling.
            latest = pixels;
        }
        for (auto& o : snapshot()) o->takeFrame(pixels, time);
    }
    void sound(std::vector<float> samples, int rate, int channels, double time) {
        // One shared buffer for all outputs, so each gets the same samples without a further copy.
        auto shared = std::make_shared<const std::vector<float>>(std::move(samples));
        for (auto& o : snapshot()) o->takeSound(shared, rate, channels, time);
    }
};

// The microphone while the session runs: a device delivers itself; a file or
// silence is handed out as the main run loop's clock moves.
struct CaptureSession::Sound : std::enable_shared_from_this<Sound> {
    std::shared_ptr<Feed> feed;
    detail::Microphone microphone;
    // Main run loop time at begin(); paced delivery counts samples from here.
    double start = 0;
    // Samples handed out so far in paced mode; sample n is stamped start + n / 44100 s.
    long long delivered = 0;
    foundation::RunLoop::TimerId timer = 0;
    std::atomic<bool> stopped{false};

    void begin() {
        start = foundation::RunLoop::main().now();
        std::weak_ptr<Feed> weakFeed = feed;
        // The callback holds the Sound itself, so it stays valid while the device may still call
        // in; stopped then silences it after end().
        auto self = shared_from_this();
        microphone = detail::Microphone::choose(
            kMicrophoneRate, kMicrophoneChannels, [weakFeed, self](const float* in, int frames) {
                auto f = weakFeed.lock();
                if (!f || self->stopped) return;
                const double now = foundation::RunLoop::main().now();
                // The stamp is when the first of these frames was taken: now minus their length,
                // e.g. 441 frames arrive stamped 0.01 s before now.
                f->sound(std::vector<float>(in, in + size_t(frames) * kMicrophoneChannels),
                         kMicrophoneRate, kMicrophoneChannels,
                         now - double(frames) / kMicrophoneRate);
            });
        // Without a device (a file or silence was chosen) nothing calls back, so the timer in
        // pace() drives delivery instead.
        if (microphone.device)
            microphone.device->setPaused(false);
        else
            schedule();
    }
    void schedule() {
        std::weak_ptr<Sound> weak = shared_from_this();
        timer = foundation::RunLoop::main().scheduleAt(
            start + (double(delivered) / kMicrophoneRate) + kSoundStep, [weak] {
                // Holds the Sound weakly so a queued tick keeps nothing alive; the stopped check
                // drops a tick already due when end() ran.
                if (auto s = weak.lock(); s && !s->stopped) s->pace();
            });
    }
    void pace() {
        const double now = foundation::RunLoop::main().now();
        // Samples that should exist by now, e.g. 0.5 s after start gives 22050; a late tick
        // catches up by sending more in one chunk.
        const long long due = std::llround((now - start) * kMicrophoneRate);
        // An early tick sends nothing and just reschedules.
        if (due > delivered) {
            std::vector<float> samples(size_t(due - delivered) * kMicrophoneChannels);
            microphone.readPaced(samples.data(), long(due - delivered));
            // Stamped before delivered advances, so consecutive chunks abut without gaps.
            const double at = start + double(delivered) / kMicrophoneRate;
            delivered = due;
            feed->sound(std::move(samples), kMicrophoneRate, kMicrophoneChannels, at);
        }
        schedule();
    }
    void end() {
        // Order matters: stopped first so a callback in flight returns early, then the timer is
        // cancelled, then the device is released.
        stopped = true;
        foundation::RunLoop::main().cancel(timer);
        microphone.device.reset();  // waits for a running callback
    }
};

std::shared_ptr<CaptureDeviceInput> CaptureDeviceInput::create(
    std::shared_ptr<CaptureDevice> device, foundation::Error* error) {
    // Fills *error when given and yields no input.
    auto fail = [&](MediaErrorCode code, std::string text) {
        if (error) *error = mediaError(code, std::move(text));
        return nullptr;
    };
    if (!device) return fail(kMediaErrorInvalidState, "No camera is available");
    // Only cameras are checked; any other device is wrapped as it is. canOpen reports its own
    // error.
    if (device->mediaType() == MediaType::Video) {
        if (CaptureDevice::authorizationStatus(MediaType::Video) == AuthorizationStatus::Denied)
            return fail(kMediaErrorInvalidState, "Access to the camera was refused");
        if (!device->source() || !device->source()->canOpen(error)) return nullptr;
    }
    return std::make_shared<CaptureDeviceInput>(std::move(device));
}

std::shared_ptr<CaptureSession> CaptureSession::create() {
    return std::make_shared<CaptureSession>();
}

CaptureSession::CaptureSession() : feed_(std::make_shared<Feed>()) {}

CaptureSession::~CaptureSession() {
    // Stops capture and tells every output the session stopped.
    halt();
}

std::string CaptureSession::sessionPreset() const {
    std::lock_guard lock(mutex_);
    return preset_;
}

bool CaptureSession::canSetSessionPreset(const std::string& preset) const {
    return preset == kCaptureSessionPreset640x480 || preset == kCaptureSessionPresetHigh;
}

gfx::Size CaptureSession::presetSize(const std::string& preset) {
    return preset == kCaptureSessionPreset640x480 ? gfx::Size{640, 480} : gfx::Size{1280, 720};
}

void CaptureSession::setSessionPreset(const std::string& preset) {
    // Unknown presets are ignored; a valid one restarts the camera through apply() when running.
    if (!canSetSessionPreset(preset)) return;
    {
        std::lock_guard lock(mutex_);
        preset_ = preset;
    }
    apply();
}

void CaptureSession::beginConfiguration() {
    std::lock_guard lock(mutex_);
    // A depth count, so nested begin/commit pairs apply only at the outermost commit.
    ++configuring_;
}

void CaptureSession::commitConfiguration() {
    {
        std::lock_guard lock(mutex_);
        // A commit without a begin never drives the count negative and still applies.
        if (configuring_ > 0) --configuring_;
    }
    apply();
}

std::shared_ptr<CaptureDeviceInput> CaptureSession::inputOf(MediaType type) const {
    // Caller holds mutex_; returns the first input of that media type.
    for (const auto& i : inputs_)
        if (i->device()->mediaType() == type) return i;
    return nullptr;
}

bool CaptureSession::canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const {
    if (!input) return false;
    std::lock_guard lock(mutex_);
    // At most one input per media type; the same input twice is refused too.
    return !inputOf(input->device()->mediaType());
}

void CaptureSession::addInput(const std::shared_ptr<CaptureDeviceInput>& input) {
    if (!canAddInput(input)) return;
    {
        std::lock_guard lock(mutex_);
        inputs_.push_back(input);
    }
    apply();
}

void CaptureSession::removeInput(const std::shared_ptr<CaptureDeviceInput>& input) {
    {
        std::lock_guard lock(mutex_);
        // Removing an input that is not there changes nothing but still reapplies.
        std::erase(inputs_, input);
    }
    apply();
}

std::vector<std::shared_ptr<CaptureDeviceInput>> CaptureSession::inputs() const {
    std::lock_guard lock(mutex_);
    return inputs_;
}

bool CaptureSession::canAddOutput(const std::shared_ptr<CaptureOutput>& output) const {
    if (!output) return false;
    auto all = feed_->snapshot();
    // Refuses an output already added, compared by pointer.
    return std::find(all.begin(), all.end(), output) == all.end();
}

void CaptureSession::addOutput(const std::shared_ptr<CaptureOutput>& output) {
    if (!canAddOutput(output)) return;
    // The writer settings a video output recommends follow the camera and
    // preset it will get, before the first frame.
    if (auto video = std::dynamic_pointer_cast<CaptureVideoDataOutput>(output)) {
        std::shared_ptr<CaptureDeviceInput> input;
        std::string preset;
        {
            std::lock_guard lock(mutex_);
            input = inputOf(MediaType::Video);
            preset = preset_;
        }
        // Without a camera the sizes stay as they are; restart() fills them when the camera
        // starts.
        if (input && input->device()->source()) {
            const gfx::Size size = input->device()->source()->frameSize(presetSize(preset));
            video->sensorWidth_ = int(size.width);
            video->sensorHeight_ = int(size.height);
        }
    }
    if (auto still = std::dynamic_pointer_cast<CaptureStillImageOutput>(output)) {
        std::lock_guard lock(still->mutex_);
        // A still output learns whether the session runs and which camera it will use.
        still->running_ = isRunning();
        if (auto cam = camera()) still->cameraName_ = cam->localizedName();
    }
    // Appended last, so the output receives frames only once its settings are filled.
    std::lock_guard lock(feed_->mutex);
    feed_->outputs.push_back(output);
}

void CaptureSession::removeOutput(const std::shared_ptr<CaptureOutput>& output) {
    {
        std::lock_guard lock(feed_->mutex);
        std::erase(feed_->outputs, output);
    }
    // Removed outputs are told the session stopped for them, even while it keeps running.
    if (output) output->sessionStopped();
}

std::vector<std::shared_ptr<CaptureOutput>> CaptureSession::outputs() const {
    return feed_->snapshot();
}

std::shared_ptr<CaptureDevice> CaptureSession::camera() const {
    std::lock_guard lock(mutex_);
    auto input = inputOf(MediaType::Video);
    return input ? input->device() : nullptr;
}

bool CaptureSession::startRunning(foundation::Error* error) {
    {
        std::lock_guard lock(mutex_);
        // Already running counts as success. Setting the flag first makes a concurrent start
        // return at once; it is cleared again if the start fails.
        if (running_) return true;
        running_ = true;
    }
    if (restart(error)) return true;
    std::lock_guard lock(mutex_);
    running_ = false;
    return false;
}

void CaptureSession::stopRunning() {
    {
        std::lock_guard lock(mutex_);
        if (!running_) return;
        running_ = false;
    }
    halt();
}

bool CaptureSession::isRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

std::shared_ptr<const gfx::PixelBuffer> CaptureSession::latestFrame() const {
    std::lock_guard lock(feed_->mutex);
    return feed_->latest;
}

void CaptureSession::apply() {
    {
        std::lock_guard lock(mutex_);
        // Inside a configuration block nothing applies until the commit.
        if (configuring_ > 0) return;
        if (auto camera = inputOf(MediaType::Video))
            camera->device()->setPresetSize(presetSize(preset_));
        if (!running_) return;
    }
    restart(nullptr);
}

void CaptureSession::halt() {
    std::shared_ptr<detail::CameraSource> source;
    std::shared_ptr<Sound> sound;
    {
        std::lock_guard lock(mutex_);
        // Swapping takes ownership, so each running piece is stopped once even if two halts
        // overlap.
        source.swap(source_);
        sound.swap(sound_);
    }
    // Outside the lock: a frame being delivered may be reading the session.
    if (source) source->stop();
    if (sound) sound->end();
    // Every output is notified, even when nothing was running.
    for (auto& o : feed_->snapshot()) o->sessionStopped();
}

bool CaptureSession::restart(foundation::Error* error) {
    // The old source and Sound stop before anything new starts.
    halt();
    std::shared_ptr<CaptureDeviceInput> camera, microphone;
    std::string preset;
    {
        std::lock_guard lock(mutex_);
        camera = inputOf(MediaType::Video);
        microphone = inputOf(MediaType::Audio);
        preset = preset_;
    }
    if (!camera) {
        if (error) *error = mediaError(kMediaErrorInvalidState, "No camera is available");
        return false;
    }
    // "640x480" gives 640 × 480, anything else 1280 × 720; the source's frameSize picks what it
    // really delivers within that.
    const gfx::Size max = presetSize(preset);
    auto device = camera->device();
    device->setPresetSize(max);
    const gfx::Size size = device->source()->frameSize(max);
    // Outputs get the sensor size and camera before the first frame can arrive.
    for (auto& o : feed_->snapshot()) {
        if (auto video = std::dynamic_pointer_cast<CaptureVideoDataOutput>(o)) {
            video->sensorWidth_ = int(size.width);
            video->sensorHeight_ = int(size.height);
        } else if (auto still = std::dynamic_pointer_cast<CaptureStillImageOutput>(o)) {
            std::lock_guard lock(still->mutex_);
            still->running_ = true;
            still->cameraName_ = device->localizedName();
        }
    }
    // Weak, so the camera's callback does not keep the Feed and its outputs alive once the session
    // is gone.
    std::weak_ptr<Feed> weakFeed = feed_;
    if (!device->source()->start(
            max,
            [weakFeed](std::shared_ptr<const gfx::PixelBuffer> p, double t) {
                if (auto f = weakFeed.lock()) f->frame(std::move(p), t);
            },
            error))
        return false;
    std::shared_ptr<Sound> sound;
    if (microphone) {
        sound = std::make_shared<Sound>();
        sound->feed = feed_;
        sound->begin();
    }
    // Stored only after both have started, so a later halt() finds exactly what runs.
    std::lock_guard lock(mutex_);
    source_ = device->source();
    sound_ = std::move(sound);
    return true;
}

}  // namespace av
