#pragma once

#include <functional>
#include <optional>
#include <tuple>
#include <utility>

#include "platform/foundation/Error.h"

namespace zvtest {

// Captures one operation's outcome: the success values or the error.
template <class... V>
struct Outcome {
    bool done = false;
    std::optional<std::tuple<V...>> values;
    std::optional<foundation::Error> error;

    std::function<void(V...)> ok() {
        return [this](V... v) {
            done = true;
            values.emplace(std::move(v)...);
        };
    }
    std::function<void(const foundation::Error&)> fail() {
        return [this](const foundation::Error& e) {
            done = true;
            error = e;
        };
    }
    template <std::size_t I = 0>
    auto& value() {
        return std::get<I>(*values);
    }
};

}  // namespace zvtest
