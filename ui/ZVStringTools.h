#pragma once

#include <cstdint>
#include <string>

class ZVStringTools {
  public:
    // Seconds as "mm:ss"; minutes keep a leading zero below ten minutes
    // (65 → "01:05", 6000 → "100:00").
    static std::string timeToString(std::int64_t seconds);
};
