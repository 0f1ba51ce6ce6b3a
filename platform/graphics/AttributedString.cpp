/*
 * Keeps UTF-8 text with an ordered list of attribute runs measured in bytes, while every public
 * range and index counts UTF-16 units; byteOffset converts between the two by walking the text
 * with utf8Step. Each edit follows the same order: convert the range to bytes, split runs at both
 * ends with splitAt so the range edges fall on run edges, change, drop or shift whole runs, then
 * coalesce to remove empty runs and join touching neighbours with equal attributes. A non-empty
 * text built by the constructor starts as one run over all of it, and an empty one has no runs.
 */
#include "platform/graphics/AttributedString.h"

#include <algorithm>

namespace gfx {

namespace {

// Byte length of the UTF-8 sequence starting with b, and how many UTF-16 units it
// stands for. Invalid bytes count as one unit each, as a replacement character.
std::pair<std::size_t, std::size_t> utf8Step(const std::string& s, std::size_t i) {
    // The lead byte picks the length: 0xE2 gives (0xE2 >> 4) == 0xE, three bytes; 0xF0 gives (0xF0
    // >> 3) == 0x1E, four bytes. A stray continuation byte (0x80–0xBF) or 0xF8 and above falls
    // through to one byte.
    unsigned char b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80           ? 1
                      : (b >> 5) == 0x6  ? 2
                      : (b >> 4) == 0xE  ? 3
                      : (b >> 3) == 0x1E ? 4
                                         : 1;
    // A sequence cut off by the end of the text counts as its lead byte alone.
    if (i + len > s.size()) len = 1;
    // Every following byte must have the form 10xxxxxx; if not, only the lead byte is consumed, as
    // one unit.
    for (std::size_t k = 1; k < len; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return {1, 1};
    return {len, len == 4 ? 2 : 1};
}

// Byte offset of a UTF-16 index; an index inside a surrogate pair moves past it.
std::size_t byteOffset(const std::string& s, std::size_t index16) {
    // Stops at the end of the text, so an index past the end gives the text's byte size, which is
    // how ranges are cut to the text. In "😀a" index 1 jumps u from 0 to 2 and gives byte 4, after
    // the pair.
    std::size_t i = 0, u = 0;
    while (i < s.size() && u < index16) {
        auto [len, units] = utf8Step(s, i);
        i += len;
        u += units;
    }
    return i;
}

}  // namespace

void TextAttributes::merge(const TextAttributes& o) {
    if (o.font) font = o.font;
    if (o.foregroundColor) foregroundColor = o.foregroundColor;
    if (o.backgroundColor) backgroundColor = o.backgroundColor;
    if (o.paragraphStyle) paragraphStyle = o.paragraphStyle;
    if (o.underlineStyle) underlineStyle = o.underlineStyle;
    if (o.underlineColor) underlineColor = o.underlineColor;
    if (o.strikethroughStyle) strikethroughStyle = o.strikethroughStyle;
    if (o.strikethroughColor) strikethroughColor = o.strikethroughColor;
    if (o.kern) kern = o.kern;
}

AttributedString::AttributedString(std::string text, TextAttributes attributes)
    : text_(std::move(text)) {
    if (!text_.empty()) runs_.push_back({0, text_.size(), std::move(attributes)});
}

// Sums units per sequence: "a😀" is 1 + 2 = 3 units over 5 bytes.
std::size_t AttributedString::length() const {
    std::size_t i = 0, u = 0;
    while (i < text_.size()) {
        auto [len, units] = utf8Step(text_, i);
        i += len;
        u += units;
    }
    return u;
}

std::pair<std::size_t, std::size_t> AttributedString::byteRange(TextRange range) const {
    std::size_t b0 = byteOffset(text_, range.location);
    // A zero length skips the second walk; the pair is half-open with the end never before the
    // start.
    std::size_t b1 = range.length == 0 ? b0 : byteOffset(text_, range.location + range.length);
    return {b0, std::max(b0, b1)};
}

// Splits only a run that strictly contains the offset; at a run edge or past the text nothing
// changes, so splitting twice at one offset is harmless.
void AttributedString::splitAt(std::size_t byte) {
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        Run& r = runs_[i];
        if (byte > r.begin && byte < r.end) {
            Run tail = r;
            tail.begin = byte;
            r.end = byte;
            // The tail goes right after its head, keeping the runs in byte order.
            runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
            return;
        }
    }
}

// Rebuilds the list: empty runs are dropped, and a run merges into the previous one only when the
// attributes are equal and the two touch.
void AttributedString::coalesce() {
    std::vector<Run> out;
    for (auto& r : runs_) {
        if (r.end <= r.begin) continue;
        if (!out.empty() && out.back().attributes == r.attributes && out.back().end == r.begin)
            out.back().end = r.end;
        else
            out.push_back(std::move(r));
    }
    runs_ = std::move(out);
}

template <typename Change>
void AttributedString::changeRuns(TextRange range, Change change) {
    // After both splits every run lies wholly inside [b0, b1) or wholly outside it, so testing
    // whole runs selects exactly the range; an empty range changes nothing.
    auto [b0, b1] = byteRange(range);
    if (b0 >= b1) return;
    splitAt(b0);
    splitAt(b1);
    for (auto& r : runs_)
        if (r.begin >= b0 && r.end <= b1) change(r.attributes);
    coalesce();
}

void AttributedString::setAttributes(const TextAttributes& attributes, TextRange range) {
    changeRuns(range, [&](TextAttributes& a) { a = attributes; });
}

// Only the fields set in `attributes` override; the others keep what each run had.
void AttributedString::addAttributes(const TextAttributes& attributes, TextRange range) {
    changeRuns(range, [&](TextAttributes& a) { a.merge(attributes); });
}

void AttributedString::append(const AttributedString& other) {
    // The other string's byte offsets are shifted by this text's byte size; coalesce then joins
    // the seam when attributes match, e.g. "ab" + "cd" with equal attributes gives one run 0..4.
    std::size_t shift = text_.size();
    text_ += other.text_;
    for (const auto& r : other.runs_)
        runs_.push_back({r.begin + shift, r.end + shift, r.attributes});
    coalesce();
}

void AttributedString::append(const std::string& text, const TextAttributes& attributes) {
    append(AttributedString(text, attributes));
}

void AttributedString::replaceCharacters(TextRange range, const std::string& text) {
    auto [b0, b1] = byteRange(range);
    // New text takes the attributes of the first replaced character, or of the one
    // before an insertion point, as the platform does.
    TextAttributes attrs;
    // For a replacement the probe is the first replaced byte; for an insertion at b0 > 0 it is the
    // byte before; at 0 it is byte 0. On an empty text no run matches and attrs stays empty.
    std::size_t probe = b1 > b0 || b0 == 0 ? b0 : b0 - 1;
    for (const auto& r : runs_)
        if (probe >= r.begin && probe < r.end) attrs = r.attributes;

    splitAt(b0);
    splitAt(b1);
    std::vector<Run> out;
    std::size_t removed = b1 - b0;
    bool inserted = false;
    // Runs ending at or before b0 are kept, the new run goes in before the first later run, runs
    // inside [b0, b1) are dropped and later runs are shifted. Replacing {1, 3} of "hello" (one run
    // 0..5) with "EY": splits give 0..1, 1..4, 4..5; the result is 0..1, new 1..3, and 4..5 moved
    // to 3..4, for "hEYo".
    for (auto& r : runs_) {
        if (r.end <= b0) {
            out.push_back(std::move(r));
            continue;
        }
        if (!inserted) {
            out.push_back({b0, b0 + text.size(), attrs});
            inserted = true;
        }
        if (r.begin >= b1)
            out.push_back({r.begin - removed + text.size(), r.end - removed + text.size(),
                           std::move(r.attributes)});
    }
    // Reached when every run ends at or before b0, as when inserting at the end or into an empty
    // text.
    if (!inserted) out.push_back({b0, b0 + text.size(), attrs});
    text_.replace(b0, removed, text);
    runs_ = std::move(out);
    // An empty replacement leaves a zero-length run here, which coalesce removes.
    coalesce();
}

TextAttributes AttributedString::attributesAt(std::size_t index) const {
    // An index past the end maps to the byte size, which no run contains, so the result is empty
    // attributes.
    std::size_t b = byteOffset(text_, index);
    for (const auto& r : runs_)
        if (b >= r.begin && b < r.end) return r.attributes;
    return {};
}

// Runs are compared field by field, so equal text with differently split runs compares unequal.
bool AttributedString::operator==(const AttributedString& o) const {
    if (text_ != o.text_ || runs_.size() != o.runs_.size()) return false;
    for (std::size_t i = 0; i < runs_.size(); ++i)
        if (runs_[i].begin != o.runs_[i].begin || runs_[i].end != o.runs_[i].end ||
            !(runs_[i].attributes == o.runs_[i].attributes))
            return false;
    return true;
}

}  // namespace gfx
