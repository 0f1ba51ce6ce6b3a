/*
 * Video-file operations: joining clips into one square MPEG-4 off the main thread, preparing a
 * watermarked export, running an export with a repeating progress timer, and reading thumbnails
 * and sizes. A square join goes from exportVideosToSquare onto the global queue and into
 * joinToSquare. That builds a composition with one video track per clip and a layer instruction
 * that hides each clip after its end, then starts an export session whose completion answers on
 * the main queue. A shared SquareJoin carries the cancel flag and the running session between the
 * caller and that worker under its mutex, so a cancel at any stage stops the work and suppresses
 * the answer.
 */
#include "camera/ZVVideoTools.h"

#include <algorithm>
#include <cstdio>

#include "app/ZVDirectoryManager.h"
#include "camera/ZVRemixItem.h"
#include "platform/av/Composition.h"
#include "platform/av/ImageGenerator.h"
#include "platform/av/VideoComposition.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/VideoCompositionLayerTool.h"

namespace {

constexpr const char* kNoVideoTrack = "文件无视频轨";
constexpr const char* kExportFailed = "导出文件失败";
// Seconds between progress ticks; the timer repeats until a tick answers false or the export ends.
constexpr double kExportProgressInterval = 0.1;

// A file that opened and has video; the track was looked up from `asset`, which is kept alongside
// it.
struct SquareSource {
    std::shared_ptr<av::Asset> asset;
    const av::AssetTrack* video;
};

// An empty callback sends nothing, so callers may pass none.
void answerOnMain(ZVVideoTools::SquareFinish onFinish, std::optional<std::string> path,
                  std::optional<foundation::Error> error) {
    if (!onFinish) return;
    foundation::DispatchQueue::main().async([onFinish = std::move(onFinish), path = std::move(path),
                                             error = std::move(error)] { onFinish(path, error); });
}

// Turned upright, scaled by s, then moved down by yOffset: p → s·T(p) + (0, yOffset).
gfx::AffineTransform squareTransform(const gfx::AffineTransform& preferred, double s,
                                     double yOffset) {
    // Every entry, translation included, is multiplied by s, and only ty gets the offset, so the
    // offset is in render pixels and not scaled. Example: identity, s = 0.5, yOffset = 40 gives
    // (0.5, 0, 0, 0.5, 0, 40).
    return {s * preferred.a, s * preferred.b,  s * preferred.c,
            s * preferred.d, s * preferred.tx, s * preferred.ty + yOffset};
}

void joinToSquare(const std::vector<std::string>& paths, int yOffset,
                  std::optional<std::string> outputPath, ZVVideoTools::SquareFinish onFinish,
                  const std::shared_ptr<ZVVideoTools::SquareJoin>& join) {
    std::vector<SquareSource> sources;
    double widest = 0, tallest = 0;
    // Files that fail to open or lack video are dropped here, so later loops see only usable
    // clips; widest and tallest may come from different files.
    for (const auto& path : paths) {
        auto asset = av::Asset::open(path);
        const av::AssetTrack* video = asset ? asset->firstTrack(av::MediaType::Video) : nullptr;
        if (!video) continue;
        widest = std::max(widest, video->naturalSize.width);
        tallest = std::max(tallest, video->naturalSize.height);
        sources.push_back({std::move(asset), video});
    }
    // Every path that answers or gives up also calls finish, so isDone turns true.
    if (sources.empty()) {
        answerOnMain(std::move(onFinish), std::nullopt, foundation::Error(kNoVideoTrack, -1));
        join->finish();
        return;
    }

    // Clips of 1920×1080 and 720×1280 give widest 1920 and tallest 1280, so side 1280.
    const double side = std::min(widest, tallest);
    auto composition = av::MutableComposition::composition();
    av::MediaTime cursor = av::MediaTime::zero();
    // Only the last clip's nominal rate survives the loop and sets the frame duration.
    float frameRate = 0;
    std::vector<std::shared_ptr<av::VideoCompositionLayerInstruction>> layers;
    for (const auto& source : sources) {
        const av::Asset& asset = *source.asset;
        const auto whole = av::TimeRange::make(av::MediaTime::zero(), asset.duration());
        // Each clip gets fresh tracks at the cursor; a clip without audio adds no audio track,
        // leaving silence for its span.
        if (const av::AssetTrack* audio = asset.firstTrack(av::MediaType::Audio))
            composition->addMutableTrack(av::MediaType::Audio)
                ->insertTimeRange(whole, asset, *audio, cursor);
        auto track = composition->addMutableTrack(av::MediaType::Video);
        track->insertTimeRange(whole, asset, *source.video, cursor);
        frameRate = track->nominalFrameRate();

        const gfx::Size natural = source.video->naturalSize;
        const double shorter = std::min(natural.width, natural.height);
        auto layer = av::VideoCompositionLayerInstruction::make(track->trackId());
        // The scale makes the clip's shorter side equal the square's side: a 720×1280 clip into
        // side 1280 gets 1280/720 ≈ 1.78; a zero-sized track keeps 1 instead of dividing by zero.
        layer->setTransform(squareTransform(source.video->preferredTransform,
                                            shorter > 0 ? side / shorter : 1, yOffset),
                            av::MediaTime::zero());
        // Advancing by each full duration places clips back to back; the final cursor is the total
        // length the instruction spans.
        cursor = cursor + asset.duration();
        // From its end on, the next clip (on its own track) shows.
        layer->setOpacity(0, cursor);
        layers.push_back(std::move(layer));
    }

    // Without a given path, a new cache file is named here, and a completed export reports this
    // same path.
    const std::string output =
        outputPath ? *outputPath
                   : ZVDirectoryManager::sharedDirectoryManager().videoCacheNewFile(false, "mp4");
    av::VideoCompositionInstruction instruction;
    instruction.timeRange = av::TimeRange::make(av::MediaTime::zero(), cursor);
    instruction.layerInstructions = std::move(layers);
    auto videoComposition = av::VideoComposition::make();
    videoComposition->setInstructions({instruction});
    videoComposition->setFrameDuration(ZVVideoTools::squareFrameDuration(frameRate));
    videoComposition->setRenderSize({side, side});

    // Creation can fail; that answers the generic export failure.
    auto session = av::ExportSession::create(composition, av::kExportPresetMediumQuality);
    if (!session) {
        answerOnMain(std::move(onFinish), std::nullopt, foundation::Error(kExportFailed, -1));
        join->finish();
        return;
    }
    session->setVideoComposition(videoComposition);
    session->setOutputPath(output);
    session->setOutputFileType(av::ExportFileType::Mpeg4);
    session->setShouldOptimizeForNetworkUse(true);
    // Held weakly by the completion: a session already gone reads as cancelled and gets no answer.
    std::weak_ptr<av::ExportSession> weakSession = session;
    const bool started =
        join->start(session, [weakSession, output, join, onFinish = std::move(onFinish)]() mutable {
            const auto session = weakSession.lock();
            switch (session ? session->status() : av::ExportSession::Status::Cancelled) {
                case av::ExportSession::Status::Completed:
                    answerOnMain(std::move(onFinish), output, std::nullopt);
                    break;
                case av::ExportSession::Status::Failed:
                    answerOnMain(std::move(onFinish), std::nullopt,
                                 foundation::Error(kExportFailed, -1));
                    break;
                default:
                    break;  // cancelled: no answer
            }
            join->finish();
        });
    // A cancel that came first means the export never runs and its completion, which would call
    // finish, never fires, so finish is called here.
    if (!started) join->finish();
}

}  // namespace

// The flag is set and the session copied under the lock, but cancelExport runs after the lock is
// released, so the mutex is not held while calling into the session.
void ZVVideoTools::SquareJoin::cancel() {
    std::shared_ptr<av::ExportSession> session;
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        session = session_;
    }
    if (session) session->cancelExport();
}

bool ZVVideoTools::SquareJoin::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

bool ZVVideoTools::SquareJoin::isDone() const {
    std::lock_guard lock(mutex_);
    return done_;
}

void ZVVideoTools::SquareJoin::finish() {
    std::lock_guard lock(mutex_);
    done_ = true;
}

// Checking the flag and storing the session under one lock means a cancel is either seen here or
// finds the session to stop.
bool ZVVideoTools::SquareJoin::start(const std::shared_ptr<av::ExportSession>& session,
                                     std::function<void()> completion) {
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return false;
        session_ = session;
    }
    session->exportAsynchronously(std::move(completion));
    return true;
}

av::MediaTime ZVVideoTools::squareFrameDuration(float frameRate) {
    // The rate is truncated: 29.97 gives 1/29, and 0 or 0.5 fall back to 1/30.
    const int whole = static_cast<int>(frameRate);
    return av::MediaTime::make(1, whole >= 1 ? whole : 30);
}

std::shared_ptr<ZVVideoTools::SquareJoin> ZVVideoTools::exportVideosToSquare(
    const std::vector<std::string>& paths, int yOffset, std::optional<std::string> outputPath,
    SquareFinish onFinish) {
    auto join = std::make_shared<SquareJoin>();
    foundation::DispatchQueue::global().async([paths, yOffset, outputPath = std::move(outputPath),
                                               onFinish = std::move(onFinish), join]() mutable {
        // A join cancelled before the worker runs does no work but is still marked finished.
        if (!join->isCancelled())
            joinToSquare(paths, yOffset, std::move(outputPath), std::move(onFinish), join);
        else
            join->finish();
    });
    return join;
}

std::shared_ptr<foundation::Timer> ZVVideoTools::exportWithProgress(
    const std::shared_ptr<av::ExportSession>& session, std::function<bool()> tick,
    std::function<void(bool completed)> done) {
    auto timer = foundation::Timer::scheduled(
        kExportProgressInterval, true, [tick = std::move(tick)](foundation::Timer& timer) {
            if (!tick()) timer.invalidate();
        });
    // Any status other than Completed, cancelled included, reaches done as false, after the timer
    // is invalidated so no tick follows the outcome.
    session->exportAsynchronously([session, timer, done = std::move(done)] {
        foundation::DispatchQueue::main().async([session, timer, done] {
            timer->invalidate();
            done(session->status() == av::ExportSession::Status::Completed);
        });
    });
    return timer;
}

std::string ZVVideoTools::exportProgressText(double progress) {
    char text[64];
    // %.f prints no decimals, rounding: 0.456 gives 46, and %% prints the percent sign.
    std::snprintf(text, sizeof text, "正在导出 %.f%%", progress * 100);
    return text;
}

std::shared_ptr<av::ExportSession> ZVVideoTools::prepareForExport(const std::string& path) {
    auto asset = av::Asset::open(path);
    const av::AssetTrack* video = asset ? asset->firstTrack(av::MediaType::Video) : nullptr;
    if (!video) return nullptr;
    auto session = av::ExportSession::create(asset, av::kExportPresetMediumQuality);
    if (!session) return nullptr;

    // The displayed size sets the layer frames, so a turned track gets frames in its upright
    // shape.
    const gfx::Size shown = video->displaySize();
    const gfx::Rect frame{0, 0, shown.width, shown.height};
    auto videoComposition = av::VideoComposition::withPropertiesOfAsset(*asset);
    auto parentLayer = ui::Layer::layer();
    auto videoLayer = ui::Layer::layer();
    auto overlayLayer = ui::Layer::layer();
    parentLayer->setFrame(frame);
    videoLayer->setFrame(frame);

    // Scaled as on a 480-point wide picture, half its size in from the top
    // and right edges. The picture is the layer's contents, as an image
    // view's is, so the export shows it upright.
    const gfx::ImagePtr image = gfx::Image::named("watermark");
    // A missing image gives a zero size, so the mark layer is zero-sized too.
    const gfx::Size size = image ? image->size() : gfx::Size{};
    // k relates the shorter displayed side to the canvas side; when they are equal, k = 1 and the
    // mark keeps its image size.
    const double k = std::min(shown.width, shown.height) / ZVRemixItem::kCanvasSide;
    auto mark = ui::Layer::layer();
    mark->setContents(image);
    // For a 100×40 image at k = 2 on a 1080-wide picture: frame (780, 40, 200, 80), right edge at
    // 980, 100 in from 1080, and top 40 down.
    mark->setFrame({shown.width - 1.5 * size.width * k, 0.5 * size.height * k, size.width * k,
                    size.height * k});
    overlayLayer->addSublayer(mark);
    parentLayer->addSublayer(videoLayer);
    parentLayer->addSublayer(overlayLayer);
    // The top offset set above is measured in this flipped geometry.
    parentLayer->setGeometryFlipped(true);
    videoComposition->setAnimationTool(
        ui::VideoCompositionLayerTool::make(videoLayer, parentLayer));

    session->setOutputFileType(av::ExportFileType::Mpeg4);
    session->setVideoComposition(videoComposition);
    session->setShouldOptimizeForNetworkUse(true);
    return session;
}

void ZVVideoTools::thumbnailImageForVideo(const std::string& path, double seconds,
                                          ThumbnailFinish onFinish) {
    foundation::DispatchQueue::global().async([path, seconds, onFinish = std::move(onFinish)] {
        const std::shared_ptr<av::Asset> asset = av::Asset::open(path);
        // An unopenable file answers on the global queue with an error and no image.
        if (!asset) {
            if (onFinish) onFinish(nullptr, foundation::Error("asset is nil", -1));
            return;
        }
        av::ImageGenerator generator(asset);
        generator.setAppliesPreferredTrackTransform(true);
        // Seconds are cut to the file's own timescale; an invalid duration falls back to 600.
        const std::int32_t scale = asset->duration().isValid() ? asset->duration().timescale : 600;
        foundation::Error error;
        gfx::ImagePtr image = generator.copyImage(ZVTruncatedTime(seconds, scale), nullptr, &error);
        if (!onFinish) return;
        if (image) {
            onFinish(std::move(image), std::nullopt);
        } else {
            // Failure passes back whatever error copyImage filled in.
            onFinish(nullptr, error);
        }
    });
}

gfx::Size ZVVideoTools::getVideoSize(const std::string& path) {
    const std::shared_ptr<av::Asset> asset = av::Asset::open(path);
    const av::AssetTrack* track = asset ? asset->firstTrack(av::MediaType::Video) : nullptr;
    // A file that fails to open or has no video returns a zero size, the same as a zero-sized
    // track.
    return track ? track->displaySize() : gfx::Size{};
}
