#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/render/NamedImages.h"

namespace zvtest {

// Named images answer from the bundle for the object's lifetime. Declare it
// before any screen member, so the screen's images are real ones.
struct NamedImages {
    NamedImages() { ui::installNamedImageProvider(); }
    ~NamedImages() { gfx::Image::setNamedImageProvider({}); }
};

// An empty white screen to host the views under test.
class PlainScreen : public ui::ViewController {
  public:
    void viewDidLoad() override { view()->setBackgroundColor(gfx::Color::whiteColor()); }
};

// Where a screenshot goes: the folder ZORVEL_SCREENSHOT_DIR names (kept for a
// person to look at), else `fallback`.
inline std::filesystem::path screenshotPath(const std::filesystem::path& fallback,
                                            const std::string& name) {
    const char* keep = std::getenv("ZORVEL_SCREENSHOT_DIR");
    return (keep && *keep ? std::filesystem::path(keep) : fallback) / name;
}

}  // namespace zvtest
