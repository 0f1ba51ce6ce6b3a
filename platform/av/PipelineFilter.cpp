/*
 * Moves frames through a graph. A source hands each frame to a copy of its target list while
 * holding sending_; a filter runs filtered and passes the result on as a source; a group routes
 * incoming frames to its initial filters and its target list to the terminal filter. Removing
 * targets takes sending_ first, so it waits for any frame being handed out, and endProcessing is
 * called only after all locks are released.
 */
#include "platform/av/PipelineFilter.h"

#include <algorithm>

namespace av {

void PipelineSource::addTarget(std::shared_ptr<PipelineTarget> target) {
    // Null and already-present targets are ignored, so a target gets each frame once.
    if (!target) return;
    std::lock_guard lock(mutex_);
    if (std::find(targets_.begin(), targets_.end(), target) == targets_.end())
        targets_.push_back(std::move(target));
}

void PipelineSource::removeTarget(const std::shared_ptr<PipelineTarget>& target) {
    bool found = false;
    {
        // Same lock order as sendToTargets (sending_, then mutex_); sending_ is recursive, so a
        // target may remove itself from within newFrame on the same thread.
        std::lock_guard sending(sending_);
        std::lock_guard lock(mutex_);
        const auto it = std::find(targets_.begin(), targets_.end(), target);
        if (it != targets_.end()) targets_.erase(it), found = true;
    }
    // Called outside both locks, and only when the target was actually present.
    if (found) target->endProcessing();
}

void PipelineSource::removeAllTargets() {
    std::vector<std::shared_ptr<PipelineTarget>> gone;
    {
        std::lock_guard sending(sending_);
        std::lock_guard lock(mutex_);
        gone.swap(targets_);
    }
    for (auto& t : gone) t->endProcessing();
}

std::vector<std::shared_ptr<PipelineTarget>> PipelineSource::targets() const {
    std::lock_guard lock(mutex_);
    return targets_;
}

void PipelineSource::sendToTargets(const std::shared_ptr<const gfx::PixelBuffer>& frame,
                                   MediaTime time) {
    std::lock_guard sending(sending_);
    // Iterates a copy, so targets added or removed during delivery do not disturb the loop.
    for (auto& t : targets()) t->newFrame(frame, time);
}

void PipelineFilter::newFrame(const std::shared_ptr<const gfx::PixelBuffer>& frame,
                              MediaTime time) {
    // A null frame stops here: it is neither filtered nor passed on.
    if (!frame) return;
    sendToTargets(filtered(frame), time);
}

void PipelineFilter::endProcessing() {
    // The targets are kept; they are only told that no frame follows.
    for (auto& t : targets()) t->endProcessing();
}

void PipelineFilterGroup::addFilter(std::shared_ptr<PipelineFilter> filter) {
    std::lock_guard lock(mutex_);
    filters_.push_back(std::move(filter));
}

void PipelineFilterGroup::setInitialFilters(std::vector<std::shared_ptr<PipelineFilter>> filters) {
    std::lock_guard lock(mutex_);
    initial_ = std::move(filters);
}

void PipelineFilterGroup::setTerminalFilter(std::shared_ptr<PipelineFilter> filter) {
    std::lock_guard lock(mutex_);
    terminal_ = std::move(filter);
}

std::vector<std::shared_ptr<PipelineFilter>> PipelineFilterGroup::initialFilters() const {
    std::lock_guard lock(mutex_);
    return initial_;
}

std::shared_ptr<PipelineFilter> PipelineFilterGroup::terminalFilter() const {
    std::lock_guard lock(mutex_);
    return terminal_;
}

void PipelineFilterGroup::newFrame(const std::shared_ptr<const gfx::PixelBuffer>& frame,
                                   MediaTime time) {
    // The group's own filtered is not used here: each initial filter passes frames on through its
    // own targets, down to the terminal filter's targets.
    for (auto& f : initialFilters()) f->newFrame(frame, time);
}

void PipelineFilterGroup::endProcessing() {
    for (auto& f : initialFilters()) f->endProcessing();
}

std::shared_ptr<const gfx::PixelBuffer> PipelineFilterGroup::filtered(
    const std::shared_ptr<const gfx::PixelBuffer>& frame) {
    std::vector<std::shared_ptr<PipelineFilter>> members;
    std::shared_ptr<PipelineFilter> step, terminal;
    {
        std::lock_guard lock(mutex_);
        members = filters_;
        if (!initial_.empty()) step = initial_.front();
        terminal = terminal_;
    }
    auto out = frame;
    // Along the chain from the first initial filter to the terminal one.
    for (size_t hops = 0; step && hops <= members.size(); ++hops) {
        out = step->filtered(out);
        if (step == terminal) break;
        std::shared_ptr<PipelineFilter> next;
        // The next step is the first target of this step that is a filter added with addFilter;
        // the walk ends where there is none.
        for (const auto& t : step->targets()) {
            auto f = std::dynamic_pointer_cast<PipelineFilter>(t);
            if (f && std::find(members.begin(), members.end(), f) != members.end()) {
                next = f;
                break;
            }
        }
        step = next;
    }
    return out;
}

void PipelineFilterGroup::addTarget(std::shared_ptr<PipelineTarget> target) {
    // With no terminal filter set, the target is dropped.
    if (auto t = terminalFilter()) t->addTarget(std::move(target));
}

void PipelineFilterGroup::removeTarget(const std::shared_ptr<PipelineTarget>& target) {
    if (auto t = terminalFilter()) t->removeTarget(target);
}

void PipelineFilterGroup::removeAllTargets() {
    if (auto t = terminalFilter()) t->removeAllTargets();
}

std::vector<std::shared_ptr<PipelineTarget>> PipelineFilterGroup::targets() const {
    auto t = terminalFilter();
    return t ? t->targets() : std::vector<std::shared_ptr<PipelineTarget>>{};
}

}  // namespace av
