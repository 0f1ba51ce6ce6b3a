/*
 * Turns the recorder's silence and speech nodes into speech ranges in milliseconds, then cuts the
 * samples into one byte range per speech range. parser computes ranges only when both the file and
 * the nodes are present. The byte cut reads the speech ranges, so it must run after them.
 */
#include "media/ZVVoiceRecognitionTask.h"

#include <algorithm>

#include "media/ZVPcmData.h"
#include "platform/foundation/FileManager.h"

namespace {

constexpr double kDifferential = 1000;  // ms

// Drops the fraction; negative and NaN times become 0.
std::uint64_t truncated(double ms) {
    return ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
}

}  // namespace

void ZVVoiceRecognitionTask::parser() {
    if (pcmFilePath_.empty() || !foundation::FileManager::fileExists(pcmFilePath_)) {
        errorCode_ = kNoFile;
    } else if (slientTimeNodes_.empty() || speakTimeNodes_.empty()) {
        errorCode_ = kNoNodes;
    } else {
        parserSpeechRange();
        parserSeparateVoiceRange();
    }
}

std::int64_t ZVVoiceRecognitionTask::findNextIndexForSpeekArray(const std::vector<double>& speak,
                                                                const std::vector<double>& silent,
                                                                std::int64_t index,
                                                                double differentialValue) {
    const auto s = static_cast<std::int64_t>(speak.size());
    const auto l = static_cast<std::int64_t>(silent.size());
    for (std::int64_t k = index; k >= 0 && k < s; ++k) {
        if (k + 1 >= l) return kNone;
        // Example: silent {0, 500, 2000}, speak {100, 700}. From 0, speech 100–500 is short and
        // its 200 ms pause is short, so k moves on. Then 700–2000 lasts 1300 ms, so 1 is returned.
        if (silent[k + 1] - speak[k] >= differentialValue) return k;
        if (k + 1 < s && speak[k + 1] - silent[k + 1] > differentialValue) return k;
    }
    return kNone;
}

void ZVVoiceRecognitionTask::parserSpeechRange() {
    const auto& speak = speakTimeNodes_;
    const auto& silent = slientTimeNodes_;
    auto endOf = [&](std::size_t k) {
        return k + 1 < silent.size() ? silent[k + 1] : pcmWholeTime_;
    };
    speechRangeArray_.clear();
    for (std::size_t i = 0; i < speak.size();) {
        const std::int64_t h =
            findNextIndexForSpeekArray(speak, silent, std::int64_t(i), kDifferential);
        // With no closing segment, speech i alone becomes a range. It ends at the next silence
        // node or, for the last segment, at the whole recording's time.
        if (h == kNone) {
            speechRangeArray_.emplace_back(truncated(speak[i]), truncated(endOf(i)));
            ++i;
        } else {
            // Otherwise one range spans speech i through h (100 to 2000 in the example above), and
            // scanning resumes after h.
            speechRangeArray_.emplace_back(truncated(speak[i]), truncated(endOf(std::size_t(h))));
            i = std::size_t(h) + 1;
        }
    }
}

void ZVVoiceRecognitionTask::parserSeparateVoiceRange() {
    separateVoiceRangeArray_.clear();
    const auto data = ZVPcmData::locate(pcmFilePath_);
    if (!data) return;
    const std::uint64_t size = data->length;
    const auto& ranges = speechRangeArray_;
    std::uint64_t pos = 0, previousMiddle = 0;
    for (std::size_t j = 0; j < ranges.size(); ++j) {
        // The first part starts at byte 0 and takes the leading silence; the last part takes every
        // remaining byte.
        const std::uint64_t start = j == 0 ? 0 : pos;
        std::uint64_t length;
        if (j + 1 == ranges.size()) {
            length = size > start ? size - start : 0;
        } else {
            const std::uint64_t middle =
                ranges[j].end() + ((ranges[j + 1].start() - ranges[j].end()) >> 1);
            // Bytes in proportion to time over the whole recording.
            const double share = pcmWholeTime_ > 0
                                     ? double(size * (middle - previousMiddle)) / pcmWholeTime_
                                     : double(size);
            const auto t = static_cast<std::uint64_t>(std::min(share, double(size)));
            // Floored to a multiple of 16, plus 16. For example, size 320000, 10000 ms and a cut
            // at 4000 ms give a share of 128000, so the length is 128016.
            length = t - (t % 16) + 16;
            previousMiddle = middle;
        }
        // Rounding may push late parts past the end: they stay inside the samples.
        const std::uint64_t from = std::min(start, size);
        const std::uint64_t to = std::min(start + length, size);
        separateVoiceRangeArray_.emplace_back(data->offset + from, data->offset + to);
        pos = start + length;
    }
}
