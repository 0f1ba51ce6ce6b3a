/*
 * Records each requested sound id, in order, in one process-wide list that tests read and reset.
 * play() never sounds and always returns false.
 */
#include "platform/av/SystemSound.h"

namespace av {
namespace {

std::vector<unsigned>& recorded() {
    static std::vector<unsigned> ids;
    return ids;
}

}  // namespace

bool SystemSound::play(unsigned soundId) {
    recorded().push_back(soundId);
    return false;
}

const std::vector<unsigned>& SystemSound::requests() {
    return recorded();
}

void SystemSound::resetRequests() {
    recorded().clear();
}

}  // namespace av
