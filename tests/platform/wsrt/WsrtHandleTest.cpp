// Handles and language of the graphical runtime stand-in.
#include <gtest/gtest.h>

#include <cstring>

#include "wsrt_standin.h"

namespace {

// Disposes of a handle at the end of a test.
struct OwnedHandle {
    // The handle is null when the allocation fails, and the destructor then skips the disposal.
    explicit OwnedHandle(size_t size) : handle(DSNewHandle(size)) {}
    ~OwnedHandle() {
        if (handle != nullptr) DSDisposeHandle(handle);
    }
    // A copy would dispose of the same handle twice.
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    WsHandle handle;
};

// Resets the fault knobs and language a test changed.
class WsrtHandle : public ::testing::Test {
  protected:
    // Runs even after a failed assertion, so a fault still armed cannot hit the next test.
    void TearDown() override {
        WsStandIn_FailNthNewHandle(0);
        WsStandIn_FailNthSetHandleSize(0);
        WsStandIn_SetLanguage("English");
    }
};

TEST_F(WsrtHandle, SetSizeKeepsContentsAndMovesTheBlock) {
    // Counts are compared with this starting value, so handles already alive do not matter.
    const int live = WsStandIn_LiveHandles();
    {
        OwnedHandle owned(4);
        ASSERT_NE(owned.handle, nullptr);
        EXPECT_EQ(WsStandIn_LiveHandles(), live + 1);
        EXPECT_EQ(DSGetHandleSize(owned.handle), 4u);
        std::memcpy(*owned.handle, "abcd", 4);
        // The handle points to a block pointer: resizing replaces *owned.handle while owned.handle
        // itself stays valid. The old address is only compared, never read.
        const uint8_t* before = *owned.handle;
        ASSERT_EQ(DSSetHandleSize(owned.handle, 64), 0);
        EXPECT_NE(*owned.handle, before);
        EXPECT_EQ(DSGetHandleSize(owned.handle), 64u);
        EXPECT_EQ(std::memcmp(*owned.handle, "abcd", 4), 0);
        // Byte 63 is the last one added by growing from 4 to 64, and must read as zero.
        EXPECT_EQ((*owned.handle)[63], 0);
        ASSERT_EQ(DSSetHandleSize(owned.handle, 2), 0);
        EXPECT_EQ(std::memcmp(*owned.handle, "ab", 2), 0);
    }
    // The inner block has ended, so the destructor has already disposed of the handle.
    EXPECT_EQ(WsStandIn_LiveHandles(), live);
}

TEST_F(WsrtHandle, FaultKnobFailsTheNthSetSizeAndLeavesTheHandle) {
    OwnedHandle owned(8);
    std::memcpy(*owned.handle, "12345678", 8);
    // Counting starts here: the resize to 16 succeeds, the first to 32 fails, and repeating it
    // succeeds because the fault fires once.
    WsStandIn_FailNthSetHandleSize(2);
    ASSERT_EQ(DSSetHandleSize(owned.handle, 16), 0);
    const uint8_t* block = *owned.handle;
    EXPECT_EQ(DSSetHandleSize(owned.handle, 32), WS_STANDIN_MEMORY_FULL);
    EXPECT_EQ(*owned.handle, block);
    EXPECT_EQ(DSGetHandleSize(owned.handle), 16u);
    EXPECT_EQ(std::memcmp(*owned.handle, "12345678", 8), 0);
    EXPECT_EQ(DSSetHandleSize(owned.handle, 32), 0);
}

TEST_F(WsrtHandle, FaultKnobFailsTheNthNewHandle) {
    WsStandIn_FailNthNewHandle(1);
    EXPECT_EQ(DSNewHandle(8), nullptr);
    OwnedHandle later(8);
    EXPECT_NE(later.handle, nullptr);
}

TEST_F(WsrtHandle, NullHandlesAreRefused) {
    EXPECT_EQ(DSGetHandleSize(nullptr), 0u);
    EXPECT_NE(DSSetHandleSize(nullptr, 8), 0);
    EXPECT_NE(DSDisposeHandle(nullptr), 0);
}

TEST_F(WsrtHandle, LanguageNameIsLengthPrefixed) {
    // The first byte is the length, 7 for "English", and no terminating zero follows.
    const uint8_t english[] = {7, 'E', 'n', 'g', 'l', 'i', 's', 'h'};
    EXPECT_EQ(PStrCmp(GetLangStr(), english), 0);
    WsStandIn_SetLanguage("Korean");
    const uint8_t korean[] = {6, 'K', 'o', 'r', 'e', 'a', 'n'};
    const uint8_t koreanPrefix[] = {5, 'K', 'o', 'r', 'e', 'a'};
    const uint8_t chinese[] = {8, 'C', 'h', 'i', 'n', 'e', 's', 'e', 'S'};
    EXPECT_EQ(PStrCmp(GetLangStr(), korean), 0);
    EXPECT_NE(PStrCmp(GetLangStr(), english), 0);
    // "Korea" matches the first five letters, so the longer "Korean" compares greater; swapping
    // the arguments flips the sign.
    EXPECT_GT(PStrCmp(GetLangStr(), koreanPrefix), 0);
    EXPECT_LT(PStrCmp(koreanPrefix, GetLangStr()), 0);
    EXPECT_NE(PStrCmp(GetLangStr(), chinese), 0);
}

}  // namespace
