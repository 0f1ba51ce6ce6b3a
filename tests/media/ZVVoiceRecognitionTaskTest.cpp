/*
 * Checks how a voice recognition task turns an audio item's speak and silent nodes into speech
 * ranges in milliseconds and into byte parts of its file. Each test writes the file, builds the
 * task from the item, and then reads the ranges, parts, status and error code that the task
 * computed when it was built.
 */
#include <gtest/gtest.h>

#include "media/ZVPcmData.h"
#include "media/ZVVoiceRecognitionTask.h"
#include "tests/media/MediaTestSupport.h"

namespace {

using mediatest::AudioItem;
using mediatest::MediaTest;

class ZVVoiceRecognitionTaskTest : public MediaTest {
  protected:
    // Writes fileBytes zero bytes as the item's file and builds the task with the node vectors
    // exactly as given.
    std::shared_ptr<ZVVoiceRecognitionTask> task(std::vector<long long> speak,
                                                 std::vector<long long> silent, double wholeTime,
                                                 std::size_t fileBytes = 64000) {
        auto item = std::make_shared<AudioItem>();
        item->pcm = writeFile("voice.pcm", std::string(fileBytes, '\0'));
        item->speak = std::move(speak);
        item->silent = std::move(silent);
        item->wholeTime = wholeTime;
        return ZVVoiceRecognitionTask::initWithAudioItem(item);
    }
};

TEST_F(ZVVoiceRecognitionTaskTest, ShortUtterancesJoinAcrossShortPauses) {
    using R = std::vector<ZVTimeRange>;
    struct Case {
        const char* name;
        std::vector<long long> speak, silent;
        R ranges;
    };
    // Each speak node pairs with the silent node after it, so {500} with {0, 3000} yields
    // 500–3000. Where no silent node follows, the range runs to wholeTime, which is 4000 here.
    const Case cases[] = {
        {"one utterance", {500}, {0, 3000}, R{{500, 3000}}},
        {"short, short pause, long", {500, 1700}, {0, 1200, 3000}, R{{500, 3000}}},
        {"two short ones stay apart", {500, 1700}, {0, 1200, 2300}, R{{500, 1200}, {1700, 2300}}},
        {"long pause cuts", {500, 3000}, {0, 1200, 3500}, R{{500, 1200}, {3000, 3500}}},
        {"no closing node: to the end", {500, 1700}, {0, 1200}, R{{500, 1200}, {1700, 4000}}},
        {"three joined", {100, 700, 1300}, {0, 500, 1100, 2500}, R{{100, 2500}}},
    };
    for (const auto& c : cases) {
        auto t = task(c.speak, c.silent, 4000);
        EXPECT_EQ(t->errorCode(), 0) << c.name;
        EXPECT_EQ(t->speechRangeArray(), c.ranges) << c.name;
        // One byte part is cut per speech range.
        EXPECT_EQ(t->separateVoiceRangeArray().size(), c.ranges.size()) << c.name;
    }
}

TEST_F(ZVVoiceRecognitionTaskTest, PartsAreCutInTheMiddleOfThePauses) {
    // The pause from 2000 to 3000 ms has its middle at 2500 ms, which is 80000 bytes at 32 bytes
    // per ms (128000 bytes over 4000 ms); the expected cut at 80016 lies just past it. The first
    // part starts at byte 0 and the last ends at the file's end, not at the speech edges.
    auto t = task({1000, 3000}, {0, 2000, 4000}, 4000, 128000);
    ASSERT_EQ(t->speechRangeArray(), (std::vector<ZVTimeRange>{{1000, 2000}, {3000, 4000}}));
    EXPECT_EQ(t->separateVoiceRangeArray(),
              (std::vector<ZVTimeRange>{{0, 80016}, {80016, 128000}}));
}

TEST_F(ZVVoiceRecognitionTaskTest, PartsCoverTheSamplesOfACoreAudioFile) {
    auto item = std::make_shared<AudioItem>();
    item->pcm = recording(2.0);
    item->speak = {200, 1500};
    item->silent = {0, 1000, 2000};
    item->wholeTime = 2000;
    auto t = ZVVoiceRecognitionTask::initWithAudioItem(item);
    const auto data = ZVPcmData::locate(item->pcm);
    // A positive offset means a header precedes the samples; the parts must start and end with the
    // samples, not at the file's bounds.
    ASSERT_TRUE(data && data->offset > 0);
    const auto& parts = t->separateVoiceRangeArray();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].start(), data->offset);
    EXPECT_EQ(parts[1].end(), data->offset + data->length);
    // The task hands back the very item it was built from.
    EXPECT_EQ(t->audioItem<AudioItem>(), item);
}

TEST_F(ZVVoiceRecognitionTaskTest, RoundingNeverReachesOutsideTheFile) {
    // Tiny file, many ranges: the cuts' rounding overruns it.
    auto t = task({100, 1300, 2500, 3700}, {0, 1200, 2400, 3600, 3900}, 4000, 40);
    ASSERT_EQ(t->separateVoiceRangeArray().size(), 4u);
    for (const auto& part : t->separateVoiceRangeArray()) {
        EXPECT_LE(part.start(), part.end());
        // Every part stays ordered and inside the 40-byte file.
        EXPECT_LE(part.end(), 40u);
    }
}

TEST_F(ZVVoiceRecognitionTaskTest, MissingFileOrNodesAreNotReady) {
    auto noFile = ZVVoiceRecognitionTask::initWithAudioItem(std::make_shared<AudioItem>());
    EXPECT_EQ(noFile->errorCode(), ZVVoiceRecognitionTask::kNoFile);  // even without nodes
    EXPECT_EQ(task({}, {0}, 1000)->errorCode(), ZVVoiceRecognitionTask::kNoNodes);
    EXPECT_EQ(task({500}, {}, 1000)->errorCode(), ZVVoiceRecognitionTask::kNoNodes);
    EXPECT_TRUE(task({}, {0}, 1000)->speechRangeArray().empty());
    // A task with a file and nodes starts out stopped, before any manager runs it.
    EXPECT_EQ(task({500}, {0}, 1000)->status(), ZVVoiceRecognitionTask::kStopped);
}

}  // namespace
