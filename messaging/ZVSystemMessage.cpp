/*
 * Formats a time separator's millisecond stamp as a pretty date; a missing time gives the epoch.
 */
#include "messaging/ZVSystemMessage.h"

#include "ui/MHPrettyDate.h"

std::string ZVSystemMessageTime::getTimeString() const {
    const long long seconds = time_.value_or(0) / 1000;
    return MHPrettyDate::prettyDateFromDate(foundation::Date(static_cast<double>(seconds)), 0);
}
