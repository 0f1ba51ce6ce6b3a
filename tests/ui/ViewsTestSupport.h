#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/Text.h"
#include "platform/graphics/AttributedString.h"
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

// Whether exactly the part of the text from UTF-16 index `from` to its end is
// struck through (the whole text unstruck when from is its length).
inline bool struckFrom(const gfx::AttributedString& text, std::size_t from) {
    for (const auto& run : text.runs()) {
        const bool struck = run.attributes.strikethroughStyle &&
                            *run.attributes.strikethroughStyle != gfx::UnderlineStyle::None;
        const std::size_t begin = foundation::utf16Length(text.string().substr(0, run.begin));
        if (struck != (begin >= from)) return false;
    }
    return true;
}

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
