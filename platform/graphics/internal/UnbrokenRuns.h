#pragma once

// Private to the graphics folder: where Pango ends the lines of a run of text
// that has no break opportunity and is wider than a line.

#include <pango/pango.h>

#include <cstddef>
#include <string_view>
#include <vector>

namespace gfx::internal {

// How Pango wraps the paragraphs of a layout (pango_layout_set_width and
// pango_layout_set_indent, in Pango units). A continuation starts in the
// middle of a paragraph: its first line is not a paragraph's first line.
struct WrapBox {
    int width = 0;
    int indent = 0;
    bool centred = false;
    bool continuation = false;
};

// Pango wraps a run without break opportunities by scanning the rest of the
// run again at every line end, which is quadratic in the run (a server's
// 200,000 unbroken letters). The returned byte offsets are where Pango
// itself ends the lines inside such runs, found from one shaping pass with
// Pango's own rule (the last grapheme boundary where the line and its
// hyphen fit). Giving the font attribute in pieces cut exactly there hands
// Pango one line per item: it then wraps in linear time and shapes every
// line as it does in the whole text. Runs that fit a line and text with
// ordinary break opportunities are never cut.
std::vector<std::size_t> unbrokenRunCuts(PangoContext* context, std::string_view text,
                                         PangoAttrList* attrs, const WrapBox& box);

}  // namespace gfx::internal
