/*
 * Reads the "ringer_silent" setting on a later main-queue turn and hands the answer to whatever
 * delegate is set at that moment.
 */
#include "platform/av/MuteSwitchDetector.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Settings.h"

namespace av {

MuteSwitchDetector& MuteSwitchDetector::sharedInstance() {
    static MuteSwitchDetector detector;
    return detector;
}

void MuteSwitchDetector::detectMuteSwitch() {
    foundation::DispatchQueue::main().async([] {
        const bool muted = foundation::Settings::shared().boolean("ringer_silent", false);
        if (auto delegate = sharedInstance().delegate()) delegate->isMuted(muted);
    });
}

}  // namespace av
