/*
 * Starts from an account-checked description and turns off the analytics event for transport
 * failures.
 */
#include "paid/PaidRequest.h"

ZVRequestDescription paidAccountRequest(ZVHttpMethod method, std::string path, ZVParamsPtr params) {
    auto d = ZVRequestDescription::accountChecked(method, std::move(path), std::move(params));
    d.transportEvent = false;
    return d;
}
