/*
 * Asks the server to text a verification code: a POST to "/api/sms" carrying the mobile number and
 * the code type, handed to the request executor, which later calls success or failure.
 */
#include "settings/SMSVerify.h"

#include "net/ZVParamHelp.h"

void SMSVerify::sendVerificationCodeBySMS(const std::string& mobile, long type,
                                          std::function<void()> success, ZVFailure failure) {
    ZVRequestDescription d(ZVHttpMethod::POST, "/api/sms");
    d.transportEvent = false;
    // Signed on the background queue, where the request is prepared.
    d.buildParameters = [mobile, type]() -> std::variant<ZVParamsPtr, foundation::Error> {
        // mobile and type are captured by value because this closure runs after the call has
        // returned.
        return ZVParamHelp::getParamForRequiredVariableDict(
            {{"mobile", mobile}, {"codetype", type}}, {}, true);
    };
    ZVRequestExecutor::send(std::move(d), std::move(success), std::move(failure));
}
