#pragma once

#include <memory>

#include "platform/av/VideoPlayer.h"
#include "platform/ui/View.h"

// What the remix preview keeps with its player item.

// The overlay view attached to the item (kept by it); none when unset.
std::shared_ptr<ui::View> resourceView(const av::PlayerItem& item);
void setResourceView(av::PlayerItem& item, std::shared_ptr<ui::View> view);
// Ready to play with a valid duration.
bool hasValidDuration(const av::PlayerItem& item);
