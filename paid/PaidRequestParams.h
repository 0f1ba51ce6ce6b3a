#pragma once

#include <string>

#include "net/ZVParams.h"
#include "net/ZVRequestDescription.h"

// Base of the signed parameter sets of invite codes and goods. A set made with
// a missing argument holds no dictionary: the request then goes out without
// parameters and the server answers it.
class PaidRequestParams {
  public:
    ZVParamsPtr getParams() const { return dic; }

  protected:
    // The entries, then "clientType", "version" "1.0", "apikey",
    // "timestamp" and "sig".
    void fill(ZVParams entries);
    ZVParamsPtr dic;
};

// The invite-code and goods requests: the account check on, and no analytics
// event on a transport failure.
ZVRequestDescription paidAccountRequest(ZVHttpMethod method, std::string path, ZVParamsPtr params);
