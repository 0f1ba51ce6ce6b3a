/*
 * Formats an amount with ICU's currency formatter for the given locale, switching its currency
 * first when a code is given, and returns the UTF-8 text; every ICU failure gives none.
 */
#include "platform/foundation/CurrencyFormatter.h"

#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <memory>

namespace foundation {

std::optional<std::string> CurrencyFormatter::format(double amount,
                                                     const std::string& localeIdentifier,
                                                     const std::string& currencyCode) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(localeIdentifier.c_str());
    if (locale.isBogus()) return std::nullopt;
    std::unique_ptr<icu::NumberFormat> formatter(
        icu::NumberFormat::createCurrencyInstance(locale, status));
    if (U_FAILURE(status) || !formatter) return std::nullopt;
    if (!currencyCode.empty()) {
        // Only a three-character code goes on to ICU: "CNY" passes, while "CN" or "CNYX" returns
        // none at once.
        if (currencyCode.size() != 3) return std::nullopt;
        icu::UnicodeString code(currencyCode.c_str(), "US-ASCII");
        // ICU reads the code as a NUL-terminated UTF-16 buffer.
        formatter->setCurrency(code.getTerminatedBuffer(), status);
        if (U_FAILURE(status)) return std::nullopt;
    }
    icu::UnicodeString text;
    formatter->format(amount, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace foundation
