/*
 * Checks the byte layout of session records and how the table behaves when it grows or is damaged.
 * The first tests build records with SessionInfoView::create, read them back through the view and
 * alter single bytes that isValid must notice. The later ones run a whole SessionStack: one lets a
 * child process fill the table past its first page while the parent reads it, the other overwrites
 * size words in shared memory and expects an error from each walk. Table calls are made under a
 * ScopedLock, which the child must release before it signals the parent.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vuscope3710/vuslid/SessionTableTesting.h"
#include "vuslid/SidlErrors.h"

namespace vuslid {
namespace {

using testing::Child;
using testing::kDeviceA;
using testing::kDeviceB;
using testing::OwnedStatus;
using testing::readStatus;
using testing::SessionStack;
using testing::SessionTableTest;
using testing::wholeDevice;

// The literal is above the int32_t range, so the cast gives the negative value that a status code
// holds.
constexpr int32_t kCorrupt = static_cast<int32_t>(0xBFFA0013);

TEST(SessionInfoView, RecordsFollowTheLayout) {
    OwnedStatus status;
    SessionRecord fields;
    fields.deviceId[0] = 7;
    fields.owner = {11, 12};
    fields.recorder = {13, 14};
    SessionDescription& d = fields.description;
    d.session = 0x1234;
    d.parent = 0x55;
    d.coexistence = 1;
    d.autoClose = 2;
    d.kind = 2;
    d.channelMask = 0x5;
    d.channelCount = 64;
    d.priority = -3;
    // Four 32-bit tokens are packed into two 64-bit words, low half first: token(0) reads 100 from
    // the low half of the first word, token(3) reads 103 from the high half of the second.
    d.tokens = {100 | (uint64_t{101} << 32), 102 | (uint64_t{103} << 32)};
    d.resourceName = "Dev1";
    d.parentResourceName = "Parent";
    const auto record = SessionInfoView::create(fields, status);
    ASSERT_TRUE(record);
    const uint8_t* r = record.get();
    const SessionInfoView view(r);
    // A record is a 136-byte header followed by both names with their terminators: "Dev1" takes 5
    // bytes and "Parent" 7, which gives 148.
    EXPECT_EQ(view.length(), 136u + 5 + 7);
    uint32_t word;
    // The words at 124 and 128 are the offsets of the two names, counted from the end of the
    // header. The first name is at 0, the second right behind its terminator at 5.
    std::memcpy(&word, r + 124, 4);
    EXPECT_EQ(word, 0u);
    std::memcpy(&word, r + 128, 4);
    EXPECT_EQ(word, 5u);
    EXPECT_EQ(r[8], 7);
    EXPECT_EQ(view.session(), 0x1234u);
    EXPECT_EQ(view.owner().processId, 11);
    EXPECT_EQ(view.recorder().instance, 14u);
    EXPECT_EQ(view.parent(), 0x55u);
    EXPECT_EQ(view.coexistence(), 1);
    EXPECT_EQ(view.autoClose(), 2);
    EXPECT_EQ(view.kind(), 2);
    EXPECT_EQ(view.channelMask(), 5u);
    EXPECT_EQ(view.priority(), -3);
    EXPECT_EQ(view.token(0), 100u);
    EXPECT_EQ(view.token(3), 103u);
    EXPECT_STREQ(view.resourceName(), "Dev1");
    EXPECT_STREQ(view.parentResourceName(), "Parent");
    EXPECT_TRUE(SessionInfoView::isValid(r, view.length()));

    d.parentResourceName = nullptr;  // stored empty
    const auto noParent = SessionInfoView::create(fields, status);
    EXPECT_EQ(SessionInfoView(noParent.get()).length(), 136u + 5 + 1);
    EXPECT_STREQ(SessionInfoView(noParent.get()).parentResourceName(), "");
}

TEST(SessionInfoView, RefusesMalformedRecords) {
    OwnedStatus status;
    SessionRecord fields;
    fields.description.resourceName = "Dev1";
    fields.description.parentResourceName = "P";
    const auto good = SessionInfoView::create(fields, status);
    // The undamaged record is 136 + 5 + 2 = 143 bytes long, so its last byte, the second name's
    // terminator, is at 142.
    const uint32_t length = SessionInfoView(good.get()).length();
    struct Case {
        const char* what;
        uint32_t offset;
        uint32_t value;  // written as uint32 at offset (or one byte for names)
        bool byte;
        uint64_t available;
    };
    // The names must fill the space behind the header exactly. An 'x' at 140 replaces the first
    // terminator and joins both names, and a NUL at 137 ends the first name after "D", short of
    // the second one's start at 5; both are refused.
    const Case cases[] = {
        {"length below header", 0, 100, false, length},
        {"length zero", 0, 0, false, length},
        {"length past the data", 0, length + 1, false, length},
        {"data shorter than the record", 0, length, false, length - 1},
        {"first name not at 0", 124, 1, false, length},
        {"second name outside", 128, 200, false, length},
        {"second name offset 0", 128, 0, false, length},
        {"first name unterminated", 136 + 4, 'x', true, length},
        {"second name unterminated", length - 1, 'x', true, length},
        {"NUL inside the first name", 136 + 1, 0, true, length},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh copy, so the faults do not add up.
        std::vector<uint8_t> bytes(good.get(), good.get() + length);
        if (c.byte)
            bytes[c.offset] = static_cast<uint8_t>(c.value);
        else
            std::memcpy(bytes.data() + c.offset, &c.value, 4);
        EXPECT_FALSE(SessionInfoView::isValid(bytes.data(), c.available));
    }
}

TEST_F(SessionTableTest, TableGrowsPastItsFirstPageVisiblyToPeers) {
    OwnedStatus status;
    // Built before the child is forked, so this process has the table open before it grows and
    // must pick up the new size when it locks below.
    SessionStack stack(base_, status);
    ASSERT_EQ(status.code, 0);
    Child writer([&](int ready) {
        OwnedStatus childStatus;
        SessionStack child(base_, childStatus);
        {
            // The inner scope frees the lock before the ready signal; otherwise the parent would
            // wait for it while the child sleeps in pause.
            ScopedLock guard(*child.manager, childStatus);
            // Each record takes at least 136 + 151 = 287 bytes, so 40 of them need over 11,000,
            // well past one page of 4096.
            std::string name(150, 'n');
            for (uint64_t i = 0; i < 40; ++i) {
                SessionDescription d = wholeDevice(i, 0);
                d.kind = 5;
                d.resourceName = name.c_str();
                child.manager->addSessionForThisProcess(guard, kDeviceA, d, childStatus);
            }
        }
        Child::signalReady(ready);
        pause();  // stays alive so that its records stay live
        return childStatus.code == 0 ? 0 : 1;
    });
    ASSERT_TRUE(writer.waitReady());
    ScopedLock guard(*stack.manager, status);
    EXPECT_GT(stack.table->memory().size(), 4096u);
    std::vector<uint64_t> masks;
    stack.manager->getChannelMasks(guard, kDeviceA, masks, status);
    EXPECT_EQ(masks.size(), 40u);
    EXPECT_EQ(status.code, 0);
}

TEST_F(SessionTableTest, CorruptDataIsReportedAndNeverWalkedOutside) {
    OwnedStatus status;
    SessionStack stack(base_, status);
    ScopedLock guard(*stack.manager, status);
    stack.manager->addSessionForThisProcess(guard, kDeviceA, wholeDevice(1, 0), status);
    ASSERT_EQ(status.code, 0);
    // The memory starts with the size of the data, and the first record follows at offset 4,
    // beginning with its own length. Those two words are the ones damaged below.
    uint8_t* data = stack.table->memory().data();
    uint32_t size;
    std::memcpy(&size, data, 4);

    struct Damage {
        const char* what;
        uint32_t offset;
        uint32_t value;
    };
    const Damage damages[] = {
        {"record length 0", 4, 0},
        {"record length past the data", 4, size + 1},
        {"data size past the memory", 0, 0xFFFFFF00},
        {"data size cutting the record", 0, size - 1},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        uint32_t saved;
        std::memcpy(&saved, data + d.offset, 4);
        std::memcpy(data + d.offset, &d.value, 4);
        // Every damage gets fresh statuses, since an error left in a shared one would hide what
        // the next walk reports.
        OwnedStatus walk;
        EXPECT_FALSE(stack.manager->isDeviceReserved(guard, kDeviceA, walk));
        const auto raised = readStatus(walk);
        EXPECT_EQ(raised.code, kCorrupt);
        ASSERT_EQ(raised.entries.size(), 1u);
        EXPECT_EQ(raised.entries[0], "Oversized session information table data section");
        OwnedStatus reserve;
        stack.manager->reserveForThisProcess(guard, kDeviceA, kResourceReserved, 0,
                                             SessionInformationManager::kAllChannels, 0, reserve);
        // A reservation reports the damage itself; it neither succeeds nor claims that the device
        // is reserved.
        EXPECT_EQ(reserve.code, kCorrupt);
        std::memcpy(data + d.offset, &saved, 4);
    }
    // With the words restored, the session is found again, so the failed walks did not erase or
    // change its record.
    EXPECT_TRUE(stack.manager->isDeviceReserved(guard, kDeviceA, status));
}

}  // namespace
}  // namespace vuslid
