/*
 * Builds the list of music choices once and caches it in arrayBGM_; both lookups by name scan that
 * cached list. The two fixed choices have no path, and each mp3 after them carries its full path
 * and, as its name, the file name without extension.
 */
#include "story/MusicManager.h"

#include <algorithm>

#include "platform/foundation/Bundle.h"

namespace {

std::shared_ptr<MusicBGM> choice(std::string name, std::optional<std::string> path) {
    auto bgm = std::make_shared<MusicBGM>();
    bgm->musicName = std::move(name);
    bgm->musicPath = std::move(path);
    return bgm;
}

}  // namespace

MusicManager::MusicManager() : MusicManager(foundation::Bundle::main().resourcePath()) {}

MusicManager::MusicManager(std::filesystem::path resources) : resources_(std::move(resources)) {}

const std::vector<std::shared_ptr<MusicBGM>>& MusicManager::getBuildinMusicBGM() {
    // Cached after the first call, so mp3 files added to the folder later are not listed.
    if (arrayBGM_) return *arrayBGM_;
    std::vector<std::shared_ptr<MusicBGM>> list = {choice("继承上一幕", std::nullopt),
                                                   choice("无配乐", std::nullopt)};
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // With the error_code overloads, a missing or unreadable folder yields just the two fixed
    // choices instead of throwing; the ".mp3" match is case-sensitive.
    for (const auto& entry : std::filesystem::directory_iterator(resources_, error))
        if (entry.is_regular_file(error) && entry.path().extension() == ".mp3")
            files.push_back(entry.path());
    // Sorted by full path, which within one folder orders the choices by file name.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) list.push_back(choice(file.stem().string(), file.string()));
    arrayBGM_ = std::move(list);
    return *arrayBGM_;
}

std::shared_ptr<MusicBGM> MusicManager::getBuildinMusicBGMByName(
    const std::optional<std::string>& name) {
    long long index = getBuildinMusicBGMIndexByName(name);
    return index < 0 ? nullptr : getBuildinMusicBGM()[static_cast<std::size_t>(index)];
}

long long MusicManager::getBuildinMusicBGMIndexByName(const std::optional<std::string>& name) {
    // No name gives -1; the comparison is between optionals, so a choice with no name never
    // matches a given one.
    if (!name) return -1;
    const auto& list = getBuildinMusicBGM();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]->musicName == name) return static_cast<long long>(i);
    return -1;
}
