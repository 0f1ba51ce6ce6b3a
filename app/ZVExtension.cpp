/*
 * Keeps an ordered list of weak observer entries per protocol, plus per-key lists, and broadcasts
 * to them. Registration prunes entries whose observers are gone and refuses duplicates. An
 * unregistration during a broadcast also records the entry in the removed list that the running
 * walk consults. Broadcasts walk a copied snapshot, so observers registered during a call are
 * reached only from the next broadcast.
 */
#include "app/ZVExtension.h"

#include <algorithm>

namespace {

ZVExtension::EntryList::iterator findEntry(ZVExtension::EntryList& list, const ZVObserver* obj) {
    return std::find_if(list.begin(), list.end(),
                        [&](const ZVExtension::Entry& e) { return e->isEqualToObj(obj); });
}

bool addEntry(ZVExtension::EntryList& list, const std::shared_ptr<ZVObserver>& observer) {
    // An observer's destructor can no longer be found by its own address (its
    // entry's weak reference has expired), so entries of observers that are
    // gone are dropped here; lists of short-lived observers stay short.
    std::erase_if(list, [](const ZVExtension::Entry& e) { return !e->obj(); });
    if (findEntry(list, observer.get()) != list.end()) return false;
    list.push_back(std::make_shared<ZVExtensionObject>(observer));
    return true;
}

}  // namespace

bool ZVExtension::registerExtension(const std::shared_ptr<ZVObserver>& observer) {
    if (!observer || !extKey_.conforms(*observer)) return false;
    return addEntry(observers_, observer);
}

bool ZVExtension::registerExtension(const std::shared_ptr<ZVObserver>& observer, const Key& key) {
    if (!observer || !extKey_.conforms(*observer)) return false;
    // operator[] creates the key's list on its first registration; a duplicate leaves an existing
    // list unchanged.
    return addEntry(keyObservers_[key], observer);
}

void ZVExtension::unregisterExtension(const ZVObserver* observer) {
    if (!observer) return;
    auto it = findEntry(observers_, observer);
    if (it == observers_.end()) return;
    // The entry is recorded before erasing so that a walk over an older snapshot skips it; with no
    // broadcast running the pointer is null and nothing is kept.
    if (removedObjects_) removedObjects_->push_back(*it);
    observers_.erase(it);
}

void ZVExtension::unregisterExtension(const ZVObserver* observer, const Key& key) {
    if (!observer) return;
    auto list = keyObservers_.find(key);
    if (list == keyObservers_.end()) return;
    auto it = findEntry(list->second, observer);
    if (it == list->second.end()) return;
    if (auto removed = keyRemovedObjects_.find(key);
        removed != keyRemovedObjects_.end() && removed->second)
        removed->second->push_back(*it);
    list->second.erase(it);
    // Empty key lists are dropped, so getKeyList reports only keys whose lists are non-empty.
    if (list->second.empty()) keyObservers_.erase(list);
}

std::shared_ptr<const ZVExtension::EntryList> ZVExtension::getObserverList() const {
    return std::make_shared<const EntryList>(observers_);
}

std::shared_ptr<const ZVExtension::EntryList> ZVExtension::getObserverListForKey(
    const Key& key) const {
    auto it = keyObservers_.find(key);
    // An unknown key yields an empty snapshot without inserting the key into the map.
    return std::make_shared<const EntryList>(it == keyObservers_.end() ? EntryList{} : it->second);
}

std::vector<ZVExtension::Key> ZVExtension::getKeyList() const {
    std::vector<Key> keys;
    keys.reserve(keyObservers_.size());
    for (const auto& [key, list] : keyObservers_) keys.push_back(key);
    return keys;
}

void ZVExtension::walk(const EntryList& snapshot, const EntryList& removed,
                       const std::function<void(ZVObserver&)>& call) {
    for (const auto& entry : snapshot) {
        // `removed` is the live list of this walk: it grows while we call out.
        if (std::find(removed.begin(), removed.end(), entry) != removed.end()) continue;
        // Locking the weak reference keeps the observer alive for the length of the call.
        if (auto obj = entry->obj()) call(*obj);
    }
}

void ZVExtension::broadcast(const std::function<void(ZVObserver&)>& call) {
    auto snapshot = getObserverList();
    auto removed = std::make_shared<EntryList>();
    // The removed list is installed before the walk so that unregisterExtension can record into
    // it. The local shared pointer keeps the list alive even if a nested broadcast replaces or
    // clears the member.
    setRemovedObjects(removed);
    walk(*snapshot, *removed, call);
    setRemovedObjects(nullptr);
}

void ZVExtension::broadcastForKey(const Key& key, const std::function<void(ZVObserver&)>& call) {
    auto snapshot = getObserverListForKey(key);
    auto removed = std::make_shared<EntryList>();
    keyRemovedObjects_[key] = removed;
    walk(*snapshot, *removed, call);
    keyRemovedObjects_.erase(key);
}
