#pragma once

#include <functional>
#include <string>

// What the request pattern reads from the rest of the app, installed by the
// classes that own it when they are made: the configuration gives its device
// id and debug switch, the account manager its invalid-account check. Until
// then a request carries no "deviceId" header, goes to the API host and checks
// no account. Safe to read from any thread.
class ZVRequestHooks {
  public:
    static void setDeviceIdSource(std::function<std::string()> source);
    static void setDebugSource(std::function<bool()> source);
    static void setAccountInvalidCheck(std::function<bool(long code)> check);

    static std::string deviceId();
    static bool isDebug();
    // The account manager's checkIsErrorCodeForAccountInvalid; false when none.
    static bool checkAccountInvalid(long code);
};
