/*
 * Builds a new player on every call with fixed options, then sets the delegate, metering and
 * volume on that player before returning it.
 */
#include "calls/ZVVoiceStreamingPlayer.h"

std::shared_ptr<av::StreamingAudioPlayer> makeVoiceStreamingPlayer(
    const std::shared_ptr<av::StreamingAudioPlayerDelegate>& delegate) {
    av::StreamingAudioPlayerOptions options;
    options.flushQueueOnSeek = true;
    options.enableVolumeMixer = false;
    options.equalizerBandFrequencies = {50, 100, 200, 400, 800, 1600, 2600, 16000};
    auto player = av::StreamingAudioPlayer::create(std::move(options));
    player->setDelegate(delegate);
    player->setMeteringEnabled(true);
    player->setVolume(1.0f);
    return player;
}
