#include "platform/graphics/internal/TextEngine.h"

#include <map>
#include <mutex>
#include <tuple>

namespace gfx::internal {

namespace {

PangoWeight pangoWeight(FontWeight w) {
    switch (w) {
        case FontWeight::UltraLight:
            return PANGO_WEIGHT_ULTRALIGHT;
        case FontWeight::Thin:
            return PANGO_WEIGHT_THIN;
        case FontWeight::Light:
            return PANGO_WEIGHT_LIGHT;
        case FontWeight::Regular:
            return PANGO_WEIGHT_NORMAL;
        case FontWeight::Medium:
            return PANGO_WEIGHT_MEDIUM;
        case FontWeight::Semibold:
            return PANGO_WEIGHT_SEMIBOLD;
        case FontWeight::Bold:
            return PANGO_WEIGHT_BOLD;
        case FontWeight::Heavy:
            return PANGO_WEIGHT_ULTRABOLD;
        case FontWeight::Black:
            return PANGO_WEIGHT_HEAVY;
    }
    return PANGO_WEIGHT_NORMAL;
}

struct ContextHolder {
    PangoContext* context = nullptr;
    ContextHolder() {
        // A font map of our own per thread: Pango objects are not shared across threads.
        PangoFontMap* map = pango_cairo_font_map_new();
        context = pango_font_map_create_context(map);
        g_object_unref(map);
        pango_cairo_context_set_resolution(context, 72);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(context, FALSE);
        pango_context_set_language(context, pango_language_from_string("zh-cn"));
    }
    ~ContextHolder() { g_object_unref(context); }
};

}  // namespace

PangoContext* textContext() {
    thread_local ContextHolder holder;
    return holder.context;
}

FontDescriptionPtr fontDescription(const Font& font) {
    FontDescriptionPtr d(pango_font_description_new());
    pango_font_description_set_family(d.get(), font.installedFamilies().c_str());
    pango_font_description_set_weight(d.get(), pangoWeight(font.weight()));
    pango_font_description_set_style(d.get(),
                                     font.isItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(d.get(), font.pointSize() * PANGO_SCALE);
    return d;
}

FontMetricsValues fontMetrics(const Font& font) {
    using Key = std::tuple<std::string, int, bool, double>;
    // One table for the process: the renderer on the main thread and text
    // measured on workers read the same values, computed once per face and size.
    static std::mutex mutex;
    static auto* cache = new std::map<Key, FontMetricsValues>();  // read until exit
    Key key{font.installedFamilies(), static_cast<int>(font.weight()), font.isItalic(),
            font.pointSize()};
    {
        std::lock_guard lock(mutex);
        auto it = cache->find(key);
        if (it != cache->end()) return it->second;
    }

    // Loaded unlocked, with this thread's own Pango context.
    FontMetricsValues values;
    auto desc = fontDescription(font);
    PangoFont* loaded = pango_context_load_font(textContext(), desc.get());
    if (loaded) {
        PangoFontMetrics* m = pango_font_get_metrics(loaded, nullptr);
        values.ascent = fromPango(pango_font_metrics_get_ascent(m));
        values.descent = fromPango(pango_font_metrics_get_descent(m));
        pango_font_metrics_unref(m);
        g_object_unref(loaded);
    } else {
        values.ascent = font.pointSize() * 0.93;
        values.descent = font.pointSize() * 0.24;
    }
    // The installed faces (DejaVu, Noto CJK) have caps 0.73 em high.
    values.capHeight = font.pointSize() * 0.73;
    std::lock_guard lock(mutex);
    if (cache->size() > 512) cache->clear();
    // A thread that got there first keeps its values: every caller sees one answer.
    return cache->emplace(key, values).first->second;
}

}  // namespace gfx::internal

// Fontconfig keeps its process-wide configuration until exit; leak checks in
// sanitizer builds would report it against every binary that lays out text.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
