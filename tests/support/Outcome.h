#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>

#include "platform/foundation/Error.h"

namespace zvtest {

// A flag set on one thread and read on another; it reads as a bool.
class DoneFlag {
  public:
    DoneFlag() = default;
    DoneFlag(const DoneFlag& other) : value_(other.value_.load()) {}
    DoneFlag& operator=(const DoneFlag& other) { return *this = other.value_.load(); }
    DoneFlag& operator=(bool value) {
        value_ = value;
        return *this;
    }
    operator bool() const { return value_.load(); }

  private:
    std::atomic<bool> value_{false};
};

// Captures one operation's outcome: the success values or the error. A
// callback may arrive on any thread: it sets done last, and a test that has
// seen done (waiting on the main thread) then reads the values safely.
template <class... V>
struct Outcome {
    DoneFlag done;
    std::optional<std::tuple<V...>> values;
    std::optional<foundation::Error> error;

    std::function<void(V...)> ok() {
        return [this](V... v) {
            values.emplace(std::move(v)...);
            done = true;
        };
    }
    std::function<void(const foundation::Error&)> fail() {
        return [this](const foundation::Error& e) {
            error = e;
            done = true;
        };
    }
    template <std::size_t I = 0>
    auto& value() {
        return std::get<I>(*values);
    }
};

}  // namespace zvtest
