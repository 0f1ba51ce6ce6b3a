#pragma once

#include <string>

#include "net/ZVParams.h"
#include "net/ZVRequestDescription.h"

// The invite-code and goods requests: the account check on, and no analytics
// event on a transport failure.
ZVRequestDescription paidAccountRequest(ZVHttpMethod method, std::string path, ZVParamsPtr params);
