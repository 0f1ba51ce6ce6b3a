/*
 * Converts one audio file into another file type and settings by decoding it in blocks of samples
 * and writing them out, either on the calling thread or on a dispatch queue. A State shared by all
 * methods holds the paths, an atomic cancel flag and progress that are read without locking, and a
 * mutex-guarded status and error that convert updates as it goes. Any end other than Completed
 * deletes the output file, so a failed or cancelled run leaves no partial file behind.
 */
#include "platform/av/AudioConverter.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/av/detail/AudioDecoder.h"
#include "platform/av/detail/AudioFileWriter.h"

namespace av {

using namespace detail;

struct AudioConverter::State {
    std::string input, output;
    AudioSettings settings;
    AudioFileType type;
    std::atomic<bool> cancelled{false};
    std::atomic<double> progress{0};
    mutable std::mutex mutex;
    Status status = Status::Waiting;
    std::optional<foundation::Error> error;

    // Status and error are written together under one lock.
    void set(Status s, std::optional<foundation::Error> e = std::nullopt) {
        std::lock_guard lock(mutex);
        status = s;
        error = std::move(e);
    }
};

std::shared_ptr<AudioConverter> AudioConverter::make(std::string inputPath, std::string outputPath,
                                                     AudioSettings settings, AudioFileType type) {
    return std::make_shared<AudioConverter>(std::move(inputPath), std::move(outputPath), settings,
                                            type);
}

AudioConverter::AudioConverter(std::string inputPath, std::string outputPath,
                               AudioSettings settings, AudioFileType type)
    : state_(std::make_unique<State>()) {
    state_->input = std::move(inputPath);
    state_->output = std::move(outputPath);
    state_->settings = settings;
    state_->type = type;
}

AudioConverter::~AudioConverter() = default;

AudioConverter::Status AudioConverter::convert(foundation::Error* errorOut) {
    State& s = *state_;
    // Every exit of convert goes through here; the error is copied to errorOut only when both
    // exist.
    auto finish = [&](Status status, std::optional<foundation::Error> e) {
        if (status != Status::Completed) {
            std::error_code ec;
            std::filesystem::remove(s.output, ec);
        }
        if (e && errorOut) *errorOut = *e;
        s.set(status, std::move(e));
        return status;
    };
    // A cancel before the start ends as Cancelled without opening either file.
    if (s.cancelled)
        return finish(Status::Cancelled, mediaError(kMediaErrorCancelled, "Cancelled"));
    s.set(Status::Converting);

    foundation::Error err;
    auto decoder = AudioDecoder::open(s.input, int(s.settings.sampleRate), s.settings.channels,
                                      &err, &s.cancelled);
    if (!decoder) return finish(Status::Failed, err);
    std::error_code ec;
    // Any old output is removed before the writer opens it; the writer gets the decoder's rate and
    // channel count.
    std::filesystem::remove(s.output, ec);
    auto writer = AudioFileWriter::open(s.output, s.type, s.settings, decoder->sampleRate(),
                                        decoder->channels(), &err);
    if (!writer) return finish(Status::Failed, err);

    const double total = decoder->duration();
    const int ch = decoder->channels();
    constexpr long kBlock = 4096;
    // Room for 4096 frames of ch samples each, so stereo needs 8192 floats.
    std::vector<float> block(size_t(kBlock) * ch);
    long long done = 0;
    for (;;) {
        if (s.cancelled)
            return finish(Status::Cancelled, mediaError(kMediaErrorCancelled, "Cancelled"));
        // The count of frames read: negative on error, zero at the end of the input.
        long n = decoder->read(block.data(), kBlock, &err);
        if (n < 0) return finish(Status::Failed, err);
        if (n == 0) break;
        if (!writer->write(block.data(), n, &err)) return finish(Status::Failed, err);
        done += n;
        // Seconds written over total seconds, capped at 1: at 44100 Hz with 10 s in all, 220500
        // frames give 0.5. Left alone when the duration is unknown (0).
        if (total > 0) s.progress = std::min(1.0, double(done) / decoder->sampleRate() / total);
    }
    if (!writer->finish(&err)) return finish(Status::Failed, err);
    s.progress = 1.0;
    return finish(Status::Completed, std::nullopt);
}

void AudioConverter::convertAsync(foundation::DispatchQueue& queue, Completion completion) {
    // Keeps the converter alive until the queued work has run; the converter must be owned by a
    // shared_ptr, as make gives it.
    auto self = shared_from_this();
    queue.async([self, completion = std::move(completion)] {
        self->convert();
        if (completion) completion(self->status(), self->error());
    });
}

void AudioConverter::cancel() {
    // Only raises the flag; convert checks it before each block and the decoder is handed it too.
    state_->cancelled = true;
}

AudioConverter::Status AudioConverter::status() const {
    std::lock_guard lock(state_->mutex);
    return state_->status;
}

double AudioConverter::progress() const {
    return state_->progress;
}

std::optional<foundation::Error> AudioConverter::error() const {
    std::lock_guard lock(state_->mutex);
    return state_->error;
}

}  // namespace av
