/*
 * Fills a paid parameter set from the given entries, then adds the common keys and the signature
 * at version "1.0".
 */
#include "paid/PaidRequestParams.h"

#include "net/ZVParamHelp.h"

void PaidRequestParams::fill(ZVParams entries) {
    dic = std::make_shared<ZVParams>(std::move(entries));
    ZVParamHelp::addCommonParamsAndSign(*dic, "1.0");
}

ZVRequestDescription paidAccountRequest(ZVHttpMethod method, std::string path, ZVParamsPtr params) {
    auto d = ZVRequestDescription::accountChecked(method, std::move(path), std::move(params));
    d.transportEvent = false;
    return d;
}
