/*
 * Runs a recording as a main-thread recorder plus a Core that owns the file writer, the chosen
 * input and an encoding thread. A device input pushes frames into Core's pending buffer from its
 * callback. A file or silence input is instead paced by a main run-loop timer that raises a frame
 * target, which the thread fills by reading from the microphone. The thread writes blocks and
 * keeps level meters under Core's mutex. finishCore stops and joins it, then renames the temporary
 * file onto the path or removes it, and reports go through the main dispatch queue.
 */
#include "platform/av/AudioRecorder.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/av/AudioSession.h"
#include "platform/av/detail/AudioFileWriter.h"
#include "platform/av/detail/Levels.h"
#include "platform/av/detail/Microphone.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"

namespace av {

using namespace detail;

namespace {
double nowSeconds() {
    return foundation::RunLoop::main().now();
}
constexpr long kMaxChunk = 4096;
}  // namespace

// The recording under way: its file, its input and its encoding thread.
struct AudioRecorder::Core {
    std::unique_ptr<AudioFileWriter> writer;
    // Where the writer writes; the recorder's path once whole (empty: the path itself).
    std::filesystem::path writing;
    Microphone microphone;
    Input input = Input::None;
    int rate = 0;
    int channels = 0;
    std::function<void(const foundation::Error&)> onError;

    std::mutex mutex;
    std::condition_variable wake;
    long long target = 0;        // a clock-fed input: frames due so far
    long long written = 0;       // frames encoded
    long long captured = 0;      // a device: frames it delivered
    std::vector<float> pending;  // a device's frames not yet encoded
    bool capturing = false;
    bool stopping = false;
    bool failed = false;
    bool ok = false;
    std::vector<ChannelLevel> levels;
    std::thread worker;

    void run();
    void capture(const float* in, int frames);
};

// Called from the capture device's callback. Frames arriving while not capturing (paused or
// stopping) are dropped, and the worker is woken outside the lock.
void AudioRecorder::Core::capture(const float* in, int frames) {
    {
        std::lock_guard lock(mutex);
        if (!capturing) return;
        pending.insert(pending.end(), in, in + size_t(frames) * channels);
        captured += frames;
    }
    wake.notify_all();
}

void AudioRecorder::Core::run() {
    std::vector<float> chunk;
    foundation::Error err;
    for (;;) {
        long long n = 0;
        {
            std::unique_lock lock(mutex);
            // Wakes for pending device frames, a frame target above what is written, a stop, or a
            // failure.
            wake.wait(lock,
                      [&] { return stopping || failed || target > written || !pending.empty(); });
            if (input == Input::Device) {
                chunk.swap(pending);
                pending.clear();
                n = (long long)(chunk.size()) / channels;
            } else {
                // Clock-fed inputs catch up in slices of at most 4096 frames, so a large jump of
                // the clock is encoded over several passes.
                n = std::min<long long>(target - written, kMaxChunk);
            }
            // Breaking only when nothing is due means frames already captured or due are encoded
            // before a stop finishes the file.
            if (n <= 0) {
                if (stopping) break;
                continue;
            }
        }
        if (input != Input::Device) {
            chunk.resize(size_t(n) * channels);
            microphone.readPaced(chunk.data(), long(n));
        }
        // Meters show the last 10 ms, as a level meter would.
        const long window = std::min<long>(long(n), std::max(1, rate / 100));
        auto level = measureLevels(chunk.data() + size_t(n - window) * channels, window, channels);
        // Written without the lock; between thread start and join, only this thread uses the
        // writer.
        if (!writer->write(chunk.data(), long(n), &err)) {
            std::lock_guard lock(mutex);
            failed = true;
            break;
        }
        std::lock_guard lock(mutex);
        written += n;
        levels = std::move(level);
    }
    // A write failure skips finish, so ok stays false and finishCore removes the temporary file.
    if (failed) {
        onError(err);
        return;
    }
    ok = writer->finish(&err);
    if (!ok) onError(err);
}

std::shared_ptr<AudioRecorder> AudioRecorder::create(const std::string& path,
                                                     const AudioSettings& settings,
                                                     foundation::Error* error) {
    // The extension picks the container; with none of the known ones, AAC goes to M4A and linear
    // PCM to CAF.
    const AudioFileType type = audioFileTypeForPath(
        path, settings.format == AudioFormatId::Aac ? AudioFileType::M4a : AudioFileType::Caf);
    std::string why;
    if (!validateAudioSettings(settings, type, &why)) {
        if (error) *error = mediaError(kMediaErrorUnsupported, why);
        return nullptr;
    }
    return std::make_shared<AudioRecorder>(path, settings, type);
}

AudioRecorder::AudioRecorder(std::string path, AudioSettings settings, AudioFileType type)
    : path_(std::move(path)), settings_(settings), type_(type) {}

AudioRecorder::~AudioRecorder() {
    stopPacer();
    if (core_) finishCore(false);
}

AudioRecorder::Input AudioRecorder::input() const {
    return core_ ? core_->input : Input::None;
}

bool AudioRecorder::prepareToRecord() {
    if (core_) return true;
    auto core = std::make_unique<Core>();
    core->rate = int(settings_.sampleRate);
    core->channels = settings_.channels;
    foundation::Error err;
    // A crash mid-recording must not leave a cut-off file under the final name;
    // something other than a regular file (a device) is written in place.
    std::error_code ec;
    const auto status = std::filesystem::status(path_, ec);
    if (!std::filesystem::exists(status) || std::filesystem::is_regular_file(status))
        core->writing = foundation::FileManager::temporaryPathBeside(path_);
    const std::string target = core->writing.empty() ? path_ : core->writing.string();
    core->writer =
        AudioFileWriter::open(target, type_, settings_, core->rate, core->channels, &err);
    if (!core->writer) return false;

    Core* c = core.get();
    Microphone mic = Microphone::choose(
        core->rate, core->channels, [c](const float* in, int frames) { c->capture(in, frames); });
    core->input = mic.kind == Microphone::Kind::File     ? Input::File
                  : mic.kind == Microphone::Kind::Device ? Input::Device
                                                         : Input::Silence;
    core->microphone = std::move(mic);

    std::weak_ptr<AudioRecorder> weak = weak_from_this();
    // Worker-thread errors are posted to the main queue and dropped if the recorder is gone by
    // then.
    core->onError = [weak](const foundation::Error& e) {
        foundation::DispatchQueue::main().async([weak, e] {
            if (auto self = weak.lock()) self->onEncodeError(e);
        });
    };
    // The worker starts last, once writer, input and error handler are all in place, since run
    // reads them without locking.
    core->worker = std::thread([c] { c->run(); });
    core_ = std::move(core);
    return true;
}

bool AudioRecorder::record() {
    if (recording_) return true;
    // Permission and preparation are checked again on every start, including a resume after pause.
    if (!AudioSession::shared().allowsRecording()) return false;
    if (!prepareToRecord()) return false;
    {
        std::lock_guard lock(core_->mutex);
        if (core_->failed) return false;
        core_->capturing = true;
    }
    recording_ = true;
    runStart_ = nowSeconds();
    // A device is unpaused and delivers frames itself; other inputs need the 10 ms timer to raise
    // their frame target.
    if (core_->microphone.device) {
        core_->microphone.device->setPaused(false);
    } else {
        std::weak_ptr<AudioRecorder> weak = weak_from_this();
        pacer_ = foundation::Timer::scheduled(0.01, true, [weak](foundation::Timer&) {
            if (auto self = weak.lock()) self->pace();
        });
    }
    return true;
}

void AudioRecorder::pace() {
    if (!recording_ || !core_) return;
    // Frames due across all runs: with 1.5 s recorded before, 0.25 s into this run and 16000 Hz,
    // due is 28000.
    const long long due = std::llround((recorded_ + nowSeconds() - runStart_) * core_->rate);
    {
        std::lock_guard lock(core_->mutex);
        core_->target = std::max(core_->target, due);
    }
    core_->wake.notify_all();
}

void AudioRecorder::stopPacer() {
    if (pacer_) pacer_->invalidate();
    pacer_.reset();
}

void AudioRecorder::pause() {
    if (!recording_) return;
    // A device's recorded time is what it actually delivered, not elapsed clock time.
    if (core_->microphone.device) {
        core_->microphone.device->setPaused(true);
        std::lock_guard lock(core_->mutex);
        core_->capturing = false;
        recorded_ = double(core_->captured) / core_->rate;
    } else {
        // Pacing once more brings the target up to the pause instant before the timer stops, so no
        // due frames are skipped.
        pace();
        stopPacer();
        recorded_ += nowSeconds() - runStart_;
    }
    recording_ = false;
}

void AudioRecorder::stop() {
    if (!core_) return;
    pause();
    finishCore(true);
}

void AudioRecorder::finishCore(bool report) {
    {
        // stopping is set under the lock before the notify so the worker's predicate sees it, and
        // clearing capturing drops any later device frames.
        std::lock_guard lock(core_->mutex);
        core_->stopping = true;
        core_->capturing = false;
    }
    core_->microphone.device.reset();  // waits for a running capture callback
    core_->wake.notify_all();
    // Joining waits for run to drain what is due and call finish, so ok is final below.
    if (core_->worker.joinable()) core_->worker.join();
    bool ok = core_->ok;
    if (!core_->writing.empty()) {
        std::error_code ec;
        if (ok) {
            // Only a successful finish is renamed onto the path; a failed finish or rename removes
            // the temporary file instead.
            std::filesystem::rename(core_->writing, path_, ec);
            ok = !ec;
        }
        if (!ok) std::filesystem::remove(core_->writing, ec);
    }
    core_.reset();
    recording_ = false;
    recorded_ = 0;
    meters_.clear();
    if (!report) return;
    std::weak_ptr<AudioRecorder> weak = weak_from_this();
    // Posted rather than called, so the delegate hears it on a later main-queue turn, and not at
    // all if the recorder is gone.
    foundation::DispatchQueue::main().async([weak, ok] {
        auto self = weak.lock();
        if (!self) return;
        if (auto d = self->delegate_.lock()) d->audioRecorderDidFinishRecording(*self, ok);
    });
}

void AudioRecorder::onEncodeError(const foundation::Error& error) {
    // The core stays until stop or destruction; only pacing and the recording flag end here.
    stopPacer();
    recording_ = false;
    if (auto d = delegate_.lock()) d->audioRecorderEncodeErrorDidOccur(*this, error);
}

bool AudioRecorder::deleteRecording() {
    if (recording_) return false;
    // An open core is finished first without a report, so a completed temporary file lands on the
    // path and is then removed with it.
    if (core_) finishCore(false);
    std::error_code ec;
    return std::filesystem::remove(path_, ec) && !ec;
}

double AudioRecorder::currentTime() const {
    if (!core_) return 0;
    if (core_->microphone.device) {
        std::lock_guard lock(core_->mutex);
        return double(core_->captured) / core_->rate;
    }
    // Clock-fed inputs count clock time: the earlier runs plus the current run's elapsed time.
    return recording_ ? recorded_ + (nowSeconds() - runStart_) : recorded_;
}

double AudioRecorder::encodedDuration() const {
    if (!core_ || core_->rate <= 0) return 0;
    std::lock_guard lock(core_->mutex);
    return double(core_->written) / core_->rate;
}

void AudioRecorder::updateMeters() {
    meters_.clear();
    // With metering off, no run under way or no core, every channel reads as kSilenceDecibels.
    if (!metering_ || !recording_ || !core_) return;
    std::lock_guard lock(core_->mutex);
    for (const auto& l : core_->levels) meters_.push_back({l.average, l.peak});
}

float AudioRecorder::averagePower(int channel) const {
    if (channel < 0 || size_t(channel) >= meters_.size()) return kSilenceDecibels;
    return meters_[size_t(channel)].average;
}

float AudioRecorder::peakPower(int channel) const {
    if (channel < 0 || size_t(channel) >= meters_.size()) return kSilenceDecibels;
    return meters_[size_t(channel)].peak;
}

}  // namespace av
