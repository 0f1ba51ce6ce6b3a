/*
 * Formats a count of seconds as minutes and seconds joined by a colon, each padded to two digits
 * when short.
 */
#include "ui/ZVStringTools.h"

std::string ZVStringTools::timeToString(std::int64_t seconds) {
    const std::int64_t m = seconds / 60;
    const std::int64_t s = seconds % 60;
    std::string minutes = (seconds < 600 ? "0" : "") + std::to_string(m);
    std::string secs = (s < 10 ? "0" : "") + std::to_string(s);
    return minutes + ":" + secs;
}
