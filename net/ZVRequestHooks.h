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
    // Answers whether a server status ends the sign-in (and ends it).
    using AccountCheck = std::function<bool(long code)>;
    // check() gives the check of the sign-in current when a request is made:
    // a reply to a request made for a user who is no longer signed in must
    // not sign out whoever is signed in now.
    static void setAccountInvalidCheck(std::function<AccountCheck()> check);

    static std::string deviceId();
    static bool isDebug();
    // The account manager's check for the sign-in current now; empty when
    // none is installed.
    static AccountCheck accountInvalidCheck();
};
