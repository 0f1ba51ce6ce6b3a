/*
 * Time and resource helpers for remix timeline items. Media times are read as seconds, with
 * invalid ones as 0, and rebuilt at a timescale. A resource folder is found inside the app bundle
 * by the item's type and resource id. Fade animations are timed from the item's timeline start and
 * duration divided by a playback rate.
 */
#include "camera/ZVRemixItem.h"

#include <algorithm>
#include <cmath>

#include "camera/ZVRemixConfig.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Animation.h"

double ZVSeconds(const av::MediaTime& time) {
    return time.isValid() ? time.seconds() : 0.0;
}

av::MediaTime ZVTruncatedTime(double seconds, std::int32_t timescale) {
    return av::MediaTime::make(foundation::longLongValue(seconds * timescale), timescale);
}

ZVRemixItem::~ZVRemixItem() = default;

std::string ZVRemixItem::getResourcePath() const {
    // The layout is <bundle resources>/remix.bundle/<type>/<resourceId>; with no resource id this
    // is the type's folder.
    return (foundation::Bundle::main().resourcePath() / "remix.bundle" / std::to_string(type_) /
            resourceId_.value_or(""))
        .string();
}

long long ZVRemixItem::absoluteTimeStartInMilliSecond() const {
    return foundation::longLongValue(ZVSeconds(startTimeInTimeline_) * 1000);
}

long long ZVRemixItem::absoluteTimeEndInMilliSecond() const {
    return absoluteTimeStartInMilliSecond() +
           foundation::longLongValue(ZVSeconds(timeRange_.end()) * 1000);
}

av::MediaTime ZVRemixItem::endTimeInTimeline() const {
    return startTimeInTimeline_ + timeRange_.duration;
}

av::MediaTime ZVRemixItem::length() const {
    return timeRange_.duration - timeRange_.start;
}

std::vector<double> ZVRemixItem::fadeKeyTimes(double seconds) {
    // The fade keys must stay in order even where 0.1 s does not fit twice
    // into the item (or the item has no length at all).
    const double f = seconds > 0.2 ? 0.1 / seconds : 0.5;
    return {0.0, f, 1.0 - f, 1.0};
}

double ZVRemixItem::usableRate(double rate) {
    // A rate of zero, a negative rate, NaN or infinity counts as 1.
    return rate > 0 && std::isfinite(rate) ? rate : 1;
}

std::shared_ptr<ui::KeyframeAnimation> ZVRemixItem::makeFadeInFadeOutAnimationWithRate(
    double rate) const {
    rate = usableRate(rate);
    // Example: a start of 4 s and a duration of 3 s at rate 2 give begin 2 s and length 1.5 s.
    const double begin = ZVSeconds(startTimeInTimeline_) / rate;
    const double length = std::max(0.0, ZVSeconds(timeRange_.duration) / rate);
    auto fade = ui::KeyframeAnimation::animationWithKeyPath("opacity");
    fade->setValues({0.0, 1.0, 1.0, 0.0});
    fade->setKeyTimes(fadeKeyTimes(length));
    fade->setBeginTime(begin);
    // A duration of 0 would mean the default quarter second: an empty item
    // gets a vanishing one instead, so it never shows.
    fade->setDuration(length > 0 ? length : 1e-6);
    fade->setRemovedOnCompletion(false);
    return fade;
}

std::shared_ptr<ZVRemixConfig> ZVRemixItem::readResourceFolder(std::uint64_t type,
                                                               long long subtype,
                                                               const std::string& resourceId,
                                                               foundation::Error* error) {
    // These are set before getResourcePath is called, which depends on them, and they stay set
    // even if the read fails.
    type_ = type;
    subtype_ = subtype;
    resourceId_ = resourceId;
    return ZVRemixConfig::contentsOfFile(getResourcePath() + "/config.json", error);
}

av::TimeRange ZVRemixItem::catalogueTimeRange(const ZVRemixConfig& config) {
    const long long ms = std::max(0LL, config.wholeNumber("duration"));
    // Example: a duration of 1500 ms is 1.5 s, which is 900 units at timescale 600. A negative
    // duration counts as 0.
    return av::TimeRange::make(av::MediaTime::zero(), ZVTruncatedTime(ms / 1000.0, 600));
}

void ZVMediaItem::loadURL(const std::string& path) {
    url_ = path;
    asset_ = av::Asset::open(path);
    // Loading a new file resets the rate to 1.
    rate_ = 1.0;
}
