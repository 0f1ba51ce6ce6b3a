#pragma once

#include <memory>

#include "platform/av/AudioPlayer.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

class ZVRadarView;

namespace ui {
class ImageView;
class Label;
class View;
}  // namespace ui

// What both call screens show of the caller, added to the screen's view in
// this order: the background (a dark blur over the avatar), the shade, the
// nickname 275 points above the bottom, the round 200-point avatar above it,
// the ring round the avatar, the radar and the two status lines under the
// nickname. All but the background, shade, nickname and avatar start hidden.
struct ZVCallFace {
    std::shared_ptr<ui::ImageView> background;
    std::shared_ptr<ui::View> shade;
    std::shared_ptr<ui::Label> nickname;
    std::shared_ptr<ui::ImageView> head;
    std::shared_ptr<ui::View> headRound;
    std::shared_ptr<ZVRadarView> radar;
    std::shared_ptr<ui::Label> callTime;
    std::shared_ptr<ui::Label> talkingEnd;

    // The shade in that colour at alpha 0.6.
    static ZVCallFace addTo(ui::View& root, gfx::Color shadeColor);
    // Two white rings, 202 points, centred on the avatar's centre; hidden.
    static std::shared_ptr<ZVRadarView> makeRadar(gfx::Point centre);
};

// The sound through the earpiece while the device is held to the ear, else
// through the speaker; a failed change leaves the route as it was.
void routeCallSoundByProximity();

// The ring ("ding.mp3") at full volume, looped `loops` times and playing;
// none when the sound cannot be had.
std::shared_ptr<av::AudioPlayer> playCallRing(int loops);
