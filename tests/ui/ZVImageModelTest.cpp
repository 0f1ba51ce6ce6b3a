/*
 * Checks that the model holds its tag object weakly: it reads back while the caller keeps it and
 * is empty once released.
 */
#include <gtest/gtest.h>

#include "ui/ZVImageModel.h"

namespace {

TEST(ZVImageModelTest, TagObjectIsNotKeptAlive) {
    ZVImageModel model;
    auto asset = std::make_shared<int>(7);
    model.setTagObj(asset);
    EXPECT_EQ(model.tagObj(), asset);
    asset.reset();
    EXPECT_FALSE(model.tagObj()) << "gone with its builder's last reference";
}

}  // namespace
