/*
 * Keeps the process-wide payment queue behind a function-local mutex and creates a SandboxStore
 * lazily. Product requests run against whichever queue is installed when start() is called.
 */
#include "platform/kits/store/StoreKit.h"

#include <mutex>
#include <utility>

#include "platform/kits/store/SandboxStore.h"

namespace kits {

namespace {

std::mutex& queueMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<PaymentQueue>& installedQueue() {
    static std::shared_ptr<PaymentQueue> queue;
    return queue;
}

}  // namespace

PaymentQueue& PaymentQueue::defaultQueue() {
    std::lock_guard lock(queueMutex());
    auto& queue = installedQueue();
    // Creates the sandbox store on first use, or again after an empty queue was installed.
    if (!queue) queue = std::make_shared<SandboxStore>();
    return *queue;
}

void PaymentQueue::setDefaultQueue(std::shared_ptr<PaymentQueue> queue) {
    std::shared_ptr<PaymentQueue> old;
    {
        std::lock_guard lock(queueMutex());
        // The previous queue moves into old so that, if this was its last owner, its destructor
        // runs after the mutex is released.
        old = std::exchange(installedQueue(), std::move(queue));
    }
}

ProductsRequest::ProductsRequest(std::set<std::string> productIdentifiers)
    : identifiers_(std::move(productIdentifiers)) {}

void ProductsRequest::start() {
    // Both callbacks capture self, keeping the request alive until the answer arrives; a cancelled
    // request or an expired delegate hears nothing.
    auto self = shared_from_this();
    PaymentQueue::defaultQueue().requestProducts(
        identifiers_,
        [self](ProductsResponse response) {
            if (self->cancelled_) return;
            if (auto d = self->delegate_.lock())
                d->productsRequestDidReceiveResponse(*self, response);
        },
        [self](foundation::Error error) {
            if (self->cancelled_) return;
            if (auto d = self->delegate_.lock()) d->requestDidFailWithError(*self, error);
        });
}

void ProductsRequest::cancel() {
    cancelled_ = true;
}

}  // namespace kits
