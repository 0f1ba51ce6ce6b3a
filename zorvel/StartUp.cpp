#include "zorvel/StartUp.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/render/NamedImages.h"
#include "zorvel/PlaceholderViewController.h"

namespace zorvel {

std::shared_ptr<ui::Window> startApplication() {
    foundation::RunLoop::main().bindToCurrentThread();
    ui::installNamedImageProvider();
    ui::Screen::main().setSize({375, 667});
    auto window = std::make_shared<ui::Window>();
    window->setBackgroundColor(gfx::Color::whiteColor());
    // PLACEHOLDER: the application shell's start-up replaces this root screen.
    window->setRootViewController(
        std::make_shared<ui::NavigationController>(std::make_shared<PlaceholderViewController>()));
    window->makeKeyAndVisible();
    return window;
}

}  // namespace zorvel
