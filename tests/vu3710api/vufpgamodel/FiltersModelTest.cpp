// The board model's filters block: codes banked per selected channel and
// applied only by a load strobe.
#include "vufpgamodel/FiltersModel.h"

#include <gtest/gtest.h>

namespace {

using vufpgamodel::FiltersModel;

TEST(FiltersModelTest, CodesAreBankedPerChannelAndAppliedByTheStrobe) {
    FiltersModel filters;
    filters.write(FiltersModel::kSelect, 1);
    filters.write(0, 2);
    filters.write(1, 1);
    filters.write(2, 3);
    filters.write(FiltersModel::kSelect, 0);
    filters.write(0, 7);
    EXPECT_EQ(filters.read(0), 7u);
    EXPECT_EQ(filters.read(1), 0u);
    filters.write(FiltersModel::kLoad, 2);  // bit 0 clear: no load
    EXPECT_EQ(filters.loads(0), 0u);
    filters.write(FiltersModel::kSelect, 0x101);  // the channel is the low byte
    EXPECT_EQ(filters.selected(), 1u);
    EXPECT_EQ(filters.read(FiltersModel::kSelect), 1u);
    EXPECT_EQ(filters.read(2), 3u);
    EXPECT_EQ(filters.applied(1), FiltersModel::Codes{});
    filters.write(FiltersModel::kLoad, 1);
    EXPECT_EQ(filters.applied(1), (FiltersModel::Codes{2, 1, 3}));
    EXPECT_EQ(filters.applied(0), FiltersModel::Codes{});
    EXPECT_EQ(filters.loads(1), 1u);
    EXPECT_EQ(filters.read(FiltersModel::kLoad), 0u);
}

}  // namespace
