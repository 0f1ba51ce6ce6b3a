/*
 * Converts mono 16-bit samples from one rate to another by evaluating, at each output instant, a
 * Hann-windowed sinc low-pass filter over the nearby input samples. The result is rounded and
 * clamped back to 16 bits.
 */
#include "platform/kits/speech/PcmResampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kits {

std::vector<std::int16_t> resamplePcm16(std::span<const std::int16_t> samples, int fromRate,
                                        int toRate) {
    // A rate of zero or less gives an empty result rather than dividing by zero.
    if (fromRate <= 0 || toRate <= 0) return {};
    // Equal rates copy the input unchanged, with no filtering.
    if (fromRate == toRate) return {samples.begin(), samples.end()};
    // Input samples advanced per output sample; 48000 to 16000 gives 3.
    const double step = static_cast<double>(fromRate) / toRate;
    // Cut-off in cycles per input sample, a little under the lower Nyquist.
    const double fc = 0.45 * std::min(fromRate, toRate) / fromRate;
    constexpr double kZeroCrossings = 16;
    // The filter reaches 16 zero crossings each side. At 48000 to 16000, fc is 0.15 and this is
    // about 53.3 input samples.
    const double halfWidth = kZeroCrossings / (2 * fc);
    // 4800 input samples at 48000 become floor(1600.0) = 1600 at 16000.
    const auto count = static_cast<std::size_t>(
        std::floor(static_cast<double>(samples.size()) * toRate / fromRate));
    const long n = static_cast<long>(samples.size());

    std::vector<std::int16_t> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) * step;
        // The window is cut at both ends of the input, so edge outputs sum fewer taps.
        const long first = std::max(0L, static_cast<long>(std::ceil(t - halfWidth)));
        const long last = std::min(n - 1, static_cast<long>(std::floor(t + halfWidth)));
        double acc = 0;
        for (long k = first; k <= last; ++k) {
            const double x = static_cast<double>(k) - t;
            const double arg = 2 * fc * x;
            const double sinc =
                arg == 0 ? 1.0 : std::sin(std::numbers::pi * arg) / (std::numbers::pi * arg);
            // The Hann window falls to zero at ±halfWidth, tapering the truncated sinc.
            const double window = 0.5 + 0.5 * std::cos(std::numbers::pi * x / halfWidth);
            // The 2·fc factor keeps the filter's gain near one at low frequencies.
            acc += samples[static_cast<std::size_t>(k)] * 2 * fc * sinc * window;
        }
        // The result is rounded and clamped so that overshoot near full scale saturates instead of
        // wrapping.
        out.push_back(static_cast<std::int16_t>(std::clamp(std::lround(acc), -32768L, 32767L)));
    }
    return out;
}

}  // namespace kits
