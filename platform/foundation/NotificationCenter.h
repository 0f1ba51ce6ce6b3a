#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Notification.h"

namespace foundation {

// Notifications by name. Posting delivers synchronously, on the posting
// thread, to every live observer registered for the name (an empty name
// observes every name) and for the sender (an empty sender observes any).
// The centre never keeps an observer alive: a token form lasts while its token
// is held, the owner form while its owner lives; dead ones are skipped and
// dropped. Observers may add and remove observers while being notified.
class NotificationCenter {
  public:
    using Handler = std::function<void(const Notification&)>;
    // Holding the token keeps the observation; dropping it ends it.
    class Observation {
      public:
        ~Observation() = default;

      private:
        friend class NotificationCenter;
        Observation() = default;
    };
    using Token = std::shared_ptr<Observation>;

    static NotificationCenter& defaultCenter();

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    [[nodiscard]] Token addObserver(std::string name, NotificationObject sender, Handler handler);

    // Delivers while owner lives (it is kept alive during each call).
    void addObserver(const std::weak_ptr<const void>& owner, std::string name,
                     NotificationObject sender, Handler handler);
    template <class T>
    void addObserver(const std::shared_ptr<T>& observer, std::string name,
                     void (T::*method)(const Notification&), NotificationObject sender = {}) {
        std::weak_ptr<T> weak = observer;
        addObserver(std::weak_ptr<const void>(observer), std::move(name), std::move(sender),
                    [weak, method](const Notification& n) {
                        if (auto o = weak.lock()) ((*o).*method)(n);
                    });
    }

    void removeObserver(const Token& token);
    // Every registration of the owner; with a name (and sender), only those.
    void removeObserver(const void* owner);
    void removeObserver(const void* owner, std::string_view name, NotificationObject sender = {});

    void post(std::string name, NotificationObject object = {}, UserInfo userInfo = {});
    void post(const Notification& notification);

    // Live registrations (tests, leak checks).
    std::size_t observerCount() const;

  private:
    struct Entry;
    void add(std::shared_ptr<Entry> entry);
    void pruneLocked();

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace foundation
