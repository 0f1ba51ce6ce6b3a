#pragma once

#include <memory>
#include <mutex>
#include <vector>

// The cancel handle that uploads and downloads return.
class ZorResouceOperateCanceler {
  public:
    virtual ~ZorResouceOperateCanceler() = default;
    virtual void cancel() = 0;
};

// The handle of a batch: cancels each handle of the batch in order.
class ZorResouceUploadsCanceler : public ZorResouceOperateCanceler {
  public:
    using Cancelers = std::vector<std::shared_ptr<ZorResouceOperateCanceler>>;

    Cancelers cancelers() const {
        std::lock_guard lock(mutex_);
        return cancelers_;
    }
    void setCancelers(Cancelers cancelers) {
        std::lock_guard lock(mutex_);
        cancelers_ = std::move(cancelers);
    }
    void cancel() override {
        for (const auto& canceler : cancelers())
            if (canceler) canceler->cancel();
    }

  private:
    mutable std::mutex mutex_;
    Cancelers cancelers_;
};
