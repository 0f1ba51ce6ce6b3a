#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/ZVBatchCompletion.h"
#include "media/ZVSoundTouchObj.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/FileManager.h"

// Applies a voice preset (pitch, tempo and rate) to the recorded voices of a
// video edit. Works on the video editor's audio items and presets: `Item` is
// ZVAudioItem (pcmFilePath(), setAudioPath(path), setRate(double)) and
// `Config` ZVSoundConfigItem (tempo(), pitch(), rate() as optional numbers).
// Callbacks come from the processing queues, never the main one.
class ZVSoundChange {
  public:
    using OnError = std::function<void(const foundation::Error&)>;

    // Processes every item; after all reported, onError(the first error) or
    // onFinish(). No items: "参数错误" (-1) at once.
    template <class Item, class Config>
    static void changeAudio(const std::vector<std::shared_ptr<Item>>& items,
                            const std::shared_ptr<Config>& preset, std::function<void()> onFinish,
                            OnError onError);

    // One item: points it at a new file with the changed voice and sets its
    // rate to old duration / new duration. "变音参数检测错误" (-1) for no item
    // or recording, "变音输入文件不存在" (-2) for a missing recording.
    template <class Item>
    static void changeAudioItem(const std::shared_ptr<Item>& item, sountTouchConfig config,
                                std::function<void(std::shared_ptr<Item>)> onFinish,
                                OnError onError);

    // Old duration / new duration of two media files; none when either
    // cannot be opened or the new one is empty.
    static std::optional<double> rateFactor(const std::string& oldPath, const std::string& newPath);

  private:
    static void processFile(const std::string& pcmFilePath, sountTouchConfig config,
                            std::function<void(std::string path)> onFinish, OnError onError);
};

template <class Item, class Config>
void ZVSoundChange::changeAudio(const std::vector<std::shared_ptr<Item>>& items,
                                const std::shared_ptr<Config>& preset,
                                std::function<void()> onFinish, OnError onError) {
    if (items.empty()) {
        if (onError) onError(foundation::Error("参数错误", -1));
        return;
    }
    sountTouchConfig config;
    if (preset) {
        config.tempoChange = static_cast<std::int32_t>(preset->tempo().value_or(0));
        config.pitch = static_cast<std::int32_t>(preset->pitch().value_or(0));
        config.rate = static_cast<std::int32_t>(preset->rate().value_or(0));
    }
    auto batch = ZVBatchCompletion::make(items.size(), std::move(onFinish), std::move(onError));
    for (const auto& item : items) {
        changeAudioItem<Item>(
            item, config, [batch](std::shared_ptr<Item>) { batch->complete(nullptr); },
            [batch](const foundation::Error& error) { batch->complete(&error); });
    }
}

template <class Item>
void ZVSoundChange::changeAudioItem(const std::shared_ptr<Item>& item, sountTouchConfig config,
                                    std::function<void(std::shared_ptr<Item>)> onFinish,
                                    OnError onError) {
    if (!item || item->pcmFilePath().empty()) {
        if (onError) onError(foundation::Error("变音参数检测错误", -1));
        return;
    }
    const std::string pcm = item->pcmFilePath();
    if (!foundation::FileManager::fileExists(pcm)) {
        if (onError) onError(foundation::Error("变音输入文件不存在", -2));
        return;
    }
    processFile(
        pcm, config,
        [item, pcm, onFinish](const std::string& path) {
            item->setAudioPath(path);
            if (auto factor = rateFactor(pcm, path)) item->setRate(*factor);
            if (onFinish) onFinish(item);
        },
        onError);
}
