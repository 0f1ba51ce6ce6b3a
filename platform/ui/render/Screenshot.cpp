/*
 * Renders the window with a fresh Renderer at the given scale, then writes the surface as a PNG
 * after making the target's folders. The shared-pointer overload returns false for a null window
 * and otherwise forwards.
 */
#include "platform/ui/render/Screenshot.h"

#include <filesystem>
#include <system_error>

#include "platform/ui/Window.h"
#include "platform/ui/render/Renderer.h"

namespace ui::testing {

bool screenshot(Window& window, const std::string& path, double scale) {
    Renderer renderer;
    Renderer::Options options;
    options.scale = scale;
    const auto surface = renderer.render(window, options);
    const std::filesystem::path file(path);
    if (file.has_parent_path()) {
        // A failure to make the folders is not reported here; only writePng's result decides the
        // return value.
        std::error_code ignored;
        std::filesystem::create_directories(file.parent_path(), ignored);
    }
    return surface.writePng(path);
}

bool screenshot(const std::shared_ptr<Window>& window, const std::string& path, double scale) {
    return window && screenshot(*window, path, scale);
}

}  // namespace ui::testing
