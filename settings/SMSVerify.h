#pragma once

#include <functional>
#include <string>

#include "net/ZVRequestExecutor.h"

// Asks the server to text a verification code to a mobile number. The code
// never reaches the client: the user types it into the request that needs it.
class SMSVerify {
  public:
    // The purpose, sent as "codetype".
    enum CodeType : long {
        kCodeTypeRegister = 1,
        kCodeTypeResetPassword = 2,
        kCodeTypeBindPayoutAccount = 3,
    };

    // Exactly one callback runs later, on the main queue. A refusal never
    // signs the user out, and a transport failure raises no analytics event.
    static void sendVerificationCodeBySMS(const std::string& mobile, long type,
                                          std::function<void()> success, ZVFailure failure);
};
