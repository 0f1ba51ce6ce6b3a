#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

namespace gfx {

enum class TextAlignment { Left, Center, Right, Justified, Natural };

// How a line that does not fit ends: wrapping modes break lines; the others apply
// to the last visible line only (earlier lines wrap at words).
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

enum class UnderlineStyle { None, Single, Double, Thick };

struct ParagraphStyle {
    double lineSpacing = 0;  // extra points between the lines of a paragraph
    double paragraphSpacing = 0;
    double paragraphSpacingBefore = 0;
    double firstLineHeadIndent = 0;
    double headIndent = 0;
    TextAlignment alignment = TextAlignment::Natural;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
    bool operator==(const ParagraphStyle&) const = default;
};

// Attributes of a run; an unset field means "not specified here". Text without a
// font uses the system font of 12 points and without a colour black, as the platform.
struct TextAttributes {
    std::optional<Font> font{};
    std::optional<Color> foregroundColor{};
    std::optional<Color> backgroundColor{};
    std::optional<ParagraphStyle> paragraphStyle{};
    std::optional<UnderlineStyle> underlineStyle{};
    std::optional<Color> underlineColor{};
    std::optional<UnderlineStyle> strikethroughStyle{};
    std::optional<Color> strikethroughColor{};
    std::optional<double> kern{};  // extra points after each character

    // Fields set in `o` replace this one's.
    void merge(const TextAttributes& o);
    bool operator==(const TextAttributes&) const = default;
};

// A half-open range in UTF-16 code units, as the platform counts text.
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
    std::size_t end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

// UTF-8 text with attributes over ranges (the mutable attributed string).
// Ranges outside the text are cut to it.
class AttributedString {
  public:
    struct Run {
        std::size_t begin = 0, end = 0;  // byte offsets into string()
        TextAttributes attributes;
    };

    AttributedString() = default;
    explicit AttributedString(std::string text, TextAttributes attributes = {});

    const std::string& string() const { return text_; }
    std::size_t length() const;  // UTF-16 code units
    bool empty() const { return text_.empty(); }

    // Replaces the attributes over the range.
    void setAttributes(const TextAttributes& attributes, TextRange range);
    // Merges the attributes into what the range already has.
    void addAttributes(const TextAttributes& attributes, TextRange range);
    void addAttributes(const TextAttributes& attributes) {
        addAttributes(attributes, {0, length()});
    }
    void append(const AttributedString& other);
    void append(const std::string& text, const TextAttributes& attributes = {});
    void replaceCharacters(TextRange range, const std::string& text);

    // Attributes at a UTF-16 index; empty past the end.
    TextAttributes attributesAt(std::size_t index) const;
    // Runs of equal attributes covering the whole text, in order.
    const std::vector<Run>& runs() const { return runs_; }

    bool operator==(const AttributedString&) const;

  private:
    std::pair<std::size_t, std::size_t> byteRange(TextRange range) const;
    void splitAt(std::size_t byte);
    template <typename Change>
    void changeRuns(TextRange range, Change change);
    void coalesce();

    std::string text_;
    std::vector<Run> runs_;
};

}  // namespace gfx
