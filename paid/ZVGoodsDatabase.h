#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace kits::sql {
class DatabaseQueue;
}

// The signed-in user's goods database, "goods_<uid>.data" in the goods
// directory. It is opened on its serial queue and holds no table yet.
class ZVGoodsDatabase {
  public:
    explicit ZVGoodsDatabase(std::int64_t userId);  // sets the path, then createDatabase()
    ~ZVGoodsDatabase();

    const std::string& databasePath() const { return databasePath_; }
    void createDatabase();
    void close();

  private:
    std::string databasePath_;
    std::unique_ptr<kits::sql::DatabaseQueue> queue_;
};
