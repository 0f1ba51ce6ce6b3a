/*
 * Tracks the connection kind from a reachability watcher and tells bus observers of each change.
 * The watcher's callback and each queued broadcast reach the tool only through weak copies of
 * self_, so once the tool is destroyed they do nothing; the destructor also stops the watcher.
 */
#include "app/ZVNetworkTool.h"

#include "app/ZVExtensionCenter.h"
#include "platform/foundation/DispatchQueue.h"

ZVNetworkTool& ZVNetworkTool::sharedNetworkTool() {
    // Made on the heap and never deleted, so the shared tool and its listener last for the whole
    // process.
    static ZVNetworkTool* tool = [] {
        auto* t = new ZVNetworkTool(std::make_shared<RouteReachabilityWatcher>());
        t->startNetworkListener();
        return t;
    }();
    return *tool;
}

ZVNetworkTool::ZVNetworkTool(std::shared_ptr<ReachabilityWatcher> watcher)
    : watcher_(std::move(watcher)), self_(std::make_shared<ZVNetworkTool*>(this)) {}

ZVNetworkTool::~ZVNetworkTool() {
    if (watcher_) watcher_->stopNotifier();
}

void ZVNetworkTool::startNetworkListener() {
    if (!watcher_) return;
    std::weak_ptr<ZVNetworkTool*> weak = self_;
    watcher_->startNotifier([weak](const ReachabilityFlags& flags) {
        if (auto self = weak.lock()) (*self)->reachabilityChanged(flags);
    });
}

void ZVNetworkTool::reachabilityChanged(const ReachabilityFlags& flags) {
    oldNetworkStatus_ = networkStatus_;
    if (flags.reachable) {
        if (flags.viaWiFi) networkStatus_ = ReachableViaWiFi;
        // Cellular is checked last and wins when both flags are set; reachable with neither flag
        // leaves the previous status.
        if (flags.viaCellular) networkStatus_ = ReachableViaWWAN;
    } else {
        networkStatus_ = NotReachable;
    }
    std::weak_ptr<ZVNetworkTool*> weak = self_;
    foundation::DispatchQueue::main().async([weak] {
        auto self = weak.lock();
        if (!self) return;
        ZVNetworkTool* tool = *self;
        zvbus::broadcast<ZVNetworkDelegate>([tool](ZVNetworkDelegate& d) {
            d.networkChangedTo(tool->networkStatus(), tool->oldNetworkStatus());
        });
    });
}
