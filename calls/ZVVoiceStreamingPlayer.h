#pragma once

#include <memory>

#include "platform/av/StreamingAudioPlayer.h"

// The streaming player every recorded voice plays through (calls, channel
// voice posts, comment replies): the queue flushed on seek, no volume mixer,
// the eight-band equaliser, metering on, full volume, reporting to `delegate`.
std::shared_ptr<av::StreamingAudioPlayer> makeVoiceStreamingPlayer(
    const std::shared_ptr<av::StreamingAudioPlayerDelegate>& delegate);
