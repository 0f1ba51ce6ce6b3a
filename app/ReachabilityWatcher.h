#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/foundation/RunLoop.h"

// The three answers of a reachability watcher.
struct ReachabilityFlags {
    bool reachable = false;
    bool viaWiFi = false;
    bool viaCellular = false;
    bool operator==(const ReachabilityFlags&) const = default;
};

// Watches whether the network can be reached and through what; reports each
// change on the main thread.
class ReachabilityWatcher {
  public:
    using ChangeHandler = std::function<void(const ReachabilityFlags&)>;

    virtual ~ReachabilityWatcher() = default;
    // Starts the notifier; the first notice follows soon after, on the main
    // queue. The handler is dropped by stopNotifier.
    virtual void startNotifier(ChangeHandler onChange) = 0;
    virtual void stopNotifier() = 0;
};

// The Linux watcher: the network is reachable when there is a default route
// on an interface that is up; through the cellular network for a "wwan*"
// interface, through Wi-Fi for any other (wireless or wired). Route and link
// changes arrive over a netlink socket on a thread of its own; without
// netlink the tables are read again every few seconds off the main thread.
class RouteReachabilityWatcher : public ReachabilityWatcher,
                                 public std::enable_shared_from_this<RouteReachabilityWatcher> {
  public:
    explicit RouteReachabilityWatcher(std::filesystem::path procNet = "/proc/net",
                                      std::filesystem::path sysClassNet = "/sys/class/net");
    ~RouteReachabilityWatcher() override;

    void startNotifier(ChangeHandler onChange) override;
    void stopNotifier() override;

    // The answers the route tables give now.
    static ReachabilityFlags readFlags(const std::filesystem::path& procNet,
                                       const std::filesystem::path& sysClassNet);

  private:
    void evaluate();
    void listen(int netlinkFd, int wakeFd);

    std::filesystem::path procNet_;
    std::filesystem::path sysClassNet_;
    std::mutex mutex_;
    ChangeHandler onChange_;
    bool haveLast_ = false;
    ReachabilityFlags last_;
    std::thread thread_;
    int wakePipe_[2] = {-1, -1};
    std::shared_ptr<foundation::Timer> pollTimer_;
};
