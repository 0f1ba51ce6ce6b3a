/*
 * Opens the signed-in user's goods database on a named serial queue, using a path resolved once at
 * construction, and closes it on destruction.
 */
#include "paid/ZVGoodsDatabase.h"

#include "app/ZVDirectoryManager.h"
#include "platform/kits/sql/DatabaseQueue.h"

namespace sql = kits::sql;

ZVGoodsDatabase::ZVGoodsDatabase(std::int64_t userId)
    : databasePath_(
          ZVDirectoryManager::sharedDirectoryManager().getGoodsDatabase(userId).value_or("")) {
    createDatabase();
}

ZVGoodsDatabase::~ZVGoodsDatabase() {
    close();
}

void ZVGoodsDatabase::createDatabase() {
    queue_ = std::make_unique<sql::DatabaseQueue>(databasePath_, "com.zorvel.goodsDatabase");
}

void ZVGoodsDatabase::close() {
    // close can run twice, once explicitly and once from the destructor; the queue object lives
    // until destruction.
    if (queue_) queue_->close();
}
