#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "app/ZVExtension.h"
#include "app/ZVServiceCenter.h"

// Maps a protocol, by its name, to its observer list. Reached through the
// service centre; a list once made lives as long as the centre.
class ZVExtensionCenter {
  public:
    // Never empty: a protocol nobody registered for gets a new, empty list.
    std::shared_ptr<ZVExtension> getExtension(const ZVProtocol& protocol);

    template <class P>
    std::shared_ptr<ZVExtension> getExtension() {
        return getExtension(ZVProtocol::of<P>());
    }

    // getExtension<P>() on the centre held by the default service centre.
    template <class P>
    static std::shared_ptr<ZVExtension> extensionFor() {
        return ZVServiceCenter::defaultCenter().getService<ZVExtensionCenter>()->getExtension<P>();
    }

  private:
    // Guards only the map itself, so a list is never made twice.
    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<ZVExtension>> extensions_;
};

// The observer bus in one call each, on the default centre.
namespace zvbus {

template <class P>
bool registerObserver(const std::shared_ptr<ZVObserver>& observer) {
    return ZVExtensionCenter::extensionFor<P>()->registerExtension(observer);
}

template <class P>
void unregisterObserver(const ZVObserver* observer) {
    ZVExtensionCenter::extensionFor<P>()->unregisterExtension(observer);
}

// Calls `call` on every live observer of P, by the broadcast procedure.
template <class P>
void broadcast(const std::function<void(P&)>& call) {
    ZVExtensionCenter::extensionFor<P>()->template broadcast<P>(call);
}

}  // namespace zvbus
