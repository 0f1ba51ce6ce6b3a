#include <filesystem>

#include "app/ZVDirectoryManager.h"
#include "media/ZVAmr2Wav.h"
#include "media/ZorResourceDownloader.h"
#include "messaging/ZVMessage.h"
#include "messaging/ZVMessageManager.h"
#include "platform/foundation/DispatchQueue.h"

namespace {

// The extension of a URL's path, without query or fragment.
std::string extensionOfUrl(const std::string& url) {
    std::string path = url.substr(0, url.find_first_of("?#"));
    const auto scheme = path.find("://");
    if (scheme != std::string::npos) {
        const auto slash = path.find('/', scheme + 3);
        path = slash == std::string::npos ? std::string() : path.substr(slash);
    }
    const auto ext = std::filesystem::path(path).extension().string();
    return ext.empty() ? ext : ext.substr(1);
}

}  // namespace

void ZVMessageManager::downloadVoiceMessage(const MessagePtr& message, Success success,
                                            Failure failure) {
    if (!message) return;
    // The status is read on the main thread (the call queue): it is written
    // there only, in the order the steps happen.
    auto& main = foundation::DispatchQueue::main();
    main.async([message] { message->resourceDownloadStatus = 1; });
    foundation::DispatchQueue::global().async([this, message, success, failure] {
        const std::string url = message->resourceUrl.value_or("");
        const std::string path = ZVDirectoryManager::sharedDirectoryManager().audioCacheNewFile(
            false, extensionOfUrl(url));
        // A fetch or conversion that fails leaves the message not fetched, so
        // it is not shown as about to ring for ever and can be fetched again.
        auto fail = [message, failure](const foundation::Error& error) {
            foundation::DispatchQueue::main().async([message, failure, error] {
                message->resourceDownloadStatus = 0;
                if (failure) failure(error);
            });
        };
        ZorResourceDownloader::sharedInstance().downloadWithUrl(
            url, path,
            [this, message, path, success, fail] {
                std::string local = path;
                if (std::filesystem::path(path).extension() == ".amr") {
                    const auto wav = std::filesystem::path(path).replace_extension("wav").string();
                    if (ZVAmr2Wav::convertAmrFile(path, wav) < 1)
                        return fail(foundation::Error("音频编码转换失败", -1));
                    local = wav;
                }
                foundation::DispatchQueue::main().async([this, message, local, success] {
                    message->resourcePath = local;
                    message->resourceDownloadStatus = 2;
                    storeMessageRecord(message);
                    if (success) success();
                });
            },
            fail);
    });
}
