#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Geometry.h"

namespace gfx {

class Context;

// Bits of the platform's string-drawing options, same values.
enum StringDrawingOptions : unsigned {
    UsesLineFragmentOrigin = 1u << 0,  // lay out in lines within the box (else one line)
    UsesFontLeading = 1u << 1,
    UsesDeviceMetrics = 1u << 3,
    TruncatesLastVisibleLine = 1u << 5,
};

// Lines of text laid out once for a box; labels measure with it (sizeThatFits,
// sizeToFit, bounding rects) and the renderer draws the very same object, so what is
// measured is what is drawn. The lines are those Pango gives the whole text. Recent
// layouts are reused: a box whose lines come out the same (a taller box, or a
// narrower one that still holds every line) takes the layout already made. Immutable
// and cheap to copy.
class TextLayout {
  public:
    struct Options {
        double width = 0;       // 0 or less: unlimited
        double height = 0;      // 0 or less: unlimited; lines below it are dropped
        int numberOfLines = 0;  // 0: no limit
        // Override the text's own paragraph settings (a label's properties).
        std::optional<LineBreakMode> lineBreakMode{};
        std::optional<TextAlignment> alignment{};
    };

    struct Line {
        Rect frame;           // logical box, relative to the layout's origin
        double baseline = 0;  // y of the baseline, relative to the layout's origin
        bool truncated = false;
        std::size_t start = 0;  // byte offset of the line's first character in the text
    };

    TextLayout();
    TextLayout(const AttributedString& text, const Options& options);
    TextLayout(const std::string& text, const Font& font, const Options& options);

    // Width of the widest line (indents included) and height of all kept lines.
    Size size() const;
    const std::vector<Line>& lines() const;
    int lineCount() const { return static_cast<int>(lines().size()); }
    // Some text is not shown (lines dropped or a line cut).
    bool isTruncated() const;
    double firstBaseline() const;
    const Options& options() const;
    const AttributedString& text() const;

    // Draws with the layout's top-left at origin (fill mode, the text's colours).
    void draw(Context& context, Point origin) const;

    // What the platform's bounding-rect measurement gives for the box.
    static Rect boundingRect(const AttributedString& text, Size box, unsigned options);
    // Fitting size of a plain text in a width (0: unlimited) and a line limit.
    static Size measure(const std::string& text, const Font& font, double width = 0,
                        int numberOfLines = 0, LineBreakMode mode = LineBreakMode::WordWrap);

    // Test hook: called with the text of every Pango layout the calling thread
    // makes (a bounded box may give Pango its text in parts). Returns the one
    // it replaces.
    using PangoLayoutObserver = std::function<void(std::string_view text)>;
    static PangoLayoutObserver observePangoLayouts(PangoLayoutObserver observer);

    struct Impl;
    const Impl& impl() const { return *impl_; }

  private:
    std::shared_ptr<const Impl> impl_;
    Options options_;
};

}  // namespace gfx
