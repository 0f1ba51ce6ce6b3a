#pragma once

#include <cstdint>
#include <memory>

#include "app/ReachabilityWatcher.h"
#include "app/ZVExtension.h"

// Bus protocol of the reachability watcher.
class ZVNetworkDelegate : public virtual ZVObserver {
  public:
    static constexpr const char* kProtocolName = "ZVNetworkDelegate";
    virtual void networkChangedTo(std::uint64_t status, std::uint64_t oldStatus) {}
};

// The current kind of network connection. Statuses: 0 none, 1 Wi-Fi,
// 2 cellular; both start at 0 until the watcher's first notice.
class ZVNetworkTool {
  public:
    enum : std::uint64_t { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

    // Made on the first call, which starts listening.
    static ZVNetworkTool& sharedNetworkTool();

    explicit ZVNetworkTool(std::shared_ptr<ReachabilityWatcher> watcher);
    ~ZVNetworkTool();
    ZVNetworkTool(const ZVNetworkTool&) = delete;
    ZVNetworkTool& operator=(const ZVNetworkTool&) = delete;

    std::uint64_t networkStatus() const { return networkStatus_; }
    void setNetworkStatus(std::uint64_t status) { networkStatus_ = status; }
    std::uint64_t oldNetworkStatus() const { return oldNetworkStatus_; }
    void setOldNetworkStatus(std::uint64_t status) { oldNetworkStatus_ = status; }

    void startNetworkListener();
    // The watcher's change notice (main thread): updates the statuses and
    // queues a broadcast that reads them when each observer is called.
    void reachabilityChanged(const ReachabilityFlags& flags);

  private:
    std::shared_ptr<ReachabilityWatcher> watcher_;
    std::uint64_t networkStatus_ = NotReachable;
    std::uint64_t oldNetworkStatus_ = NotReachable;
    // Lets a queued broadcast notice that the tool is gone.
    std::shared_ptr<ZVNetworkTool*> self_;
};
