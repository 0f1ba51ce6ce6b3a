#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "media/ZVPcmData.h"
#include "platform/av/AudioConverter.h"
#include "platform/av/AudioFile.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/FileManager.h"
#include "tests/support/ApiServerTest.h"
#include "tests/support/MediaFixtures.h"

namespace mediatest {

// What callbacks reported, from whichever thread they ran on.
class Outcome {
  public:
    void succeed(std::string value = {}) {
        std::lock_guard lock(mutex_);
        ++calls_;
        values_.push_back(std::move(value));
    }
    void fail(const foundation::Error& error) {
        std::lock_guard lock(mutex_);
        ++calls_;
        errors_.push_back(error);
    }
    int calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    bool done() const { return calls() > 0; }
    // Callbacks that report here.
    std::function<void(std::string)> onValue() {
        return [this](std::string value) { succeed(std::move(value)); };
    }
    std::function<void(const foundation::Error&)> onError() {
        return [this](const foundation::Error& error) { fail(error); };
    }
    std::vector<std::string> values() const {
        std::lock_guard lock(mutex_);
        return values_;
    }
    std::vector<foundation::Error> errors() const {
        std::lock_guard lock(mutex_);
        return errors_;
    }
    std::optional<foundation::Error> error() const {
        std::lock_guard lock(mutex_);
        if (errors_.empty()) return std::nullopt;
        return errors_.front();
    }

  private:
    mutable std::mutex mutex_;
    int calls_ = 0;
    std::vector<std::string> values_;
    std::vector<foundation::Error> errors_;
};

// What the voice change and the recognition use of the video editor's audio
// item.
struct AudioItem {
    std::string pcm;
    std::string audio;
    std::optional<double> rate;
    std::vector<long long> silent, speak;
    double wholeTime = 0;

    const std::string& pcmFilePath() const { return pcm; }
    void setAudioPath(const std::string& path) { audio = path; }
    void setRate(double r) { rate = r; }
    const std::vector<long long>& slientTimeNodes() const { return silent; }
    const std::vector<long long>& speakTimeNodes() const { return speak; }
    double getPcmWholeTime() const { return wholeTime; }
};

// A fresh home with the fixture server as the storage and the media cache
// empty.
class MediaTest : public zvtest::ApiServerTest {
  protected:
    std::string writeFile(const std::string& name, const std::string& bytes) {
        const auto path = home.path() / name;
        foundation::FileManager::writeAtomically(path, bytes);
        return path.string();
    }
    bool waitFor(const std::function<bool()>& pred) { return time.waitFor(pred); }
    // A recording as the voice recorder leaves it (16 kHz mono PCM in CAF),
    // or linear PCM of another format in CAF: a 440 Hz tone.
    std::string recording(double seconds, const std::string& name = "voice.caf",
                          const av::PcmFormat& format = {16000, 1, av::SampleType::Int16}) {
        const auto wav = zvtest::makeToneWav(home.path() / "tone.wav", seconds);
        auto pcm = av::AudioFile::readPcm(wav.string(), format);
        const std::string caf = (home.path() / name).string();
        EXPECT_TRUE(pcm && av::AudioFile::writePcm(caf, *pcm, av::AudioFileType::Caf));
        return caf;
    }
    // The same recording with its samples stored most significant byte first.
    std::string bigEndianCopy(const std::string& caf, const std::string& name) {
        std::string bytes = foundation::FileManager::readFile(caf).value_or("");
        const auto data = ZVPcmData::locate(caf);
        const auto desc = bytes.find("desc");
        EXPECT_TRUE(data && desc == 8);
        if (!data || desc != 8) return caf;
        // The format flags' last byte; bit 1 marks little-endian samples.
        bytes[desc + 12 + 15] = static_cast<char>(bytes[desc + 12 + 15] & ~2);
        for (auto at = data->offset; at + 1 < data->offset + data->length; at += 2)
            std::swap(bytes[at], bytes[at + 1]);
        return writeFile(name, bytes);
    }
    // Core Audio files that hold no 16-bit linear PCM.
    struct OtherRecording {
        const char* what;
        std::string path;
    };
    std::vector<OtherRecording> recordingsOfOtherSamples() {
        auto aac = av::AudioConverter::make(
            recording(1.0, "source.caf"), (home.path() / "aac.caf").string(),
            {av::AudioFormatId::Aac, 16000, 1}, av::AudioFileType::Caf);
        EXPECT_TRUE(aac && aac->convert() == av::AudioConverter::Status::Completed);
        return {{"AAC", (home.path() / "aac.caf").string()},
                {"32-bit float", recording(1.0, "float.caf", {16000, 1, av::SampleType::Float32})}};
    }
};

}  // namespace mediatest
