/*
 * Exercises the per-user remix draft store: saving, listing, reading back fields and timeline
 * items, upgrading an older file's schema, deleting with media folders, and switching users.
 * Drafts are saved through the remix itself and read back through the shared manager's callback
 * queries. These tests expect each callback to run before the query returns. Raw SQLite access
 * checks what is actually written, such as stored path forms and column types. The store in use
 * follows the current user id, so signing in switches the database file under
 * Documents/Data/Remix/<id>/, and the last test drives that swap on one thread while another
 * thread deletes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "app/ZVDirectoryManager.h"
#include "camera/ZVAudioItem.h"
#include "camera/ZVImageItem.h"
#include "camera/ZVRemix.h"
#include "camera/ZVRemixDatabase.h"
#include "camera/ZVRemixManager.h"
#include "camera/ZVSoundConfigItem.h"
#include "camera/ZVSoundItem.h"
#include "camera/ZVTitleConfigItem.h"
#include "camera/ZVTitleItem.h"
#include "camera/ZVVideoItem.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "tests/camera/CameraTestSupport.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/RawSqliteFile.h"

namespace {

using namespace camtest;
namespace fs = std::filesystem;
using Remixes = std::vector<std::shared_ptr<ZVRemix>>;

using RawFile = zvtest::RawSqliteFile;

class RemixStoreTest : public RemixTest {
  protected:
    // Collects the drafts the callback hands over; the result is read right after the call, so the
    // callback must have run by then.
    Remixes newest(long long count) {
        Remixes out;
        store().queryRemixDraftwithCount(count, [&](Remixes r) { out = std::move(r); });
        return out;
    }
    // A titled draft saved once, which gives it a draft id in the current user's store.
    std::shared_ptr<ZVRemix> saved(const std::string& title) {
        auto remix = std::make_shared<ZVRemix>();
        remix->setTitle(title);
        remix->updateRemixDraft();
        return remix;
    }
    // remixDirectory ends with a separator, so the file sits directly inside the user's remix
    // folder.
    std::string databaseFile() { return remixDirectory() + "remix.data"; }
};

std::vector<std::string> titlesOf(const Remixes& remixes) {
    std::vector<std::string> out;
    // Missing titles show as "?" so they stand out in comparisons.
    for (const auto& r : remixes) out.push_back(r->title().value_or("?"));
    return out;
}

TEST_F(RemixStoreTest, DraftsListNewestFirstAndKeepOneRowEach) {
    auto a = saved("a");
    time.advance(0.25);
    auto b = saved("b");
    time.advance(0.25);  // within the same whole second: the fraction orders them
    auto c = saved("c");
    // Ids start at 1 and count up with each new draft saved.
    EXPECT_EQ(a->draftId(), 1);
    EXPECT_EQ(c->draftId(), 3);
    EXPECT_EQ(titlesOf(newest(10)), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(titlesOf(newest(2)), (std::vector<std::string>{"c", "b"}));

    time.advance(1);
    a->updateRemixDraft();  // saved again: one row, now the newest
    // Three rows, not four: a draft that already has an id is replaced in place.
    EXPECT_EQ(storedDraftCount(), 3);
    std::shared_ptr<ZVRemix> latest;
    store().queryLatestRemixDraft([&](std::shared_ptr<ZVRemix> r) { latest = r; });
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->draftId(), 1);
    // A count of 0 returns no drafts rather than all of them.
    EXPECT_TRUE(newest(0).empty());

    // An id is never given twice, even after the highest was deleted.
    store().deleteRemixDraft(c);
    EXPECT_EQ(storedDraftCount(), 2);
    // The next new draft gets 4, and row 3 stays gone.
    EXPECT_EQ(saved("d")->draftId(), 4);
    EXPECT_FALSE(storedDraft(3));
}

TEST_F(RemixStoreTest, DraftFieldsReadBackAsSaved) {
    TestBundle bundle;
    bundle.add(2, "shaonv", R"({"fontColor": "ff6fa8"})");
    bundle.add(3, "minions", R"({"speed": 1.3, "pitch": 8, "tempo": 30, "rate": 0})");
    const std::string cover =
        ZVDirectoryManager::sharedDirectoryManager().getUserDataRemixDirectoryForDraftId(1) +
        "c.jpg";
    auto remix = std::make_shared<ZVRemix>();
    remix->setTitle("我的视频");
    remix->setCoverPath(cover);
    remix->setStatus(1);
    remix->setTitleConfig(ZVTitleConfigItem::initWithResourceId("shaonv"));
    remix->setSoundConfig(ZVSoundConfigItem::initWithResourceId("minions"));
    remix->setOutsideLink("http://127.0.0.1/x");
    remix->setOutsideLinkDesc("链接");
    // 12345678901 does not fit in 32 bits; it is stored as text and still reads back exactly.
    remix->setRewardId(12345678901LL);
    remix->setPrice(300);
    remix->setImportedVideoPath(
        ZVDirectoryManager::sharedDirectoryManager().getUserDataRemixDirectoryForDraftId(1) +
        "v.mp4");
    // A fractional clock reading, of which only the whole seconds come back in updateTime.
    time.clock().set(1'800'000'123.75);
    remix->updateRemixDraft();
    EXPECT_FALSE(remix->updateTime()) << "the remix's own time is not changed by a save";

    RawFile raw(databaseFile());
    // Paths under the documents folder are stored with a placeholder prefix in place of the home
    // directory, and read back as the full path.
    EXPECT_EQ(raw.rows("SELECT coverPath FROM t_remix_draft"),
              std::vector<std::string>{"%@document//Data/Remix/7/1/c.jpg"});
    EXPECT_EQ(raw.rows("SELECT typeof(rewardId) || rewardId FROM t_remix_draft"),
              std::vector<std::string>{"text12345678901"});
    EXPECT_EQ(raw.rows("SELECT importedVideoPath FROM t_remix_draft"),
              std::vector<std::string>{"%@document//Data/Remix/7/1/v.mp4"});

    const auto back = storedDraft(*remix->draftId());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title(), "我的视频");
    EXPECT_EQ(back->coverPath(), cover);
    EXPECT_EQ(back->status(), 1);
    EXPECT_EQ(back->titleConfig()->resourceId(), "shaonv");
    EXPECT_EQ(back->soundConfig()->resourceId(), "minions");
    EXPECT_DOUBLE_EQ(back->soundConfig()->speed(), 1.3);
    EXPECT_EQ(back->outsideLink(), "http://127.0.0.1/x");
    EXPECT_EQ(back->outsideLinkDesc(), "链接");
    EXPECT_EQ(back->rewardId(), 12345678901LL);
    EXPECT_EQ(back->price(), 300);
    EXPECT_EQ(back->importedVideoPath(), *remix->importedVideoPath());
    // 1'800'000'123.75 is cut to 1'800'000'123.
    EXPECT_EQ(back->updateTime(), 1'800'000'123LL);
}

TEST_F(RemixStoreTest, AnUnsavedRemixReadsBackWithoutPriceRewardOrCover) {
    auto remix = saved("x");
    const auto back = storedDraft(*remix->draftId());
    ASSERT_TRUE(back);
    // -1 marks no price, and the optional fields stay empty rather than reading as 0 or as empty
    // strings.
    EXPECT_EQ(back->price(), -1);
    EXPECT_FALSE(back->rewardId());
    EXPECT_FALSE(back->coverPath());
    EXPECT_FALSE(back->outsideLink());
    EXPECT_FALSE(back->importedVideoPath());
}

TEST_F(RemixStoreTest, TheOldestSchemaIsUpgradedAtOpening) {
    {
        RawFile raw(databaseFile());
        // The oldest schema: seven columns and a fractional updateTime.
        raw.exec(
            "CREATE TABLE t_remix_draft (draftId INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT, "
            "coverPath TEXT, titleConfig TEXT, soundConfig TEXT, status INTEGER, "
            "updateTime TIMESTAMP)");
        raw.exec(
            "INSERT INTO t_remix_draft (title, coverPath, titleConfig, soundConfig, status, "
            "updateTime) VALUES ('old', '', 'normal', 'normal', 0, 1700000000.5)");
    }
    // Counting opens the store, which upgrades the file before answering.
    EXPECT_EQ(storedDraftCount(), 1);
    RawFile raw(databaseFile());
    EXPECT_EQ(
        raw.rows("SELECT name FROM pragma_table_info('t_remix_draft')"),
        (std::vector<std::string>{"draftId", "title", "coverPath", "titleConfig", "soundConfig",
                                  "status", "updateTime", "outsideLink", "outsideLinkDesc",
                                  "rewardId", "price", "importedVideoPath"}));
    EXPECT_EQ(raw.rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE "
                       "'t_remix%' ORDER BY name"),
              (std::vector<std::string>{"t_remix_draft", "t_remix_draft_item", "t_remix_item"}));

    const auto old = storedDraft(1);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->title(), "old");
    // The stored empty coverPath reads back as no cover.
    EXPECT_FALSE(old->coverPath());
    EXPECT_FALSE(old->outsideLink());
    EXPECT_FALSE(old->outsideLinkDesc());
    EXPECT_FALSE(old->rewardId()) << "no reward, not reward 0";
    EXPECT_EQ(old->price(), -1) << "no price, not free";
    EXPECT_FALSE(old->importedVideoPath()) << "a recorded draft";
    EXPECT_EQ(old->updateTime(), 1'700'000'000LL);

    // Opening again changes nothing more.
    ZVRemixManager::resetSharedInstanceForTesting();
    EXPECT_EQ(storedDraftCount(), 1);
    // Still 12 columns: no column is added twice.
    EXPECT_EQ(raw.rows("SELECT count(*) FROM pragma_table_info('t_remix_draft')"),
              std::vector<std::string>{"12"});
}

TEST_F(RemixStoreTest, ItemsReloadIntoTheirListsOnceEach) {
    const fs::path clip = zvtest::makeVideo(home.path() / "clip.mp4", {.seconds = 2.0});
    const fs::path voiceFile = zvtest::makeToneWav(home.path() / "voice.wav", 2.0);
    auto remix = std::make_shared<ZVRemix>();
    remix->updateRemixDraft();

    auto video = ZVVideoItem::initWithURL(clip.string());
    ASSERT_TRUE(video);
    auto voice = ZVAudioItem::initWithAudioPath(voiceFile.string(), voiceFile.string(), {0, 800},
                                                {300, 1500});
    voice->setVoiceRecognitionStatus(ZVAudioItem::Recognised);
    remix->addVideoItem(video, voice);
    // At timescale 600, 900 and 420 are a 1.5 s start and a 0.7 s duration.
    auto title = placed<ZVTitleItem>(at(900), at(420));  // 1.5 s and 0.7 s at 600
    title->setTitle("第一句");
    remix->addRemixItem(title);
    auto sound = ZVSoundItem::initWithResourceId("laugh", at(600));
    ASSERT_TRUE(sound);
    ASSERT_TRUE(remix->addRemixItem(sound));

    auto back = storedDraft(*remix->draftId());
    ASSERT_TRUE(back);
    bool called = false;
    // The items are attached to the remix passed in, not returned, and the callback runs once
    // loading is done.
    store().queryRemixDraftItemforRemix(back, [&] { called = true; });
    EXPECT_TRUE(called);
    ASSERT_EQ(back->videos().size(), 1u);
    ASSERT_EQ(back->audios().size(), 1u);
    ASSERT_EQ(back->titles().size(), 1u);
    ASSERT_EQ(back->sounds().size(), 1u);

    EXPECT_EQ(back->videos()[0]->timeRange(), video->timeRange());
    EXPECT_EQ(back->videos()[0]->fileURL(), clip.string());
    const auto& v = back->audios()[0];
    EXPECT_EQ(v->audioPath(), voiceFile.string());
    EXPECT_EQ(v->pcmFilePath(), voiceFile.string());
    EXPECT_EQ(v->slientTimeNodes(), (std::vector<long long>{0, 800}));
    EXPECT_EQ(v->speakTimeNodes(), (std::vector<long long>{300, 1500}));
    EXPECT_EQ(v->voiceRecognitionStatus(), ZVAudioItem::Recognised);
    EXPECT_EQ(v->timeRange(), voice->timeRange());
    const auto& t = back->titles()[0];
    EXPECT_EQ(t->title(), "第一句");
    // A reloaded title item has a config equal to the draft's title config.
    EXPECT_EQ(t->config(), back->titleConfig());
    EXPECT_EQ(t->startTimeInTimeline().value, 900);
    EXPECT_EQ(t->startTimeInTimeline().timescale, 600);
    EXPECT_EQ(t->timeRange().duration.value, 420) << "no drift by rounding";
    EXPECT_EQ(back->sounds()[0]->resourceId(), "laugh");
    EXPECT_EQ(back->sounds()[0]->startTimeInTimeline(), seconds(1));
    // Item ids survive the round trip.
    EXPECT_EQ(back->sounds()[0]->itemId(), sound->itemId());

    // Loading again adds nothing.
    store().queryRemixDraftItemforRemix(back, nullptr);
    EXPECT_EQ(back->videos().size() + back->audios().size() + back->titles().size() +
                  back->sounds().size(),
              4u);

    // A clip whose file is gone is left out; the rest still loads.
    fs::remove(clip);
    auto again = storedDraft(*remix->draftId());
    // A fresh remix is loaded, since the earlier one already holds its items.
    store().queryRemixDraftItemforRemix(again, nullptr);
    EXPECT_TRUE(again->videos().empty());
    EXPECT_EQ(again->audios().size(), 1u);
    EXPECT_EQ(again->titles().size(), 1u);
}

TEST_F(RemixStoreTest, EachUserHasAStoreOfTheirOwn) {
    saved("seven's");
    // User 8's store is a different file, created empty on first use.
    signIn(8);
    EXPECT_EQ(storedDraftCount(), 0);
    EXPECT_TRUE(fs::exists(home.path() / "Documents/Data/Remix/8/remix.data"));
    // databaseFile follows the signed-in user, so this confirms the store moved to user 8's path.
    EXPECT_EQ(store().remixDao()->databasePath(), databaseFile());
    saved("eight's");
    signIn(7);
    EXPECT_EQ(titlesOf(newest(5)), std::vector<std::string>{"seven's"});
    signIn(0);  // signed out
    EXPECT_EQ(storedDraftCount(), 0);
    // Being signed out uses user id 0 and its own file.
    EXPECT_TRUE(fs::exists(home.path() / "Documents/Data/Remix/0/remix.data"));
}

TEST_F(RemixStoreTest, DeletingAPublishedDraftReachesItsOwnerAfterASignOut) {
    auto remix = remixWithClips({2.0});
    const std::string media = remix->mediaDirectory();
    // Media folders are named by draft id inside the user's remix folder.
    ASSERT_EQ(media, remixDirectory() + "1/");
    foundation::FileManager::writeAtomically(media + "cover.jpg", "x");
    const long long id = *remix->draftId();

    signIn(8);  // another user has the same draft id
    auto other = saved("eight's");
    ASSERT_EQ(other->draftId(), id);
    const std::string otherMedia = other->mediaDirectory();
    foundation::FileManager::writeAtomically(otherMedia + "cover.jpg", "y");

    // The remix deletes from the store and folder of the user it was saved under, not the user
    // signed in now.
    remix->deleteAll();
    EXPECT_FALSE(fs::exists(media)) << "seven's media are gone";
    EXPECT_TRUE(fs::exists(otherMedia + "cover.jpg")) << "eight's stay";
    EXPECT_TRUE(storedDraft(id)) << "eight's draft stays";
    signIn(7);
    EXPECT_EQ(storedDraftCount(), 0);
    RawFile raw(databaseFile());
    // The item rows of user 7's draft are gone too.
    EXPECT_EQ(raw.rows("SELECT count(*) FROM t_remix_draft_item"), std::vector<std::string>{"0"});
}

// The first clip's cover is made in the background. A draft deleted before
// it is ready stays deleted: no row again, no folder holding only the cover.
TEST_F(RemixStoreTest, ACoverReadyAfterTheDeleteLeavesNothingBehind) {
    const fs::path clip = zvtest::makeVideo(home.path() / "clip.mp4", zvtest::VideoFixture{});
    auto remix = std::make_shared<ZVRemix>();
    remix->updateRemixDraft();
    const long long id = *remix->draftId();
    const std::string media = remix->mediaDirectory();
    auto video = ZVVideoItem::initWithURL(clip.string());
    video->setTimeRange(av::TimeRange::make(av::MediaTime::zero(), seconds(1)));
    auto audio = std::make_shared<ZVAudioItem>();
    audio->setTimeRange(av::TimeRange::make(av::MediaTime::zero(), seconds(1, 16000)));
    remix->addVideoItem(video, audio);
    // Draining the global queue runs the background cover write before the delete.
    foundation::DispatchQueue::global().drain();  // the cover is written
    remix->deleteAll();
    // Running until idle lets any late work from the cover finish, so the checks below see its
    // final effect.
    time.runUntilIdle();
    EXPECT_FALSE(fs::exists(media));
    EXPECT_FALSE(storedDraft(id));
    EXPECT_EQ(storedDraftCount(), 0);
    // The in-memory remix loses its cover path as well.
    EXPECT_FALSE(remix->coverPath());
}

TEST_F(RemixStoreTest, OnlyTheNewestDraftIsOfferedAndOnlyWhileItsStatusIsNotOne) {
    // What the start-up prompt reads: the newest draft, offered when its
    // status is not 1.
    auto offered = [&] {
        std::shared_ptr<ZVRemix> latest;
        store().queryLatestRemixDraft([&](std::shared_ptr<ZVRemix> r) { latest = r; });
        // Status 1 suppresses the offer.
        return latest && latest->status() != 1 ? latest->title() : std::nullopt;
    };
    EXPECT_FALSE(offered()) << "no drafts";
    auto older = saved("older");
    time.advance(1);
    auto newer = saved("newer");
    EXPECT_EQ(offered(), "newer");

    newer->setStatus(1);  // declined
    newer->updateRemixDraft();
    EXPECT_FALSE(offered()) << "an older draft is not offered in its place";

    time.advance(1);
    older->updateRemixDraft();  // edited again: newest, status 0
    EXPECT_EQ(offered(), "older");
}

TEST_F(RemixStoreTest, ACallbackMayUseTheStoreAgain) {
    saved("a");
    long long inner = -1;
    store().queryLatestRemixDraft([&](std::shared_ptr<ZVRemix> latest) {
        latest->setStatus(1);
        latest->updateRemixDraft();
        // A query started inside a callback still completes and sees the save made just before it.
        store().queryRemixDraftTotalCount([&](long long n) { inner = n; });
    });
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(storedDraft(1)->status(), 1);
}

TEST_F(RemixStoreTest, AStoreThatCannotBeOpenedDoesNothing) {
    signIn(9);
    const std::string file = databaseFile();
    // The database cannot be opened at a directory, so the store stays unavailable.
    fs::create_directories(file);  // a directory where the file should be
    auto remix = saved("lost");
    // A failed save leaves the draft without an id.
    EXPECT_FALSE(remix->draftId());
    bool called = false;
    store().queryRemixDraftTotalCount([&](long long) { called = true; });
    store().queryRemixDraftwithCount(5, [&](Remixes) { called = true; });
    store().queryLatestRemixDraft([&](std::shared_ptr<ZVRemix>) { called = true; });
    // No query calls back while the store is unavailable.
    EXPECT_FALSE(called);
}

TEST_F(RemixStoreTest, TheFirstClipGivesTheCover) {
    const fs::path first = zvtest::makeVideo(home.path() / "a.mp4", {.seconds = 1.0});
    const fs::path second = zvtest::makeVideo(home.path() / "b.mp4", {.seconds = 1.0});
    const fs::path tone = zvtest::makeToneWav(home.path() / "v.wav", 1.0);
    auto remix = std::make_shared<ZVRemix>();
    remix->updateRemixDraft();
    remix->addVideoItem(ZVVideoItem::initWithURL(first.string()),
                        ZVAudioItem::initWithAudioPath(tone.string(), tone.string(), {}, {}));
    // The cover is made in the background, and the wait gives it time to land.
    ASSERT_TRUE(time.waitFor([&] { return remix->coverPath().has_value(); }));
    const std::string cover = *remix->coverPath();
    // The cover sits in the draft's media folder.
    EXPECT_EQ(fs::path(cover).parent_path().string() + "/", remix->mediaDirectory());
    EXPECT_EQ(fs::path(cover).extension(), ".jpg");
    EXPECT_TRUE(gfx::Image::fromFile(cover));
    EXPECT_EQ(storedDraft(*remix->draftId())->coverPath(), cover) << "saved with the draft";

    remix->addVideoItem(ZVVideoItem::initWithURL(second.string()),
                        ZVAudioItem::initWithAudioPath(tone.string(), tone.string(), {}, {}));
    EXPECT_EQ(remix->coverPath(), cover) << "only the first clip makes one";
}

}  // namespace

namespace {

// replaceRemixImageItems writes each item under id 1, so the later item in the list replaces the
// earlier one.
TEST_F(RemixStoreTest, CatalogueRecordsAreWrittenUnderRowOne) {
    TestBundle bundle;
    bundle.add(4, "star", R"({"width": 64, "height": 48, "centerX": 0.5, "duration": 900})");
    auto star = ZVImageItem::initWithResourceId("star", at(0));
    ASSERT_TRUE(star);
    star->setName("星星");
    star->setDuration(900);
    star->setIsHasSound(true);
    star->setIconUrl("http://127.0.0.1/icon.png");
    star->setStatus(2);
    auto second = ZVImageItem::initWithResourceId("star", at(0));
    second->setName("第二");
    store().remixDao()->replaceRemixImageItems({star, second});

    RawFile raw(databaseFile());
    EXPECT_EQ(raw.rows("SELECT id || ' ' || type || ' ' || subtype || ' ' || name || ' ' || "
                       "width || ' ' || height || ' ' || centerX FROM t_remix_item"),
              std::vector<std::string>{"1 4 1 第二 64 48 0.5"});
    // The second item set no duration, sound flag, icon or status, and these are stored as NULL
    // rather than kept from the first item.
    EXPECT_EQ(raw.rows("SELECT quote(duration) || quote(isHasSound) || quote(iconUrl) || "
                       "quote(status) || quote(updateTime) FROM t_remix_item"),
              std::vector<std::string>{"NULLNULLNULLNULLNULL"});
    // With the table emptied, writing the first item alone shows how its optional fields are
    // stored.
    raw.exec("DELETE FROM t_remix_item");
    store().remixDao()->replaceRemixImageItems({star});
    // 900, 1 for the sound flag, the icon URL and status 2 are joined into one string.
    EXPECT_EQ(raw.rows("SELECT duration || isHasSound || iconUrl || status FROM t_remix_item"),
              std::vector<std::string>{"9001http://127.0.0.1/icon.png2"});
}

}  // namespace

namespace {

// The swap of stores at a change of user must not close a store that a
// background deletion is using (a use after free under AddressSanitizer).
TEST(RemixStoreRaceTest, ABackgroundDeletionSurvivesUserSwitches) {
    zvtest::TempHome home;
    std::atomic<long long> uid{7};
    // The id is read through the atomic so that the deleter thread and the switching loop both see
    // each change.
    ZVDirectoryManager::sharedDirectoryManager().setCurrentUserIdProvider(
        [&]() -> std::optional<std::int64_t> { return uid.load(); });
    // Resetting makes the manager open its store under user 7.
    ZVRemixManager::resetSharedInstanceForTesting();
    auto& store = ZVRemixManager::sharedInstance();
    std::vector<std::shared_ptr<ZVRemix>> drafts;
    for (int i = 0; i < 50; ++i) {
        auto draft = std::make_shared<ZVRemix>();
        draft->setTitle("草稿" + std::to_string(i));
        // Saving through the manager gives each draft an id in user 7's store.
        store.replaceRemixDraft(draft);
        drafts.push_back(draft);
    }
    std::atomic<bool> done{false};
    std::atomic<int> steps{0};
    std::thread deleter([&] {
        for (const auto& draft : drafts) {
            // Each deletion plus a count is one step that the main loop waits for.
            store.deleteRemixDraft(draft);
            store.queryRemixDraftTotalCount([](long long) {});
            ++steps;
        }
        done = true;
    });
    // A few switches during each deletion: enough to cross every step, few
    // enough that reopening stores does not starve the deleter for minutes.
    for (int seen = -1, i = 0; !done;) {
        // Waits for the deleter to move on before switching again.
        if (steps.load() == seen) {
            std::this_thread::yield();
            continue;
        }
        seen = steps.load();
        for (int k = 0; k < 4; ++k, ++i) {
            // Alternates between 8 and 7, and calling remixDao after each change makes the manager
            // swap to the current user's store.
            uid = i % 2 ? 8 : 7;
            store.remixDao();
        }
    }
    deleter.join();
    // Back on user 7, all 50 drafts are expected to be gone from its store.
    uid = 7;
    long long left = -1;
    store.queryRemixDraftTotalCount([&](long long n) { left = n; });
    EXPECT_EQ(left, 0);
    ZVRemixManager::resetSharedInstanceForTesting();
    // Puts back the default user id provider for later tests.
    ZVDirectoryManager::sharedDirectoryManager().setCurrentUserIdProvider(nullptr);
}

}  // namespace
