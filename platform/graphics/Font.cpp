/*
 * Maps requested fonts onto a small set of installed family lists and builds Font values from
 * them. Names are passed through squeeze before any table lookup, so letter case and the
 * separators space, hyphen and underscore never affect a match. withName splits a face name into a
 * family, resolved through installedFor, and a style, turned into weight and slant by parseStyle.
 * The system-font factories instead build a name with systemName and always use the sans list.
 * Metrics are fetched from the text engine on every call and never stored in the Font.
 */
#include "platform/graphics/Font.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <tuple>

#include "platform/graphics/internal/TextEngine.h"

namespace gfx {

namespace {

constexpr const char* kSansFamilies = "DejaVu Sans, Noto Sans CJK SC";
constexpr const char* kChineseFamilies = "Noto Sans CJK SC, DejaVu Sans";
constexpr const char* kSerifFamilies = "DejaVu Serif, Noto Serif CJK SC, Noto Sans CJK SC";
constexpr const char* kMonoFamilies = "DejaVu Sans Mono, Noto Sans Mono CJK SC";

// Lowercases and drops every space, hyphen and underscore, so "Sans Serif-Bold_x" becomes
// "sansserifboldx"; table keys and style words are written in this squeezed form.
std::string squeeze(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '-' && c != '_')
            out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return out;
}

// Platform family names (lower case, no separators) and their stand-ins.
const char* installedFor(const std::string& family) {
    // Keys must already be squeezed. A family with no entry yields nullptr, which withName turns
    // into no font. The table is a function-local static, built once on the first call.
    static const std::map<std::string, const char*> table = {
        {"system", kSansFamilies},           {"sfuitext", kSansFamilies},
        {"sfuidisplay", kSansFamilies},      {"sfprotext", kSansFamilies},
        {"sfprodisplay", kSansFamilies},     {"helveticaneue", kSansFamilies},
        {"helvetica", kSansFamilies},        {"arial", kSansFamilies},
        {"arialmt", kSansFamilies},          {"avenir", kSansFamilies},
        {"avenirnext", kSansFamilies},       {"gillsans", kSansFamilies},
        {"verdana", kSansFamilies},          {"trebuchetms", kSansFamilies},
        {"dejavusans", kSansFamilies},       {"pingfangsc", kChineseFamilies},
        {"pingfangtc", kChineseFamilies},    {"pingfanghk", kChineseFamilies},
        {"stheitisc", kChineseFamilies},     {"stheititc", kChineseFamilies},
        {"heitisc", kChineseFamilies},       {"hiraginosansgb", kChineseFamilies},
        {"notosanscjksc", kChineseFamilies}, {"timesnewroman", kSerifFamilies},
        {"timesnewromanps", kSerifFamilies}, {"times", kSerifFamilies},
        {"georgia", kSerifFamilies},         {"courier", kMonoFamilies},
        {"couriernew", kMonoFamilies},       {"menlo", kMonoFamilies},
    };
    auto it = table.find(family);
    return it == table.end() ? nullptr : it->second;
}

// The style part of a face name ("Light", "BoldItalic", "W3"…) as weight and slant.
std::pair<FontWeight, bool> parseStyle(const std::string& style) {
    std::string s = squeeze(style);
    // Substring tests on the squeezed style, so "BoldItalic" sets both weight and slant, and
    // "Oblique" also counts as italic.
    bool italic = s.find("italic") != std::string::npos || s.find("oblique") != std::string::npos;
    FontWeight w = FontWeight::Regular;
    // The order matters because the words nest. "ultralight" and "extralight" contain "light", and
    // "semibold" and "demibold" contain "bold", so the longer words are tested first. A style
    // matching none of them, such as "W3" or an empty string, stays Regular.
    if (s.find("ultralight") != std::string::npos || s.find("extralight") != std::string::npos)
        w = FontWeight::UltraLight;
    else if (s.find("thin") != std::string::npos)
        w = FontWeight::Thin;
    else if (s.find("light") != std::string::npos)
        w = FontWeight::Light;
    else if (s.find("semibold") != std::string::npos || s.find("demibold") != std::string::npos)
        w = FontWeight::Semibold;
    else if (s.find("medium") != std::string::npos)
        w = FontWeight::Medium;
    else if (s.find("bold") != std::string::npos)
        w = FontWeight::Bold;
    else if (s.find("heavy") != std::string::npos)
        w = FontWeight::Heavy;
    else if (s.find("black") != std::string::npos)
        w = FontWeight::Black;
    return {w, italic};
}

std::string systemName(FontWeight w, bool italic) {
    // Indexed by the FontWeight value, so the entries must stay in the enum's order.
    static const char* names[] = {"UltraLight", "Thin", "Light", "Regular", "Medium",
                                  "Semibold",   "Bold", "Heavy", "Black"};
    std::string name = ".SFUIText";
    if (w != FontWeight::Regular) name += std::string("-") + names[static_cast<int>(w)];
    // Regular italic gets "-Italic", while other weights append "Italic" right after the weight.
    // For example, Bold italic gives ".SFUIText-BoldItalic".
    if (italic) name += w == FontWeight::Regular ? "-Italic" : "Italic";
    return name;
}

}  // namespace

Font::Font()
    : Font(systemName(FontWeight::Regular, false), "System", kSansFamilies, 17, FontWeight::Regular,
           false) {}

// A size that is zero, negative or NaN fails the test below and falls back to 17 points.
Font::Font(std::string name, std::string family, std::string installed, double size,
           FontWeight weight, bool italic)
    : name_(std::move(name)),
      family_(std::move(family)),
      installed_(std::move(installed)),
      size_(size > 0 ? size : 17),
      weight_(weight),
      italic_(italic) {}

Font Font::systemFont(double pointSize) {
    return systemFont(pointSize, FontWeight::Regular);
}

Font Font::boldSystemFont(double pointSize) {
    return systemFont(pointSize, FontWeight::Bold);
}

Font Font::italicSystemFont(double pointSize) {
    return Font(systemName(FontWeight::Regular, true), "System", kSansFamilies, pointSize,
                FontWeight::Regular, true);
}

Font Font::systemFont(double pointSize, FontWeight weight) {
    return Font(systemName(weight, false), "System", kSansFamilies, pointSize, weight, false);
}

std::optional<Font> Font::withName(const std::string& name, double pointSize) {
    // "Family-Style" or "Family Style"; the whole name may also be a bare family.
    std::string family = name, style;
    // The whole name is tried first as a bare family. It is split into family and style only when
    // that lookup fails.
    if (!installedFor(squeeze(family))) {
        // Splitting happens at the last hyphen or space, so multi-word families keep their inner
        // spaces: "Sans Serif Bold" gives family "Sans Serif" and style "Bold". A name with
        // neither separator and no table entry gives no font.
        auto cut = name.find_last_of("- ");
        if (cut == std::string::npos) return std::nullopt;
        family = name.substr(0, cut);
        style = name.substr(cut + 1);
    }
    const char* installed = installedFor(squeeze(family));
    if (!installed) return std::nullopt;
    // When the whole name matched as a family, style is empty and parseStyle gives Regular,
    // upright. The Font keeps the full requested name, not only the family.
    auto [weight, italic] = parseStyle(style);
    return Font(name, family, installed, pointSize, weight, italic);
}

Font Font::withSize(double pointSize) const {
    Font f = *this;
    // A size that is not positive keeps the current size, unlike the constructor, which falls back
    // to 17.
    f.size_ = pointSize > 0 ? pointSize : size_;
    return f;
}

double Font::ascender() const {
    return internal::fontMetrics(*this).ascent;
}
double Font::descender() const {
    // The engine's descent is added as-is in lineHeight, so it is a positive distance below the
    // baseline; negating it gives the negative descender.
    return -internal::fontMetrics(*this).descent;
}
double Font::leading() const {
    return 0;
}
double Font::lineHeight() const {
    // Line height is ascent plus descent with no leading added, which matches leading() returning
    // 0. A single metrics call serves both values.
    auto m = internal::fontMetrics(*this);
    return m.ascent + m.descent;
}
double Font::capHeight() const {
    return internal::fontMetrics(*this).capHeight;
}

}  // namespace gfx
