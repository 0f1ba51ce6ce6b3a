/*
 * Holds the app's settings in one ZVConfigModel guarded by a mutex, loaded from the archived
 * config file at creation and written back whole by save. Accessors go through the get, store and
 * setAndSave templates, which take a pointer to a model field. Only setAndSave persists; values
 * set through store alone stay in memory until some later save writes the whole model. Creation
 * also fills a missing device id and starts server requests whose answers are stored and saved
 * when they arrive.
 */
#include "app/ZVConfig.h"

#include <nlohmann/json.hpp>

#include "app/ConfigRequestOperator.h"
#include "app/ZVDirectoryManager.h"
#include "app/ZVLocalStorage.h"
#include "app/ZVUUID.h"
#include "net/ZVRequestHooks.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Value.h"

ZVConfig& ZVConfig::sharedConfig() {
    // Callers on other threads (the request pattern reading the device id and
    // the debug switch for the queries started below) wait here until the
    // creation steps are done, so they see the final values.
    static std::shared_ptr<ZVConfig> shared = [] {
        // The hooks are set before create runs, so the requests started inside create can already
        // read the device id and the debug flag.
        ZVRequestHooks::setDeviceIdSource([] { return sharedConfig().deviceId(); });
        ZVRequestHooks::setDebugSource([] { return sharedConfig().isDebug(); });
        return create();
    }();
    return *shared;
}

std::shared_ptr<ZVConfig> ZVConfig::create() {
    auto config = std::make_shared<ZVConfig>();
    config->load();
    // Empty means no id was loaded; a new one is made and saved at once so later launches load the
    // same id.
    if (config->deviceId().empty()) {
        {
            std::lock_guard guard(config->mutex_);
            config->fields_.deviceId = ZVUUID::CreateUUID();
        }
        config->save();
    }
    // Started after the device id is settled, so the request hooks read the final id.
    config->getServerConfig();
    // Asked only while the value is false; once true has been saved, later launches do not ask
    // again.
    if (!config->isServerControlOpen()) config->getServerControlOpenConfig();
    // The debug and enterprise flags live outside the model, so save never writes them; they are
    // read again at each creation.
    const bool debug = ZVLocalStorage::isDebugEnv();
    const bool enterprise = foundation::Bundle::main().isEnterprise();
    {
        std::lock_guard guard(config->mutex_);
        config->isDebug_ = debug;
        config->isEnterprise_ = enterprise;
    }
    return config;
}

void ZVConfig::getServerControlOpenConfig() {
    std::weak_ptr<ZVConfig> weak = weak_from_this();
    ConfigRequestOperator::getServerControlOpenConfig(
        [weak](const nlohmann::json& value) {
            auto self = weak.lock();
            // A null answer leaves the stored value as it was.
            if (!self || value.is_null()) return;
            self->setIsServerControlOpen(foundation::Value(value).boolValue());
            // save writes the whole model, so this also persists any field changed through store
            // since the last save.
            self->save();
        },
        nullptr);
}

void ZVConfig::getServerConfig() {
    std::weak_ptr<ZVConfig> weak = weak_from_this();
    ConfigRequestOperator::getServerConfig(
        [weak](const ZVConfigServerModel& model) {
            auto self = weak.lock();
            if (!self) return;
            {
                // The three fields change under one lock, so readers never see a mix of old and
                // new values.
                std::lock_guard guard(self->mutex_);
                self->fields_.recommendCallPeriod = model.recommendCallPeriod;
                self->fields_.isGroupBlessingOpen = model.isGroupBlessingOpen;
                self->fields_.isBlessingOpen = model.isBlessingOpen;
            }
            self->save();
        },
        nullptr);
}

template <class T>
T ZVConfig::get(T ZVConfigModel::*field) const {
    std::lock_guard guard(mutex_);
    return fields_.*field;
}

template <class T>
void ZVConfig::store(T ZVConfigModel::*field, const T& value) {
    std::lock_guard guard(mutex_);
    fields_.*field = value;
}

template <class T>
void ZVConfig::setAndSave(T ZVConfigModel::*field, const T& value) {
    // store and save each take the lock separately; a change made by another thread between them
    // is saved as well.
    store(field, value);
    save();
}

std::string ZVConfig::deviceId() const {
    // An absent id reads as an empty string, which create takes to mean no id yet.
    return get(&ZVConfigModel::deviceId).value_or("");
}

bool ZVConfig::isServerControlOpen() const {
    return get(&ZVConfigModel::isServerControlOpen);
}
void ZVConfig::setIsServerControlOpen(bool open) {
    // Kept in memory only; it is written out by the next save.
    store(&ZVConfigModel::isServerControlOpen, open);
}

std::int64_t ZVConfig::recommendCallPeriod() const {
    return get(&ZVConfigModel::recommendCallPeriod);
}
void ZVConfig::setRecommendCallPeriod(std::int64_t seconds) {
    // Kept in memory only, unlike the setters below that save at once.
    store(&ZVConfigModel::recommendCallPeriod, seconds);
}

bool ZVConfig::isGroupBlessingOpen() const {
    return get(&ZVConfigModel::isGroupBlessingOpen);
}
void ZVConfig::setIsGroupBlessingOpen(bool open) {
    store(&ZVConfigModel::isGroupBlessingOpen, open);
}

bool ZVConfig::isBlessingOpen() const {
    return get(&ZVConfigModel::isBlessingOpen);
}
void ZVConfig::setIsBlessingOpen(bool open) {
    store(&ZVConfigModel::isBlessingOpen, open);
}

std::optional<std::string> ZVConfig::lastShowedUpdateMessageVersion() const {
    return get(&ZVConfigModel::lastShowedUpdateMessageVersion);
}
void ZVConfig::setLastShowedUpdateMessageVersion(const std::optional<std::string>& version) {
    setAndSave(&ZVConfigModel::lastShowedUpdateMessageVersion, version);
}

std::optional<std::string> ZVConfig::lastRegisterDeviceToken() const {
    return get(&ZVConfigModel::lastRegisterDeviceToken);
}
void ZVConfig::setLastRegisterDeviceToken(const std::optional<std::string>& token) {
    setAndSave(&ZVConfigModel::lastRegisterDeviceToken, token);
}

bool ZVConfig::isOldPerson() const {
    return get(&ZVConfigModel::isOldPerson);
}
void ZVConfig::setIsOldPerson(bool old) {
    setAndSave(&ZVConfigModel::isOldPerson, old);
}

bool ZVConfig::hasShowTicketTipForTextMessage() const {
    return get(&ZVConfigModel::hasShowTicketTipForTextMessage);
}
void ZVConfig::setHasShowTicketTipForTextMessage(bool shown) {
    setAndSave(&ZVConfigModel::hasShowTicketTipForTextMessage, shown);
}

std::int64_t ZVConfig::noReadNotifyCount() const {
    return get(&ZVConfigModel::noReadNotifyCount);
}
void ZVConfig::setNoReadNotifyCount(std::int64_t count) {
    setAndSave(&ZVConfigModel::noReadNotifyCount, count);
}

bool ZVConfig::isEventEntrySetTop() const {
    return get(&ZVConfigModel::isEventEntrySetTop);
}
void ZVConfig::setIsEventEntrySetTop(bool top) {
    setAndSave(&ZVConfigModel::isEventEntrySetTop, top);
}

bool ZVConfig::isWWANMsgShowed() const {
    // Kept outside the model, so load never restores it and save never writes it.
    std::lock_guard guard(mutex_);
    return isWWANMsgShowed_;
}
void ZVConfig::setIsWWANMsgShowed(bool shown) {
    std::lock_guard guard(mutex_);
    isWWANMsgShowed_ = shown;
}

bool ZVConfig::isEnterprise() const {
    std::lock_guard guard(mutex_);
    return isEnterprise_;
}
void ZVConfig::setIsEnterprise(bool enterprise) {
    std::lock_guard guard(mutex_);
    isEnterprise_ = enterprise;
}

bool ZVConfig::isDebug() const {
    std::lock_guard guard(mutex_);
    return isDebug_;
}
void ZVConfig::setIsDebug(bool debug) {
    {
        std::lock_guard guard(mutex_);
        isDebug_ = debug;
    }
    // Also written to local storage, which create reads back, so the choice carries over to later
    // launches.
    ZVLocalStorage::setDebugEnv(debug);
}

void ZVConfig::load() {
    const std::string file = ZVDirectoryManager::sharedDirectoryManager().getConfigFile();
    auto root = foundation::KeyedUnarchiver::unarchiveObjectWithFile(file);
    // A missing or unreadable file leaves every field at its default.
    if (!root) return;
    // A model that fails to decode is ignored; one that decodes replaces every field.
    if (auto model = ZVConfigModel::decode(*root)) updateFromModel(*model);
}

void ZVConfig::save() const {
    // A failed save is not reported; the fields in memory stay valid.
    // It holds the last registered push token.
    foundation::FileManager::writeAtomically(
        ZVDirectoryManager::sharedDirectoryManager().getConfigFile(),
        foundation::KeyedArchiver::archivedData(getConfigModel().encode()),
        foundation::FileAccess::OwnerOnly);
}

void ZVConfig::updateFromModel(const ZVConfigModel& model) {
    std::lock_guard guard(mutex_);
    fields_ = model;
}

ZVConfigModel ZVConfig::getConfigModel() const {
    // Copies under the lock so encoding and writing the file run without holding it.
    std::lock_guard guard(mutex_);
    return fields_;
}
