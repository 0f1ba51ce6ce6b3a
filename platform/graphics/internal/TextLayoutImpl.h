#pragma once

// Private to the graphics folder: what a TextLayout holds, for drawing.

#include <memory>
#include <vector>

#include "platform/graphics/TextLayout.h"
#include "platform/graphics/internal/TextEngine.h"

namespace gfx {

struct TextLayout::Impl {
    struct DrawLine {
        std::shared_ptr<PangoLayout> layout;  // the Pango layout the line belongs to
        PangoLayoutLine* line = nullptr;      // owned by layout
        int index = 0;                        // line index within it
        Point origin;                         // start of the line on its baseline
        double clipWidth = 0;                 // > 0: cut the line at this width
    };

    AttributedString text;
    Options options;
    std::vector<Line> lines;
    std::vector<DrawLine> drawLines;
    Size size;
    bool truncated = false;
    std::size_t laidOutBytes = 0;  // text held by the Pango layouts of the lines

    // How the lines were wrapped, so that a box of another size whose lines
    // come out the same takes this layout instead of making its own.
    bool charWrap = false;
    TextAlignment alignment = TextAlignment::Left;
    int wrapWidth = -1;       // Pango units; -1: unlimited
    int widestLineEnd = 0;    // Pango units: where the widest line ends
    bool leftToRight = true;  // every line starts at the left, whatever the width
};

}  // namespace gfx
