/*
 * Compares two colours channel by channel, alpha included, and accepts them when each channel is
 * within the tolerance, which defaults to 0.02.
 */
#pragma once

#include <cmath>

#include "platform/graphics/Color.h"

namespace gfxtest {

// Every channel within tol.
inline bool near(const gfx::Color& a, const gfx::Color& b, double tol = 0.02) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
           std::abs(a.a - b.a) <= tol;
}

}  // namespace gfxtest
