#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Base of every bus protocol. Protocols derive from it virtually, so an
// observer that implements several protocols is still one ZVObserver and is
// registered as such.
class ZVObserver {
  public:
    virtual ~ZVObserver() = default;
};

// A bus protocol as a value: its stable name (the lookup key of its observer
// list) and the test whether an observer conforms to it.
//
// A protocol class derives virtually from ZVObserver, names itself with
// `static constexpr const char* kProtocolName`, and gives its optional methods
// empty default bodies (an observer that does not implement one is then
// passed over by a broadcast, as if it did not respond to it).
struct ZVProtocol {
    const char* name;
    bool (*conforms)(const ZVObserver&);

    template <class P>
    static const ZVProtocol& of() {
        static const ZVProtocol protocol{P::kProtocolName, [](const ZVObserver& o) {
                                             return dynamic_cast<const P*>(&o) != nullptr;
                                         }};
        return protocol;
    }
};

// One weak observer entry. Entries are never merged: two entries are equal
// only when they are the same entry object.
class ZVExtensionObject {
  public:
    explicit ZVExtensionObject(const std::shared_ptr<ZVObserver>& obj) : obj_(obj) {}

    std::shared_ptr<ZVObserver> obj() const { return obj_.lock(); }
    void setObj(const std::shared_ptr<ZVObserver>& obj) { obj_ = obj; }
    // Identity of the observer; an entry whose observer is gone matches only
    // nullptr.
    bool isEqualToObj(const ZVObserver* obj) const { return obj_.lock().get() == obj; }

  private:
    std::weak_ptr<ZVObserver> obj_;
};

// The observers of one protocol, in registration order, plus optional keyed
// sub-lists. Not locked: registration, unregistration and broadcasts happen
// on the main thread.
class ZVExtension {
  public:
    using Entry = std::shared_ptr<ZVExtensionObject>;
    using EntryList = std::vector<Entry>;
    using Key = std::string;

    explicit ZVExtension(const ZVProtocol& key) : extKey_(key) {}

    const ZVProtocol& extKey() const { return extKey_; }

    // NO when the observer does not conform or is already registered.
    bool registerExtension(const std::shared_ptr<ZVObserver>& observer);
    bool registerExtension(const std::shared_ptr<ZVObserver>& observer, const Key& key);
    // Removes the observer's entry; during a broadcast the entry is also
    // recorded in the removed list so the running walk skips it.
    void unregisterExtension(const ZVObserver* observer);
    void unregisterExtension(const ZVObserver* observer, const Key& key);

    // Snapshots: new lists that later (un)registrations do not change.
    std::shared_ptr<const EntryList> getObserverList() const;
    std::shared_ptr<const EntryList> getObserverListForKey(const Key& key) const;
    std::vector<Key> getKeyList() const;

    const std::shared_ptr<EntryList>& removedObjects() const { return removedObjects_; }
    void setRemovedObjects(std::shared_ptr<EntryList> list) { removedObjects_ = std::move(list); }
    const std::map<Key, std::shared_ptr<EntryList>>& keyRemovedObjects() const {
        return keyRemovedObjects_;
    }
    void setKeyRemovedObjects(std::map<Key, std::shared_ptr<EntryList>> lists) {
        keyRemovedObjects_ = std::move(lists);
    }

    // The broadcast procedure: walk a snapshot of the observers in
    // registration order, skipping entries unregistered during the walk and
    // observers that are gone. A nested broadcast on the same list replaces
    // the removed list with its own and clears it when it ends.
    void broadcast(const std::function<void(ZVObserver&)>& call);
    void broadcastForKey(const Key& key, const std::function<void(ZVObserver&)>& call);

    template <class P>
    void broadcast(const std::function<void(P&)>& call) {
        broadcast([&](ZVObserver& o) {
            if (auto* p = dynamic_cast<P*>(&o)) call(*p);
        });
    }

  private:
    static void walk(const EntryList& snapshot, const EntryList& removed,
                     const std::function<void(ZVObserver&)>& call);

    ZVProtocol extKey_;
    EntryList observers_;
    std::map<Key, EntryList> keyObservers_;
    std::shared_ptr<EntryList> removedObjects_;
    std::map<Key, std::shared_ptr<EntryList>> keyRemovedObjects_;
};
