#include "platform/graphics/TextLayout.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <unordered_map>

#include "platform/graphics/Context.h"
#include "platform/graphics/internal/TextLayoutImpl.h"

namespace gfx {

using internal::fromPango;
using internal::toPango;

namespace {

using LayoutPtr = std::shared_ptr<PangoLayout>;

LayoutPtr newLayout() {
    return LayoutPtr(pango_layout_new(internal::textContext()),
                     [](PangoLayout* l) { g_object_unref(l); });
}

guint16 channel(double v) {
    return static_cast<guint16>(std::clamp(v, 0.0, 1.0) * 65535 + 0.5);
}
// Pango reads an alpha of 0 as "unset"; the faintest it takes is 1.
guint16 alphaChannel(double a) {
    return std::max<guint16>(1, channel(a));
}

// Pango wants valid UTF-8 without NULs; bad bytes become '?' so offsets stay put.
std::string sanitized(const std::string& s) {
    std::string out = s;
    const gchar* end = nullptr;
    while (!g_utf8_validate(out.data(), static_cast<gssize>(out.size()), &end))
        out[static_cast<std::size_t>(end - out.data())] = '?';
    return out;
}

void insert(PangoAttrList* list, PangoAttribute* a, std::size_t b, std::size_t e) {
    a->start_index = static_cast<guint>(b);
    a->end_index = static_cast<guint>(e);
    pango_attr_list_insert(list, a);
}

PangoUnderline pangoUnderline(UnderlineStyle s) {
    return s == UnderlineStyle::Double ? PANGO_UNDERLINE_DOUBLE : PANGO_UNDERLINE_SINGLE;
}

// Pango shapes the rest of a run again for every line it breaks, which is
// quadratic on a long run without break opportunities (a server's 200,000
// letters). Above this size the font attribute is given in short pieces, so
// Pango itemizes the text into short runs and wraps it in linear time.
constexpr std::size_t kLongText = 2048;
constexpr std::size_t kItemBytes = 128;

// Where the pieces of the bytes [b, e) of `text` end: every kItemBytes or so,
// never inside a character; the last one at e.
std::vector<std::size_t> pieceEnds(const std::string& text, std::size_t b, std::size_t e) {
    std::vector<std::size_t> ends;
    std::size_t at = b;
    while (e - at > kItemBytes) {
        std::size_t next = at + kItemBytes;
        while (next < e && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
        if (next >= e) break;
        ends.push_back(next);
        at = next;
    }
    ends.push_back(e);
    return ends;
}

// The runs' attributes over the bytes [start, end) of the text, shifted to start; the
// last run also covers `extra` bytes appended after end.
PangoAttrList* attributeList(const AttributedString& text, std::size_t start, std::size_t end,
                             std::size_t extra = 0) {
    PangoAttrList* list = pango_attr_list_new();
    // Decided on the whole text, so a part laid out alone breaks as the whole.
    const bool longText = text.string().size() > kLongText;
    for (const auto& run : text.runs()) {
        std::size_t b = std::max(run.begin, start), e = std::min(run.end, end);
        if (b >= e) continue;
        if (e == end) e += extra;
        const TextAttributes& a = run.attributes;
        auto desc = internal::fontDescription(a.font.value_or(Font::systemFont(12)));
        if (longText) {
            std::size_t from = b;
            for (std::size_t to : pieceEnds(text.string(), b, std::min(e, end))) {
                insert(list, pango_attr_font_desc_new(desc.get()), from - start, to - start);
                from = to;
            }
            if (e > end) insert(list, pango_attr_font_desc_new(desc.get()), end - start, e - start);
        } else {
            insert(list, pango_attr_font_desc_new(desc.get()), b - start, e - start);
        }
        b -= start;
        e -= start;
        Color fg = a.foregroundColor.value_or(Color::black());
        insert(list, pango_attr_foreground_new(channel(fg.r), channel(fg.g), channel(fg.b)), b, e);
        if (fg.a < 1) insert(list, pango_attr_foreground_alpha_new(alphaChannel(fg.a)), b, e);
        if (a.backgroundColor && !a.backgroundColor->isClear()) {
            Color bg = *a.backgroundColor;
            insert(list, pango_attr_background_new(channel(bg.r), channel(bg.g), channel(bg.b)), b,
                   e);
            if (bg.a < 1) insert(list, pango_attr_background_alpha_new(alphaChannel(bg.a)), b, e);
        }
        if (a.underlineStyle && *a.underlineStyle != UnderlineStyle::None) {
            insert(list, pango_attr_underline_new(pangoUnderline(*a.underlineStyle)), b, e);
            Color c = a.underlineColor.value_or(fg);
            insert(list, pango_attr_underline_color_new(channel(c.r), channel(c.g), channel(c.b)),
                   b, e);
        }
        if (a.strikethroughStyle && *a.strikethroughStyle != UnderlineStyle::None) {
            insert(list, pango_attr_strikethrough_new(TRUE), b, e);
            Color c = a.strikethroughColor.value_or(fg);
            insert(list,
                   pango_attr_strikethrough_color_new(channel(c.r), channel(c.g), channel(c.b)), b,
                   e);
        }
        if (a.kern && *a.kern != 0)
            insert(list, pango_attr_letter_spacing_new(toPango(*a.kern)), b, e);
    }
    return list;
}

void configure(PangoLayout* layout, std::string_view text, PangoAttrList* attrs,
               const ParagraphStyle& ps) {
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    auto desc = internal::fontDescription(Font::systemFont(12));
    pango_layout_set_font_description(layout, desc.get());
    switch (ps.alignment) {
        case TextAlignment::Center:
            pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
            break;
        case TextAlignment::Right:
            pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
            break;
        case TextAlignment::Justified:
            pango_layout_set_justify(layout, TRUE);
            break;
        default:
            pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
            break;
    }
}

bool isTruncating(LineBreakMode m) {
    return m == LineBreakMode::TruncateHead || m == LineBreakMode::TruncateMiddle ||
           m == LineBreakMode::TruncateTail;
}

PangoEllipsizeMode ellipsizeMode(LineBreakMode m) {
    switch (m) {
        case LineBreakMode::TruncateHead:
            return PANGO_ELLIPSIZE_START;
        case LineBreakMode::TruncateMiddle:
            return PANGO_ELLIPSIZE_MIDDLE;
        case LineBreakMode::TruncateTail:
            return PANGO_ELLIPSIZE_END;
        default:
            return PANGO_ELLIPSIZE_NONE;
    }
}

struct LineInfo {
    int index = 0;
    double x = 0, width = 0, height = 0, ascent = 0;
    double drawX = 0;  // where the line's own origin sits (alignment and indent)
    bool paragraphStart = false;
    std::size_t startByte = 0;
    PangoLayoutLine* line = nullptr;  // owned by its layout
};

std::vector<LineInfo> collectLines(PangoLayout* layout) {
    std::vector<LineInfo> out;
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    int index = 0;
    do {
        PangoRectangle logical, own;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
        pango_layout_line_get_extents(line, nullptr, &own);
        LineInfo info;
        info.index = index++;
        info.x = fromPango(logical.x);
        info.width = fromPango(logical.width);
        info.height = fromPango(logical.height);
        info.ascent = fromPango(pango_layout_iter_get_baseline(it) - logical.y);
        info.drawX = fromPango(logical.x - own.x);
        info.paragraphStart = pango_layout_line_is_paragraph_start(line);
        info.startByte = static_cast<std::size_t>(line->start_index);
        info.line = line;
        out.push_back(info);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    return out;
}

bool isUnlimited(double v) {
    return !(v > 0) || !std::isfinite(v) || v >= 1e7;
}

// The end of a prefix of about `bytes` bytes, never inside a character.
std::size_t prefixEnd(const std::string& text, std::size_t bytes) {
    if (bytes >= text.size()) return text.size();
    while (bytes < text.size() && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) ++bytes;
    return bytes;
}

// Without a width every paragraph is one line, as wide as its text; one line
// shows no more than kLongLine bytes (far wider than any screen), and what
// follows an over-long paragraph is not laid out.
constexpr std::size_t kLongLine = 32768;

std::size_t unwrappedEnd(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t stop = text.find_first_of("\r\n", start);
        if (stop == std::string::npos) stop = text.size();
        if (stop - start > kLongLine) return prefixEnd(text, start + kLongLine);
        start = stop + 1;
    }
    return text.size();
}

void layoutText(TextLayout::Impl& m) {
    const std::string text = sanitized(m.text.string());
    if (text.empty()) return;
    const auto& opts = m.options;
    ParagraphStyle ps;
    if (!m.text.runs().empty() && m.text.runs().front().attributes.paragraphStyle)
        ps = *m.text.runs().front().attributes.paragraphStyle;
    if (opts.lineBreakMode) ps.lineBreakMode = *opts.lineBreakMode;
    if (opts.alignment) ps.alignment = *opts.alignment;
    const bool limitedWidth = !isUnlimited(opts.width);

    auto layOut = [&](std::size_t bytes) {
        LayoutPtr layout = newLayout();
        configure(layout.get(), std::string_view(text).substr(0, bytes),
                  attributeList(m.text, 0, bytes), ps);
        if (limitedWidth)
            pango_layout_set_width(layout.get(),
                                   toPango(std::max(1.0, opts.width - ps.headIndent)));
        pango_layout_set_indent(layout.get(), toPango(ps.firstLineHeadIndent - ps.headIndent));
        pango_layout_set_wrap(layout.get(), ps.lineBreakMode == LineBreakMode::CharWrap
                                                ? PANGO_WRAP_CHAR
                                                : PANGO_WRAP_WORD_CHAR);
        return layout;
    };

    // Our own line positions: spacing between lines and paragraphs as the platform;
    // lines beyond the line or height limit are not kept.
    auto keptTops = [&](const std::vector<LineInfo>& infos) {
        std::vector<double> tops;
        double bottom = 0;
        for (std::size_t i = 0; i < infos.size(); ++i) {
            const LineInfo& li = infos[i];
            double top = i == 0 ? 0
                                : bottom + (li.paragraphStart
                                                ? ps.paragraphSpacing + ps.paragraphSpacingBefore
                                                : ps.lineSpacing);
            bool withinLines = opts.numberOfLines <= 0 || static_cast<int>(i) < opts.numberOfLines;
            bool withinHeight = isUnlimited(opts.height) || top + li.height <= opts.height + 0.01;
            if (i > 0 && !(withinLines && withinHeight)) break;
            tops.push_back(top);
            bottom = top + li.height;
        }
        return tops;
    };

    // Where lines or height are limited, only a growing prefix of a long text is laid
    // out, until it holds more whole lines than are kept. Its last two lines are
    // dropped: the cut may have shortened the word they end with.
    const std::size_t end = limitedWidth ? text.size() : unwrappedEnd(text);
    const bool limited = opts.numberOfLines > 0 || !isUnlimited(opts.height);
    std::size_t shown = limited ? std::min(end, prefixEnd(text, kLongText)) : end;
    LayoutPtr full;
    std::vector<LineInfo> infos;
    std::vector<double> tops;
    for (;;) {
        full = layOut(shown);
        infos = collectLines(full.get());
        if (shown < end) infos.resize(infos.size() > 2 ? infos.size() - 2 : 0);
        tops = keptTops(infos);
        if (shown == end || tops.size() < infos.size()) break;
        shown = std::min(end, prefixEnd(text, shown * 4));
    }
    m.truncated = tops.size() < infos.size() || end < text.size();

    auto place = [&](const LayoutPtr& layout, const LineInfo& li, double top, double shift,
                     double clipWidth, bool cut) {
        double width = clipWidth > 0 ? std::min(li.width, clipWidth) : li.width;
        m.lines.push_back({Rect(li.x + shift, top, width, li.height), top + li.ascent, cut});
        m.drawLines.push_back(
            {layout, li.line, li.index, {li.drawX + shift, top + li.ascent}, clipWidth});
        double indent = li.paragraphStart ? ps.firstLineHeadIndent : ps.headIndent;
        m.size.width = std::max(m.size.width, width + std::max(0.0, indent));
        m.size.height = std::max(m.size.height, top + li.height);
    };

    for (std::size_t i = 0; i < tops.size(); ++i) {
        const LineInfo& li = infos[i];
        bool last = i + 1 == tops.size();
        bool cutHere = last && m.truncated && limitedWidth &&
                       (isTruncating(ps.lineBreakMode) || ps.lineBreakMode == LineBreakMode::Clip);
        if (!cutHere) {
            place(full, li, tops[i], ps.headIndent, 0, false);
            continue;
        }
        // The last visible line shows the rest of its paragraph on one line, cut to
        // the width; a dropped paragraph after it is marked with an ellipsis.
        std::size_t start = li.startByte;
        std::size_t stop = text.find_first_of("\r\n", start);
        const std::size_t paragraphEnd = stop == std::string::npos ? text.size() : stop;
        // One line shows no more than this of a huge paragraph; the cut is marked.
        const std::size_t restEnd = std::min(paragraphEnd, prefixEnd(text, start + kLongText));
        std::string rest = text.substr(start, restEnd - start);
        bool more = restEnd < paragraphEnd || (stop != std::string::npos && stop + 1 < text.size());
        double indent = li.paragraphStart ? ps.firstLineHeadIndent : ps.headIndent;
        double avail = std::max(1.0, opts.width - indent);
        LayoutPtr tail = newLayout();
        std::size_t restBytes = rest.size();
        // The ellipsis takes the look of the character before it.
        if (more && isTruncating(ps.lineBreakMode)) rest += "\u2026";
        PangoAttrList* attrs =
            attributeList(m.text, start, start + restBytes, rest.size() - restBytes);
        configure(tail.get(), rest, attrs, ps);
        bool clip = ps.lineBreakMode == LineBreakMode::Clip;
        if (!clip) {
            pango_layout_set_width(tail.get(), toPango(avail));
            pango_layout_set_ellipsize(tail.get(), ellipsizeMode(ps.lineBreakMode));
        }
        std::vector<LineInfo> tailLines = collectLines(tail.get());
        LineInfo tl = tailLines.front();
        tl.paragraphStart = li.paragraphStart;
        place(tail, tl, tops[i], indent, clip ? avail : 0, true);
    }
}

bool sameOptions(const TextLayout::Options& a, const TextLayout::Options& b) {
    return a.width == b.width && a.height == b.height && a.numberOfLines == b.numberOfLines &&
           a.lineBreakMode == b.lineBreakMode && a.alignment == b.alignment;
}

std::size_t hashOf(const AttributedString& text, const TextLayout::Options& o) {
    std::size_t h = std::hash<std::string>{}(text.string());
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(std::hash<double>{}(o.width));
    mix(std::hash<double>{}(o.height));
    mix(static_cast<std::size_t>(o.numberOfLines));
    for (const auto& r : text.runs()) {
        mix(r.end);
        if (r.attributes.font) mix(std::hash<double>{}(r.attributes.font->pointSize()));
    }
    return h;
}

// Lists re-measure the same rows on every reload and the renderer draws the same
// labels every frame, so recent layouts are kept (per thread, like the Pango objects
// they hold).
class LayoutCache {
  public:
    using ImplPtr = std::shared_ptr<const TextLayout::Impl>;

    ImplPtr find(std::size_t hash, const AttributedString& text, const TextLayout::Options& o) {
        auto [first, last] = index_.equal_range(hash);
        for (auto it = first; it != last; ++it) {
            const ImplPtr& impl = *it->second;
            if (sameOptions(impl->options, o) && impl->text == text) {
                order_.splice(order_.begin(), order_, it->second);
                return impl;
            }
        }
        return nullptr;
    }

    void insert(std::size_t hash, ImplPtr impl) {
        order_.push_front(std::move(impl));
        index_.emplace(hash, order_.begin());
        if (order_.size() <= kCapacity) return;
        const ImplPtr& oldest = order_.back();
        auto [first, last] = index_.equal_range(hashOf(oldest->text, oldest->options));
        for (auto it = first; it != last; ++it)
            if (*it->second == oldest) {
                index_.erase(it);
                break;
            }
        order_.pop_back();
    }

  private:
    static constexpr std::size_t kCapacity = 512;
    std::list<ImplPtr> order_;
    std::unordered_multimap<std::size_t, std::list<ImplPtr>::iterator> index_;
};

}  // namespace

TextLayout::TextLayout() : impl_(std::make_shared<Impl>()) {}

TextLayout::TextLayout(const AttributedString& text, const Options& options) {
    thread_local LayoutCache cache;
    std::size_t hash = hashOf(text, options);
    if ((impl_ = cache.find(hash, text, options))) return;
    auto impl = std::make_shared<Impl>();
    impl->text = text;
    impl->options = options;
    layoutText(*impl);
    impl_ = impl;
    cache.insert(hash, std::move(impl));
}

TextLayout::TextLayout(const std::string& text, const Font& font, const Options& options)
    : TextLayout(
          AttributedString(text, TextAttributes{.font = font, .foregroundColor = Color::black()}),
          options) {}

Size TextLayout::size() const {
    return impl_->size;
}
const std::vector<TextLayout::Line>& TextLayout::lines() const {
    return impl_->lines;
}
bool TextLayout::isTruncated() const {
    return impl_->truncated;
}
double TextLayout::firstBaseline() const {
    return impl_->lines.empty() ? 0 : impl_->lines.front().baseline;
}
const TextLayout::Options& TextLayout::options() const {
    return impl_->options;
}
const AttributedString& TextLayout::text() const {
    return impl_->text;
}

void TextLayout::draw(Context& context, Point origin) const {
    context.drawText(*this, origin);
}

Rect TextLayout::boundingRect(const AttributedString& text, Size box, unsigned options) {
    Options o;
    if (options & UsesLineFragmentOrigin) {
        o.width = isUnlimited(box.width) ? 0 : box.width;
        o.height = isUnlimited(box.height) ? 0 : box.height;
        if ((options & TruncatesLastVisibleLine) && o.height > 0)
            o.lineBreakMode = LineBreakMode::TruncateTail;
    }
    return Rect({0, 0}, TextLayout(text, o).size());
}

Size TextLayout::measure(const std::string& text, const Font& font, double width, int numberOfLines,
                         LineBreakMode mode) {
    Options o;
    o.width = width;
    o.numberOfLines = numberOfLines;
    o.lineBreakMode = mode;
    return TextLayout(text, font, o).size();
}

}  // namespace gfx
