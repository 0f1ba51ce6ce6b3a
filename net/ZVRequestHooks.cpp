/*
 * Keeps the three hook sources in one process-wide record guarded by a mutex. Setters store under
 * the lock. Getters copy the std::function under the lock and call it only after the lock is
 * released, so a hook may itself call a setter without deadlock. An empty hook yields an empty
 * device id, false, or an empty check.
 */
#include "net/ZVRequestHooks.h"

#include <mutex>

namespace {

struct Hooks {
    std::mutex mutex;
    std::function<std::string()> deviceId;
    std::function<bool()> isDebug;
    std::function<ZVRequestHooks::AccountCheck()> accountInvalid;
};

Hooks& hooks() {
    // Never deleted, so no destructor runs at exit while request threads may still read it.
    static Hooks* h = new Hooks();  // read by request threads until exit
    return *h;
}

// A copy taken under the lock, so the hook runs unlocked.
template <class F>
F copyOf(F Hooks::*member) {
    std::lock_guard lock(hooks().mutex);
    return hooks().*member;
}

template <class F>
void store(F Hooks::*member, F value) {
    std::lock_guard lock(hooks().mutex);
    hooks().*member = std::move(value);
}

}  // namespace

void ZVRequestHooks::setDeviceIdSource(std::function<std::string()> source) {
    store(&Hooks::deviceId, std::move(source));
}

void ZVRequestHooks::setDebugSource(std::function<bool()> source) {
    store(&Hooks::isDebug, std::move(source));
}

void ZVRequestHooks::setAccountInvalidCheck(std::function<AccountCheck()> check) {
    store(&Hooks::accountInvalid, std::move(check));
}

std::string ZVRequestHooks::deviceId() {
    auto source = copyOf(&Hooks::deviceId);
    return source ? source() : std::string();
}

bool ZVRequestHooks::isDebug() {
    auto source = copyOf(&Hooks::isDebug);
    return source && source();
}

ZVRequestHooks::AccountCheck ZVRequestHooks::accountInvalidCheck() {
    auto check = copyOf(&Hooks::accountInvalid);
    return check ? check() : AccountCheck();
}
