/*
 * Finds where Pango would end the lines inside long unbroken runs, without letting Pango do the
 * quadratic wrapping. unbrokenRunCuts first skips boxes without positive width and text with no
 * 48-byte stretch free of white space. Otherwise RunCutter computes log attributes and a
 * character-to-byte table once, then walks the runs between break opportunities. For each run
 * whose non-white part has at least 48 characters, it shapes the run once, greedily picks each
 * line's end, and checks that end by reshaping the piece. Byte offsets collect in cuts_ in text
 * order.
 */
#include "platform/graphics/internal/UnbrokenRuns.h"

#include <hb.h>

#include <algorithm>
#include <memory>

namespace gfx::internal {

namespace {

// However Pango wraps a run shorter than this, it costs little.
constexpr int kShortRun = 48;

// Whether some stretch of kShortRun bytes holds no white space: only
// ideographs and unbroken runs do, ordinary words never.
bool hasLongStretch(std::string_view text) {
    int stretch = 0;
    for (char c : text) {
        // The count resets at each ASCII white-space byte and grows by one for every other byte,
        // including each byte of a multibyte character, so 48 bytes can be fewer than 48
        // characters.
        stretch = (c == ' ' || c == '\n' || c == '\r' || c == '\t') ? 0 : stretch + 1;
        if (stretch >= kShortRun) return true;
    }
    return false;
}

struct ItemsFree {
    void operator()(GList* items) const {
        g_list_free_full(items,
                         [](gpointer item) { pango_item_free(static_cast<PangoItem*>(item)); });
    }
};
using ItemList = std::unique_ptr<GList, ItemsFree>;

// The width Pango reserves for the hyphen it adds at a break inside a word.
int hyphenWidth(const PangoItem& item) {
    if (!item.analysis.font) return 0;
    hb_font_t* font = pango_font_get_hb_font(item.analysis.font);
    hb_codepoint_t glyph = 0;
    if (hb_font_get_nominal_glyph(font, 0x2010, &glyph) ||
        hb_font_get_nominal_glyph(font, '-', &glyph))
        return hb_font_get_glyph_h_advance(font, glyph);
    return 0;
}

class RunCutter {
  public:
    RunCutter(PangoContext* context, std::string_view text, PangoAttrList* attrs,
              const WrapBox& box)
        : context_(context), text_(text), attrs_(attrs), box_(box) {
        // log_ and byteAt_ hold one entry per character plus one for the end of the text, as
        // pango_get_log_attrs takes n + 1 attributes.
        const int n =
            static_cast<int>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())));
        log_.resize(static_cast<std::size_t>(n) + 1);
        pango_get_log_attrs(text.data(), static_cast<int>(text.size()), -1,
                            pango_context_get_language(context), log_.data(), n + 1);
        byteAt_.resize(static_cast<std::size_t>(n) + 1);
        const char* p = text.data();
        for (int i = 0; i < n; ++i) {
            byteAt_[static_cast<std::size_t>(i)] = static_cast<std::size_t>(p - text.data());
            p = g_utf8_next_char(p);
        }
        byteAt_[static_cast<std::size_t>(n)] = text.size();
    }

    std::vector<std::size_t> cuts() {
        const int n = static_cast<int>(log_.size()) - 1;
        // Each run reaches from a to the next character that allows a line break, or to the end; b
        // starts at a + 1, so a always advances.
        for (int a = 0; a < n;) {
            int b = a + 1;
            while (b < n && !at(b).is_line_break && !at(b).is_mandatory_break) ++b;
            // White space ending the run may hang past the line's end.
            int core = b;
            while (core > a && at(core - 1).is_white) --core;
            if (core - a >= kShortRun) {
                // The text's first run starts a paragraph unless the box is a continuation; later
                // runs do so only after a mandatory break.
                const bool paragraphStart = a == 0 ? !box_.continuation : at(a).is_mandatory_break;
                cutRun(a, core, paragraphStart);
            }
            a = b;
        }
        return std::move(cuts_);
    }

  private:
    struct Shaped {
        PangoItem* item;
        int first, end;  // characters of the item
    };

    const PangoLogAttr& at(int i) const { return log_[static_cast<std::size_t>(i)]; }
    std::size_t byteAt(int i) const { return byteAt_[static_cast<std::size_t>(i)]; }

    // A non-negative indent shortens a paragraph's first line, a negative one shortens the other
    // lines, and centred boxes ignore it. Example: width 1000 and indent -200 give 1000 for a
    // first line and 800 for the rest.
    int lineWidth(bool paragraphStart) const {
        int w = box_.width;
        if (!box_.centred) {
            if (paragraphStart && box_.indent >= 0)
                w -= box_.indent;
            else if (!paragraphStart && box_.indent < 0)
                w += box_.indent;
        }
        return std::max(w, 0);
    }

    int shapedWidth(PangoItem& item, PangoGlyphString* glyphs, int first) const {
        pango_shape_item(&item, text_.data(), static_cast<int>(text_.size()),
                         const_cast<PangoLogAttr*>(&at(first)), glyphs, PANGO_SHAPE_NONE);
        return pango_glyph_string_get_width(glyphs);
    }

    // The run [a, end) as Pango items, each character's logical width in widths.
    ItemList shape(int a, int end, std::vector<int>& widths, std::vector<Shaped>& shaped) const {
        ItemList items(pango_itemize(context_, text_.data(), static_cast<int>(byteAt(a)),
                                     static_cast<int>(byteAt(end) - byteAt(a)), attrs_, nullptr));
        widths.assign(static_cast<std::size_t>(end - a), 0);
        PangoGlyphString* glyphs = pango_glyph_string_new();
        int first = a;
        for (GList* l = items.get(); l; l = l->next) {
            auto* item = static_cast<PangoItem*>(l->data);
            shapedWidth(*item, glyphs, first);
            pango_glyph_string_get_logical_widths(glyphs, text_.data() + item->offset, item->length,
                                                  item->analysis.level,
                                                  widths.data() + (first - a));
            shaped.push_back({item, first, first + item->num_chars});
            first += item->num_chars;
        }
        pango_glyph_string_free(glyphs);
        return items;
    }

    void cutRun(int a, int end, bool paragraphStart) {
        std::vector<int> widths;
        std::vector<Shaped> shaped;
        ItemList items = shape(a, end, widths, shaped);
        if (shaped.empty()) return;
        const int hyphen = hyphenWidth(*shaped.front().item);
        auto width = [&](int i) { return widths[static_cast<std::size_t>(i - a)]; };
        long rest = 0;
        // rest is the width of the run not yet placed on a line; once it fits the current line, no
        // more cuts are needed.
        for (int w : widths) rest += w;

        bool first = paragraphStart;
        // Only the run's first line can be a paragraph's first line; every later line uses the
        // other width.
        for (int s = a;; first = false) {
            const int line = lineWidth(first);
            if (rest <= line) return;
            // Pango's rule: the last grapheme boundary where the line and the
            // hyphen it then gets still fit; at least one cluster per line.
            int p = -1, next = -1;
            long w = 0;
            // Example: a line of 100 and three characters 40 wide, with char breaks and no
            // hyphens: q = 1 reaches 40 and q = 2 reaches 80, both fit, so p = 2 and the third
            // character starts the next line.
            for (int i = s; i + 1 < end; ++i) {
                w += width(i);
                const int q = i + 1;
                if (!at(q).is_char_break) continue;
                // next keeps the first boundary, used when not even one cluster fits, so each line
                // takes at least one.
                if (next < 0) next = q;
                // The hyphen's width counts only where Pango would insert one; the scan stops once
                // the width alone exceeds the line.
                if (w + (at(q).break_inserts_hyphen ? hyphen : 0) <= line)
                    p = q;
                else if (w > line)
                    break;
            }
            if (p < 0) p = next;
            // With no boundary left in the remainder, nothing more can be cut.
            if (p < 0) return;
            p = fittedAfterShaping(shaped, s, p, line);
            cuts_.push_back(byteAt(p));
            for (int i = s; i < p; ++i) rest -= width(i);
            s = p;
        }
    }

    // Pango shapes the broken-off line again, with its hyphen, and steps back
    // a boundary while that is wider than the line.
    int fittedAfterShaping(const std::vector<Shaped>& shaped, int s, int p, int line) const {
        // Only a line lying within one shaped item is reshaped; a line spanning items keeps the
        // boundary found from the widths.
        auto it = std::find_if(shaped.begin(), shaped.end(),
                               [&](const Shaped& x) { return x.first <= s && p <= x.end; });
        if (it == shaped.end()) return p;
        PangoGlyphString* glyphs = pango_glyph_string_new();
        for (;;) {
            PangoItem* part = pango_item_copy(it->item);
            part->offset = static_cast<int>(byteAt(s));
            part->length = static_cast<int>(byteAt(p) - byteAt(s));
            part->num_chars = p - s;
            if (at(p).break_inserts_hyphen) part->analysis.flags |= PANGO_ANALYSIS_FLAG_NEED_HYPHEN;
            const int w = shapedWidth(*part, glyphs, s);
            pango_item_free(part);
            int q = p - 1;
            while (q > s && !at(q).is_char_break) --q;
            // Stops when the reshaped line fits or no boundary is left after s, so at least one
            // cluster stays on the line.
            if (w <= line || q <= s) break;
            p = q;
        }
        pango_glyph_string_free(glyphs);
        return p;
    }

    PangoContext* context_;
    std::string_view text_;
    PangoAttrList* attrs_;
    WrapBox box_;
    std::vector<PangoLogAttr> log_;
    std::vector<std::size_t> byteAt_;
    std::vector<std::size_t> cuts_;
};

}  // namespace

std::vector<std::size_t> unbrokenRunCuts(PangoContext* context, std::string_view text,
                                         PangoAttrList* attrs, const WrapBox& box) {
    if (box.width <= 0 || !hasLongStretch(text)) return {};
    return RunCutter(context, text, attrs, box).cuts();
}

}  // namespace gfx::internal
