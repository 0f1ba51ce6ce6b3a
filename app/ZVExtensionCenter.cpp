/*
 * Finds a protocol's observer list by name under the lock, making it on first request.
 */
#include "app/ZVExtensionCenter.h"

std::shared_ptr<ZVExtension> ZVExtensionCenter::getExtension(const ZVProtocol& protocol) {
    std::lock_guard guard(mutex_);
    auto& ext = extensions_[protocol.name];
    if (!ext) ext = std::make_shared<ZVExtension>(protocol);
    return ext;
}
