// The trigger block on the board model.
#include <gtest/gtest.h>

#include "support/status/Status.h"
#include "vu3710api/vuDavuvFPGA_cpp/ScopeSubsystemRig.h"
#include "vu3710api/vumrecacq/RaisedEngineError.h"

namespace {

using vumrecacq_test::raisedBy;
using vutest::RegisterAccessRecords;

constexpr uint64_t kTrigger = 2002;
using Map = TriggerSubsystem_regmap::tTriggerSubsystem;

// The two levels are bit 47 and bit 46, so one step of the level code is 2^46.
constexpr uint64_t kUpper = 0x0000800000000000ull;  // level code 2
constexpr uint64_t kLower = 0x0000400000000000ull;  // level code 1

class TriggerSubsystemTest : public vutest::ScopeSubsystemTest {
  protected:
    vuDavuvFPGA::TriggerSubsystem& trigger() { return resources->getTrigger(); }
};

// The low four bits hold the source and bit 4 the inversion. Source 2 with inversion gives 0x12;
// source 1 then leaves bit 4 as it was, giving 0x11 although false was passed. For the same reason
// source 0 with true writes plain 0, and 0x1F is cut to 0xF.
TEST_F(TriggerSubsystemTest, SourceInvertBitsChangeOnlyWithDigitalSources) {
    trigger().configureTriggerSource0(2, true);
    trigger().configureTriggerSource0(1, false);
    trigger().configureTriggerSource0(1, false);
    trigger().configureTriggerSource1(0, true);
    trigger().configureTriggerSource2(0x1F, false);
    EXPECT_EQ(writesOf(kTrigger), (RegisterAccessRecords{{0, 0x12}, {0, 0x11}, {1, 0}, {2, 0xF}}));
}

// Register 5 holds the channel in its low bits and the kind from bit 8, so channel 1 with kind 2
// is 0x0201. Kind 1 puts the lower code at bit 0 and the upper code at bit 18 of register 3. Kind
// 2 uses two registers, the upper code twice in 3 and the lower code twice in 4; bit 36 goes to
// register 3 when inverted and to register 4 when not. Kind 4 inverts through bit 16 of register
// 5.
TEST_F(TriggerSubsystemTest, AnalogTriggerKinds) {
    struct Case {
        uint8_t kind;
        bool invert;
        RegisterAccessRecords writes;
    };
    const Case cases[] = {
        {1, true, {{3, 0x1 | (0x2 << 18) | (uint64_t{1} << 36)}, {5, 0x0101}}},
        {2, true,
         {{3, 0x2 | (0x2 << 18) | (uint64_t{1} << 36)}, {4, 0x1 | (0x1 << 18)}, {5, 0x0201}}},
        {2, false,
         {{3, 0x2 | (0x2 << 18)}, {4, 0x1 | (0x1 << 18) | (uint64_t{1} << 36)}, {5, 0x0201}}},
        {4, true, {{5, 0x1 | 0x0400 | 0x010000}}},
        {3, false, {{5, 0x0301}}},
        {0, false, {{5, 0x0001}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        // A new wrapper per case starts with its own shadow. With a shared one, registers left
        // unchanged from the previous case would be skipped and missing from the expected writes.
        vuDavuvFPGA::TriggerSubsystem fresh(bus, trigger().context());
        engine().clearRecords();
        fresh.configureAnalogTrigger(1, c.kind, kUpper, kLower, c.invert, false, false, 0, 0);
        EXPECT_EQ(writesOf(kTrigger), c.writes);
        engine().clearRecords();
        fresh.configureAnalogTrigger(1, c.kind, kUpper, kLower, c.invert, false, false, 0, 0);
        EXPECT_TRUE(writesOf(kTrigger).empty());
    }
}

// Both waits share register 6, the long one in the low half and the short one in the upper half.
// 1000 and 10 are stored as 998 and 8. The subtraction is done in 32 bits, so 1 becomes 0xFFFFFFFF
// and 0 becomes 0xFFFFFFFE. Bits 24 and 25 of register 5 are the two enable flags.
TEST_F(TriggerSubsystemTest, AutoTriggerWaitsAreStoredMinusTwo) {
    struct Case {
        uint32_t longWait, shortWait;
        uint64_t written;
    };
    const Case cases[] = {{1000, 10, (uint64_t{8} << 32) | 998},
                          {1, 0, (uint64_t{0xFFFFFFFE} << 32) | 0xFFFFFFFF},
                          {2, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.longWait);
        vuDavuvFPGA::TriggerSubsystem fresh(bus, trigger().context());
        engine().clearRecords();
        fresh.configureAnalogTrigger(0, 1, 0, 0, false, true, true, c.longWait, c.shortWait);
        EXPECT_EQ(writesOf(kTrigger),
                  (RegisterAccessRecords{{3, 0}, {5, 0x0100 | (1u << 24) | (1u << 25)},
                                         {6, c.written}}));
    }
}

// A nonzero delay is written with bit 56 set, so 100 becomes 0x0100000000000064, while 0 clears
// the whole register. Bits 56 and up of the argument are dropped, which leaves a count of 1 in the
// last set. The getter reads the register and returns the count without bit 56.
TEST_F(TriggerSubsystemTest, TimingAndDelay) {
    trigger().writeTimingRegisters(5, 6);
    trigger().writeTimingRegisters(5, 6);
    trigger().setDelayCount(100);
    trigger().setDelayCount(0);
    trigger().setDelayCount(0xFF00000000000001ull);
    EXPECT_EQ(writesOf(kTrigger), (RegisterAccessRecords{{7, 5},
                                                         {8, 6},
                                                         {9, 0x0100000000000064ull},
                                                         {9, 0},
                                                         {9, 0x0100000000000001ull}}));
    EXPECT_EQ(trigger().getDelayCount(), 1u);
    EXPECT_EQ(readsOf(kTrigger), (RegisterAccessRecords{{9, 0x0100000000000001ull}}));
}

TEST_F(TriggerSubsystemTest, TheStatusBitIsReadFromTheHardware) {
    const uint64_t status = baseOf(kTrigger) + 10;
    EXPECT_FALSE(trigger().readStatusBit());
    window().setStatusBits(status, 1, 1);
    EXPECT_TRUE(trigger().readStatusBit());
    window().clearStatusBits(status);
    // One read for each call: the bit is not answered from the shadow.
    EXPECT_EQ(readsOf(kTrigger).size(), 2u);
}

// A pulse bit returns to 0 in the shadow after a successful write, so the same pulse can be
// written again. A failed pulse stays pending: pulse 0 fails, and the later pulse 3 writes 0x8 |
// 0x1 = 0x9.
TEST_F(TriggerSubsystemTest, PulsesAreWrittenEveryTimeAndRetriedTogether) {
    trigger().pulseSoftwareTrigger1();
    trigger().pulseSoftwareTrigger1();
    EXPECT_EQ(trigger().map().get(Map::kSoftwareTrigger_Pulse1), 0u);
    failRegister(kTrigger, 11, -52007);
    EXPECT_EQ(raisedBy([&] { trigger().pulseSoftwareTrigger0(); }).code, -52007);
    engine().clearAddressFaults();
    trigger().pulseSoftwareTrigger3();
    EXPECT_EQ(writesOf(kTrigger), (RegisterAccessRecords{{11, 0x2}, {11, 0x2}, {11, 0x9}}));
}

// Both bits live in register 12, and changing one keeps the other: 1, then 3, then 2. Setting a
// bit to the value it already has writes nothing.
TEST_F(TriggerSubsystemTest, SyncControlBits) {
    trigger().setSyncControlBit0(true);
    trigger().setSyncControlBit1(true);
    trigger().setSyncControlBit1(true);
    trigger().setSyncControlBit0(false);
    EXPECT_EQ(writesOf(kTrigger), (RegisterAccessRecords{{12, 1}, {12, 3}, {12, 2}}));
}

TEST_F(TriggerSubsystemTest, ConfigurationThrowsWhileUnwindingReadersAndPulsesStayQuiet) {
    trigger().setDelayCount(100);
    // Registers 0 to 12 all fail, so each call below meets a fault whichever register it uses
    // first.
    for (uint64_t index = 0; index <= 12; ++index) failRegister(kTrigger, index, -52007);
    EXPECT_TRUE(throwsWhileUnwinding([&] { trigger().configureTriggerSource0(2, true); }));
    EXPECT_TRUE(throwsWhileUnwinding(
        [&] { trigger().configureAnalogTrigger(0, 1, kUpper, kLower, false, false, false, 0, 0); }));
    EXPECT_TRUE(throwsWhileUnwinding([&] { trigger().writeTimingRegisters(1, 2); }));
    EXPECT_TRUE(throwsWhileUnwinding([&] { trigger().setDelayCount(7); }));
    EXPECT_FALSE(throwsWhileUnwinding([&] { trigger().pulseSoftwareTrigger2(); }));
    EXPECT_FALSE(throwsWhileUnwinding([&] { trigger().setSyncControlBit0(true); }));
    uint64_t delay = 0;
    // Starts as true so that the false checked below must come from the quiet reader.
    bool bit = true;
    EXPECT_FALSE(throwsWhileUnwinding([&] { delay = trigger().getDelayCount(); }));
    EXPECT_FALSE(throwsWhileUnwinding([&] { bit = trigger().readStatusBit(); }));
    EXPECT_EQ(delay, 7u);  // the shadow of the last (failed) set
    EXPECT_FALSE(bit);
    EXPECT_EQ(raisedBy([&] { trigger().readStatusBit(); }).code, -52007);
}

}  // namespace
