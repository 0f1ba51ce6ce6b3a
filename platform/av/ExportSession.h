#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/av/Asset.h"
#include "platform/av/AudioMix.h"
#include "platform/av/Composition.h"
#include "platform/av/MediaTime.h"
#include "platform/av/VideoComposition.h"
#include "platform/foundation/Error.h"
#include "platform/graphics/Geometry.h"

namespace av {

// Presets an export session takes.
inline constexpr const char* kExportPresetLowQuality = "low";
inline constexpr const char* kExportPresetMediumQuality = "medium";
inline constexpr const char* kExportPresetHighestQuality = "highest";
inline constexpr const char* kExportPresetAppleM4A = "m4a";  // the sound alone, AAC in M4A

enum class ExportFileType { Mpeg4, QuickTime, M4a };

// Exports an asset or a composition to a new file with a preset: the video
// presets write H.264 (libx264; MPEG-4 Visual where the build lacks it) and
// AAC (none when the source has no sound), low 224 and medium 640 × 480 at
// most, highest at the source (or render) size. Sources are decoded forward.
class ExportSession : public std::enable_shared_from_this<ExportSession> {
  public:
    enum class Status {
        Unknown = 0,
        Waiting = 1,
        Exporting = 2,
        Completed = 3,
        Failed = 4,
        Cancelled = 5
    };

    static std::vector<std::string> allExportPresets();
    static std::vector<std::string> exportPresetsCompatibleWithAsset(const Asset& asset);
    // None for a preset that is unknown or does not fit the asset.
    static std::shared_ptr<ExportSession> create(std::shared_ptr<Asset> asset,
                                                 const std::string& preset);
    // The session keeps a snapshot of the composition; its sources are read
    // when the export runs (a missing one fails it). The video presets need
    // a video track, the M4A preset an audio track.
    static std::shared_ptr<ExportSession> create(std::shared_ptr<MutableComposition> composition,
                                                 const std::string& preset);
    static std::vector<std::string> exportPresetsCompatibleWithAsset(
        const MutableComposition& composition);
    // The encoder the video presets use: "libx264" or "mpeg4".
    static std::string videoEncoderName();

    const std::string& presetName() const { return preset_; }
    // None for a session on a composition.
    const std::shared_ptr<Asset>& asset() const { return asset_; }
    const std::shared_ptr<MutableComposition>& composition() const { return composition_; }
    std::vector<ExportFileType> supportedFileTypes() const;

    // The export is written under a temporary name beside the path and
    // renamed over it (replacing an existing file) once complete; a failed
    // or cancelled export leaves the path as it was.
    void setOutputPath(std::string path) { outputPath_ = std::move(path); }
    const std::string& outputPath() const { return outputPath_; }
    void setOutputFileType(ExportFileType type) { fileType_ = type; }
    ExportFileType outputFileType() const { return fileType_; }
    // Invalid (the default): the whole asset.
    void setTimeRange(TimeRange range) { timeRange_ = range; }
    TimeRange timeRange() const { return timeRange_; }
    // The index at the start of the file, so playback can begin while it downloads.
    void setShouldOptimizeForNetworkUse(bool on) { optimizeForNetwork_ = on; }
    bool shouldOptimizeForNetworkUse() const { return optimizeForNetwork_; }
    // The volumes of the audio tracks (by composition track id; an asset's
    // tracks keep their own ids). None: every track at full volume.
    void setAudioMix(std::shared_ptr<AudioMix> mix) { audioMix_ = std::move(mix); }
    const std::shared_ptr<AudioMix>& audioMix() const { return audioMix_; }
    // How the video tracks are drawn, at its render size and frame rate.
    // None: the first video track upright at the preset's size.
    void setVideoComposition(std::shared_ptr<VideoComposition> composition) {
        videoComposition_ = std::move(composition);
    }
    const std::shared_ptr<VideoComposition>& videoComposition() const { return videoComposition_; }

    // Runs on a worker thread; the completion runs there too, once, after
    // the status is final. A failed or cancelled export leaves no file.
    void exportAsynchronously(std::function<void()> completion);
    void cancelExport();

    Status status() const;
    float progress() const;
    std::optional<foundation::Error> error() const;

    ExportSession(std::shared_ptr<Asset> asset, std::string preset);
    ExportSession(std::shared_ptr<MutableComposition> composition, std::string preset);
    ~ExportSession();

  private:
    struct State;
    void run();
    bool write(const std::string& writing, foundation::Error* error);

    std::shared_ptr<Asset> asset_;
    std::shared_ptr<MutableComposition> composition_;
    std::string preset_;
    std::string outputPath_;
    ExportFileType fileType_ = ExportFileType::Mpeg4;
    TimeRange timeRange_;
    bool optimizeForNetwork_ = false;
    std::shared_ptr<AudioMix> audioMix_;
    std::shared_ptr<VideoComposition> videoComposition_;
    std::unique_ptr<State> state_;
};

}  // namespace av
