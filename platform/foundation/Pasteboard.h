#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace foundation {

// The in-process general pasteboard: one item, a text or an image's encoded
// bytes; setting one replaces the other. Safe from any thread.
class Pasteboard {
  public:
    static Pasteboard& general();

    void setString(std::string text);
    std::optional<std::string> string() const;
    void setImage(std::vector<std::uint8_t> encodedImage);
    std::optional<std::vector<std::uint8_t>> image() const;
    void clear();
    // Grows with every change.
    long changeCount() const;

  private:
    mutable std::mutex mutex_;
    std::optional<std::string> string_;
    std::optional<std::vector<std::uint8_t>> image_;
    long changeCount_ = 0;
};

}  // namespace foundation
