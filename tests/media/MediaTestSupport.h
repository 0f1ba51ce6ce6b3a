#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/FileManager.h"
#include "tests/support/ApiServerTest.h"

namespace mediatest {

// What callbacks reported, from whichever thread they ran on.
class Outcome {
  public:
    void succeed(std::string value = {}) {
        std::lock_guard lock(mutex_);
        ++calls_;
        values_.push_back(std::move(value));
    }
    void fail(const foundation::Error& error) {
        std::lock_guard lock(mutex_);
        ++calls_;
        errors_.push_back(error);
    }
    int calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    bool done() const { return calls() > 0; }
    std::vector<std::string> values() const {
        std::lock_guard lock(mutex_);
        return values_;
    }
    std::vector<foundation::Error> errors() const {
        std::lock_guard lock(mutex_);
        return errors_;
    }
    std::optional<foundation::Error> error() const {
        std::lock_guard lock(mutex_);
        if (errors_.empty()) return std::nullopt;
        return errors_.front();
    }

  private:
    mutable std::mutex mutex_;
    int calls_ = 0;
    std::vector<std::string> values_;
    std::vector<foundation::Error> errors_;
};

// A fresh home with the fixture server as the storage and the media cache
// empty.
class MediaTest : public zvtest::ApiServerTest {
  protected:
    std::string writeFile(const std::string& name, const std::string& bytes) {
        const auto path = home.path() / name;
        foundation::FileManager::writeAtomically(path, bytes);
        return path.string();
    }
    bool waitFor(const std::function<bool()>& pred) { return time.waitFor(pred); }
};

}  // namespace mediatest
