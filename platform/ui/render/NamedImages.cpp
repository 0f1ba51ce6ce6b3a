/*
 * Supplies named images and placeholder artwork. The provider set by installNamedImageProvider
 * keeps images in a mutex-guarded map keyed by screen scale and name. It loads an SVG or bitmap
 * file only when the name passes Bundle::isImageName and the bundle has a file for it; otherwise
 * it draws placeholderImage, which labels its box with placeholderInitials. The lock is released
 * while loading, so two callers can make the same image, but emplace keeps whichever was stored
 * first and both return that one.
 */
#include "platform/ui/render/NamedImages.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/SvgImage.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Screen.h"

namespace ui {

namespace {

bool isWordChar(unsigned char c) {
    // Every byte of 0x80 or above counts as a word character, so the bytes of a multi-byte UTF-8
    // letter form words.
    return std::isalnum(c) || c >= 0x80;
}

// Length of the UTF-8 sequence that starts with the byte.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    // Any byte that fits no lead pattern, including a continuation byte, is taken as one byte.
    return 1;
}

}  // namespace

std::string placeholderInitials(const std::string& name) {
    std::string out;
    int letters = 0;
    for (std::size_t i = 0; i < name.size() && letters < 2;) {
        const auto c = static_cast<unsigned char>(name[i]);
        // A word starts at the beginning, after a non-word byte, or at a lower-to-upper step. For
        // "navBackIcon", 'n' and 'B' start words, giving "NB" before the loop stops at two.
        const bool startsWord =
            isWordChar(c) &&
            (i == 0 || !isWordChar(static_cast<unsigned char>(name[i - 1])) ||
             (std::isupper(c) && std::islower(static_cast<unsigned char>(name[i - 1]))));
        // Continuation bytes of a multi-byte letter never start a word.
        const bool continuation = (c & 0xC0) == 0x80;
        std::size_t len = sequenceLength(c);
        if (startsWord && !continuation) {
            // Only ASCII letters are uppercased; a non-ASCII letter copies its whole sequence
            // (substr stops at the string's end).
            if (c < 0x80)
                out += static_cast<char>(std::toupper(c));
            else
                out += name.substr(i, len);
            ++letters;
        }
        // A stray continuation byte advances by one, so the scan never skips past a following lead
        // byte.
        i += continuation ? 1 : len;
    }
    return out;
}

gfx::ImagePtr placeholderImage(const std::string& name, gfx::Size size, double scale) {
    // Each side is made at least one point.
    size.width = std::max(1.0, size.width);
    size.height = std::max(1.0, size.height);
    const std::string initials = placeholderInitials(name);
    return gfx::Image::render(size, scale, false, [&](gfx::Context& c) {
        // Insetting by half a point keeps the centred one-point stroke inside the image.
        const gfx::Rect box{0.5, 0.5, size.width - 1, size.height - 1};
        // The radius is a quarter of the shorter side, up to 6 points.
        const double radius = std::min(6.0, std::min(size.width, size.height) / 4);
        c.setFillColor(gfx::Color::rgba(0.91, 0.91, 0.93));
        c.fill(gfx::Path::roundedRect(box, radius));
        c.setStrokeColor(gfx::Color::rgba(0.78, 0.78, 0.81));
        c.setLineWidth(1);
        c.stroke(gfx::Path::roundedRect(box, radius));
        const double side = std::min(size.width, size.height);
        // Below 12 points, or with no initials, only the box is drawn.
        if (side < 12 || initials.empty()) return;
        const auto font =
            gfx::Font::systemFont(std::clamp(side * 0.4, 6.0, 28.0), gfx::FontWeight::Medium);
        gfx::TextLayout text(initials, font, {});
        const gfx::Size t = text.size();
        c.drawText(text, {(size.width - t.width) / 2, (size.height - t.height) / 2},
                   gfx::Color::rgba(0.55, 0.55, 0.6));
    });
}

void installNamedImageProvider() {
    struct Cache {
        std::mutex mutex;
        std::map<std::pair<double, std::string>, gfx::ImagePtr> images;
    };
    // The lambda holds the shared cache, which lives as long as the provider does.
    auto cache = std::make_shared<Cache>();
    gfx::Image::setNamedImageProvider([cache](const std::string& name) -> gfx::ImagePtr {
        // Vector artwork is drawn for the screen's scale, so a change of scale draws anew.
        const double scale = Screen::main().scale();
        // Scale is part of the key, so after a scale change the name is made anew while the older
        // entries remain.
        const std::pair key{scale, name};
        {
            // The inner scope releases the lock before any file is loaded or drawn.
            std::lock_guard lock(cache->mutex);
            if (auto it = cache->images.find(key); it != cache->images.end()) return it->second;
        }
        // Names come from code and data alike: one that reaches outside the
        // images folder gets a placeholder, never a file.
        const bool plain = foundation::Bundle::isImageName(name);
        const foundation::BundleImage info = foundation::Bundle::main().imageInfo(name);
        gfx::ImagePtr image;
        if (plain && info.file) {
            const std::string path = info.file->string();
            if (info.file->extension() == ".svg")
                // At the listed size, which the layouts depend on; else the drawing's own.
                image = gfx::imageFromSvgFile(
                    path,
                    info.listed ? std::optional<gfx::Size>({info.width, info.height})
                                : std::nullopt,
                    scale);
            else
                image = gfx::Image::fromFile(path);
        }
        // A missing, refused or failed file gets a placeholder at the listed size.
        if (!image) image = placeholderImage(name, {info.width, info.height}, scale);
        std::lock_guard lock(cache->mutex);
        // emplace does not overwrite, so if another caller stored this key first, its image is the
        // one returned.
        return cache->images.emplace(key, image).first->second;
    });
}

}  // namespace ui
