/*
 * Keeps a mutex-guarded list of shared observer entries and delivers each posted notification to
 * the entries whose name and sender match. An entry lives while its token or its owner is alive,
 * and dead entries are pruned on every add and post. post copies the matching entries under the
 * lock and calls their handlers after releasing it, so handlers can register, remove or post.
 * Removal clears each entry's atomic active flag, so a copy that a post has already taken skips
 * it.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <atomic>

namespace foundation {

// Held through shared_ptr so that a post's snapshot keeps an entry valid after it is erased from
// the list.
struct NotificationCenter::Entry {
    std::string name;
    const void* sender = nullptr;
    std::weak_ptr<const void> senderAlive;
    bool senderShared = false;
    // Exactly one of the two keeps the observation alive.
    std::weak_ptr<Observation> token;
    std::weak_ptr<const void> owner;
    // Non-null marks the owner form; it decides whether alive() and post() look at owner or token,
    // and it is the key the owner removals compare.
    const void* ownerKey = nullptr;
    Handler handler;
    // Atomic because post reads it outside the mutex while another thread may clear it in a
    // removal.
    std::atomic<bool> active{true};

    bool alive() const {
        if (!active.load()) return false;
        return ownerKey ? !owner.expired() : !token.expired();
    }
    bool matches(const Notification& n) const {
        if (!name.empty() && name != n.name) return false;
        if (!sender) return true;
        if (sender != n.object.identity()) return false;
        // A shared sender that has died no longer matches, even if another object now has the same
        // address.
        return !senderShared || !senderAlive.expired();
    }
    void setSender(const NotificationObject& object) {
        sender = object.identity();
        senderShared = object.isShared();
        senderAlive = object.weakReference();
    }
};

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = new NotificationCenter();  // outlives every poster
    return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(std::string name,
                                                          NotificationObject sender,
                                                          Handler handler) {
    // Observation's constructor is private, so only the centre creates tokens; the entry holds the
    // token weakly, so the caller's copies are its only owners.
    Token token(new Observation());
    auto entry = std::make_shared<Entry>();
    entry->name = std::move(name);
    entry->setSender(sender);
    entry->token = token;
    entry->handler = std::move(handler);
    add(std::move(entry));
    return token;
}

void NotificationCenter::addObserver(const std::weak_ptr<const void>& owner, std::string name,
                                     NotificationObject sender, Handler handler) {
    auto locked = owner.lock();
    // An owner that is already gone registers nothing.
    if (!locked) return;
    auto entry = std::make_shared<Entry>();
    entry->name = std::move(name);
    entry->setSender(sender);
    entry->owner = owner;
    entry->ownerKey = locked.get();
    entry->handler = std::move(handler);
    add(std::move(entry));
}

void NotificationCenter::add(std::shared_ptr<Entry> entry) {
    std::lock_guard lock(mutex_);
    // Pruning here keeps the list from filling with dead entries when nothing is posted.
    pruneLocked();
    entries_.push_back(std::move(entry));
}

void NotificationCenter::pruneLocked() {
    std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) { return !e->alive(); });
}

void NotificationCenter::removeObserver(const Token& token) {
    if (!token) return;
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const std::shared_ptr<Entry>& e) {
        // A token never matches owner-form entries; an expired entry's lock() gives null, which
        // cannot equal the non-null token.
        if (e->ownerKey || e->token.lock() != token) return false;
        e->active = false;
        return true;
    });
}

void NotificationCenter::removeObserver(const void* owner) {
    if (!owner) return;
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const std::shared_ptr<Entry>& e) {
        if (e->ownerKey != owner) return false;
        e->active = false;
        return true;
    });
}

void NotificationCenter::removeObserver(const void* owner, std::string_view name,
                                        NotificationObject sender) {
    if (!owner) return;
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const std::shared_ptr<Entry>& e) {
        if (e->ownerKey != owner) return false;
        if (!name.empty() && e->name != name) return false;
        // A sender with no identity matches any sender; only identities are compared, not
        // liveness.
        if (sender.identity() && e->sender != sender.identity()) return false;
        e->active = false;
        return true;
    });
}

void NotificationCenter::post(std::string name, NotificationObject object, UserInfo userInfo) {
    post(Notification{std::move(name), std::move(object), std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) {
    std::vector<std::shared_ptr<Entry>> targets;
    {
        std::lock_guard lock(mutex_);
        pruneLocked();
        for (const auto& e : entries_)
            if (e->matches(notification)) targets.push_back(e);
    }
    // Outside the lock: handlers may register, remove or post themselves.
    for (const auto& e : targets) {
        if (!e->active.load()) continue;  // removed by an earlier handler
        if (e->ownerKey) {
            // The lock is held for the whole call, so the owner or token stays alive while the
            // handler runs.
            auto keepAlive = e->owner.lock();
            if (!keepAlive) continue;
            e->handler(notification);
        } else {
            auto keepAlive = e->token.lock();
            if (!keepAlive) continue;
            e->handler(notification);
        }
    }
}

std::size_t NotificationCenter::observerCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [](const std::shared_ptr<Entry>& e) { return e->alive(); }));
}

}  // namespace foundation
