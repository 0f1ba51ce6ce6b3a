#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One background-music choice of a scene.
class MusicBGM {
  public:
    std::optional<std::string> musicName;
    std::optional<std::string> musicPath;  // none for the two fixed choices
    std::optional<std::string> musicDescription;
};

// The built-in music choices for a story editor: "继承上一幕" (keep the
// previous scene's music), "无配乐" (none), then every mp3 file at the top of
// the app's resources, by file name. Built on first use, then kept.
class MusicManager {
  public:
    MusicManager();
    // Reads the music files of another resource folder (tests).
    explicit MusicManager(std::filesystem::path resources);

    const std::vector<std::shared_ptr<MusicBGM>>& getBuildinMusicBGM();
    std::shared_ptr<MusicBGM> getBuildinMusicBGMByName(const std::optional<std::string>& name);
    // -1 when no choice has the name.
    long long getBuildinMusicBGMIndexByName(const std::optional<std::string>& name);

  private:
    std::filesystem::path resources_;
    std::optional<std::vector<std::shared_ptr<MusicBGM>>> arrayBGM_;
};
