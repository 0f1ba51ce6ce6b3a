#include "platform/foundation/DispatchQueue.h"

#include <future>

namespace foundation {

namespace {
thread_local const DispatchQueue* tCurrentQueue = nullptr;
constexpr std::size_t kMaxConcurrentWorkers = 64;
}  // namespace

DispatchQueue& DispatchQueue::main() {
    static DispatchQueue* q = new DispatchQueue("com.apple.main-thread", Kind::Main);
    return *q;
}

DispatchQueue& DispatchQueue::global() {
    // Leaked on purpose: blocked workers must not be joined during static destruction.
    static DispatchQueue* q = new DispatchQueue("com.zorvel.global", Kind::Concurrent);
    return *q;
}

DispatchQueue::DispatchQueue(std::string label) : DispatchQueue(std::move(label), Kind::Serial) {}

DispatchQueue::DispatchQueue(std::string label, Kind kind)
    : label_(std::move(label)), kind_(kind) {}

DispatchQueue::~DispatchQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    cv_.notify_all();
    for (auto& t : workers_) {
        if (t.get_id() == std::this_thread::get_id())
            t.detach();
        else if (t.joinable())
            t.join();
    }
}

void DispatchQueue::spawnWorkerLocked() {
    workers_.emplace_back([this] { workerLoop(); });
}

void DispatchQueue::async(Task task) {
    if (kind_ == Kind::Main) {
        RunLoop::main().post(std::move(task));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        if (kind_ == Kind::Serial) {
            if (workers_.empty()) spawnWorkerLocked();
        } else if (idle_ < tasks_.size() && workers_.size() < kMaxConcurrentWorkers) {
            spawnWorkerLocked();
        }
    }
    cv_.notify_one();
}

void DispatchQueue::sync(const Task& task) {
    if (kind_ == Kind::Main ? RunLoop::main().isCurrentThread() : isCurrent()) {
        task();
        return;
    }
    std::promise<void> done;
    auto fut = done.get_future();
    async([&] {
        task();
        done.set_value();
    });
    fut.wait();
}

bool DispatchQueue::isCurrent() const {
    if (kind_ == Kind::Main) return RunLoop::main().isCurrentThread();
    return tCurrentQueue == this;
}

void DispatchQueue::workerLoop() {
    tCurrentQueue = this;
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        cv_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        --idle_;
        if (tasks_.empty()) {
            if (stopping_) return;
            continue;
        }
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        ++running_;
        lock.unlock();
        task();
        task = nullptr;
        lock.lock();
        --running_;
        if (tasks_.empty() && running_ == 0) idleCv_.notify_all();
    }
}

void DispatchQueue::drain() {
    if (kind_ == Kind::Main) {
        RunLoop::main().runUntilIdle();
        return;
    }
    std::unique_lock lock(mutex_);
    idleCv_.wait(lock, [this] { return tasks_.empty() && running_ == 0; });
}

std::shared_ptr<DispatchWorkItem> dispatchAfter(double seconds, DispatchQueue& queue,
                                                std::function<void()> task) {
    auto item = std::make_shared<DispatchWorkItem>();
    DispatchQueue* q = &queue;
    RunLoop::main().scheduleAfter(seconds, [item, q, task = std::move(task)]() mutable {
        if (item->isCancelled()) return;
        if (q->kind() == DispatchQueue::Kind::Main) {
            task();
        } else {
            q->async([item, task = std::move(task)] {
                if (!item->isCancelled()) task();
            });
        }
    });
    return item;
}

}  // namespace foundation
