/*
 * Keeps one boolean per fixed key in the standard user defaults. Each hidden call stores true,
 * each reset removes the key, and setDebugEnv stores whichever value it is given. The three
 * file-local helpers do all access, and every write and removal is followed by a synchronize call.
 */
#include "app/ZVLocalStorage.h"

#include <string_view>

#include "platform/foundation/UserDefaults.h"

namespace {

// These strings are the stored keys; renaming one leaves a value saved under the old name unread,
// so that tip shows again.
constexpr std::string_view kPublishTip = "hidden_publish_tip";
constexpr std::string_view kPreCallTip = "hidden_pre_call_tip";
constexpr std::string_view kNewYearTip = "hidden_newyear_tip";
constexpr std::string_view kFirstCallTip = "hidden_first_call_tip";
constexpr std::string_view kRemixEditTitleTip = "hidden_remix_edit_title_tip";
constexpr std::string_view kRemixEditResourceTip = "hidden_remix_edit_resource_tip";
constexpr std::string_view kNewUserGuide = "hidden_new_user_guide";
// Shares the store with the tip flags, but it is the only key written with either value.
constexpr std::string_view kDebugEnv = "is_debug_env";

bool read(std::string_view key) {
    return foundation::UserDefaults::standard().boolForKey(key);
}

void write(std::string_view key, bool value) {
    auto& defaults = foundation::UserDefaults::standard();
    defaults.setBool(value, key);
    defaults.synchronize();
}

// Removing returns the key to its never-written state; reads then give the same false that a false
// write would.
void reset(std::string_view key) {
    auto& defaults = foundation::UserDefaults::standard();
    defaults.removeObjectForKey(key);
    defaults.synchronize();
}

}  // namespace

bool ZVLocalStorage::isHiddenPublishTip() {
    return read(kPublishTip);
}
void ZVLocalStorage::hiddenPublishTip() {
    write(kPublishTip, true);
}
bool ZVLocalStorage::isHiddenPreCallTip() {
    return read(kPreCallTip);
}
void ZVLocalStorage::hiddenPreCallTip() {
    write(kPreCallTip, true);
}
bool ZVLocalStorage::isHiddenNewYearTip() {
    return read(kNewYearTip);
}
void ZVLocalStorage::hiddenNewYearTip() {
    write(kNewYearTip, true);
}
bool ZVLocalStorage::isHiddenFirstCallTip() {
    return read(kFirstCallTip);
}
void ZVLocalStorage::hiddenFirstCallTip() {
    write(kFirstCallTip, true);
}
bool ZVLocalStorage::isHiddenRemixEditTitleTip() {
    return read(kRemixEditTitleTip);
}
void ZVLocalStorage::hiddenRemixEditTitleTip() {
    write(kRemixEditTitleTip, true);
}
void ZVLocalStorage::resetRemixEditTitleTip() {
    reset(kRemixEditTitleTip);
}
bool ZVLocalStorage::isHiddenRemixEditResourceTip() {
    return read(kRemixEditResourceTip);
}
void ZVLocalStorage::hiddenRemixEditResourceTip() {
    write(kRemixEditResourceTip, true);
}
void ZVLocalStorage::resetRemixEditResourceTip() {
    reset(kRemixEditResourceTip);
}
bool ZVLocalStorage::isHiddenNewUserGuide() {
    return read(kNewUserGuide);
}
void ZVLocalStorage::hiddenNewUserGuide() {
    write(kNewUserGuide, true);
}
void ZVLocalStorage::resetNewUserGuide() {
    reset(kNewUserGuide);
}
bool ZVLocalStorage::isDebugEnv() {
    return read(kDebugEnv);
}
void ZVLocalStorage::setDebugEnv(bool debug) {
    write(kDebugEnv, debug);
}
