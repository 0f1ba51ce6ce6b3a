/*
 * Exercises AudioFile's probing, PCM reading and PCM writing, and AudioConverter's synchronous and
 * asynchronous conversions, all against files built in the fixture's home directory. Most inputs
 * come from the tone that makeToneWav writes, which the duration checks take to be one second
 * long. Formats the fixtures cannot make are written byte by byte instead. Every conversion output
 * is read back through AudioFile::info and readPcm, so each case checks the writer and the reader
 * together. Most tests walk a table of cases in a loop and tag each failure with the case's path,
 * name or rate.
 */
#include "platform/av/AudioFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>

#include "platform/av/AudioConverter.h"
#include "platform/av/MediaError.h"
#include "platform/foundation/DispatchQueue.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using av::AudioConverter;
using av::AudioFile;
using av::AudioFileType;
using av::AudioFormatId;
using av::AudioSettings;

class AudioFileTest : public zvtest::PlatformTest {
  protected:
    fs::path dir() const { return home.path(); }
    // Builds the tone under the same name in the test's home directory on every call.
    fs::path tone() { return zvtest::makeToneWav(dir() / "tone.wav"); }
};

// One AAC frame of slack at the rate in question.
double aacFrame(int rate) {
    // Serves as the duration tolerance for AAC cases, since that codec codes audio in 1024-sample
    // frames: at 16000 Hz this is 0.064 s, at 44100 Hz about 0.023 s.
    return 1024.0 / rate;
}

TEST_F(AudioFileTest, ReadsPcmResampledAndRemixed) {
    struct Case {
        av::PcmFormat format;
        std::size_t frames;
    };
    // The tone lasts one second, so each expected frame count equals the target rate; for example,
    // 44100 Hz stereo float must give 44100 frames, give or take two.
    const Case cases[] = {
        {{16000, 1, av::SampleType::Int16}, 16000},
        {{44100, 2, av::SampleType::Float32}, 44100},
        {{8000, 1, av::SampleType::Int16}, 8000},
    };
    const auto wav = tone();
    for (const auto& c : cases) {
        foundation::Error err;
        auto pcm = AudioFile::readPcm(wav, c.format, &err);
        ASSERT_TRUE(pcm) << err.text;
        EXPECT_EQ(pcm->format, c.format);
        EXPECT_NEAR(double(pcm->frameCount()), double(c.frames), 2) << c.format.sampleRate;
    }
}

TEST_F(AudioFileTest, PcmSurvivesWavAndCafRoundTrip) {
    av::PcmData pcm;
    pcm.format = {16000, 1, av::SampleType::Int16};
    // Both 16-bit extremes and values of each sign are included, so the exact byte comparison
    // after the round trip catches any scaling, clipping or sign change.
    std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768, 1234, -4321, 16384};
    pcm.bytes.resize(samples.size() * 2);
    // The samples are copied in host byte order; reading back in the same format must return
    // identical bytes.
    std::memcpy(pcm.bytes.data(), samples.data(), pcm.bytes.size());
    for (auto type : {AudioFileType::Wav, AudioFileType::Caf}) {
        const auto path = dir() / (type == AudioFileType::Wav ? "out.wav" : "out.caf");
        foundation::Error err;
        ASSERT_TRUE(AudioFile::writePcm(path, pcm, type, &err)) << err.text;
        // Reads in the very format that was written, so no resampling or remixing should change a
        // byte.
        auto back = AudioFile::readPcm(path, pcm.format, &err);
        ASSERT_TRUE(back) << err.text;
        EXPECT_EQ(back->bytes, pcm.bytes) << path;
    }
}

TEST_F(AudioFileTest, RecognisesFormatByContentNotName) {
    // WAV bytes under a ".caf" name, as the voice-change output is written.
    const auto misnamed = dir() / "voice.caf";
    fs::copy_file(tone(), misnamed);
    auto info = AudioFile::info(misnamed);
    ASSERT_TRUE(info);
    // The container name comes from the bytes, not from the ".caf" extension.
    EXPECT_EQ(info->containerName, "wav");
    EXPECT_NEAR(info->duration, 1.0, 1e-3);

    // And an AAC file under a ".wav" name.
    const auto aacNamedWav = dir() / "fake.wav";
    AudioSettings aac;
    aac.format = AudioFormatId::Aac;
    // Converts the tone to AAC in an M4A container but stores it under a ".wav" name, so only
    // content can reveal the codec.
    ASSERT_EQ(AudioConverter::make(tone(), aacNamedWav, aac, AudioFileType::M4a)->convert(),
              AudioConverter::Status::Completed);
    info = AudioFile::info(aacNamedWav);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->codecName, "aac");
}

TEST_F(AudioFileTest, DecodesTheFormatsVoiceArrivesIn) {
    // AMR narrow band as stored: the magic, then 50 frames of 12.2 kbit/s (one second).
    const auto amr = dir() / "voice.amr";
    {
        std::ofstream out(amr, std::ios::binary);
        // The stream is the magic line followed by fifty 32-byte frames, each one header byte and
        // 31 payload bytes.
        out << "#!AMR\n";
        for (int i = 0; i < 50; ++i) {
            out.put(char(0x3C));
            // Filler that differs by frame and position; the frame layout alone sets the decoded
            // length.
            for (int b = 0; b < 31; ++b) out.put(char((i * 31 + b) * 37));
        }
    }
    // The decoded-voice WAV: a 20-byte format chunk, 8 kHz mono, one second.
    const auto wav20 = dir() / "voice.wav";
    {
        std::ofstream out(wav20, std::ios::binary);
        auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out << "RIFF";
        // RIFF size counts everything after this field: 4 bytes of "WAVE", 8 + 20 for the fmt
        // chunk, 8 for the data header and 16000 sample bytes, giving 16040.
        u32(16000 + 40);
        out << "WAVEfmt ";
        // A 20-byte fmt chunk instead of the usual 16; the four zero bytes written after the bit
        // depth fill the extra length.
        u32(20);
        u16(1);
        u16(1);
        u32(8000);
        // Byte rate is 8000 samples × 2 bytes; the block align that follows is 2 bytes per mono
        // 16-bit frame.
        u32(16000);
        u16(2);
        u16(16);
        u32(0);
        out << "data";
        u32(16000);
        // 8000 samples at 8 kHz make one second; the values step by 7 and wrap at 16 bits.
        for (int i = 0; i < 8000; ++i) u16(std::uint16_t(i * 7));
    }
    struct Case {
        fs::path path;
        const char* codec;
        int rate;
        double slack;
    };
    // The MP3 slack is one 1152-sample frame at 44.1 kHz, about 0.026 s; the other two formats get
    // a millisecond.
    const Case cases[] = {
        {wav20, "pcm_s16le", 8000, 0.001},
        {zvtest::makeToneFile(dir() / "ding.mp3", "mp3", "libmp3lame"), "mp3", 44100,
         1152.0 / 44100},
        {amr, "amr_nb", 8000, 0.001},
    };
    for (const auto& c : cases) {
        foundation::Error err;
        auto info = AudioFile::info(c.path, &err);
        ASSERT_TRUE(info) << c.path << ": " << err.text;
        EXPECT_EQ(info->codecName, c.codec);
        EXPECT_EQ(info->sampleRate, c.rate);
        // Every source is read at 16 kHz mono 16-bit, so the duration check covers resampling up
        // from 8 kHz and down from 44.1 kHz.
        auto pcm = AudioFile::readPcm(c.path, {16000, 1, av::SampleType::Int16}, &err);
        ASSERT_TRUE(pcm) << err.text;
        EXPECT_NEAR(pcm->duration(), 1.0, c.slack) << c.path;
    }
}

TEST_F(AudioFileTest, AsyncConversionReportsOnItsQueueAndCancelLeavesNothing) {
    foundation::DispatchQueue queue("com.zorvel.audioCodec");
    AudioSettings aac;
    aac.format = AudioFormatId::Aac;
    // A 30-second input, used by both the completed case and the cancelled case.
    const auto input = zvtest::makeToneWav(dir() / "long.wav", 30.0);
    struct Case {
        bool cancel;
        AudioConverter::Status status;
    };
    for (const Case c : {Case{false, AudioConverter::Status::Completed},
                         Case{true, AudioConverter::Status::Cancelled}}) {
        const auto out = dir() / (c.cancel ? "cancelled.m4a" : "done.m4a");
        auto converter = AudioConverter::make(input, out, aac, AudioFileType::M4a);
        std::atomic<bool> done{false}, onQueue{false};
        std::optional<AudioConverter::Status> reported;
        // Cancelling before the start must still bring a callback, reporting Cancelled.
        if (c.cancel) converter->cancel();
        // The callback notes whether it ran on the given queue; done is atomic because the queue's
        // thread writes it while this thread polls.
        converter->convertAsync(
            queue, [&](AudioConverter::Status s, const std::optional<foundation::Error>&) {
                onQueue = queue.isCurrent();
                reported = s;
                done = true;
            });
        ASSERT_TRUE(time.waitFor([&] { return done.load(); }, 30));
        EXPECT_TRUE(onQueue);
        EXPECT_EQ(reported, c.status);
        // A completed conversion leaves its output; a cancelled one leaves nothing at that path.
        EXPECT_EQ(fs::exists(out), !c.cancel);
    }
}

TEST_F(AudioFileTest, FileUrlsEscapedOrNot) {
    const auto wav = zvtest::makeToneWav(dir() / "voice message.wav");
    const auto parent = dir().string();
    // The same file three ways: a file URL with a raw space, a file URL with the space escaped as
    // %20, and a plain path.
    for (const std::string& url : {"file://" + parent + "/voice message.wav",
                                   "file://" + parent + "/voice%20message.wav", wav.string()}) {
        foundation::Error err;
        EXPECT_TRUE(AudioFile::info(url, &err)) << url << ": " << err.text;
    }
}

TEST_F(AudioFileTest, NonMediaGivesClearError) {
    const auto text = dir() / "notes.m4a";
    // Plain text under a media extension.
    std::ofstream(text) << "these are not the bytes of any media file, just some words\n";
    const auto empty = dir() / "empty.wav";
    // A file of zero bytes.
    std::ofstream(empty).flush();
    struct Case {
        fs::path path;
        long code;
    };
    const Case cases[] = {
        {text, av::kMediaErrorNotMedia},
        {empty, av::kMediaErrorNotMedia},
        {dir() / "missing.wav", av::kMediaErrorFileNotFound},
    };
    for (const auto& c : cases) {
        foundation::Error err;
        EXPECT_FALSE(AudioFile::info(c.path, &err)) << c.path;
        EXPECT_EQ(err.code, c.code) << c.path << ": " << err.text;
        EXPECT_EQ(err.domain, av::kMediaErrorDomain);
        // The message must name the file so the user can tell which one failed.
        EXPECT_NE(err.text.find(c.path.filename().string()), std::string::npos) << err.text;
        // readPcm must refuse the same inputs, even with a default format.
        EXPECT_FALSE(AudioFile::readPcm(c.path, {}, &err));
    }
}

TEST_F(AudioFileTest, ConversionsKeepDurationAndTakeTheRateAsked) {
    struct Case {
        AudioFormatId format;
        int rate, channels;
        AudioFileType type;
        const char* name;
        const char* codec;
        double slack;
    };
    // The ADTS case allows two AAC frames instead of one; the WAV case allows a single sample at 8
    // kHz.
    const Case cases[] = {
        {AudioFormatId::Aac, 16000, 1, AudioFileType::M4a, "a.m4a", "aac", aacFrame(16000)},
        {AudioFormatId::Aac, 16000, 1, AudioFileType::Caf, "a.caf", "aac", aacFrame(16000)},
        {AudioFormatId::Aac, 44100, 2, AudioFileType::M4a, "b.m4a", "aac", aacFrame(44100)},
        // Raw AAC frames cannot declare the encoder's delay and padding.
        {AudioFormatId::Aac, 22050, 1, AudioFileType::Adts, "c.aac", "aac", 2 * aacFrame(22050)},
        {AudioFormatId::LinearPcm, 8000, 1, AudioFileType::Wav, "d.wav", "pcm_s16le", 1.0 / 8000},
    };
    const auto input = tone();
    for (const auto& c : cases) {
        AudioSettings s;
        s.format = c.format;
        s.sampleRate = c.rate;
        s.channels = c.channels;
        const auto out = dir() / c.name;
        auto converter = AudioConverter::make(input, out, s, c.type);
        foundation::Error err;
        ASSERT_EQ(converter->convert(&err), AudioConverter::Status::Completed)
            << c.name << err.text;
        // Once a synchronous conversion completes, progress reads exactly 1.0.
        EXPECT_DOUBLE_EQ(converter->progress(), 1.0);
        auto info = AudioFile::info(out, &err);
        ASSERT_TRUE(info) << c.name << ": " << err.text;
        EXPECT_EQ(info->codecName, c.codec) << c.name;
        EXPECT_EQ(info->sampleRate, c.rate) << c.name;
        EXPECT_EQ(info->channels, c.channels) << c.name;
        EXPECT_NEAR(info->duration, 1.0, c.slack) << c.name;

        // And back to 16 kHz PCM: the same length again.
        auto pcm = AudioFile::readPcm(out, {16000, 1, av::SampleType::Int16}, &err);
        ASSERT_TRUE(pcm) << err.text;
        // Decoding and resampling must not add more than the same slack.
        EXPECT_NEAR(pcm->duration(), 1.0, c.slack) << c.name;
    }
}

}  // namespace
