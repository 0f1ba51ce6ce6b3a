#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"

namespace av::detail {

// One progressive download of an http(s) item into an unnamed temporary
// file. While it lives, every reader that opens the same URL (the item's
// asset, its sound, its pictures) reads these bytes instead of opening a
// connection of its own, waiting where they have not arrived yet.
class Download : public std::enable_shared_from_this<Download> {
  public:
    // Runs on the download's thread after each arrival and once at the end
    // (success or failure); quick, it should only hand the news on.
    using Progress = std::function<void()>;

    static std::shared_ptr<Download> start(const std::string& url, Progress progress);
    // The live download of that URL; none when none runs.
    static std::shared_ptr<Download> find(const std::string& url);
    ~Download();

    const std::string& url() const { return url_; }
    std::int64_t received() const;
    // The reply's length; -1 until known or when the server does not say.
    std::int64_t total() const;
    bool finished() const;
    std::optional<foundation::Error> error() const;
    // Stops the transfer; readers waiting get an error.
    void cancel();

    // Up to size bytes at pos, waiting until some are there. 0 at the end,
    // -1 on failure or once `interrupt` becomes true, kStarved where the
    // bytes are missing and the thread is impatient.
    static constexpr long kStarved = -2;
    long read(std::int64_t pos, std::uint8_t* buf, long size,
              const std::atomic<bool>* interrupt) const;

    // While one lives, reads of any download on this thread never wait for
    // bytes that have not arrived (drawing on the main thread).
    class Impatience {
      public:
        Impatience();
        ~Impatience();
        Impatience(const Impatience&) = delete;
        Impatience& operator=(const Impatience&) = delete;
    };
    // Whether an impatient read on this thread missed bytes; clears it.
    static bool takeStarved();

  private:
    struct State;
    explicit Download(std::string url);
    static void run(std::shared_ptr<State> state, std::string url, Progress progress);

    std::string url_;
    std::shared_ptr<State> state_;
};

}  // namespace av::detail
