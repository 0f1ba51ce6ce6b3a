/*
 * Tests ZVAudioCodec's conversions. convertPCMToWav wraps raw PCM, or the 16-bit samples of a
 * recording, in a 44-byte WAV header under ZorCache/audio/localRes. The M4A and AAC exports must
 * yield 16 kHz mono AAC. Unreadable or unsuitable inputs must give exactly one failure with a
 * fixed text and code, never a file. Each conversion reports through an Outcome's value and error
 * callbacks.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "media/ZVAudioCodec.h"
#include "platform/av/AudioFile.h"
#include "tests/media/MediaTestSupport.h"
#include "tests/support/MediaFixtures.h"

namespace zv_audio_codec_test {

using mediatest::MediaTest;
using mediatest::Outcome;

// Little-endian 32-bit read at an offset, used to check header fields.
std::uint32_t le32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

using ZVAudioCodecTest = MediaTest;

TEST_F(ZVAudioCodecTest, RawPcmGetsAWavHeader) {
    Outcome o;
    const std::string raw(32000, '\x01');
    // The outcome is read with no wait, so this conversion reports before it returns.
    ZVAudioCodec::convertPCMToWav(writeFile("voice.pcm", raw), o.onValue(), o.onError());
    ASSERT_EQ(o.values().size(), 1u);
    const std::string path = o.values()[0];
    EXPECT_TRUE(path.ends_with(".wav"));
    EXPECT_NE(path.find("/ZorCache/audio/localRes/"), std::string::npos);
    const std::string wav = *foundation::FileManager::readFile(path);
    // 32000 bytes of PCM plus the 44-byte header; the RIFF size at offset 4 is 32044 − 8 = 32036.
    ASSERT_EQ(wav.size(), 32044u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(le32(wav, 4), 32036u);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(wav, 16), 16u);
    // The low half of offset 20 is the format tag 1 (PCM); the high half is 1 channel.
    EXPECT_EQ(le32(wav, 20) & 0xffff, 1u);
    EXPECT_EQ(le32(wav, 20) >> 16, 1u);
    EXPECT_EQ(le32(wav, 24), 16000u);
    // 32000 bytes per second is 16000 Hz × 2 bytes, so the 32000 raw bytes read as one second.
    EXPECT_EQ(le32(wav, 28), 32000u);
    // Block align 2 and 16 bits per sample share one 32-bit word.
    EXPECT_EQ(le32(wav, 32), 2u | (16u << 16));
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(le32(wav, 40), 32000u);
    EXPECT_EQ(wav.substr(44), raw);
}

TEST_F(ZVAudioCodecTest, RecordingKeepsItsRateAndChannelsWithoutItsHeader) {
    struct Case {
        std::string caf;
        av::PcmFormat format;
        std::string samplesOf;  // the file whose samples the WAV holds
    };
    const av::PcmFormat mono{16000, 1, av::SampleType::Int16};
    const av::PcmFormat stereo{44100, 2, av::SampleType::Int16};
    const std::string voice = recording(1.0), music = recording(1.0, "stereo.caf", stereo);
    const Case cases[] = {
        {voice, mono, voice},
        {music, stereo, music},
        {bigEndianCopy(music, "big-endian.caf"), stereo, music},
    };
    for (const auto& c : cases) {
        Outcome o;
        ZVAudioCodec::convertPCMToWav(c.caf, o.onValue(), o.onError());
        ASSERT_EQ(o.values().size(), 1u) << c.caf;
        const std::string wav = *foundation::FileManager::readFile(o.values()[0]);
        auto original = av::AudioFile::readPcm(c.samplesOf, c.format);
        ASSERT_TRUE(original);
        // The expected data is whatever readPcm gives in the case's format, and the header must be
        // what wavHeader builds for that size, rate and channel count.
        const std::string samples(original->bytes.begin(), original->bytes.end());
        EXPECT_EQ(
            wav.substr(0, 44),
            ZVAudioCodec::wavHeader(std::uint32_t(samples.size()), std::uint16_t(c.format.channels),
                                    std::uint32_t(c.format.sampleRate), 16))
            << c.caf;
        EXPECT_EQ(wav.substr(44), samples) << c.caf;
        auto info = av::AudioFile::info(o.values()[0]);
        ASSERT_TRUE(info);
        EXPECT_NEAR(info->duration, 1.0, 0.001) << c.caf;
    }
}

TEST_F(ZVAudioCodecTest, InputWithout16BitPcmIsAFailureNotAWav) {
    auto inputs = recordingsOfOtherSamples();
    // A missing file must fail the same way as recordings of other sample types.
    inputs.push_back({"missing", (home.path() / "none.caf").string()});
    for (const auto& input : inputs) {
        Outcome o;
        ZVAudioCodec::convertPCMToWav(input.path, o.onValue(), o.onError());
        // Exactly one callback, and it is the error callback.
        ASSERT_EQ(o.calls(), 1) << input.what;
        ASSERT_TRUE(o.error()) << input.what;
        EXPECT_EQ(o.error()->text, "音频PCM转WAV失败");
        EXPECT_EQ(o.error()->code, -1);
    }
}

TEST_F(ZVAudioCodecTest, RecordingBecomesAacAt16kMono) {
    const std::string caf = recording(1.0);
    Outcome m4a;
    ZVAudioCodec::convertPCMToM4A(caf, m4a.onValue(), m4a.onError());
    // The M4A export completes later, so it is awaited; the AAC export is read at once.
    ASSERT_TRUE(waitFor([&] { return m4a.done(); }));
    ASSERT_FALSE(m4a.error()) << m4a.error()->text;
    Outcome aac;
    ZVAudioCodec::convertPCMToAAC(caf, aac.onValue(), aac.onError());
    ASSERT_FALSE(aac.error()) << aac.error()->text;
    struct Case {
        std::string path;
        const char* extension;
    };
    // The AAC result carries the ".caf" extension, the M4A result ".m4a"; both must hold AAC at 16
    // kHz mono.
    for (const Case& c : {Case{m4a.values().at(0), ".m4a"}, Case{aac.values().at(0), ".caf"}}) {
        EXPECT_TRUE(c.path.ends_with(c.extension));
        auto info = av::AudioFile::info(c.path);
        ASSERT_TRUE(info) << c.path;
        EXPECT_EQ(info->codecName, "aac");
        EXPECT_EQ(info->sampleRate, 16000);
        EXPECT_EQ(info->channels, 1);
        EXPECT_NEAR(info->duration, 1.0, 0.1);
    }
}

TEST_F(ZVAudioCodecTest, UnreadableInputsFailWithTheirReason) {
    Outcome missing, noAudio, aac;
    ZVAudioCodec::convertWavToM4A((home.path() / "none.wav").string(), missing.onValue(),
                                  missing.onError());
    // A missing WAV is reported before the call returns, with the platform's own error text.
    ASSERT_EQ(missing.errors().size(), 1u);  // the platform's own error, at once
    // A video with no audio track fails with the read-failure text, and unreadable bytes in a .caf
    // fail with the export-failure text.
    const auto video = zvtest::makeVideo(home.path() / "silent.mp4", {.withAudio = false});
    ZVAudioCodec::convertWavToM4A(video.string(), noAudio.onValue(), noAudio.onError());
    ASSERT_EQ(noAudio.errors().size(), 1u);
    EXPECT_EQ(noAudio.error()->text, "音频转码出错，无法读文件");
    ZVAudioCodec::convertPCMToAAC(writeFile("junk.caf", "not audio"), aac.onValue(), aac.onError());
    ASSERT_EQ(aac.errors().size(), 1u);
    EXPECT_EQ(aac.error()->text, "音频转码出错，导出文件失败");
}

}  // namespace zv_audio_codec_test
