/*
 * Helpers for request descriptions: escaping a value for a URL, the deferred builder that checks
 * and signs parameters on the background queue, and the account-checked description.
 */
#include "net/ZVRequestDescription.h"

#include "net/ZVParamHelp.h"
#include "net/ZVReplyEnvelope.h"
#include "platform/http/FormEncoding.h"

std::string ZVUrlComponent(const ZVParamValue& value) {
    // The escaped text is the description, so true becomes "1" and a null value becomes "<null>".
    return http::percentEscape(value.description());
}

ZVRequestDescription::ParameterBuilder ZVRequestDescription::signedParameters(
    ZVParams required, std::string missingText, ZVParams optional) {
    // The dictionaries are moved into the closure so that the builder owns its copies and can run
    // later on another queue.
    return [required = std::move(required), missingText = std::move(missingText),
            optional = std::move(optional)]() -> std::variant<ZVParamsPtr, foundation::Error> {
        // The check runs when the builder runs, not when it is made; the first null fails the
        // request before signing, and the timestamp is taken only at that later point.
        for (const auto& [key, value] : required)
            if (value.isNull()) return ZVReplyEnvelope::localError(missingText);
        return ZVParamHelp::getParamForRequiredVariableDict(required, optional, true);
    };
}

ZVRequestDescription ZVRequestDescription::accountChecked(ZVHttpMethod method, std::string path,
                                                          ZVParamsPtr parameters) {
    ZVRequestDescription d(method, std::move(path), std::move(parameters));
    d.accountCheck = true;
    return d;
}
