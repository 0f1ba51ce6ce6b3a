#pragma once

#include <functional>
#include <memory>
#include <string>

class ZVRemix;

namespace ui {
class ViewController;
}

// publish/ sits above camera/, so the screens here reach the publish screen through a maker
// the app registers once at start-up. Main thread.
using ZVVideoPublishScreenMaker = std::function<std::shared_ptr<ui::ViewController>(
    const std::string& videoFilePath, std::shared_ptr<ZVRemix> remix)>;

// Replaces any maker registered before; an empty function clears it.
void setVideoPublishScreenMaker(ZVVideoPublishScreenMaker maker);

// The publish screen for the exported file and its remix; nullptr when no maker is registered.
std::shared_ptr<ui::ViewController> makeVideoPublishViewController(const std::string& videoFilePath,
                                                                   std::shared_ptr<ZVRemix> remix);
