// The ADC's paged accessor on the board model's ADC: the select-code and page
// writes each access needs, the caches that spare them, and what failures
// leave behind.
#include "vuumbraconfig/ADS54J40/ADS54J40MemoryAccessor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "support/status/Exception.h"
#include "vu3710api/vuumbraconfig/SamplePathRig.h"

namespace ads54j40_memory_accessor_test {

namespace {

using Lines = std::vector<std::string>;
using vuumbraconfig::ADS54J40MemoryAccessor;

// The cast to int32_t makes the constant negative (0xBFFA9178 becomes -1074097800), and widening
// to int64_t keeps the sign. Without the cast the constant would be a large positive number and
// could not match a negative status code.
constexpr int64_t kOutOfRange = static_cast<int32_t>(0xBFFA9178u);
constexpr int64_t kBusInstructionError = static_cast<int32_t>(0xBFFA8189u);

// The accessor stays null when the rig found no window group, so every test that uses it asserts
// on it first.
class ADS54J40MemoryAccessorTest : public vutest::SamplePathTest {
  protected:
    ADS54J40MemoryAccessorTest() {
        if (group != nullptr) accessor = std::make_unique<ADS54J40MemoryAccessor>(bus, *group);
        // Both logs are emptied after construction, so the tests see just the accesses they cause
        // themselves.
        adc().clearLog();
        engine().clearRecords();
    }

    std::unique_ptr<ADS54J40MemoryAccessor> accessor;
};

// One accessor operation of a case.
struct Op {
    // Invalidation and the register 5 write take no operand, so address and value keep their zero
    // defaults for those two kinds.
    enum Kind { kWrite, kRead, kInvalidate, kRegister5 } kind;
    uint32_t address = 0;
    uint8_t value = 0;
};

Op write(uint32_t address, uint8_t value) {
    return {Op::kWrite, address, value};
}
Op read(uint32_t address) {
    return {Op::kRead, address, 0};
}
const Op kInvalidate{Op::kInvalidate};
const Op kRegister5{Op::kRegister5};

// The operations in before bring the caches into a known state and their log is thrown away; the
// log of those in checked must equal expected line for line, so an extra write fails a case as
// surely as a missing one.
struct AccessCase {
    const char* name;
    std::vector<Op> before;  // on the fresh accessor, not checked
    std::vector<Op> checked;
    Lines expected;
};

// Each case starts with empty caches and lists the exact chip traffic. Missing lines matter as
// much as present ones: they show that a cached select code or page was used instead of being sent
// again.
TEST_F(ADS54J40MemoryAccessorTest, EachAccessSendsOnlyTheSelectAndPageWritesItsCachesLack) {
    ASSERT_NE(accessor, nullptr);
    // Digital page 0x68000000 is sent under select code 4, its top byte to register 4 first and
    // its lowest byte to register 1 last. The access then has to switch from code 4 to the code of
    // its channel, which is why a select line follows the page in every case that uses this list.
    const Lines page68 = {"select 4", "w 0x004=0x68", "w 0x003=0x00", "w 0x002=0x00",
                          "w 0x001=0x00"};
    auto with = [](Lines lines, const Lines& more) {
        lines.insert(lines.end(), more.begin(), more.end());
        return lines;
    };
    // The top four address bits choose the region and the low twelve the register. 0x3052 and
    // 0x8052 share page 0x68000000 but use select 6 and 7, so going from one to the other costs
    // one select write. 0xA001 needs page 0x61000500 and select 7. Regions 1 and 2 use select 0
    // with 0x80 or 0x0F in page register 0x011, and region 0 needs select 0 but no page.
    const AccessCase cases[] = {
        {"fresh digital page, then channel B, then analog page", {},
         {write(0x3052, 0x11), write(0x8052, 0x22), write(0x1054, 0x33)},
         with(page68, {"select 6", "w 0x052=0x11", "select 7", "w 0x052=0x22", "select 0",
                       "w 0x011=0x80", "w 0x054=0x33"})},
        {"fresh general register", {}, {write(0x0000, 0x81)}, {"select 0", "w 0x000=0x81"}},
        {"same page and channel twice", {}, {write(0x3052, 1), write(0x3041, 2)},
         with(page68, {"select 6", "w 0x052=0x01", "w 0x041=0x02"})},
        {"alternating channels of one page", {write(0x3052, 1)},
         {write(0x8041, 2), write(0x3041, 3), write(0x806A, 4)},
         {"select 7", "w 0x041=0x02", "select 6", "w 0x041=0x03", "select 7", "w 0x06A=0x04"}},
        {"other digital page", {write(0x3052, 1)}, {write(0xA001, 5)},
         {"select 4", "w 0x004=0x61", "w 0x003=0x00", "w 0x002=0x05", "w 0x001=0x00",
          "select 7", "w 0x001=0x05"}},
        {"analog pages", {write(0x1054, 1)}, {write(0x205F, 2), write(0x1020, 3)},
         {"w 0x011=0x0F", "w 0x05F=0x02", "w 0x011=0x80", "w 0x020=0x03"}},
        {"page rewritten after invalidation, select only when it differs",
         {write(0x3052, 1), kInvalidate}, {write(0x3052, 2)},
         with(page68, {"select 6", "w 0x052=0x02"})},
        {"analog page rewritten after invalidation", {write(0x1054, 1), kInvalidate},
         {write(0x1055, 2)}, {"w 0x011=0x80", "w 0x055=0x02"}},
        {"the analog page register written as a general register keeps its cache true",
         {write(0x1054, 1)}, {write(0x0011, 0x0F), write(0x205F, 2), write(0x1054, 3)},
         {"w 0x011=0x0F", "w 0x05F=0x02", "w 0x011=0x80", "w 0x054=0x03"}},
        {"register 5 twice", {}, {kRegister5, kRegister5},
         {"select 4", "w 0x005=0x01", "w 0x005=0x01"}},
        {"register 5 keeps the page cache", {write(0x3052, 1)}, {kRegister5, write(0x3052, 2)},
         {"select 4", "w 0x005=0x01", "select 6", "w 0x052=0x02"}},
        {"bits 16-31 of the address are ignored", {write(0x3052, 1)},
         {write(0xFFFF3041, 7), read(0x00013041)}, {"w 0x041=0x07", "r 0x041"}},
    };
    for (const AccessCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new accessor for each case forgets the caches of the previous one, while the chip
        // model keeps its contents. Expected lines therefore depend on what the accessor knows and
        // not on what the chip happens to hold.
        accessor = std::make_unique<ADS54J40MemoryAccessor>(bus, *group);
        // One status serves both passes. A failure in the unchecked pass would stop the later
        // operations too, and it still shows up in the code check after the loop.
        nVUAPALS100::tStatus ops;
        for (int pass = 0; pass < 2; ++pass) {
            for (const Op& op : pass == 0 ? c.before : c.checked) {
                switch (op.kind) {
                    case Op::kWrite: accessor->write(op.address, op.value, ops); break;
                    case Op::kRead: accessor->read(op.address, ops); break;
                    case Op::kInvalidate: accessor->invalidatePageCache(ops); break;
                    case Op::kRegister5: accessor->writeRegister5WithSelect4(ops); break;
                }
            }
            // The log is dropped between the passes, after before has run and ahead of checked.
            if (pass == 0) adc().clearLog();
        }
        EXPECT_EQ(ops.code, 0);
        EXPECT_EQ(adcLog(), c.expected);
    }
}

// The chip's registers are looked up by the same full addresses the accessor takes, so a value
// that went to the wrong page or channel is noticed even if the accessor would read it back from
// that same wrong place.
TEST_F(ADS54J40MemoryAccessorTest, WritesReachTheChipAndReadBack) {
    ASSERT_NE(accessor, nullptr);
    accessor->write(0x3052, 0x5A, status);
    accessor->write(0x8052, 0xA5, status);
    accessor->write(0x1054, 0x80, status);
    EXPECT_EQ(adc().chipRegister(0x3052), 0x5A);
    EXPECT_EQ(adc().chipRegister(0x8052), 0xA5);
    EXPECT_EQ(adc().chipRegister(0x1054), 0x80);
    EXPECT_EQ(accessor->read(0x3052, status), 0x5Au);
    // This register lies on the other analog page than 0x1054, so the read has to move the page
    // from 0x80 to 0x0F first. Nothing in the test wrote 0xE3.
    EXPECT_EQ(accessor->read(0x205F, status), 0xE3u);  // power-on value
    EXPECT_EQ(status.code, 0);
}

TEST_F(ADS54J40MemoryAccessorTest, RegionsAboveTwelveFailWithoutBusAccess) {
    ASSERT_NE(accessor, nullptr);
    // These addresses have 13, 14 and 15 in their top four bits, including the first and the last
    // address above region 12.
    for (uint32_t address : {0xD000u, 0xE123u, 0xFFFFu}) {
        SCOPED_TRACE(address);
        nVUAPALS100::tStatus writeStatus;
        accessor->write(address, 1, writeStatus);
        EXPECT_EQ(writeStatus.code, kOutOfRange);
        // Write and read report the same code but different source lines, so the line tells which
        // of the two refused the address.
        EXPECT_EQ(writeStatus.line, ADS54J40MemoryAccessor::kWriteRangeLine);
        EXPECT_STREQ(writeStatus.file, ADS54J40MemoryAccessor::kSource);
        EXPECT_STREQ(writeStatus.component, "vu3710api");
        nVUAPALS100::tStatus readStatus;
        EXPECT_EQ(accessor->read(address, readStatus), 0u);
        EXPECT_EQ(readStatus.code, kOutOfRange);
        EXPECT_EQ(readStatus.line, ADS54J40MemoryAccessor::kReadRangeLine);
    }
    // The range check has to come before any select or page write, as a refused address must not
    // move the chip's state.
    EXPECT_TRUE(engine().accesses().empty());
}

// Operations follow the status convention: one that is handed a failed status does nothing, keeps
// the code it was given, and a read returns 0.
TEST_F(ADS54J40MemoryAccessorTest, AFailedStatusStopsEveryOperation) {
    ASSERT_NE(accessor, nullptr);
    accessor->write(0x3052, 1, status);
    const auto before = accessor->caches();
    engine().clearRecords();
    nVUAPALS100::tStatus failed;
    failed.code = -1;
    // This address would need select 0 and an analog page, so a write that went ahead would show
    // both on the bus and in the caches.
    accessor->write(0x1054, 1, failed);
    EXPECT_EQ(accessor->read(0x3052, failed), 0u);
    accessor->invalidatePageCache(failed);
    accessor->writeRegister5WithSelect4(failed);
    EXPECT_EQ(failed.code, -1);
    EXPECT_TRUE(engine().accesses().empty());
    const auto after = accessor->caches();
    // A page that is still valid shows that the invalidation was skipped as well, not just the bus
    // operations.
    EXPECT_TRUE(after.digitalPageValid);
    EXPECT_EQ(after.digitalPage, before.digitalPage);
    EXPECT_EQ(after.selectCode, before.selectCode);
}

// A cache may only claim what the chip is known to hold. The parts fail a page byte, a select
// write and a register read in turn, and each checks which cache entries survive.
TEST_F(ADS54J40MemoryAccessorTest, ABusFailureLeavesTheCachesAsTheyWere) {
    ASSERT_NE(accessor, nullptr);
    // The third page byte fails: the page is not cached, the select code 4 is.
    failSpaceRegister(504, 2);
    accessor->write(0x3052, 1, status);
    EXPECT_EQ(status.code, kBusInstructionError);
    // Registers 4 and 3 were written before register 2 failed. The failing write is not in the
    // log, and neither register 1 nor the data write is attempted after it.
    EXPECT_EQ(adcLog(), (Lines{"select 4", "w 0x004=0x68", "w 0x003=0x00"}));
    auto caches = accessor->caches();
    EXPECT_FALSE(caches.digitalPageValid);
    EXPECT_TRUE(caches.selectCodeValid);
    EXPECT_EQ(caches.selectCode, 4);

    // A failed select forgets the code (the chip may hold either); the page
    // stays cached.
    adc().clearLog();
    // The status has to be cleared by hand, because a failed one would turn the next write into a
    // no-op.
    status = {};
    // The armed fault hit a single access, so this write sends the whole page again and leaves
    // page and select code valid for the next step.
    accessor->write(0x3052, 2, status);
    EXPECT_EQ(status.code, 0);
    failSpaceRegister(510, 0);
    // Page 0x68000000 is already cached and only the channel changes, so the select write is the
    // first access of this operation and the one that fails.
    accessor->write(0x8052, 3, status);
    EXPECT_EQ(status.code, kBusInstructionError);
    caches = accessor->caches();
    EXPECT_FALSE(caches.selectCodeValid);
    EXPECT_TRUE(caches.digitalPageValid);

    // A failed window read returns 0.
    status = {};
    failSpaceRegister(504, 0x52);
    EXPECT_EQ(accessor->read(0x3052, status), 0u);
    EXPECT_EQ(status.code, kBusInstructionError);
}

// The register offset 0x068 is the same on both pages. If the accessor went on trusting its old
// page after a failed switch, the next value would land on the wrong page without any error, which
// the unchanged value of 0x3068 rules out.
TEST_F(ADS54J40MemoryAccessorTest, APageWriteCutShortIsWrittenAgainByTheNextAccess) {
    ASSERT_NE(accessor, nullptr);
    adc().setLogging(true);  // the chip's log is read below
    accessor->write(0x4068, 0x01, status);  // digital page 0x61000000
    ASSERT_EQ(status.code, 0);
    const uint8_t otherPageBefore = adc().chipRegister(0x3068);
    // The page 0x68000000 of the next access: its second byte fails, so the
    // chip holds a page made of the first new byte and the old rest.
    for (uint16_t failedByte : {3, 2, 1}) {
        SCOPED_TRACE(failedByte);
        failSpaceRegister(504, failedByte);
        status = {};
        accessor->write(0x3068, 0x02, status);
        EXPECT_EQ(status.code, kBusInstructionError);
        EXPECT_FALSE(accessor->caches().digitalPageValid);

        adc().clearLog();
        status = {};
        accessor->write(0x4068, 0x03, status);
        EXPECT_EQ(status.code, 0);
        // Select code 4 is still in place from the failed page write.
        EXPECT_EQ(adcLog(), (Lines{"w 0x004=0x61", "w 0x003=0x00", "w 0x002=0x00",
                                   "w 0x001=0x00", "select 6", "w 0x068=0x03"}));
        EXPECT_EQ(adc().chipRegister(0x4068), 0x03);
        EXPECT_EQ(adc().chipRegister(0x3068), otherPageBefore);
        // Putting 0x01 back makes the 0x03 of the next round a visible change, and leaves page
        // 0x61000000 cached as that round's starting point.
        accessor->write(0x4068, 0x01, status);
    }
    // A failed analog page write is written again too.
    accessor->write(0x1054, 0x01, status);
    // Register 17 is 0x011, the analog page register, so the fault hits the change from page 0x80
    // to 0x0F.
    failSpaceRegister(504, 17);
    accessor->write(0x2054, 0x02, status);
    EXPECT_EQ(status.code, kBusInstructionError);
    EXPECT_FALSE(accessor->caches().analogPageValid);
    adc().clearLog();
    status = {};
    accessor->write(0x1054, 0x03, status);
    // No select line is expected: both analog regions use code 0, which stayed cached through the
    // failed page write.
    EXPECT_EQ(adcLog(), (Lines{"w 0x011=0x80", "w 0x054=0x03"}));
    EXPECT_EQ(status.code, 0);
}

// A select write that reaches the chip but is answered with an error: the
// chip holds the new code, so the next access selects its own again and lands
// at its address, not at the failed one's.
TEST_F(ADS54J40MemoryAccessorTest, ASelectWriteThatLandsButFailsIsWrittenAgainByTheNextAccess) {
    ASSERT_NE(accessor, nullptr);
    adc().setLogging(true);  // the chip's log is read below
    accessor->write(0x4068, 0x01, status);  // digital page 0x61000000, channel A (select 6)
    ASSERT_EQ(status.code, 0);
    const uint8_t channelBBefore = adc().chipRegister(0x9068);
    adc().clearLog();
    // Unlike a failed register, this error comes with a write that took effect: the log below
    // holds select 7 although the status is negative.
    engine().injectError(0xBFFA818Eu);  // the answer of the select write (code 7)
    accessor->write(0x9068, 0x02, status);
    EXPECT_LT(status.code, 0);
    EXPECT_EQ(adcLog(), (Lines{"select 7"}));
    EXPECT_FALSE(accessor->caches().selectCodeValid);

    adc().clearLog();
    status = {};
    accessor->write(0x4068, 0x03, status);
    EXPECT_EQ(status.code, 0);
    // Only the select code was forgotten. The digital page was not in doubt, so its four bytes are
    // not sent again.
    EXPECT_EQ(adcLog(), (Lines{"select 6", "w 0x068=0x03"}));
    EXPECT_EQ(adc().chipRegister(0x4068), 0x03);
    // With the stale code 6 still trusted, the value would have gone to channel B while the
    // accessor reported success.
    EXPECT_EQ(adc().chipRegister(0x9068), channelBBefore);
}

TEST_F(ADS54J40MemoryAccessorTest, TheAnalogPageRegisterWrittenFromAnyAnalogRegionMovesTheCache) {
    ASSERT_NE(accessor, nullptr);
    adc().setLogging(true);  // the chip's log is read below
    struct PageWrite {
        uint32_t address;  // register 17 of an analog region
        uint8_t page;      // the page it selects
        uint32_t next;     // then a register of the other analog page
    };
    // The first case is the hardest. Region 1 needs page 0x80 for its own access, but the value
    // then written to register 17 is 0x0F, so the cache has to end at 0x0F and not at the page the
    // access was made under. In the third case region 0 reaches the same register without needing
    // a page.
    const PageWrite cases[] = {
        {0x1011, 0x0F, 0x1054}, {0x2011, 0x80, 0x2054}, {0x0011, 0x0F, 0x1054},
        {0x1011, 0x80, 0x2054}};
    for (const PageWrite& c : cases) {
        SCOPED_TRACE(c.address);
        accessor = std::make_unique<ADS54J40MemoryAccessor>(bus, *group);
        status = {};
        accessor->write(c.address, c.page, status);
        ASSERT_EQ(status.code, 0);
        EXPECT_TRUE(accessor->caches().analogPageValid);
        EXPECT_EQ(accessor->caches().analogPage, c.page);
        // The next access selects its own page again when it differs.
        adc().clearLog();
        accessor->write(c.next, 0x5C, status);
        EXPECT_EQ(status.code, 0);
        // Region 1 lives on page 0x80 and region 2 on page 0x0F; 0x1054 shifted right by twelve
        // gives 1 and so 0x80.
        const uint8_t nextPage = (c.next >> 12) == 1 ? 0x80 : 0x0F;
        if (nextPage != c.page) {
            // The longest text is 12 characters, as in w 0x011=0x80, so 16 bytes hold it with its
            // terminator.
            char pageLine[16];
            std::snprintf(pageLine, sizeof pageLine, "w 0x011=0x%02X", nextPage);
            EXPECT_EQ(adcLog(), (Lines{pageLine, "w 0x054=0x5C"}));
        } else {
            EXPECT_EQ(adcLog(), (Lines{"w 0x054=0x5C"}));
        }
        EXPECT_EQ(adc().chipRegister(c.next), 0x5C);
    }
}

TEST_F(ADS54J40MemoryAccessorTest, AMissingWindowIsThrownAtConstruction) {
    ASSERT_NE(boardFpga, nullptr);
    // The board FPGA group holds neither ADC window.
    try {
        // The group itself exists, so the error comes from looking up the windows in it, and a
        // caller learns of the wrong group before the first access.
        ADS54J40MemoryAccessor wrong(bus, *boardFpga);
        ADD_FAILURE() << "constructed without its windows";
    } catch (const vuerr::ExceptionBase& error) {
        EXPECT_EQ(error.code(), static_cast<int32_t>(0xBFFA8185u));
    }
}

}  // namespace

}  // namespace ads54j40_memory_accessor_test
