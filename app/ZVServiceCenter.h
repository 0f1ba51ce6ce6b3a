#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>
#include <unordered_map>

// Hands out one shared instance per class, made on first request.
//
// Construction is two-phase: the instance is made and stored under the lock,
// then its `initService()` (when the class has one) runs after the lock is
// released. A request for the same class from inside that initialiser
// therefore returns the object being initialised, and an initialiser may ask
// for other classes. A second thread asking meanwhile gets the same object,
// possibly before its initialiser has finished; the system asks only from the
// main thread.
class ZVServiceCenter {
  public:
    static ZVServiceCenter& defaultCenter();

    ZVServiceCenter() = default;
    ~ZVServiceCenter();
    ZVServiceCenter(const ZVServiceCenter&) = delete;
    ZVServiceCenter& operator=(const ZVServiceCenter&) = delete;

    template <class T>
    std::shared_ptr<T> getService();

    template <class T>
    void removeService() {
        removeService(serviceName<T>());
    }
    void removeService(const std::string& className);
    // Forgets every instance without taking the lock, as destruction does.
    void removeAllService();

    template <class T>
    static std::string serviceName() {
        return typeid(T).name();
    }

  private:
    std::unordered_map<std::string, std::shared_ptr<void>> services_;
    std::recursive_mutex lock_;
};

template <class T>
std::shared_ptr<T> ZVServiceCenter::getService() {
    const std::string name = serviceName<T>();
    std::shared_ptr<T> made;
    {
        std::lock_guard guard(lock_);
        if (auto it = services_.find(name); it != services_.end())
            return std::static_pointer_cast<T>(it->second);
        made = std::make_shared<T>();
        services_[name] = made;
    }
    if constexpr (requires(T & t) { t.initService(); }) made->initService();
    return made;
}
