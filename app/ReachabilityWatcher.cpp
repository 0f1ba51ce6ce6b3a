/*
 * Decides reachability from the kernel's route tables and reports changes to a handler on the main
 * queue. readFlags looks for a default route in /proc/net and checks its interface in
 * /sys/class/net. evaluate compares the result with the last one under the mutex and posts only
 * differences. Readings are triggered by a netlink listener thread, or by a repeating timer when
 * the socket or wake pipe cannot be set up.
 */
#include "app/ReachabilityWatcher.h"

#include <fcntl.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/foundation/DispatchQueue.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned long kRouteUp = 0x0001;
constexpr unsigned long kRouteReject = 0x0200;
constexpr double kPollSeconds = 5.0;

struct DefaultRoute {
    std::string iface;
    unsigned long metric = 0;
};

bool interfaceUp(const fs::path& sysClassNet, const std::string& iface) {
    // The loopback interface never counts. A missing operstate file counts as down, while
    // "unknown" counts as up.
    if (iface.empty() || iface == "lo") return false;
    std::ifstream in(sysClassNet / iface / "operstate");
    std::string state;
    if (!(in >> state)) return false;
    return state == "up" || state == "unknown";
}

// Lowest-metric usable default route of /proc/net/route.
std::optional<DefaultRoute> ipv4Default(const fs::path& procNet, const fs::path& sysClassNet) {
    std::ifstream in(procNet / "route");
    std::string line;
    // /proc/net/route starts with a column header line, which is skipped; the IPv6 table has none.
    std::getline(in, line);  // header
    std::optional<DefaultRoute> best;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string iface, dest, gateway, flags, refcnt, use, metric, mask;
        if (!(row >> iface >> dest >> gateway >> flags >> refcnt >> use >> metric >> mask))
            continue;
        if (dest != "00000000" || mask != "00000000") continue;
        if (!(std::strtoul(flags.c_str(), nullptr, 16) & kRouteUp)) continue;
        if (!interfaceUp(sysClassNet, iface)) continue;
        DefaultRoute r{iface, std::strtoul(metric.c_str(), nullptr, 10)};
        // Strict less-than keeps the first of two routes with equal metric. Example: eth0 with
        // metric 100 and wlan0 with metric 600 give eth0.
        if (!best || r.metric < best->metric) best = r;
    }
    return best;
}

// Lowest-metric usable ::/0 route of /proc/net/ipv6_route.
std::optional<DefaultRoute> ipv6Default(const fs::path& procNet, const fs::path& sysClassNet) {
    std::ifstream in(procNet / "ipv6_route");
    std::string line;
    std::optional<DefaultRoute> best;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        std::string dest, prefix, src, srcPrefix, nextHop, metric, refcnt, use, flags, iface;
        if (!(row >> dest >> prefix >> src >> srcPrefix >> nextHop >> metric >> refcnt >> use >>
              flags >> iface))
            continue;
        // A default route has a destination of 32 hex zeros and prefix length "00". Unlike the
        // IPv4 table, the metric here is hexadecimal, and reject routes are skipped.
        if (dest != std::string(32, '0') || prefix != "00") continue;
        const unsigned long f = std::strtoul(flags.c_str(), nullptr, 16);
        if (!(f & kRouteUp) || (f & kRouteReject)) continue;
        if (!interfaceUp(sysClassNet, iface)) continue;
        DefaultRoute r{iface, std::strtoul(metric.c_str(), nullptr, 16)};
        if (!best || r.metric < best->metric) best = r;
    }
    return best;
}

int openNetlink() {
    int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0) return -1;
    sockaddr_nl addr{};
    addr.nl_family = AF_NETLINK;
    // Joins the link group and both route multicast groups, so interface and route changes wake
    // the listener.
    addr.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

ReachabilityFlags RouteReachabilityWatcher::readFlags(const fs::path& procNet,
                                                      const fs::path& sysClassNet) {
    auto route = ipv4Default(procNet, sysClassNet);
    // IPv6 is looked at only when IPv4 has no usable default route. Example: a default via "wlan0"
    // gives {true, true, false}, via "wwan0" {true, false, true}, and none gives all false.
    if (!route) route = ipv6Default(procNet, sysClassNet);
    if (!route) return {};
    const bool cellular = route->iface.starts_with("wwan");
    return {true, !cellular, cellular};
}

RouteReachabilityWatcher::RouteReachabilityWatcher(fs::path procNet, fs::path sysClassNet)
    : procNet_(std::move(procNet)), sysClassNet_(std::move(sysClassNet)) {}

RouteReachabilityWatcher::~RouteReachabilityWatcher() {
    stopNotifier();
}

void RouteReachabilityWatcher::startNotifier(ChangeHandler onChange) {
    // Stopping first lets a second start replace the previous thread or timer. Clearing haveLast_
    // makes the next reading report even when nothing changed.
    stopNotifier();
    {
        std::lock_guard guard(mutex_);
        onChange_ = std::move(onChange);
        haveLast_ = false;
    }
    // weak_from_this is empty unless the watcher is owned by a shared_ptr; if it is not, the
    // queued readings below do nothing.
    std::weak_ptr<RouteReachabilityWatcher> weak = weak_from_this();
    // The first reading, off the main thread.
    foundation::DispatchQueue::global().async([weak] {
        if (auto self = weak.lock()) self->evaluate();
    });
    const int netlinkFd = openNetlink();
    if (netlinkFd >= 0 && pipe2(wakePipe_, O_CLOEXEC) == 0) {
        // The thread captures this raw; the destructor's stopNotifier joins it before the members
        // go.
        thread_ = std::thread([this, netlinkFd] { listen(netlinkFd, wakePipe_[0]); });
        return;
    }
    if (netlinkFd >= 0) close(netlinkFd);
    pollTimer_ = foundation::Timer::scheduled(kPollSeconds, true, [weak](foundation::Timer&) {
        foundation::DispatchQueue::global().async([weak] {
            if (auto self = weak.lock()) self->evaluate();
        });
    });
}

void RouteReachabilityWatcher::stopNotifier() {
    {
        std::lock_guard guard(mutex_);
        onChange_ = nullptr;
    }
    if (pollTimer_) {
        pollTimer_->invalidate();
        pollTimer_.reset();
    }
    if (thread_.joinable()) {
        (void)!write(wakePipe_[1], "x", 1);
        thread_.join();
    }
    // This runs after the join, so the thread no longer reads wakePipe_[0].
    for (int& fd : wakePipe_) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

void RouteReachabilityWatcher::listen(int netlinkFd, int wakeFd) {
    char buffer[8192];
    for (;;) {
        pollfd fds[2] = {{netlinkFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) break;
        // Any route or link message: drain them all, then read the tables.
        while (recv(netlinkFd, buffer, sizeof buffer, 0) > 0) {
        }
        // Because the socket is non-blocking, the drain loop ends instead of waiting, and a burst
        // of messages costs a single reading.
        evaluate();
    }
    close(netlinkFd);
}

void RouteReachabilityWatcher::evaluate() {
    // The tables are read outside the lock; only the comparison and the handler copy are guarded.
    const ReachabilityFlags flags = readFlags(procNet_, sysClassNet_);
    ChangeHandler handler;
    {
        std::lock_guard guard(mutex_);
        if (!onChange_ || (haveLast_ && flags == last_)) return;
        haveLast_ = true;
        last_ = flags;
        handler = onChange_;
    }
    std::weak_ptr<RouteReachabilityWatcher> weak = weak_from_this();
    foundation::DispatchQueue::main().async([weak, handler, flags] {
        // A notice still queued when the notifier stopped is dropped.
        auto self = weak.lock();
        if (!self) return;
        {
            std::lock_guard guard(self->mutex_);
            if (!self->onChange_) return;
        }
        handler(flags);
    });
}
