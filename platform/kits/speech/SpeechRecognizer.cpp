/*
 * Holds the process-wide shared recogniser and the base class's state: text parameters and a weak
 * delegate under one mutex, and the delivery of session results to the main queue. Deliveries
 * carry the session's token and are dropped if it was cancelled by the time they run.
 */
#include "platform/kits/speech/SpeechRecognizer.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/kits/speech/PocketSphinxRecognizer.h"

namespace kits {

namespace {
std::mutex gSharedMutex;
std::shared_ptr<SpeechRecognizer> gShared;
}  // namespace

std::shared_ptr<SpeechRecognizer> SpeechRecognizer::sharedInstance() {
    std::lock_guard lock(gSharedMutex);
    // The engine is created lazily on first use, and again after a null instance is installed.
    if (!gShared) gShared = std::make_shared<PocketSphinxRecognizer>();
    return gShared;
}

void SpeechRecognizer::setSharedInstance(std::shared_ptr<SpeechRecognizer> recognizer) {
    std::lock_guard lock(gSharedMutex);
    gShared = std::move(recognizer);
}

bool SpeechRecognizer::setParameter(const std::string& key, const std::string& value) {
    if (key.empty()) return false;
    std::lock_guard lock(mutex_);
    // A non-empty value for "params" is stored as an ordinary key.
    if (key == speech_key::kParams && value.empty()) {
        parameters_.clear();
        return true;
    }
    parameters_[key] = value;
    return true;
}

std::string SpeechRecognizer::parameter(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = parameters_.find(key);
    return it == parameters_.end() ? std::string() : it->second;
}

void SpeechRecognizer::setDelegate(std::weak_ptr<SpeechRecognizerDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

std::map<std::string, std::string> SpeechRecognizer::parameters() const {
    std::lock_guard lock(mutex_);
    // A copy is returned, so a session reads a consistent snapshot without holding the lock.
    return parameters_;
}

void SpeechRecognizer::postResults(const std::shared_ptr<SessionToken>& token,
                                   SpeechResults results, bool isLast) const {
    post(token, [results = std::move(results), isLast](SpeechRecognizerDelegate& d) {
        d.onResults(results, isLast);
    });
}

void SpeechRecognizer::postEnd(const std::shared_ptr<SessionToken>& token,
                               foundation::Error error) const {
    post(token, [error = std::move(error)](SpeechRecognizerDelegate& d) { d.onError(error); });
}

void SpeechRecognizer::post(const std::shared_ptr<SessionToken>& token,
                            std::function<void(SpeechRecognizerDelegate&)> call) const {
    std::weak_ptr<SpeechRecognizerDelegate> delegate;
    {
        std::lock_guard lock(mutex_);
        // The delegate is copied under the lock and the lock released before posting.
        delegate = delegate_;
    }
    foundation::DispatchQueue::main().async([token, delegate, call = std::move(call)] {
        // cancelled is checked when the task runs on the main queue, so a cancel between posting
        // and running still drops it. A destroyed delegate drops it too.
        if (token->cancelled) return;
        if (auto d = delegate.lock()) call(*d);
    });
}

}  // namespace kits
