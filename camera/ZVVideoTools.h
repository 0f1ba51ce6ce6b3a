#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/av/ExportSession.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

// Operations on video files. Errors carry the sentence for the user and code -1.
class ZVVideoTools {
  public:
    using ThumbnailFinish = std::function<void(gfx::ImagePtr, std::optional<foundation::Error>)>;
    using SquareFinish =
        std::function<void(std::optional<std::string>, std::optional<foundation::Error>)>;

    // A square join under way; cancelling it stops the export, and a
    // cancelled join answers nothing. Any thread.
    class SquareJoin {
      public:
        void cancel();
        bool isCancelled() const;
        // The work is over: answered, or stopped by a cancel.
        bool isDone() const;

        // The join's own worker: false when it was cancelled before its
        // export started; finish marks the work over.
        bool start(const std::shared_ptr<av::ExportSession>& session,
                   std::function<void()> completion);
        void finish();

      private:
        mutable std::mutex mutex_;
        bool cancelled_ = false;
        bool done_ = false;
        std::shared_ptr<av::ExportSession> session_;
    };

    // Plays the files one after another in one square MPEG-4 video (medium
    // quality) whose side is the smallest side of the largest pictures:
    // each clip turned upright, its shorter side scaled to the square's,
    // anchored at the top left and moved down by yOffset render pixels.
    // Files without video are skipped; a clip without sound is silent for
    // its length. `outputPath` none: a new file in the local video cache.
    // Works on the global queue; answers once on the main queue with the
    // path, or "文件无视频轨" when no file has video, or "导出文件失败".
    static std::shared_ptr<SquareJoin> exportVideosToSquare(const std::vector<std::string>& paths,
                                                            int yOffset,
                                                            std::optional<std::string> outputPath,
                                                            SquareFinish onFinish);
    // An export session (medium quality, MPEG-4) of the file with the
    // "watermark" image in its top-right corner, scaled for a 480-point wide
    // picture; the caller sets the output path and starts it. None when the
    // file has no video (which callers take as a failed export).
    static std::shared_ptr<av::ExportSession> prepareForExport(const std::string& path);
    // Starts the session with a progress tick every 0.1 s on the main
    // thread; a tick that answers false (its screen is gone) stops them. The
    // outcome comes on the main thread, after the ticks have stopped, with
    // whether the export completed. Returns the ticks' timer.
    static std::shared_ptr<foundation::Timer> exportWithProgress(
        const std::shared_ptr<av::ExportSession>& session, std::function<bool()> tick,
        std::function<void(bool completed)> done);
    // "正在导出 N%" for a progress of 0 to 1.
    static std::string exportProgressText(double progress);
    // The upright frame of the video file at `seconds` (cut to the timescale
    // of the file's duration). Works on the global queue and calls back there.
    static void thumbnailImageForVideo(const std::string& path, double seconds,
                                       ThumbnailFinish onFinish);
    // The first video track's size as shown (its turn applied); zero when the file has none.
    // Reads the file's header: off the main thread for large files.
    static gfx::Size getVideoSize(const std::string& path);

    // The frame duration of the join for a clip's frame rate: 1 / whole
    // frames per second, 1/30 for a rate below 1.
    static av::MediaTime squareFrameDuration(float frameRate);
};
