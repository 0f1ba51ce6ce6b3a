#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Text.h"

namespace foundation {

// A regular expression in the platform's (ICU) syntax over UTF-8 texts;
// ranges are in UTF-16 units. Immutable and safe to share between threads.
class Regex {
  public:
    enum Option : unsigned {
        CaseInsensitive = 1u << 0,
        DotMatchesLineSeparators = 1u << 1,
        AnchorsMatchLines = 1u << 2,
    };

    struct Match {
        std::string text;
        TextRange range;
        // Capture groups 1..n; none for a group that took no part.
        std::vector<std::optional<std::string>> groups;
    };

    // None when the pattern does not compile.
    static std::optional<Regex> make(std::string_view pattern, unsigned options = 0);

    std::optional<Match> firstMatch(std::string_view text) const;
    std::vector<Match> matches(std::string_view text) const;
    bool test(std::string_view text) const { return firstMatch(text).has_value(); }
    // Replaces every match; "$1" in the template stands for a group.
    std::string replaceAll(std::string_view text, std::string_view replacementTemplate) const;

  private:
    struct Impl;
    explicit Regex(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<const Impl> impl_;
};

}  // namespace foundation
