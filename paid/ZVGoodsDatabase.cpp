#include "paid/ZVGoodsDatabase.h"

#include "app/ZVDirectoryManager.h"
#include "messaging/ZVDatabaseQueue.h"

ZVGoodsDatabase::ZVGoodsDatabase(std::int64_t userId)
    : databasePath_(
          ZVDirectoryManager::sharedDirectoryManager().getGoodsDatabase(userId).value_or("")) {
    createDatabase();
}

ZVGoodsDatabase::~ZVGoodsDatabase() {
    close();
}

void ZVGoodsDatabase::createDatabase() {
    queue_ = std::make_unique<ZVDatabaseQueue>(databasePath_, "com.zorvel.goodsDatabase");
    queue_->inDatabase([](ZVDatabase&) {});
}

void ZVGoodsDatabase::close() {
    if (queue_) queue_->close();
}
