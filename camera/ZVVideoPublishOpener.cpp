/*
 * Keeps one process-wide publish-screen maker in a function-local static and builds the publish
 * screen through it.
 */
#include "camera/ZVVideoPublishOpener.h"

#include <utility>

namespace {

ZVVideoPublishScreenMaker& registeredMaker() {
    static ZVVideoPublishScreenMaker maker;
    return maker;
}

}  // namespace

void setVideoPublishScreenMaker(ZVVideoPublishScreenMaker maker) {
    registeredMaker() = std::move(maker);
}

std::shared_ptr<ui::ViewController> makeVideoPublishViewController(const std::string& videoFilePath,
                                                                   std::shared_ptr<ZVRemix> remix) {
    const auto& maker = registeredMaker();
    // An empty maker, never set or cleared, gives nullptr instead of being called.
    return maker ? maker(videoFilePath, std::move(remix)) : nullptr;
}
