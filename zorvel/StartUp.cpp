/*
 * Sets up the main run loop, named images and a 375 by 667 screen, in that order, then creates and
 * launches the application delegate and returns it.
 */
#include "zorvel/StartUp.h"

#include "app/shell/AppDelegate.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Screen.h"
#include "platform/ui/render/NamedImages.h"

namespace zorvel {

std::shared_ptr<AppDelegate> startApplication() {
    foundation::RunLoop::main().bindToCurrentThread();
    ui::installNamedImageProvider();
    ui::Screen::main().setSize({375, 667});
    auto app = AppDelegate::create();
    app->didFinishLaunchingWithOptions({});
    return app;
}

}  // namespace zorvel
