#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace kits {

// Log levels of the speech client.
enum SpeechLogLevel : int {
    kSpeechLogAll = -1,    // everything, the engine's own messages included
    kSpeechLogNone = 0,    // nothing
    kSpeechLogNormal = 1,  // warnings and errors
};

// Process-wide settings of the speech client: where and how much it logs, and
// where the recognition models are. Set them before the first session.
class SpeechSetting {
  public:
    static void setLogLevel(int level);
    static int logLevel();
    // Whether log lines also go to the console (stderr).
    static void setConsoleLog(bool on);
    static bool consoleLog();
    // The log file "speech.log" is kept in this directory; empty: no log file.
    static void setLogDirectory(const std::filesystem::path& dir);
    static std::filesystem::path logDirectory();
    // Root of the models: <root>/<lang>/<lang>/ (acoustic model), <root>/<lang>/<lang>.lm.bin,
    // <root>/<lang>/cmudict-<lang>.dict, where <lang> is the language with '-' for '_'.
    static void setModelDirectory(const std::filesystem::path& dir);
    static std::filesystem::path modelDirectory();

    // Writes one line to the log at `level` (kSpeechLogNormal or kSpeechLogAll).
    static void log(int level, const std::string& line);
};

// The speech client's utility: made once with the application's parameter
// text ("appid=%@", comma-separated key=value pairs).
class SpeechUtility {
  public:
    // Returns the utility, or none when the text names no "appid".
    static std::shared_ptr<SpeechUtility> createUtility(const std::string& params);
    static std::shared_ptr<SpeechUtility> utility();

    std::string parameter(const std::string& key) const;

    explicit SpeechUtility(std::map<std::string, std::string> params)
        : params_(std::move(params)) {}

  private:
    std::map<std::string, std::string> params_;
};

}  // namespace kits
