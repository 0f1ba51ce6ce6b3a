/*
 * Wraps an ICU compiled pattern: texts arrive as UTF-8, are converted to ICU's UTF-16 strings for
 * matching, and the results are converted back. make compiles the pattern once into a shared Impl,
 * so copies of a Regex share it, and each call creates its own matcher. Match offsets are UTF-16
 * indexes: in "éa" the match of "a" has range {1, 1}, although its UTF-8 offset is 2.
 */
#include "platform/foundation/Regex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <cstdint>

namespace foundation {

struct Regex::Impl {
    std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

icu::UnicodeString toUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string fromUnicode(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

std::optional<Regex> Regex::make(std::string_view pattern, unsigned options) {
    uint32_t flags = 0;
    if (options & CaseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
    if (options & DotMatchesLineSeparators) flags |= UREGEX_DOTALL;
    if (options & AnchorsMatchLines) flags |= UREGEX_MULTILINE;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    auto impl = std::make_shared<Impl>();
    impl->pattern.reset(icu::RegexPattern::compile(toUnicode(pattern), flags, parseError, status));
    // A failed status or a null pattern each yields no Regex.
    if (U_FAILURE(status) || !impl->pattern) return std::nullopt;
    return Regex(std::move(impl));
}

namespace {

std::vector<Regex::Match> collect(const icu::RegexPattern& pattern, std::string_view text,
                                  std::size_t limit) {
    std::vector<Regex::Match> out;
    const icu::UnicodeString input = toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(input, status));
    if (U_FAILURE(status)) return out;
    // limit is tested before find, so firstMatch's limit of 1 stops without searching past the
    // first match.
    while (out.size() < limit && matcher->find(status) && U_SUCCESS(status)) {
        Regex::Match m;
        const int32_t start = matcher->start(status);
        const int32_t end = matcher->end(status);
        m.text = fromUnicode(input.tempSubStringBetween(start, end));
        m.range = TextRange{static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)};
        for (int32_t g = 1; g <= matcher->groupCount(); ++g) {
            // ICU reports start -1 for a group that took no part; (a)|(b) on "b" gives groups
            // {none, "b"}.
            if (matcher->start(g, status) < 0)
                m.groups.emplace_back(std::nullopt);
            else
                m.groups.emplace_back(fromUnicode(matcher->group(g, status)));
        }
        out.push_back(std::move(m));
    }
    return out;
}

}  // namespace

std::vector<Regex::Match> Regex::matches(std::string_view text) const {
    // SIZE_MAX sets no limit on the number of matches.
    return collect(*impl_->pattern, text, SIZE_MAX);
}

std::optional<Regex::Match> Regex::firstMatch(std::string_view text) const {
    auto found = collect(*impl_->pattern, text, 1);
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
}

std::string Regex::replaceAll(std::string_view text, std::string_view replacementTemplate) const {
    const icu::UnicodeString input = toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(impl_->pattern->matcher(input, status));
    // Any ICU failure returns the input unchanged instead of a partial result.
    if (U_FAILURE(status)) return std::string(text);
    icu::UnicodeString result = matcher->replaceAll(toUnicode(replacementTemplate), status);
    if (U_FAILURE(status)) return std::string(text);
    return fromUnicode(result);
}

}  // namespace foundation
