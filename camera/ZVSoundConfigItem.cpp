/*
 * Reads a voice preset from its resource folder and rejects it unless "speed" is a finite positive
 * number. Rate, tempo and pitch are copied as whole numbers and may be absent.
 */
#include "camera/ZVSoundConfigItem.h"

#include <cmath>

#include "camera/ZVRemixConfig.h"

std::shared_ptr<ZVSoundConfigItem> ZVSoundConfigItem::initWithResourceId(
    const std::string& resourceId, foundation::Error* error) {
    auto item = std::make_shared<ZVSoundConfigItem>();
    const auto config = item->readResourceFolder(ZVRemixItemTypeSoundConfig, 1, resourceId, error);
    if (!config) return nullptr;
    const std::optional<double> speed = config->number("speed");
    // The negated comparison also rejects NaN.
    if (!speed || !(*speed > 0) || !std::isfinite(*speed)) {
        if (error) *error = foundation::Error("voice preset without a speed: " + resourceId, -1);
        return nullptr;
    }
    item->rate_ = config->wholeNumber("rate");
    item->tempo_ = config->wholeNumber("tempo");
    item->pitch_ = config->wholeNumber("pitch");
    item->speed_ = *speed;
    return item;
}
