#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kits {

// Band-limited (windowed-sinc) resampling of mono 16-bit PCM. The cut-off sits
// below the lower Nyquist frequency, so downsampling does not alias.
std::vector<std::int16_t> resamplePcm16(std::span<const std::int16_t> samples, int fromRate,
                                        int toRate);

}  // namespace kits
