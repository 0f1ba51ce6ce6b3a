/*
 * Tests currency formatting for a locale and currency code: an empty code takes the locale's own
 * currency, while the two-letter code "CN" yields no text at all.
 */
#include "platform/foundation/CurrencyFormatter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(CurrencyFormatterTest, FormatsInTheLocalesCurrencyStyle) {
    struct Case {
        double amount;
        const char* locale;
        const char* currency;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases{
        {6, "zh_CN", "CNY", "¥6.00"},       {648, "zh_CN", "CNY", "¥648.00"},
        {1180.5, "zh_CN", "", "¥1,180.50"}, {0.99, "en_US", "USD", "$0.99"},
        {6, "zh_CN", "CN", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(foundation::CurrencyFormatter::format(c.amount, c.locale, c.currency), c.expected)
            << c.amount << " " << c.locale << " " << c.currency;
}

}  // namespace
