#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/av/MediaTime.h"
#include "platform/graphics/Image.h"

namespace av {

// Takes the frames of a pipeline source, on the source's processing queue.
// Frames are 32-bit pixels in the drawing surfaces' layout, never changed
// once handed out.
class PipelineTarget {
  public:
    virtual ~PipelineTarget() = default;
    virtual void newFrame(const std::shared_ptr<const gfx::PixelBuffer>& frame, MediaTime time) = 0;
    // The source let this target go: no frame follows.
    virtual void endProcessing() {}
};

// Hands each frame to its targets, in the order they were added. Targets are
// held strongly. Any thread.
class PipelineSource {
  public:
    virtual ~PipelineSource() = default;
    virtual void addTarget(std::shared_ptr<PipelineTarget> target);
    // Waits for a frame being handed out, then ends the target's processing.
    virtual void removeTarget(const std::shared_ptr<PipelineTarget>& target);
    virtual void removeAllTargets();
    virtual std::vector<std::shared_ptr<PipelineTarget>> targets() const;

  protected:
    void sendToTargets(const std::shared_ptr<const gfx::PixelBuffer>& frame, MediaTime time);

  private:
    mutable std::mutex mutex_;
    std::recursive_mutex sending_;  // held while a frame is handed out
    std::vector<std::shared_ptr<PipelineTarget>> targets_;
};

// Turns each frame into a new one and passes it on. Parameters may change
// while frames flow; a frame sees one consistent set. The work is split into
// row bands on the global queue.
class PipelineFilter : public PipelineSource, public PipelineTarget {
  public:
    void newFrame(const std::shared_ptr<const gfx::PixelBuffer>& frame, MediaTime time) override;
    // Passed on to the targets.
    void endProcessing() override;
    // The frame filtered; the same frame when the filter leaves it as it is.
    virtual std::shared_ptr<const gfx::PixelBuffer> filtered(
        const std::shared_ptr<const gfx::PixelBuffer>& frame) = 0;
};

// Filters chained into one: frames go to the initial filters, the terminal
// filter's frames to the group's targets.
class PipelineFilterGroup : public PipelineFilter {
  public:
    void addFilter(std::shared_ptr<PipelineFilter> filter);
    void setInitialFilters(std::vector<std::shared_ptr<PipelineFilter>> filters);
    void setTerminalFilter(std::shared_ptr<PipelineFilter> filter);
    std::vector<std::shared_ptr<PipelineFilter>> initialFilters() const;
    std::shared_ptr<PipelineFilter> terminalFilter() const;

    void newFrame(const std::shared_ptr<const gfx::PixelBuffer>& frame, MediaTime time) override;
    void endProcessing() override;
    // The chain, run here without passing on (no terminal filter: unchanged).
    std::shared_ptr<const gfx::PixelBuffer> filtered(
        const std::shared_ptr<const gfx::PixelBuffer>& frame) override;

    void addTarget(std::shared_ptr<PipelineTarget> target) override;
    void removeTarget(const std::shared_ptr<PipelineTarget>& target) override;
    void removeAllTargets() override;
    std::vector<std::shared_ptr<PipelineTarget>> targets() const override;

  private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<PipelineFilter>> filters_, initial_;
    std::shared_ptr<PipelineFilter> terminal_;
};

}  // namespace av
