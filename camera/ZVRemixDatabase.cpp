/*
 * Keeps remix drafts, their timeline items and catalogue records in one SQLite file through a
 * kits::sql::DatabaseQueue. The queue is made on construction with a callback that creates missing
 * tables and adds draft columns; if the file does not open, the queue is dropped and every later
 * call returns at once. Each operation gathers its values or rows into locals inside one
 * inDatabase call and builds objects or calls its callback only after that call returns. File
 * paths are stored relative through ZVDirectoryManager::relatedPath and expanded again with
 * fullPath when read.
 */
#include "camera/ZVRemixDatabase.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <set>

#include "app/ZVDirectoryManager.h"
#include "app/ZVHelp.h"
#include "camera/ZVAudioItem.h"
#include "camera/ZVImageItem.h"
#include "camera/ZVRemix.h"
#include "camera/ZVRemixConfig.h"
#include "camera/ZVSoundConfigItem.h"
#include "camera/ZVSoundItem.h"
#include "camera/ZVTitleConfigItem.h"
#include "camera/ZVTitleItem.h"
#include "camera/ZVVideoItem.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"
#include "platform/kits/sql/DatabaseQueue.h"

namespace sql = kits::sql;

namespace {

// Catalogue records. id is an INTEGER PRIMARY KEY, so a REPLACE with the same id overwrites that
// row.
constexpr const char* kCreateItemCatalogue =
    "CREATE TABLE t_remix_item (id INTEGER PRIMARY KEY, type INTEGER, subtype INTEGER, name TEXT, "
    "width INTEGER, height INTEGER, duration INTEGER, isHasSound BOOLEAN, centerX FLOAT, "
    "centerY FLOAT, volume FLOAT, bgvolume FLOAT, iconUrl TEXT, imageUrl TEXT, soundUrl TEXT, "
    "updateTime INTEGER, status INTEGER)";
// draftId is AUTOINCREMENT, so saving with no draft id inserts a new row whose id lastInsertRowId
// then reports. kCreateDraft already has every column that kDraftMigrations adds.
constexpr const char* kCreateDraft =
    "CREATE TABLE t_remix_draft (draftId INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT, "
    "coverPath TEXT, titleConfig TEXT, soundConfig TEXT, status INTEGER, outsideLink TEXT, "
    "outsideLinkDesc TEXT, price INTEGER, rewardId TEXT, updateTime TIMESTAMP, "
    "importedVideoPath TEXT)";
// Times are stored as seconds (FLOAT), with the timescale kept beside them so that loading can
// rebuild exact media times.
constexpr const char* kCreateDraftItem =
    "CREATE TABLE t_remix_draft_item (itemId INTEGER PRIMARY KEY, draftId INTEGER, type INTEGER, "
    "resourceId TEXT, startTimeInTimeline FLOAT, timeScale INTEGER, title TEXT, "
    "timeRangeStart FLOAT, timeRangeDuration FLOAT, resourcePath TEXT, slientTimeNodes TEXT, "
    "voiceRecognitionStatus INTEGER, speakTimeNodes TEXT, updateTime TIMESTAMP)";

// Columns that older stores lack, in the order they were added.
struct AddedColumn {
    // The column checked with columnExists before its statement runs.
    const char* name;
    const char* statement;
};
// Applied only to a draft table that already exists, and only for columns it lacks. A column added
// later needs an entry here as well as in kCreateDraft.
constexpr AddedColumn kDraftMigrations[] = {
    {"outsideLink", "ALTER TABLE t_remix_draft ADD outsideLink TEXT"},
    {"outsideLinkDesc", "ALTER TABLE t_remix_draft ADD outsideLinkDesc TEXT"},
    {"rewardId", "ALTER TABLE t_remix_draft ADD rewardId TEXT"},
    {"price", "ALTER TABLE t_remix_draft ADD price INTEGER"},
    {"importedVideoPath", "ALTER TABLE t_remix_draft ADD importedVideoPath TEXT"},
};

// The twelve placeholders follow this column list; replaceRemixDraft binds its values in the same
// order. REPLACE removes any row with the same draftId before inserting.
constexpr const char* kSaveDraft =
    "REPLACE INTO t_remix_draft(draftId, title, coverPath, titleConfig, soundConfig, status, "
    "outsideLink, outsideLinkDesc,price,rewardId, updateTime, importedVideoPath) VALUES (?, ?, ?, "
    "?, ?, ?, ?, ?, ?,?,?,?)";
// Here speakTimeNodes comes before voiceRecognitionStatus, the reverse of the table's order. The
// bound values must follow this list, not the table.
constexpr const char* kSaveItem =
    "REPLACE INTO t_remix_draft_item(itemId, draftId , type , resourceId , startTimeInTimeline , "
    "timeScale , title , timeRangeStart , timeRangeDuration , resourcePath , slientTimeNodes , "
    "speakTimeNodes, voiceRecognitionStatus, updateTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?, ?)";
// status precedes updateTime here, unlike the table; replaceRemixImageItems binds its 17 values in
// this order.
constexpr const char* kSaveCatalogueItem =
    "REPLACE INTO t_remix_item (id, type, subtype, name,width, height, duration, isHasSound, "
    "centerX, centerY, volume, bgvolume, iconUrl, imageUrl, soundUrl, status, updateTime) VALUES "
    "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// A list of time nodes stored as a JSON array text, through ZVHelp.
sql::Value nodesJson(const std::vector<long long>& nodes) {
    return ZVHelp::ArrayToJson(nlohmann::json(nodes));
}

// Missing text, text that does not parse, or JSON that is not an array gives an empty list. Each
// element is converted through foundation::Value.
std::vector<long long> nodesFromJson(const std::optional<std::string>& text) {
    std::vector<long long> nodes;
    const std::optional<nlohmann::json> array = ZVHelp::jsonToArray(text);
    if (!array || !array->is_array()) return nodes;
    for (const nlohmann::json& node : *array)
        nodes.push_back(foundation::Value(node).longLongValue());
    return nodes;
}

// The stored seconds at the stored timescale, cut toward zero. A product
// that lies within rounding noise of a whole unit is that unit, so 0.7 s at
// 600 reads back as 420, not 419, and times do not creep with every save.
av::MediaTime storedTime(double seconds, std::int32_t timescale) {
    // Example off the whole-unit case: 1.2345 s at 600 is 740.7 units. The nearest whole unit,
    // 741, is 0.3 away, so the value is truncated to 740. Negative values are cut toward zero as
    // well.
    const double units = seconds * timescale;
    const double nearest = std::round(units);
    const double whole = std::fabs(units - nearest) < 1e-6 ? nearest : std::trunc(units);
    return av::MediaTime::make(foundation::longLongValue(whole), timescale);
}

// Builds a remix without items from the current row of a draft query. The owner path records which
// store the draft came from.
std::shared_ptr<ZVRemix> remixFromRow(const sql::ResultSet& row, const std::string& owner) {
    auto remix = std::make_shared<ZVRemix>();
    remix->setDraftId(row.longLongForColumn("draftId"));
    remix->setTitle(row.stringForColumn("title"));
    std::optional<std::string> cover = row.stringForColumn("coverPath");
    // An empty stored path is treated the same as no path.
    remix->setCoverPath(cover && !cover->empty() ? ZVDirectoryManager::fullPath(cover)
                                                 : std::nullopt);
    remix->setStatus(row.longLongForColumn("status"));
    // A preset that is no longer in the catalogue leaves the default one.
    if (auto id = row.stringForColumn("titleConfig"))
        if (auto config = ZVTitleConfigItem::initWithResourceId(*id)) remix->setTitleConfig(config);
    if (auto id = row.stringForColumn("soundConfig"))
        if (auto config = ZVSoundConfigItem::initWithResourceId(*id)) remix->setSoundConfig(config);
    remix->setOutsideLink(row.stringForColumn("outsideLink"));
    remix->setOutsideLinkDesc(row.stringForColumn("outsideLinkDesc"));
    // updateTime is written as seconds from foundation::nowSeconds and read back as a double
    // before conversion.
    remix->setUpdateTime(foundation::longLongValue(row.doubleForColumn("updateTime")));
    // Rows from before these columns existed hold NULL: no reward, no price.
    if (auto reward = row.stringForColumn("rewardId"))
        remix->setRewardId(foundation::longLongValue(*reward));
    // A NULL price reads as -1.
    remix->setPrice(row.optionalLongLongForColumn("price").value_or(-1));
    std::optional<std::string> video = row.stringForColumn("importedVideoPath");
    remix->setImportedVideoPath(video && !video->empty() ? ZVDirectoryManager::fullPath(video)
                                                         : std::nullopt);
    remix->setOwnerDatabasePath(owner);
    return remix;
}

// One stored item, read inside the database work and built after it.
struct ItemRow {
    long long itemId = 0;
    long long type = 0;
    std::optional<std::string> resourceId;
    // Already expanded with fullPath.
    std::optional<std::string> resourcePath;
    std::optional<std::string> title;
    std::optional<std::string> slientTimeNodes;
    std::optional<std::string> speakTimeNodes;
    int voiceRecognitionStatus = 0;
    // Rebuilt with storedTime at the row's timescale.
    av::MediaTime start;
    av::TimeRange range;
};

// Items that have no id yet are skipped.
template <class T>
void collectIds(const std::vector<std::shared_ptr<T>>& list, std::set<long long>& ids) {
    for (const auto& item : list)
        if (item->itemId()) ids.insert(*item->itemId());
}

// The three tables, each made when missing; drafts gain the columns added
// since the table was first made.
void createOrUpgradeTables(sql::Database& db) {
    // Runs as the queue's open callback, so every opening checks and upgrades the schema.
    if (!db.tableExists("t_remix_item")) db.executeUpdate(kCreateItemCatalogue);
    if (!db.tableExists("t_remix_draft")) {
        db.executeUpdate(kCreateDraft);
    } else {
        // A freshly made draft table already has every column, so migrations apply only to an
        // existing one.
        for (const AddedColumn& column : kDraftMigrations)
            if (!db.columnExists(column.name, "t_remix_draft")) db.executeUpdate(column.statement);
    }
    if (!db.tableExists("t_remix_draft_item")) db.executeUpdate(kCreateDraftItem);
}

}  // namespace

// The store path comes from the directory manager when the object is constructed; isUserChanged
// later compares against it.
ZVRemixDatabase::ZVRemixDatabase()
    : ZVRemixDatabase(ZVDirectoryManager::sharedDirectoryManager().getRemixDatabase()) {}

ZVRemixDatabase::ZVRemixDatabase(std::string databasePath)
    : databasePath_(std::move(databasePath)) {
    createDatabase();
}

ZVRemixDatabase::~ZVRemixDatabase() {
    closeDatabase();
}

bool ZVRemixDatabase::isUserChanged() const {
    // databasePath_ is fixed at construction, while the manager's answer follows the currently
    // signed-in user.
    return databasePath_ != ZVDirectoryManager::sharedDirectoryManager().getRemixDatabase();
}

bool ZVRemixDatabase::isOpen() const {
    // With no queue, answers false without touching the database.
    if (!queue_) return false;
    bool open = false;
    queue_->inDatabase([&](sql::Database& db) { open = db.isOpen(); });
    return open;
}

void ZVRemixDatabase::createDatabase() {
    // Replaces any earlier queue. The lambda hands each opened database to createOrUpgradeTables.
    queue_ =
        std::make_unique<sql::DatabaseQueue>(databasePath_, "com.zorvel.remixDatabase",
                                             [](sql::Database& db) { createOrUpgradeTables(db); });
    // A queue whose database did not open is dropped, which turns every operation into an
    // immediate return.
    if (!isOpen()) queue_.reset();
}

void ZVRemixDatabase::checkpoint() {
    if (queue_) queue_->checkpoint();
}

void ZVRemixDatabase::closeDatabase() {
    // The queue is closed and then released; a second call finds no queue and does nothing.
    if (queue_) queue_->close();
    queue_.reset();
}

void ZVRemixDatabase::replaceRemixDraft(const RemixPtr& remix) {
    if (!remix || !queue_) return;
    // The two configs are read before the database is taken; each one is stored only by its
    // resource id.
    const auto title = remix->titleConfig();
    const auto sound = remix->soundConfig();
    queue_->inDatabase([&](sql::Database& db) {
        // Binds in kSaveDraft's column order. A draft with no id binds none, so the database
        // assigns a new draftId.
        const bool saved = db.executeUpdate(
            kSaveDraft,
            {remix->draftId(), remix->title(), ZVDirectoryManager::relatedPath(remix->coverPath()),
             title ? title->resourceId() : std::nullopt, sound ? sound->resourceId() : std::nullopt,
             remix->status(), remix->outsideLink(), remix->outsideLinkDesc(), remix->price(),
             remix->rewardId(), foundation::nowSeconds(),
             ZVDirectoryManager::relatedPath(remix->importedVideoPath())});
        // If the save fails, the remix keeps its id and owner as they were.
        if (!saved) return;
        if (!remix->draftId()) remix->setDraftId(db.lastInsertRowId());
        // A remix that already has an owner store keeps it.
        if (!remix->ownerDatabasePath()) remix->setOwnerDatabasePath(databasePath_);
    });
}

void ZVRemixDatabase::deleteRemixDraft(const RemixPtr& remix) {
    if (!remix || !queue_) return;
    queue_->inDatabase([&](sql::Database& db) {
        // The draft row is deleted only if deleting its item rows succeeded.
        if (db.executeUpdate("delete from t_remix_draft_item where draftId=?", {remix->draftId()}))
            db.executeUpdate("delete from t_remix_draft where draftId=?", {remix->draftId()});
    });
}

void ZVRemixDatabase::replaceRemixDraftItem(const std::shared_ptr<ZVRemixItem>& item,
                                            const RemixPtr& remix) {
    if (!item || !queue_) return;
    std::optional<std::string> title;
    sql::Value slient, speak;
    long long recognition = 0;
    // Only a title item supplies a title. Only an audio item supplies node lists and a recognition
    // status; other items leave those at their defaults (status 0).
    if (auto subtitle = std::dynamic_pointer_cast<ZVTitleItem>(item)) title = subtitle->title();
    if (auto voice = std::dynamic_pointer_cast<ZVAudioItem>(item)) {
        slient = nodesJson(voice->slientTimeNodes());
        speak = nodesJson(voice->speakTimeNodes());
        recognition = voice->voiceRecognitionStatus();
    }
    const av::TimeRange& range = item->timeRange();
    // An invalid duration stores timescale 0. The start, range start and duration are stored as
    // seconds and rebuilt at this timescale when loaded.
    const std::int32_t timescale = range.duration.isValid() ? range.duration.timescale : 0;
    queue_->inDatabase([&](sql::Database& db) {
        const bool saved =
            db.executeUpdate(kSaveItem, {item->itemId(), remix ? remix->draftId() : std::nullopt,
                                         static_cast<long long>(item->type()), item->resourceId(),
                                         ZVSeconds(item->startTimeInTimeline()), timescale, title,
                                         ZVSeconds(range.start), ZVSeconds(range.duration),
                                         ZVDirectoryManager::relatedPath(item->resourcePath()),
                                         slient, speak, recognition, foundation::nowSeconds()});
        // A new item takes the row id the insert produced, so later saves replace that row.
        if (saved && !item->itemId()) item->setItemId(db.lastInsertRowId());
    });
}

void ZVRemixDatabase::deleteRemixDraftItem(const std::shared_ptr<ZVRemixItem>& item) {
    if (!item || !queue_) return;
    queue_->inDatabase([&](sql::Database& db) {
        db.executeUpdate("delete from t_remix_draft_item where itemId=?", {item->itemId()});
    });
}

void ZVRemixDatabase::queryRemixDraftwithCount(
    long long count, const std::function<void(std::vector<RemixPtr>)>& finish) {
    if (!queue_) return;
    std::vector<RemixPtr> remixes;
    queue_->inDatabase([&](sql::Database& db) {
        // count is bound as the LIMIT, and ordering by updateTime puts the most recently saved
        // draft first.
        sql::ResultSet rows = db.executeQuery(
            "SELECT * FROM t_remix_draft ORDER BY updateTime DESC LIMIT ?", {count});
        while (rows.next()) remixes.push_back(remixFromRow(rows, databasePath_));
    });
    // The drafts are moved into the callback only after the database has been released.
    if (finish) finish(std::move(remixes));
}

void ZVRemixDatabase::queryRemixById(long long draftId,
                                     const std::function<void(RemixPtr)>& finish) {
    if (!queue_) return;
    RemixPtr remix;
    queue_->inDatabase([&](sql::Database& db) {
        sql::ResultSet rows =
            db.executeQuery("SELECT * FROM t_remix_draft WHERE draftId=?", {draftId});
        // draftId is the primary key, so at most one row can match.
        if (rows.next()) remix = remixFromRow(rows, databasePath_);
    });
    if (finish) finish(std::move(remix));
}

void ZVRemixDatabase::queryRemixDraftTotalCount(const std::function<void(long long)>& finish) {
    if (!queue_) return;
    long long count = 0;
    queue_->inDatabase([&](sql::Database& db) {
        sql::ResultSet rows = db.executeQuery("SELECT count(*) FROM t_remix_draft");
        // Column 0 is count(*); a failed query leaves count at 0.
        if (rows.next()) count = rows.longLongForColumn(0);
    });
    if (finish) finish(count);
}

void ZVRemixDatabase::queryRemixDraftItemforRemix(const RemixPtr& remix,
                                                  const std::function<void()>& finish) {
    if (!remix || !queue_) return;
    std::vector<ItemRow> stored;
    // Rows are copied into ItemRow values here, and items are built only after the database is
    // released.
    queue_->inDatabase([&](sql::Database& db) {
        sql::ResultSet rows = db.executeQuery("SELECT * FROM t_remix_draft_item where draftId = ?",
                                              {remix->draftId()});
        while (rows.next()) {
            ItemRow row;
            row.itemId = rows.longLongForColumn("itemId");
            row.type = rows.longLongForColumn("type");
            row.resourceId = rows.stringForColumn("resourceId");
            row.resourcePath = ZVDirectoryManager::fullPath(rows.stringForColumn("resourcePath"));
            row.title = rows.stringForColumn("title");
            row.slientTimeNodes = rows.stringForColumn("slientTimeNodes");
            row.speakTimeNodes = rows.stringForColumn("speakTimeNodes");
            row.voiceRecognitionStatus = rows.intForColumn("voiceRecognitionStatus");
            // Every time field in the row shares this one stored timescale.
            const auto timescale = static_cast<std::int32_t>(rows.longLongForColumn("timeScale"));
            row.start = storedTime(rows.doubleForColumn("startTimeInTimeline"), timescale);
            row.range = av::TimeRange::make(
                storedTime(rows.doubleForColumn("timeRangeStart"), timescale),
                storedTime(rows.doubleForColumn("timeRangeDuration"), timescale));
            stored.push_back(std::move(row));
        }
    });

    // Items the remix already holds (an earlier load) are not added twice.
    std::set<long long> held;
    // Ids of items the remix already holds, gathered from all five lists.
    collectIds(remix->sounds(), held);
    collectIds(remix->images(), held);
    collectIds(remix->videos(), held);
    collectIds(remix->audios(), held);
    collectIds(remix->titles(), held);

    for (const ItemRow& row : stored) {
        if (held.count(row.itemId)) continue;
        // A row with no path gives an empty string, which the video and audio builders receive as
        // it is.
        const std::string path = row.resourcePath.value_or("");
        std::shared_ptr<ZVRemixItem> built;
        switch (row.type) {
            case ZVRemixItemTypeSound:
                // Sounds and images are rebuilt from their bundled resource id, so a row whose
                // resource cannot be built is skipped.
                if (auto sound =
                        ZVSoundItem::initWithResourceId(row.resourceId.value_or(""), row.start)) {
                    // The row keeps no name; the effect's pill shows the catalogue's.
                    if (auto config = ZVRemixConfig::contentsOfFile(sound->getResourcePath() +
                                                                    "/config.json"))
                        sound->setName(config->text("name"));
                    remix->sounds().push_back(sound);
                    built = sound;
                }
                break;
            case ZVRemixItemTypeImage:
                if (auto image =
                        ZVImageItem::initWithResourceId(row.resourceId.value_or(""), row.start)) {
                    remix->images().push_back(image);
                    built = image;
                }
                break;
            case ZVRemixItemTypeVideo:
                // A video whose file cannot be opened is skipped.
                if (auto video = ZVVideoItem::initWithURL(path)) {
                    video->setStartTimeInTimeline(row.start);
                    remix->videos().push_back(video);
                    built = video;
                }
                break;
            case ZVRemixItemTypeAudio: {
                // The node lists come back from the JSON stored by nodesJson.
                auto audio = ZVAudioItem::initWithURL(path);
                audio->setSpeakTimeNodes(nodesFromJson(row.speakTimeNodes));
                audio->setSlientTimeNodes(nodesFromJson(row.slientTimeNodes));
                audio->setVoiceRecognitionStatus(row.voiceRecognitionStatus);
                audio->setStartTimeInTimeline(row.start);
                remix->audios().push_back(audio);
                built = audio;
                break;
            }
            case ZVRemixItemTypeTitle: {
                // Uses the remix's current title config, so the draft's own config must be set (as
                // remixFromRow does) before items are loaded.
                auto title = ZVTitleItem::initWithTitle(row.title, remix->titleConfig());
                title->setStartTimeInTimeline(row.start);
                remix->titles().push_back(title);
                built = title;
                break;
            }
            default:
                break;
        }
        // Rows of an unknown type, or whose item could not be built, are left out.
        if (!built) continue;
        built->setTimeRange(row.range);
        // With the row's id set, a later replaceRemixDraftItem updates this row instead of adding
        // a new one.
        built->setItemId(row.itemId);
    }
    if (finish) finish();
}

void ZVRemixDatabase::replaceRemixImageItems(
    const std::vector<std::shared_ptr<ZVImageItem>>& items) {
    if (!queue_) return;
    // Each record is written in its own use of the database; null entries are skipped.
    for (const auto& item : items) {
        if (!item) continue;
        queue_->inDatabase([&](sql::Database& db) {
            // Binds in kSaveCatalogueItem's order, with 1 as the id.
            db.executeUpdate(kSaveCatalogueItem,
                             {1, static_cast<long long>(item->type()), item->subtype(),
                              item->name(), item->width(), item->height(), item->duration(),
                              item->isHasSound(), item->centerX(), item->centerY(), item->volume(),
                              item->bgvolume(), item->iconUrl(), item->imageUrl(), item->soundUrl(),
                              item->status(), item->updateTime()});
        });
    }
}
