#pragma once

// Private to the graphics folder: the Pango side of fonts and text.

#include <pango/pangocairo.h>

#include <memory>

#include "platform/graphics/Font.h"

namespace gfx::internal {

struct GObjectUnref {
    void operator()(void* p) const {
        if (p) g_object_unref(p);
    }
};
struct FontDescriptionFree {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionFree>;

// The calling thread's text context: points as device units (72 dpi), no hinting
// and unrounded glyph positions, so sizes do not depend on where text is drawn.
PangoContext* textContext();

FontDescriptionPtr fontDescription(const Font& font);

struct FontMetricsValues {
    double ascent = 0, descent = 0, capHeight = 0;
};
FontMetricsValues fontMetrics(const Font& font);

inline double fromPango(int v) {
    return static_cast<double>(v) / PANGO_SCALE;
}
inline int toPango(double v) {
    return static_cast<int>(v * PANGO_SCALE + (v >= 0 ? 0.5 : -0.5));
}

}  // namespace gfx::internal
