// The ADC primitive on the board model: the start-up sequence, core offsets
// and the register steps, what each writes and when it writes nothing, and
// which shadow survives a failed start-up.
#include "vuumbraconfig/ADCPrimitive.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "hsaiKestrel/AdcCoreOffsets.h"
#include "vu3710api/vumrecacq/RaisedEngineError.h"
#include "vu3710api/vuumbraconfig/SamplePathRig.h"
#include "vuumbraconfig/ThrowIfStatusFailed.h"

namespace {

using Lines = std::vector<std::string>;
using Map = umbraRegMaps::tADS54J40;
using vumrecacq_test::raisedBy;

// The code thrown when a register access that failSpaceRegister() was told to fail is reached.
constexpr int32_t kBusInstructionError = static_cast<int32_t>(0xBFFA8189u);

// Runs the primitive against the modelled chip. Tests compare the chip's register writes in order,
// the accesses on the bus, and the time slept on a fake clock.
class ADCPrimitiveTest : public vutest::SamplePathTest {
  protected:
    ADCPrimitiveTest() {
        // If the base fixture could not create the CPLD, the primitive stays null and the
        // ASSERT_NE at the start of each test ends it there, before anything is dereferenced.
        if (cpld == nullptr) return;
        adcPrimitive = std::make_unique<vuumbraconfig::ADCPrimitive>(&bus, group, cpld.get());
        // Drops whatever the set-up caused, so that a test sees its own accesses only.
        adc().clearLog();
        engine().clearRecords();
    }

    hsaiKestrel::AdcCoreOffsets offsets(int16_t c0, int16_t c1, int16_t c2, int16_t c3) {
        hsaiKestrel::AdcCoreOffsets o;
        o.coreOffset0 = c0;
        o.coreOffset1 = c1;
        o.coreOffset2 = c2;
        o.coreOffset3 = c3;
        return o;
    }
    // Gives a started chip with empty records, so the start-up writes do not show in later
    // comparisons. The clock is not reset, which is why tests that use it after this take
    // differences.
    void restart() {
        adcPrimitive->initialize();
        adc().clearLog();
        engine().clearRecords();
    }

    std::unique_ptr<vuumbraconfig::ADCPrimitive> adcPrimitive;
};

TEST_F(ADCPrimitiveTest, StartUpWritesItsStepsInOrderAndCompletesTheChipsStartUp) {
    ASSERT_NE(adcPrimitive, nullptr);
    const int sleepsBefore = clock.sleeps;
    adcPrimitive->initialize();
    // The order matters as much as the values: registers such as 0x3000 and 0x8000 are written 1
    // and then 0, and a missing or swapped half would go unnoticed if only final values were
    // compared.
    EXPECT_EQ(adcRegisterWrites(),
              (Lines{"0x0000=0x81", "0x104F=0x01", "0x1053=0x00", "0x30F7=0x01", "0x80F7=0x01",
                     "reg5=0x01",   "0x3052=0x20", "0x306A=0x0A", "0x8052=0x20", "0x806A=0x0A",
                     "0x3000=0x01", "0x3000=0x00", "0x8000=0x01", "0x8000=0x00", "0x1059=0x20",
                     "0x6001=0x01", "0xB001=0x01", "0x6000=0x80", "0xB000=0x80", "0x6005=0x80",
                     "0xB005=0x80", "0x6006=0x0F", "0xB006=0x0F", "0x7012=0x02", "0xC012=0x02",
                     "0x7016=0x00", "0xC016=0x00"}));
    EXPECT_EQ(spaceAccesses(504, false).size(), 4u);
    EXPECT_EQ(clock.sleeps - sleepsBefore, 1);
    // This is the total on the clock, not a difference, so the set-up must not have slept either.
    // The single pause is 2 ms.
    EXPECT_EQ(clock.sleptNanoseconds, 2000000);
    EXPECT_TRUE(adc().startUpComplete());
    EXPECT_TRUE(model().selects(vuumbraconfig::kSpiAdc));
    // The reset pulse of the CPLD's ADC control, then its release.
    const auto cpldWrites = writes();
    // Stops the test before the two indexed checks could run past the end.
    ASSERT_GE(cpldWrites.size(), 2u);
    EXPECT_EQ(cpldWrites[0], (std::pair<uint64_t, uint64_t>{8, 1}));
    EXPECT_EQ(cpldWrites[1], (std::pair<uint64_t, uint64_t>{8, 0}));
    // The read-back registers are clean in the new shadow.
    EXPECT_FALSE(adcPrimitive->map().record(Map::kR3052.reg).dirty);
    // The start-up wrote 0x81 to this register, yet the shadow holds 0, because its reset bits
    // clear themselves after a successful write.
    EXPECT_EQ(adcPrimitive->map().get(Map::kR0), 0u);
}

TEST_F(ADCPrimitiveTest, AChipResetLaterUndoesTheStartUp) {
    ASSERT_NE(adcPrimitive, nullptr);
    adcPrimitive->initialize();
    ASSERT_TRUE(adc().startUpComplete());
    // Setting this one bit resets the chip, so its start-up no longer counts as complete and
    // initialize() is needed again.
    adcPrimitive->map().setAndWrite(Map::kR0_F0, 1, true, status);
    EXPECT_FALSE(adc().startUpComplete());
}

TEST_F(ADCPrimitiveTest, AFailureBeforeTheNewShadowIsInstalledKeepsThePreviousOne) {
    ASSERT_NE(adcPrimitive, nullptr);
    restart();
    const Map* previous = &adcPrimitive->map();
    const int sleepsBefore = clock.sleeps;
    // The write of 0x30F7 fails, so only the three writes ahead of it are logged and the pause,
    // which comes later in the sequence, is never reached.
    failSpaceRegister(504, 0xF7);  // the first channel's core reset
    EXPECT_EQ(raisedBy([&] { adcPrimitive->initialize(); }).code, kBusInstructionError);
    // The new map is used locally until the early steps have succeeded; a failure up to that point
    // must leave the caller with the map from restart().
    EXPECT_EQ(&adcPrimitive->map(), previous);
    EXPECT_EQ(clock.sleeps, sleepsBefore);
    EXPECT_EQ(adcRegisterWrites(), (Lines{"0x0000=0x81", "0x104F=0x01", "0x1053=0x00"}));
    EXPECT_FALSE(adc().startUpComplete());
}

TEST_F(ADCPrimitiveTest, AFailureAfterTheNewShadowIsInstalledKeepsTheNewOne) {
    ASSERT_NE(adcPrimitive, nullptr);
    restart();
    const Map* previous = &adcPrimitive->map();
    failSpaceRegister(504, 0x059);  // 0x1059, the first step on the installed map
    EXPECT_EQ(raisedBy([&] { adcPrimitive->initialize(); }).code, kBusInstructionError);
    // Comparing addresses is sound because the new map is created while the previous one still
    // exists, so the two cannot share storage.
    EXPECT_NE(&adcPrimitive->map(), previous);
    EXPECT_EQ(adcPrimitive->map().get(Map::kR3052), 0x20u);
    // A failed write leaves the register dirty, so the shadow does not claim a value the chip
    // never received.
    EXPECT_TRUE(adcPrimitive->map().record(Map::kR1059.reg).dirty);
    EXPECT_FALSE(adc().startUpComplete());
}

TEST_F(ADCPrimitiveTest, CoreOffsetsAreWrittenWhenTheyChangeAndAgainAfterAStartUp) {
    ASSERT_NE(adcPrimitive, nullptr);
    restart();
    // Each offset is sent as two's complement, low byte first, with the cores four addresses
    // apart. For example -1 is 0xFFFF and gives FF FF, 0x1234 gives 34 then 12, and -32768 is
    // 0x8000 and gives 00 then 80.
    adcPrimitive->writeCoreOffsets(offsets(-1, 0x1234, -32768, 5), 1);
    EXPECT_EQ(adcRegisterWrites(),
              (Lines{"0x9069=0x01", "0xA000=0xFF", "0xA001=0xFF", "0xA004=0x34", "0xA005=0x12",
                     "0xA008=0x00", "0xA009=0x80", "0xA00C=0x05", "0xA00D=0x00"}));
    EXPECT_EQ(adc().coreOffset(1, 0), -1);
    EXPECT_EQ(adc().coreOffset(1, 1), 0x1234);
    EXPECT_EQ(adc().coreOffset(1, 2), -32768);
    EXPECT_EQ(adc().coreOffset(1, 3), 5);

    // Unchanged: only the serial-link select.
    adc().clearLog();
    engine().clearRecords();
    adcPrimitive->writeCoreOffsets(offsets(-1, 0x1234, -32768, 5), 1);
    EXPECT_TRUE(adc().log().empty());
    EXPECT_EQ(writes(), (std::vector<std::pair<uint64_t, uint64_t>>{{11, 0}}));

    // One core changed: its two bytes, as it is dirty only where it changed.
    adcPrimitive->writeCoreOffsets(offsets(-1, 0x1235, -32768, 5), 1);
    // From 0x1234 to 0x1235 only the low byte differs, so the high byte 0x12 at 0xA005 stays clean
    // and is not sent.
    EXPECT_EQ(adcRegisterWrites(), (Lines{"0xA004=0x35"}));

    restart();
    adcPrimitive->writeCoreOffsets(offsets(-1, 0x1235, -32768, 5), 1);
    // The offsets are the same, but the start-up reset the chip and installed a new shadow, so all
    // eight bytes and the write to 0x9069 must go out again.
    EXPECT_EQ(adcRegisterWrites().size(), 9u);
}

TEST_F(ADCPrimitiveTest, CoreOffsetsOfAnotherChannelOnlySelectTheAdc) {
    ASSERT_NE(adcPrimitive, nullptr);
    // Channel 2 is accepted without an exception: the link is still switched to the ADC, but no
    // register is written.
    adcPrimitive->writeCoreOffsets(offsets(1, 2, 3, 4), 2);
    EXPECT_TRUE(adc().log().empty());
    EXPECT_EQ(writes(), (std::vector<std::pair<uint64_t, uint64_t>>{{11, 0}}));
}

TEST_F(ADCPrimitiveTest, ACoreOffsetFailureStopsTheRestAndIsThrown) {
    ASSERT_NE(adcPrimitive, nullptr);
    restart();
    // This is the low byte of core 2 on channel 0. Cores 0 and 1 have been written by then and are
    // not rolled back; core 3 is never attempted.
    failSpaceRegister(504, 0x008);  // 0x5008 (registers 1-4 carry the page)
    EXPECT_EQ(raisedBy([&] { adcPrimitive->writeCoreOffsets(offsets(1, 2, 3, 4), 0); }).code,
              kBusInstructionError);
    EXPECT_EQ(adcRegisterWrites(), (Lines{"0x4069=0x01", "0x5000=0x01", "0x5001=0x00",
                                          "0x5004=0x02", "0x5005=0x00"}));
}

TEST_F(ADCPrimitiveTest, Register68Bit2ActsOnlyOnAChangeOfState) {
    ASSERT_NE(adcPrimitive, nullptr);
    restart();
    // A clear without a set: no bus access at all.
    adcPrimitive->clearDigitalRegister68Bit2();
    EXPECT_TRUE(engine().accesses().empty());

    adcPrimitive->setDigitalRegister68Bit2();
    // The preparatory registers of both channels are written before bit 2 itself, which gives the
    // 0x04 in 0x3068 and 0x8068.
    EXPECT_EQ(adcRegisterWrites(), (Lines{"0x5078=0x00", "0xA078=0x00", "0x304D=0x01",
                                          "0x804D=0x01", "0x3068=0x04", "0x8068=0x04"}));
    adc().clearLog();
    engine().clearRecords();
    adcPrimitive->setDigitalRegister68Bit2();
    // A repeated set returns before the bus is used at all, so not even the serial-link select
    // appears.
    EXPECT_TRUE(engine().accesses().empty());

    adcPrimitive->clearDigitalRegister68Bit2();
    // Clearing undoes only bit 2; the registers that the set prepared are left as they are.
    EXPECT_EQ(adcRegisterWrites(), (Lines{"0x3068=0x00", "0x8068=0x00"}));
    EXPECT_EQ(adc().chipRegister(0x5078), 0x00);

    // A start-up forgets a set.
    adcPrimitive->setDigitalRegister68Bit2();
    // The start-up resets the chip, so the remembered state has to go with it; otherwise the clear
    // below would write to the bus.
    restart();
    adcPrimitive->clearDigitalRegister68Bit2();
    EXPECT_TRUE(engine().accesses().empty());
}

TEST_F(ADCPrimitiveTest, AFailedSetLeavesTheStateClear) {
    ASSERT_NE(adcPrimitive, nullptr);
    restart();
    failSpaceRegister(504, 0x068);
    EXPECT_EQ(raisedBy([&] { adcPrimitive->setDigitalRegister68Bit2(); }).code,
              kBusInstructionError);
    EXPECT_FALSE(adcPrimitive->register68Bit2Set());
    // The injected failure was used up by the first attempt. This call does its work only because
    // the flag was not set before the writes succeeded; a flag set too early would turn the retry
    // into a no-op.
    adcPrimitive->setDigitalRegister68Bit2();
    EXPECT_TRUE(adcPrimitive->register68Bit2Set());
}

TEST_F(ADCPrimitiveTest, StrobeOfRegister68) {
    ASSERT_NE(adcPrimitive, nullptr);
    restart();
    adcPrimitive->strobeRegister68(false);
    EXPECT_TRUE(engine().accesses().empty());

    const int64_t sleptBefore = clock.sleptNanoseconds;
    adcPrimitive->strobeRegister68(true);
    // The second half adds bit 7 and keeps bit 1, so 0x02 becomes 0x82, and both channels finish
    // the first half before either starts the second.
    EXPECT_EQ(adcRegisterWrites(),
              (Lines{"0x4068=0x02", "0x9068=0x02", "0x4068=0x82", "0x9068=0x82"}));
    EXPECT_EQ(clock.sleptNanoseconds - sleptBefore, 5000000);

    // A failed first half still pauses, then throws before the second.
    adc().clearLog();
    // Makes the first half write again even where the shadow already holds the value, so that it
    // meets the injected failure.
    adcPrimitive->map().markAllDirty();
    failSpaceRegister(504, 0x068);
    EXPECT_EQ(raisedBy([&] { adcPrimitive->strobeRegister68(true); }).code,
              kBusInstructionError);
    // Two pauses of 5 ms since the reading was taken: one from the successful strobe and one from
    // the failed one.
    EXPECT_EQ(clock.sleptNanoseconds - sleptBefore, 10000000);
    EXPECT_TRUE(adcRegisterWrites().empty());
}

TEST_F(ADCPrimitiveTest, Register1054Bit7) {
    ASSERT_NE(adcPrimitive, nullptr);
    restart();
    adcPrimitive->setRegister1054Bit7();
    EXPECT_EQ(adcRegisterWrites(), (Lines{"0x1054=0x80"}));
    EXPECT_EQ(adc().chipRegister(0x1054), 0x80);
}

TEST(ThrowIfStatusFailedTest, ThrowsEveryErrorEvenWhileAnotherExceptionUnwinds) {
    // Only negative codes are errors. Zero and positive values, including the large 0x3FFA0001,
    // must pass without a throw.
    for (int64_t code : {int64_t{0}, int64_t{1}, int64_t{0x3FFA0001}}) {
        nVUAPALS100::tStatus quiet;
        quiet.code = code;
        EXPECT_NO_THROW(vuumbraconfig::throwIfStatusFailed(quiet)) << code;
    }
    nVUAPALS100::tStatus failed;
    failed.setCode(-52007, "vu3710api", "vuumbraconfig/Somewhere", 12);
    const auto raised = raisedBy([&] { vuumbraconfig::throwIfStatusFailed(failed); });
    EXPECT_EQ(raised.code, -52007);
    EXPECT_TRUE(raised.has("vuumbraconfig/Somewhere"));

    // Calls the check from a destructor while another exception is in flight. The catch inside is
    // essential: an exception that left the destructor during unwinding would end the program
    // through std::terminate.
    struct CheckOnUnwind {
        const nVUAPALS100::tStatus& status;
        bool& threw;
        ~CheckOnUnwind() {
            try {
                vuumbraconfig::throwIfStatusFailed(status);
            } catch (const vuerr::ExceptionBase&) {
                threw = true;
            }
        }
    };
    bool threw = false;
    try {
        CheckOnUnwind check{failed, threw};
        throw std::runtime_error("first failure");
    } catch (const std::runtime_error&) {
    }
    // Shows that the check does not fall silent when an exception is already unwinding.
    EXPECT_TRUE(threw);
}

}  // namespace
