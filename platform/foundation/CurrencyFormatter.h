#pragma once

#include <optional>
#include <string>

namespace foundation {

// Prices in the currency style of a locale, as the platform's number
// formatter with the currency style shows them: "¥6.00" for 6 in zh_CN with
// CNY. The locale is an identifier such as "zh_CN" or "en_US"; the currency
// an ISO 4217 code (empty: the locale's own).
class CurrencyFormatter {
  public:
    // None when ICU knows neither the locale nor the currency.
    static std::optional<std::string> format(double amount, const std::string& localeIdentifier,
                                             const std::string& currencyCode = {});
};

}  // namespace foundation
