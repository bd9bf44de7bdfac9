/*
 * Writes to all 64 bytes that newArray returns, then releases them; deleteArray also takes null,
 * and the status stays 0.
 */
#include "vuapal/PlatformArray.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(PlatformArray, ReleasesWhatNewArrayAllocates) {
    nVUAPALS100::tStatus status;
    char* array = nVUAPAL000::newArray(64, status);
    ASSERT_NE(array, nullptr);
    std::memset(array, 0, 64);
    nVUAPAL000::deleteArray(array);  // the sanitizers check the pairing
    nVUAPAL000::deleteArray(nullptr);
    EXPECT_EQ(status.code, 0);
}
