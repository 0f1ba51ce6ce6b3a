#pragma once

#include <string>

namespace foundation {

// An error as the system reports it: the text the user sees and a code.
// Transport failures also carry the HTTP status where there was one.
struct Error {
    std::string text;
    long code = -1;
    std::string domain;
    int httpStatus = 0;

    Error() = default;
    Error(std::string text, long code, std::string domain = {}, int httpStatus = 0)
        : text(std::move(text)), code(code), domain(std::move(domain)), httpStatus(httpStatus) {}

    const std::string& localizedDescription() const { return text; }
    bool operator==(const Error&) const = default;
};

}  // namespace foundation
