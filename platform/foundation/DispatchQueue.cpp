#include "platform/foundation/DispatchQueue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/DispatchQueueTesting.h"

namespace foundation {

namespace {
// Tasks queued or running on every queue but the main one.
struct OutstandingWork {
    std::mutex mutex;
    std::condition_variable none;
    std::size_t count = 0;

    void added() {
        std::lock_guard lock(mutex);
        ++count;
    }
    void done() {
        std::lock_guard lock(mutex);
        if (--count == 0) none.notify_all();
    }
};

OutstandingWork& outstandingWork() {
    static auto* work = new OutstandingWork();  // never destroyed: workers may outlive main
    return *work;
}
}  // namespace

struct DispatchQueue::State : std::enable_shared_from_this<State> {
    explicit State(Kind k) : kind(k) {}

    void enqueue(Task task);
    void spawnWorkerLocked();
    void workerLoop();
    void setHeld(bool on);

    const Kind kind;
    std::mutex mutex;
    std::condition_variable cv;
    std::condition_variable idleCv;
    std::deque<Task> tasks;
    std::vector<std::thread> workers;  // joined by the owner's destructor
    std::size_t live = 0;              // workers not yet returned
    std::size_t idle = 0;
    std::size_t running = 0;
    bool stopping = false;  // the owner is gone
    bool held = false;      // tests: new tasks wait in heldTasks
    std::deque<Task> heldTasks;
};

namespace {
thread_local const void* tCurrentState = nullptr;
constexpr std::size_t kMaxConcurrentWorkers = 64;
}  // namespace

void DispatchQueue::State::spawnWorkerLocked() {
    ++live;
    std::thread worker([self = shared_from_this()] { self->workerLoop(); });
    // After the owner is gone nobody joins: the worker ends once the queue is empty.
    if (stopping)
        worker.detach();
    else
        workers.push_back(std::move(worker));
}

void DispatchQueue::State::enqueue(Task task) {
    outstandingWork().added();
    // Notified under the lock: once it is released, the task may already have
    // destroyed the queue's owner and its worker this state.
    std::lock_guard lock(mutex);
    if (held) {
        heldTasks.push_back(std::move(task));
        return;
    }
    tasks.push_back(std::move(task));
    if (kind == Kind::Serial) {
        if (live == 0) spawnWorkerLocked();
    } else if (idle < tasks.size() && workers.size() < kMaxConcurrentWorkers) {
        spawnWorkerLocked();
    }
    cv.notify_one();
}

void DispatchQueue::State::workerLoop() {
    tCurrentState = this;
    std::unique_lock lock(mutex);
    for (;;) {
        ++idle;
        cv.wait(lock, [this] { return stopping || !tasks.empty(); });
        --idle;
        if (tasks.empty()) {
            // Checked under the same lock as enqueue's look at `live`.
            --live;
            idleCv.notify_all();
            return;
        }
        Task task = std::move(tasks.front());
        tasks.pop_front();
        ++running;
        lock.unlock();
        task();
        task = nullptr;  // its captures' destructors are part of the work
        outstandingWork().done();
        lock.lock();
        --running;
        if (tasks.empty() && running == 0) idleCv.notify_all();
    }
}

void DispatchQueue::State::setHeld(bool on) {
    std::lock_guard lock(mutex);
    held = on;
    if (on) return;
    while (!heldTasks.empty()) {
        tasks.push_back(std::move(heldTasks.front()));
        heldTasks.pop_front();
        if (idle < tasks.size() && workers.size() < kMaxConcurrentWorkers) spawnWorkerLocked();
    }
    cv.notify_all();
}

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
    : label_(std::move(label)), kind_(kind), state_(std::make_shared<State>(kind)) {}

DispatchQueue::~DispatchQueue() {
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        workers.swap(state_->workers);
    }
    state_->cv.notify_all();
    for (auto& t : workers) {
        if (t.get_id() == std::this_thread::get_id())
            t.detach();  // our own task destroys us: the worker keeps the state
        else if (t.joinable())
            t.join();
    }
}

void DispatchQueue::async(Task task) {
    if (kind_ == Kind::Main) {
        RunLoop::main().post(std::move(task));
        return;
    }
    state_->enqueue(std::move(task));
}

void DispatchQueue::sync(const Task& task) {
    if (kind_ == Kind::Main ? RunLoop::main().isCurrentThread() : isCurrent()) {
        task();
        return;
    }
    // The caller's frame holds the handshake: the task always runs before
    // sync returns. Notified under the lock, so the waiter cannot return and
    // take the condition variable with it while the notify is under way.
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    async([&] {
        task();
        std::lock_guard lock(mutex);
        done = true;
        cv.notify_one();
    });
    std::unique_lock lock(mutex);
    cv.wait(lock, [&] { return done; });
}

bool DispatchQueue::isCurrent() const {
    if (kind_ == Kind::Main) return RunLoop::main().isCurrentThread();
    return tCurrentState == state_.get();
}

void DispatchQueue::drain() {
    if (kind_ == Kind::Main) {
        RunLoop::main().runUntilIdle();
        return;
    }
    std::unique_lock lock(state_->mutex);
    state_->idleCv.wait(lock, [this] { return state_->tasks.empty() && state_->running == 0; });
}

std::shared_ptr<DispatchWorkItem> dispatchAfter(double seconds, DispatchQueue& queue,
                                                std::function<void()> task) {
    auto item = std::make_shared<DispatchWorkItem>();
    const bool onMain = queue.kind() == DispatchQueue::Kind::Main;
    std::shared_ptr<DispatchQueue::State> state = onMain ? nullptr : queue.state_;
    RunLoop::main().scheduleAfter(seconds, [item, state, task = std::move(task)]() mutable {
        if (item->isCancelled()) return;
        if (!state) {
            task();
            return;
        }
        state->enqueue([item, task = std::move(task)] {
            if (!item->isCancelled()) task();
        });
    });
    return item;
}

namespace testing {
bool waitForOutstandingWork(double timeoutSeconds) {
    auto& work = outstandingWork();
    std::unique_lock lock(work.mutex);
    return work.none.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                              [&] { return work.count == 0; });
}

GlobalQueueHold::GlobalQueueHold() {
    DispatchQueue::global().state_->setHeld(true);
}

GlobalQueueHold::~GlobalQueueHold() {
    release();
}

void GlobalQueueHold::release() {
    if (std::exchange(released_, true)) return;
    DispatchQueue::global().state_->setHeld(false);
}
}  // namespace testing

}  // namespace foundation
