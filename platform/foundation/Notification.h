#pragma once

#include <any>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace foundation {

// The object a notification carries: the sender's identity, and the object
// itself when it was given as a shared object or a plain value.
class NotificationObject {
  public:
    NotificationObject() = default;  // none
    NotificationObject(std::nullptr_t) {}
    template <class T>
    NotificationObject(const std::shared_ptr<T>& object)
        : identity_(object.get()), shared_(object), value_(object) {}
    // Identity only: a sender that is not a shared object.
    template <class T>
    NotificationObject(const T* sender) : identity_(sender) {}
    // A literal's address is no identity: pass a text with value().
    NotificationObject(const char*) = delete;

    // A plain value with no identity (an id, a text).
    template <class T>
    static NotificationObject value(T value) {
        NotificationObject o;
        o.value_ = std::move(value);
        return o;
    }

    bool empty() const { return identity_ == nullptr && !value_.has_value(); }
    const void* identity() const { return identity_; }
    // Lets a filter notice that its sender died (and its address was reused).
    std::weak_ptr<const void> weakReference() const { return shared_; }
    bool isShared() const { return shared_ != nullptr; }

    template <class T>
    std::shared_ptr<T> as() const {
        auto p = std::any_cast<std::shared_ptr<T>>(&value_);
        return p ? *p : nullptr;
    }
    template <class T>
    const T* valueAs() const {
        return std::any_cast<T>(&value_);
    }

  private:
    const void* identity_ = nullptr;
    std::shared_ptr<const void> shared_;
    std::any value_;
};

// The user-info dictionary of a notification: any value under a text key.
// Numbers and booleans read through the platform's conversion rules whatever
// arithmetic type (or numeric text) was stored.
class UserInfo {
  public:
    UserInfo() = default;
    UserInfo(std::initializer_list<std::pair<const std::string, std::any>> entries);

    UserInfo& set(std::string key, std::any value);
    bool contains(const std::string& key) const { return entries_.count(key) != 0; }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    const std::any* find(const std::string& key) const;

    // The value when it was stored as exactly T.
    template <class T>
    const T* get(const std::string& key) const {
        const std::any* v = find(key);
        return v ? std::any_cast<T>(v) : nullptr;
    }
    // A shared object stored as std::shared_ptr<T>.
    template <class T>
    std::shared_ptr<T> object(const std::string& key) const {
        const auto* p = get<std::shared_ptr<T>>(key);
        return p ? *p : nullptr;
    }
    long long integerValue(const std::string& key) const;
    double doubleValue(const std::string& key) const;
    bool boolValue(const std::string& key) const;
    // A text as it is, a number as "%@" prints it; empty otherwise.
    std::string stringValue(const std::string& key) const;

  private:
    std::map<std::string, std::any> entries_;
};

struct Notification {
    std::string name;
    NotificationObject object;
    UserInfo userInfo;
};

}  // namespace foundation
