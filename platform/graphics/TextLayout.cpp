#include "platform/graphics/TextLayout.h"

#include <fribidi.h>
#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/graphics/Context.h"
#include "platform/graphics/internal/TextLayoutCache.h"
#include "platform/graphics/internal/TextLayoutImpl.h"
#include "platform/graphics/internal/UnbrokenRuns.h"

namespace gfx {

using internal::fromPango;
using internal::toPango;

namespace {

using LayoutPtr = std::shared_ptr<PangoLayout>;

thread_local TextLayout::PangoLayoutObserver layoutObserver;

LayoutPtr newLayout(std::string_view text) {
    if (layoutObserver) layoutObserver(text);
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

// The runs' attributes over the bytes [start, end) of the text, shifted to start; the
// last run also covers `extra` bytes appended after end. The font is given in pieces
// ending at `cuts` (shifted offsets, ascending): Pango starts a new item at each.
PangoAttrList* attributeList(const AttributedString& text, std::size_t start, std::size_t end,
                             std::size_t extra = 0, const std::vector<std::size_t>& cuts = {}) {
    PangoAttrList* list = pango_attr_list_new();
    for (const auto& run : text.runs()) {
        std::size_t b = std::max(run.begin, start), e = std::min(run.end, end);
        if (b >= e) continue;
        if (e == end) e += extra;
        b -= start;
        e -= start;
        const TextAttributes& a = run.attributes;
        auto desc = internal::fontDescription(a.font.value_or(Font::systemFont(12)));
        std::size_t from = b;
        for (auto cut = std::upper_bound(cuts.begin(), cuts.end(), b);
             cut != cuts.end() && *cut < e; ++cut) {
            insert(list, pango_attr_font_desc_new(desc.get()), from, *cut);
            from = *cut;
        }
        insert(list, pango_attr_font_desc_new(desc.get()), from, e);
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
    LayoutPtr layout;  // the Pango layout the line belongs to
    int index = 0;
    double x = 0, width = 0, height = 0, ascent = 0;
    double drawX = 0;  // where the line's own origin sits (alignment and indent)
    bool paragraphStart = false;
    std::size_t startByte = 0;
    PangoLayoutLine* line = nullptr;  // owned by layout
    int end = 0;                      // right end of the logical box, Pango units
    PangoDirection direction = PANGO_DIRECTION_LTR;
};

// The lines of a layout of the text from byte `offset` on; a continuation's
// first line is not a paragraph's first.
std::vector<LineInfo> collectLines(const LayoutPtr& layout, std::size_t offset = 0,
                                   bool continuation = false) {
    std::vector<LineInfo> out;
    PangoLayoutIter* it = pango_layout_get_iter(layout.get());
    int index = 0;
    do {
        PangoRectangle logical, own;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
        pango_layout_line_get_extents(line, nullptr, &own);
        LineInfo info;
        info.layout = layout;
        info.index = index++;
        info.x = fromPango(logical.x);
        info.width = fromPango(logical.width);
        info.height = fromPango(logical.height);
        info.ascent = fromPango(pango_layout_iter_get_baseline(it) - logical.y);
        info.drawX = fromPango(logical.x - own.x);
        info.paragraphStart = pango_layout_line_is_paragraph_start(line);
        info.startByte = offset + static_cast<std::size_t>(line->start_index);
        info.line = line;
        info.end = logical.x + logical.width;
        info.direction = static_cast<PangoDirection>(line->resolved_dir);
        out.push_back(info);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    if (continuation && !out.empty()) out.front().paragraphStart = false;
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

// A box limited in lines or height lays out a part of this size first.
constexpr std::size_t kFirstPart = 2048;
// The last visible line of a cut text shows no more than this of its paragraph.
constexpr std::size_t kTailBytes = 2048;

constexpr std::string_view kParagraphSeparator = "\u2029";

// Pango's paragraphs end at CR, LF, CRLF and the paragraph separator.
std::size_t paragraphStartBefore(const std::string& text, std::size_t at) {
    std::size_t start = 0;
    if (at == 0) return 0;
    const std::size_t newline = text.find_last_of("\r\n", at - 1);
    if (newline != std::string::npos) start = newline + 1;
    const std::size_t separator = text.rfind(kParagraphSeparator, at - 1);
    if (separator != std::string::npos && separator + kParagraphSeparator.size() <= at)
        start = std::max(start, separator + kParagraphSeparator.size());
    return start;
}

std::size_t paragraphEndAfter(const std::string& text, std::size_t at) {
    return std::min(
        {text.find_first_of("\r\n", at), text.find(kParagraphSeparator, at), text.size()});
}

// The direction Pango gives a layout of the text from `at` on: that of the
// paragraph's first strong letter, left to right without one.
PangoDirection directionFrom(const std::string& text, std::size_t at) {
    const std::size_t stop = paragraphEndAfter(text, at);
    for (const char* p = text.data() + at; p < text.data() + stop; p = g_utf8_next_char(p)) {
        const FriBidiCharType type = fribidi_get_bidi_type(g_utf8_get_char(p));
        if (FRIBIDI_IS_STRONG(type) && FRIBIDI_IS_LETTER(type))
            return FRIBIDI_IS_RTL(type) ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR;
    }
    return PANGO_DIRECTION_LTR;
}

// Where to go on laying out a text whose part ended at `line`: from the
// line's start, where Pango would lay the rest out as the line began in the
// whole text (same direction; a first-line indent only, which a continuation
// leaves out); else from its paragraph's start; else from the beginning.
std::pair<std::size_t, bool> resumePoint(const std::string& text, const LineInfo& line,
                                         int indent) {
    if (!line.paragraphStart && indent >= 0 &&
        directionFrom(text, line.startByte) == line.direction)
        return {line.startByte, true};
    const std::size_t paragraph = paragraphStartBefore(text, line.startByte);
    if (directionFrom(text, paragraph) == line.direction) return {paragraph, false};
    return {0, false};
}

ParagraphStyle effectiveStyle(const AttributedString& text, const TextLayout::Options& opts) {
    ParagraphStyle ps;
    if (!text.runs().empty() && text.runs().front().attributes.paragraphStyle)
        ps = *text.runs().front().attributes.paragraphStyle;
    if (opts.lineBreakMode) ps.lineBreakMode = *opts.lineBreakMode;
    if (opts.alignment) ps.alignment = *opts.alignment;
    return ps;
}

// The width Pango wraps in, Pango units; -1: unlimited.
int wrapWidth(const TextLayout::Options& opts, const ParagraphStyle& ps) {
    return isUnlimited(opts.width) ? -1 : toPango(std::max(1.0, opts.width - ps.headIndent));
}

void layoutText(TextLayout::Impl& m) {
    const std::string text = sanitized(m.text.string());
    const auto& opts = m.options;
    const ParagraphStyle ps = effectiveStyle(m.text, opts);
    m.charWrap = ps.lineBreakMode == LineBreakMode::CharWrap;
    m.alignment = ps.alignment;
    m.wrapWidth = wrapWidth(opts, ps);
    if (text.empty()) return;
    const bool limitedWidth = m.wrapWidth >= 0;
    const int indent = toPango(ps.firstLineHeadIndent - ps.headIndent);

    // Pango's layout of the bytes [from, to); a continuation starts inside a paragraph.
    auto layOut = [&](std::size_t from, std::size_t to, bool continuation) {
        const std::string_view part = std::string_view(text).substr(from, to - from);
        LayoutPtr layout = newLayout(part);
        const internal::WrapBox box{m.wrapWidth, continuation ? 0 : indent,
                                    ps.alignment == TextAlignment::Center, continuation};
        PangoAttrList* attrs = attributeList(m.text, from, to);
        if (limitedWidth && !m.charWrap) {
            const auto cuts = internal::unbrokenRunCuts(internal::textContext(), part, attrs, box);
            if (!cuts.empty()) {
                pango_attr_list_unref(attrs);
                attrs = attributeList(m.text, from, to, 0, cuts);
            }
        }
        configure(layout.get(), part, attrs, ps);
        if (limitedWidth) pango_layout_set_width(layout.get(), m.wrapWidth);
        pango_layout_set_indent(layout.get(), box.indent);
        pango_layout_set_wrap(layout.get(), m.charWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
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

    // Where lines or height are limited, the text is laid out in growing parts until
    // they hold more whole lines than are kept. A part's last two lines are dropped
    // (the cut may have shortened the word they end with) and the next part starts
    // where they did.
    const std::size_t end = limitedWidth ? text.size() : unwrappedEnd(text);
    const bool limited = opts.numberOfLines > 0 || !isUnlimited(opts.height);
    std::size_t from = 0;
    std::size_t to = limited ? std::min(end, prefixEnd(text, kFirstPart)) : end;
    bool continuation = false;
    std::vector<LineInfo> infos;
    std::vector<double> tops;
    for (;;) {
        std::vector<LineInfo> part =
            collectLines(layOut(from, to, continuation), from, continuation);
        const std::size_t partBytes = to - from;
        if (to < end && part.size() <= 2) {
            to = std::min(end, prefixEnd(text, from + 4 * partBytes));
            continue;
        }
        LineInfo dropped;
        if (to < end) {
            dropped = part[part.size() - 2];
            part.resize(part.size() - 2);
        }
        infos.insert(infos.end(), part.begin(), part.end());
        tops = keptTops(infos);
        if (to == end || tops.size() < infos.size()) break;
        std::tie(from, continuation) = resumePoint(text, dropped, indent);
        while (!infos.empty() && infos.back().startByte >= from) infos.pop_back();
        to = std::min(end, prefixEnd(text, from + 4 * partBytes));
    }
    m.truncated = tops.size() < infos.size() || end < text.size();

    auto place = [&](const LineInfo& li, double top, double shift, double clipWidth, bool cut) {
        double width = clipWidth > 0 ? std::min(li.width, clipWidth) : li.width;
        m.lines.push_back(
            {Rect(li.x + shift, top, width, li.height), top + li.ascent, cut, li.startByte});
        m.drawLines.push_back(
            {li.layout, li.line, li.index, {li.drawX + shift, top + li.ascent}, clipWidth});
        double indent = li.paragraphStart ? ps.firstLineHeadIndent : ps.headIndent;
        m.size.width = std::max(m.size.width, width + std::max(0.0, indent));
        m.size.height = std::max(m.size.height, top + li.height);
    };

    for (std::size_t i = 0; i < tops.size(); ++i) {
        const LineInfo& li = infos[i];
        m.widestLineEnd = std::max(m.widestLineEnd, li.end);
        m.leftToRight = m.leftToRight && li.direction == PANGO_DIRECTION_LTR;
        bool last = i + 1 == tops.size();
        bool cutHere = last && m.truncated && limitedWidth &&
                       (isTruncating(ps.lineBreakMode) || ps.lineBreakMode == LineBreakMode::Clip);
        if (!cutHere) {
            place(li, tops[i], ps.headIndent, 0, false);
            continue;
        }
        // The last visible line shows the rest of its paragraph on one line, cut to
        // the width; a dropped paragraph after it is marked with an ellipsis.
        std::size_t start = li.startByte;
        std::size_t stop = text.find_first_of("\r\n", start);
        const std::size_t paragraphEnd = stop == std::string::npos ? text.size() : stop;
        // One line shows no more than this of a huge paragraph; the cut is marked.
        const std::size_t restEnd = std::min(paragraphEnd, prefixEnd(text, start + kTailBytes));
        std::string rest = text.substr(start, restEnd - start);
        bool more = restEnd < paragraphEnd || (stop != std::string::npos && stop + 1 < text.size());
        double indent = li.paragraphStart ? ps.firstLineHeadIndent : ps.headIndent;
        double avail = std::max(1.0, opts.width - indent);
        std::size_t restBytes = rest.size();
        // The ellipsis takes the look of the character before it.
        if (more && isTruncating(ps.lineBreakMode)) rest += "\u2026";
        LayoutPtr tail = newLayout(rest);
        PangoAttrList* attrs =
            attributeList(m.text, start, start + restBytes, rest.size() - restBytes);
        configure(tail.get(), rest, attrs, ps);
        bool clip = ps.lineBreakMode == LineBreakMode::Clip;
        if (!clip) {
            pango_layout_set_width(tail.get(), toPango(avail));
            pango_layout_set_ellipsize(tail.get(), ellipsizeMode(ps.lineBreakMode));
        }
        LineInfo tl = collectLines(tail, start).front();
        tl.paragraphStart = li.paragraphStart;
        place(tl, tops[i], indent, clip ? avail : 0, true);
    }
    const PangoLayout* counted = nullptr;
    for (const auto& line : m.drawLines)
        if (line.layout.get() != counted) {
            counted = line.layout.get();
            m.laidOutBytes += std::strlen(pango_layout_get_text(line.layout.get()));
        }
}

bool sameOptions(const TextLayout::Options& a, const TextLayout::Options& b) {
    return a.width == b.width && a.height == b.height && a.numberOfLines == b.numberOfLines &&
           a.lineBreakMode == b.lineBreakMode && a.alignment == b.alignment;
}

// Whether a layout of the same text gives exactly the lines these options would:
// the same options; or a whole layout (nothing cut) wrapped the same way that the
// box holds, wrapped in the same width, or left-aligned in a wider one with every
// line ending within this width (such lines wrap the same in either).
bool serves(const TextLayout::Impl& made, const TextLayout::Options& o, const ParagraphStyle& ps) {
    if (sameOptions(made.options, o)) return true;
    if (made.truncated || made.charWrap != (ps.lineBreakMode == LineBreakMode::CharWrap) ||
        made.alignment != ps.alignment)
        return false;
    const int width = wrapWidth(o, ps);
    if (width != made.wrapWidth) {
        const bool leftAligned =
            ps.alignment == TextAlignment::Left || ps.alignment == TextAlignment::Natural;
        if (width < 0 || made.wrapWidth < 0 || width > made.wrapWidth || !leftAligned ||
            !made.leftToRight || made.widestLineEnd > width)
            return false;
    }
    if (o.numberOfLines > 0 && made.lines.size() > static_cast<std::size_t>(o.numberOfLines))
        return false;
    return isUnlimited(o.height) || made.size.height <= o.height + 0.01;
}

}  // namespace

TextLayout::TextLayout() : impl_(std::make_shared<Impl>()) {}

TextLayout::TextLayout(const AttributedString& text, const Options& options) : options_(options) {
    auto& cache = internal::TextLayoutCache::forThisThread();
    const ParagraphStyle ps = effectiveStyle(text, options);
    if ((impl_ = cache.find(text, [&](const Impl& made) { return serves(made, options, ps); })))
        return;
    auto impl = std::make_shared<Impl>();
    impl->text = text;
    impl->options = options;
    layoutText(*impl);
    impl_ = impl;
    cache.insert(std::move(impl));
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
    return options_;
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

TextLayout::PangoLayoutObserver TextLayout::observePangoLayouts(PangoLayoutObserver observer) {
    return std::exchange(layoutObserver, std::move(observer));
}

}  // namespace gfx
