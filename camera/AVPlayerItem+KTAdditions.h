#pragma once

#include <memory>

#include "platform/av/VideoPlayer.h"
#include "platform/ui/SynchronizedLayer.h"
#include "platform/ui/View.h"

// What the remix preview keeps with its player item.

// The overlay view attached to the item (kept by it); none when unset.
std::shared_ptr<ui::View> resourceView(const av::PlayerItem& item);
void setResourceView(av::PlayerItem& item, std::shared_ptr<ui::View> view);
// Ready to play with a valid duration.
bool hasValidDuration(const av::PlayerItem& item);
// Two more values kept with the item, as the overlay view is; empty until set.
std::shared_ptr<ui::SynchronizedLayer> syncLayer(const av::PlayerItem& item);
void setSyncLayer(av::PlayerItem& item, std::shared_ptr<ui::SynchronizedLayer> layer);
std::shared_ptr<ui::View> resourceSubView(const av::PlayerItem& item);
void setResourceSubView(av::PlayerItem& item, std::shared_ptr<ui::View> view);
// Disables (mute) or enables every audio track of the item.
void muteAudioTracks(av::PlayerItem& item, bool mute);
