/*
 * Keeps process-wide speech settings (log level, console echo, log directory, model directory and
 * the last created utility) in one Settings object behind a single mutex. log filters each line by
 * level, stamps it with UTC time, and writes it to stderr and/or appends it to speech.log, opening
 * that file lazily. createUtility parses comma-separated key=value text and keeps the result as
 * the shared utility when it names an appid.
 */
#include "platform/kits/speech/SpeechSetting.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>

#include "platform/foundation/Date.h"
#include "platform/foundation/RunLoop.h"

namespace kits {

namespace {

struct Settings {
    std::mutex mutex;
    int level = kSpeechLogNormal;
    bool console = false;
    std::filesystem::path logDirectory;
    std::filesystem::path modelDirectory = "/usr/share/pocketsphinx/model";
    std::ofstream file;
    std::shared_ptr<SpeechUtility> utility;
};

Settings& settings() {
    // Never deleted, so the object is not destroyed at exit and later log calls still find it.
    static Settings* s = new Settings;  // outlives every session thread
    return *s;
}

std::string timestamp() {
    std::time_t t = static_cast<std::time_t>(foundation::nowSeconds());
    std::tm tm{};
    // The timestamp is in UTC, formatted as 19 characters, which fits the buffer.
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

}  // namespace

void SpeechSetting::setLogLevel(int level) {
    std::lock_guard lock(settings().mutex);
    settings().level = level;
}

int SpeechSetting::logLevel() {
    std::lock_guard lock(settings().mutex);
    return settings().level;
}

void SpeechSetting::setConsoleLog(bool on) {
    std::lock_guard lock(settings().mutex);
    settings().console = on;
}

bool SpeechSetting::consoleLog() {
    std::lock_guard lock(settings().mutex);
    return settings().console;
}

void SpeechSetting::setLogDirectory(const std::filesystem::path& dir) {
    std::lock_guard lock(settings().mutex);
    auto& s = settings();
    s.logDirectory = dir;
    // Closing the file makes the next log line reopen speech.log under the new directory.
    s.file.close();
}

std::filesystem::path SpeechSetting::logDirectory() {
    std::lock_guard lock(settings().mutex);
    return settings().logDirectory;
}

void SpeechSetting::setModelDirectory(const std::filesystem::path& dir) {
    std::lock_guard lock(settings().mutex);
    settings().modelDirectory = dir;
}

std::filesystem::path SpeechSetting::modelDirectory() {
    std::lock_guard lock(settings().mutex);
    return settings().modelDirectory;
}

void SpeechSetting::log(int level, const std::string& line) {
    std::lock_guard lock(settings().mutex);
    auto& s = settings();
    if (s.level == kSpeechLogNone) return;
    // A line logged at kSpeechLogAll passes only when the level is kSpeechLogAll; any other line
    // passes unless logging is off.
    if (level == kSpeechLogAll && s.level != kSpeechLogAll) return;
    std::string text = timestamp() + " " + line;
    if (!text.empty() && text.back() != '\n') text += '\n';
    if (s.console) std::fputs(text.c_str(), stderr);
    if (s.logDirectory.empty()) return;
    // Errors creating the directory are ignored. If opening fails the line is skipped, and the
    // next call tries to open again.
    if (!s.file.is_open()) {
        std::error_code ec;
        std::filesystem::create_directories(s.logDirectory, ec);
        s.file.open(s.logDirectory / "speech.log", std::ios::app);
    }
    // Each line is flushed, so the file is complete even if the process stops abruptly.
    if (s.file) s.file << text << std::flush;
}

std::shared_ptr<SpeechUtility> SpeechUtility::createUtility(const std::string& params) {
    std::map<std::string, std::string> parsed;
    std::size_t pos = 0;
    // "appid=x,mode=y" gives two entries. Pieces without '=' or with an empty key are skipped, a
    // repeated key keeps its last value, and "<=" lets a final empty piece be handled.
    while (pos <= params.size()) {
        std::size_t end = params.find(',', pos);
        if (end == std::string::npos) end = params.size();
        std::string pair = params.substr(pos, end - pos);
        if (auto eq = pair.find('='); eq != std::string::npos && eq > 0)
            parsed[pair.substr(0, eq)] = pair.substr(eq + 1);
        pos = end + 1;
    }
    auto app = parsed.find("appid");
    // Without a non-empty appid nothing is created and the stored utility stays as it was.
    if (app == parsed.end() || app->second.empty()) return nullptr;
    auto utility = std::make_shared<SpeechUtility>(std::move(parsed));
    std::lock_guard lock(settings().mutex);
    // A successful call replaces any earlier utility.
    settings().utility = utility;
    return utility;
}

std::shared_ptr<SpeechUtility> SpeechUtility::utility() {
    std::lock_guard lock(settings().mutex);
    return settings().utility;
}

std::string SpeechUtility::parameter(const std::string& key) const {
    // No lock is taken here: params_ is only read after construction.
    auto it = params_.find(key);
    return it == params_.end() ? std::string() : it->second;
}

}  // namespace kits
