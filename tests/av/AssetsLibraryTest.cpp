/*
 * Tests AssetsLibrary over a folder tree generated in its directory. The root becomes the
 * saved-photos album and each subfolder becomes an album of its own. Listing is asynchronous: the
 * groups() and assets() helpers wait on the fixture's clock until a callback fires and then return
 * its result. The tests check album order and per-filter counts, newest-first assets with square
 * thumbnails, ids and URLs that match across library objects, failure when access is denied,
 * change notifications posted by the folder watcher, and copying a video into saved photos.
 */
#include "platform/av/AssetsLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "platform/foundation/NotificationCenter.h"
#include "tests/foundation/ScopedEnv.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using av::AssetsFilter;
using av::AssetsGroupPtr;
using av::LibraryAssetPtr;

// Sets a file's change time, seconds after a fixed moment, so order is known.
void touchAt(const fs::path& path, int seconds) {
    // Each file gets a fixed base time plus an offset. old.jpg at +10, movie.mp4 at +20 and
    // new.jpg at +30 therefore list newest first as new, movie, old.
    fs::last_write_time(path, std::chrono::file_clock::from_sys(std::chrono::sys_seconds(
                                  std::chrono::seconds(1'700'000'000 + seconds))));
}

class AssetsLibraryTest : public zvtest::PlatformTest {
  protected:
    // Saved photos: two photos and a video; "Trip": a photo; "Clips": videos only.
    void SetUp() override {
        root = av::AssetsLibrary::directory();
        fs::create_directories(root / "Trip");
        fs::create_directories(root / "Clips");
        zvtest::makeJpeg(root / "old.jpg", 300, 200);
        touchAt(root / "old.jpg", 10);
        zvtest::makeJpeg(root / "new.jpg", 120, 240);
        touchAt(root / "new.jpg", 30);
        zvtest::VideoFixture clip;
        clip.withAudio = false;
        clip.seconds = 1;
        zvtest::makeVideo(root / "movie.mp4", clip);
        touchAt(root / "movie.mp4", 20);
        // voice.mp4 has audio only, so it is missing from every count below. The write test uses
        // it as the file that must be refused.
        zvtest::makeToneFile(root / "voice.mp4", "mp4", "aac");  // no video track: not an asset
        zvtest::makeJpeg(root / "Trip" / "beach.jpg");
        zvtest::makeVideo(root / "Clips" / "a.mp4", clip);
        // A dot-file stays out of the counts: the root album holds three assets, not four.
        std::ofstream(root / ".hidden.jpg") << "x";
    }

    std::vector<AssetsGroupPtr> groups(av::AssetsLibrary& library) {
        std::optional<std::vector<AssetsGroupPtr>> out;
        // The error callback stores an empty list, so a failure ends the wait at once and returns
        // no groups instead of timing out.
        library.enumerateGroups([&](auto g) { out = std::move(g); },
                                [&](const foundation::Error&) { out.emplace(); });
        // EXPECT lets the helper still return. value_or yields an empty list if the wait timed
        // out.
        EXPECT_TRUE(time.waitFor([&] { return out.has_value(); }));
        return out.value_or(std::vector<AssetsGroupPtr>{});
    }

    std::vector<LibraryAssetPtr> assets(const AssetsGroupPtr& group, AssetsFilter filter) {
        // The filter is set before enumerating because it decides which assets come back.
        group->setAssetsFilter(filter);
        std::optional<std::vector<LibraryAssetPtr>> out;
        group->enumerateAssets(true, [&](auto a) { out = std::move(a); });
        EXPECT_TRUE(time.waitFor([&] { return out.has_value(); }));
        return out.value_or(std::vector<LibraryAssetPtr>{});
    }

    fs::path root;
};

TEST_F(AssetsLibraryTest, AlbumsAreTheSavedPhotosThenEachFolderWithCountsByFilter) {
    av::AssetsLibrary library;
    auto all = groups(library);
    // The saved-photos album comes first, then the folder albums, here Clips before Trip.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->name(), "Camera Roll");
    EXPECT_EQ(all[0]->type(), av::AssetsGroup::kTypeSavedPhotos);
    EXPECT_EQ(all[1]->name(), "Clips");
    EXPECT_EQ(all[2]->name(), "Trip");

    struct Case {
        AssetsFilter filter;
        long saved, clips, trip;
    };
    // The root holds two JPEGs and one video, Clips one video, and Trip one photo. For example,
    // AllAssets counts 3 in the root: old.jpg, new.jpg and movie.mp4.
    for (const Case& c :
         {Case{AssetsFilter::AllPhotos, 2, 0, 1}, Case{AssetsFilter::AllVideos, 1, 1, 0},
          Case{AssetsFilter::AllAssets, 3, 1, 1}}) {
        for (auto& g : all) g->setAssetsFilter(c.filter);
        EXPECT_EQ(all[0]->numberOfAssets(), c.saved);
        EXPECT_EQ(all[1]->numberOfAssets(), c.clips);
        EXPECT_EQ(all[2]->numberOfAssets(), c.trip);
        // The poster follows the filter: none for an album empty under it.
        EXPECT_EQ(all[1]->posterImage() != nullptr, c.clips > 0);
    }
}

TEST_F(AssetsLibraryTest, AssetsComeNewestFirstWithTypesDurationsAndSquareThumbnails) {
    av::AssetsLibrary library;
    auto saved = groups(library).at(0);
    auto list = assets(saved, AssetsFilter::AllAssets);
    ASSERT_EQ(list.size(), 3u);
    // This order follows the change times set by touchAt (30, 20 and 10), not the file names.
    EXPECT_EQ(list[0]->relativePath(), "new.jpg");
    EXPECT_EQ(list[1]->relativePath(), "movie.mp4");
    EXPECT_EQ(list[2]->relativePath(), "old.jpg");
    EXPECT_EQ(list[0]->type(), av::kAssetTypePhoto);
    EXPECT_EQ(list[1]->type(), av::kAssetTypeVideo);
    EXPECT_NEAR(list[1]->duration(), 1.0, 0.1);
    // Photos report a duration of zero. The one-second video is allowed 0.1 s either way.
    EXPECT_EQ(list[0]->duration(), 0);
    for (const auto& asset : list) {
        ASSERT_TRUE(asset->thumbnail()) << asset->relativePath();
        // Thumbnails are square whatever the source shape: the 300 × 200 and 120 × 240 photos both
        // come out kThumbnailPixels on each side.
        EXPECT_EQ(asset->thumbnail()->pixelWidth(), av::LibraryAsset::kThumbnailPixels);
        EXPECT_EQ(asset->thumbnail()->pixelHeight(), av::LibraryAsset::kThumbnailPixels);
    }
    // Switching the same group to AllPhotos drops the video and keeps the newest-first order.
    auto photos = assets(saved, AssetsFilter::AllPhotos);
    ASSERT_EQ(photos.size(), 2u);
    EXPECT_EQ(photos[0]->relativePath(), "new.jpg");
}

TEST_F(AssetsLibraryTest, IdsAndUrlsAreStableAcrossLibraryObjects) {
    // Two independent library objects must agree on every album id and asset URL.
    av::AssetsLibrary first, second;
    auto a = groups(first), b = groups(second);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->persistentId(), b[i]->persistentId());
        EXPECT_EQ(a[i]->url(), "assets-library://group/?id=" + a[i]->persistentId());
    }
    EXPECT_NE(a[1]->persistentId(), a[2]->persistentId());
    auto x = assets(a[2], AssetsFilter::AllAssets), y = assets(b[2], AssetsFilter::AllAssets);
    ASSERT_EQ(x.size(), 1u);
    EXPECT_EQ(x[0]->url(), y[0]->url());
    // The asset URL carries the extension in upper case in both the path and the ext parameter.
    EXPECT_EQ(x[0]->url(),
              "assets-library://asset/asset.JPG?id=" + x[0]->persistentId() + "&ext=JPG");
}

TEST_F(AssetsLibraryTest, DeniedAccessFailsTheEnumeration) {
    // The variable is set before the library is constructed, so the library sees the denied state
    // from its first call.
    ScopedEnv denied("ZORVEL_PHOTO_LIBRARY_ACCESS", "denied");
    av::AssetsLibrary library;
    std::optional<foundation::Error> error;
    // Any call to the success callback fails the test. Only the error callback may fire.
    library.enumerateGroups([](auto) { FAIL() << "listed albums without access"; },
                            [&](const foundation::Error& e) { error = e; });
    ASSERT_TRUE(time.waitFor([&] { return error.has_value(); }));
    EXPECT_EQ(error->code, av::kAssetsLibraryAccessUserDeniedError);
}

// The change notifications, waited for in real time (the watcher's thread).
class ChangeLog {
  public:
    // Registers at construction and keeps the token as a member. The observer captures this, so a
    // ChangeLog must stay at one address while it is registered.
    ChangeLog()
        : token_(foundation::NotificationCenter::defaultCenter().addObserver(
              av::kAssetsLibraryChangedNotification, {},
              [this](const foundation::Notification& n) { infos.push_back(n.userInfo); })) {}
    // Gathers the URL lists stored under key across every notification received so far.
    // Notifications without that key are skipped.
    std::vector<std::string> urls(const char* key) const {
        std::vector<std::string> out;
        for (const auto& info : infos)
            if (auto list = info.get<std::vector<std::string>>(key))
                out.insert(out.end(), list->begin(), list->end());
        return out;
    }
    std::vector<foundation::UserInfo> infos;

  private:
    foundation::NotificationCenter::Token token_;
};

TEST_F(AssetsLibraryTest, FolderChangesPostTheChangedAlbums) {
    av::AssetsLibrary library;
    auto all = groups(library);
    ChangeLog log;
    // Deleting the only photo in Trip must report Trip, and only Trip, as an updated album.
    fs::remove(root / "Trip" / "beach.jpg");
    ASSERT_TRUE(
        time.waitFor([&] { return !log.urls(av::kAssetLibraryUpdatedAssetGroupsKey).empty(); }));
    EXPECT_EQ(log.urls(av::kAssetLibraryUpdatedAssetGroupsKey),
              std::vector<std::string>{all[2]->url()});

    // A new folder is reported as an inserted album. Removing the Clips folder reports Clips' URL
    // as the first deleted album.
    fs::create_directories(root / "New");
    ASSERT_TRUE(
        time.waitFor([&] { return !log.urls(av::kAssetLibraryInsertedAssetGroupsKey).empty(); }));
    fs::remove_all(root / "Clips");
    ASSERT_TRUE(
        time.waitFor([&] { return !log.urls(av::kAssetLibraryDeletedAssetGroupsKey).empty(); }));
    EXPECT_EQ(log.urls(av::kAssetLibraryDeletedAssetGroupsKey)[0], all[1]->url());
}

TEST_F(AssetsLibraryTest, VideoWriteRefusesAFileWithoutVideoAndCopiesARealOne) {
    av::AssetsLibrary library;
    groups(library);
    ChangeLog log;
    struct Result {
        std::optional<std::string> url;
        std::optional<foundation::Error> error;
    };
    auto write = [&](const fs::path& path) {
        std::optional<Result> out;
        library.writeVideoAtPathToSavedPhotosAlbum(path.string(), [&](auto url, auto error) {
            out = Result{url, error};
        });
        EXPECT_TRUE(time.waitFor([&] { return out.has_value(); }));
        return out.value_or(Result{});
    };
    // voice.mp4 has no video track, so the write fails with the incompatible-data code and no URL.
    auto refused = write(root / "voice.mp4");
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code, av::kAssetsLibraryWriteIncompatibleDataError);
    EXPECT_FALSE(refused.url);

    zvtest::VideoFixture clip;
    const auto outside = zvtest::makeVideo(home.path() / "recorded.mp4", clip);
    // A video from outside the library is copied into saved photos. After the update notification,
    // a fresh listing shows two videos, with the copy newest and the same size as its source.
    auto written = write(outside);
    ASSERT_FALSE(written.error);
    ASSERT_TRUE(written.url);
    ASSERT_TRUE(
        time.waitFor([&] { return !log.urls(av::kAssetLibraryUpdatedAssetGroupsKey).empty(); }));
    auto saved = groups(library).at(0);
    auto videos = assets(saved, AssetsFilter::AllVideos);
    ASSERT_EQ(videos.size(), 2u);
    EXPECT_EQ(videos[0]->url(), *written.url);  // the newest
    EXPECT_EQ(fs::file_size(videos[0]->path()), fs::file_size(outside));
}

}  // namespace
