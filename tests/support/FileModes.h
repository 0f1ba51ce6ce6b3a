#pragma once

#include <filesystem>

namespace zvtest {

// Whether only the owner may read and write the file (mode 0600).
inline bool isOwnerOnly(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto perms = fs::status(file, ec).permissions() & fs::perms::all;
    return !ec && perms == (fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace zvtest
