/*
 * Builds a byte-to-time map from the stream indexes FFmpeg holds after opening the input, then
 * answers by binary search how far playback can go for a byte count. Only audio and video entries
 * with a known file position count.
 */
#include "platform/av/detail/ByteTimeline.h"

#include <algorithm>
#include <limits>

#include "platform/av/detail/FFmpeg.h"

namespace av::detail {

std::shared_ptr<ByteTimeline> ByteTimeline::read(const std::string& url) {
    InputPtr input = openInput(url, nullptr);
    if (!input) return nullptr;
    std::vector<std::pair<std::int64_t, double>> samples;  // end byte, start seconds
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        AVStream* s = input->streams[i];
        const auto type = s->codecpar->codec_type;
        if (type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_VIDEO) continue;
        const double origin =
            s->start_time != AV_NOPTS_VALUE ? s->start_time * av_q2d(s->time_base) : 0;
        const int count = avformat_index_get_entries_count(s);
        for (int k = 0; k < count; ++k) {
            const AVIndexEntry* e = avformat_index_get_entry(s, k);
            if (!e || e->pos < 0) continue;
            // Index times are decoding times: never later than the sample shows.
            samples.emplace_back(e->pos + e->size, e->timestamp * av_q2d(s->time_base) - origin);
        }
    }
    if (samples.empty()) return nullptr;
    std::sort(samples.begin(), samples.end());
    double earliest = std::numeric_limits<double>::infinity();
    // From the last end byte back, each entry becomes the smallest start, floored at 0, among
    // itself and every later-ending sample: (100, 0.0), (200, 1.0), (300, 0.5) become 0.0, 0.5,
    // 0.5.
    for (auto it = samples.rbegin(); it != samples.rend(); ++it) {
        earliest = std::min(earliest, std::max(0.0, it->second));
        it->second = earliest;
    }
    return std::make_shared<ByteTimeline>(std::move(samples));
}

double ByteTimeline::playableUntil(std::int64_t bytes) const {
    // Finds the first sample ending after bytes, the first not wholly received; with the table
    // above, 250 bytes give 0.5.
    auto it = std::upper_bound(ends_.begin(), ends_.end(), bytes,
                               [](std::int64_t b, const auto& e) { return b < e.first; });
    return it == ends_.end() ? std::numeric_limits<double>::infinity() : it->second;
}

}  // namespace av::detail
