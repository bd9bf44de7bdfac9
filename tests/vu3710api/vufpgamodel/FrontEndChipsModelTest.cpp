// The board model's chips behind the CPLD's device select: a word reaches the
// chip the CPLD selects and is recorded as misrouted under any other select;
// the phase DAC decodes the AD5623 commands.
#include <gtest/gtest.h>

#include "vu3710api/vuumbraconfig/FrontEndRig.h"
#include "vufpgamodel/FrontEndChips.h"
#include "vuifw/RegisterAccess.h"

namespace {

class FrontEndChipsModelTest : public vutest::FrontEndTest {
  protected:
    // Writes word to register 0 of space (type, instance) under the select.
    void send(uint8_t select, uint16_t type, uint8_t instance, uint32_t word) {
        vuifw::ContextInterface* cpldSpace = spaces.configuration->findSubsystem(502, 0, status);
        vuifw::ContextInterface* chipSpace =
            spaces.configuration->findSubsystem(type, instance, status);
        ASSERT_NE(cpldSpace, nullptr);
        ASSERT_NE(chipSpace, nullptr);
        vuifw::RegisterAccess(&bus, cpldSpace, true).write(11, select, status);
        vuifw::RegisterAccess(&bus, chipSpace, true).write(0, word, status);
        EXPECT_EQ(status.code, 0);
    }
    vufpgamodel::FrontEndChips& chips() { return board->frontEndChips(); }
};

TEST_F(FrontEndChipsModelTest, AWordReachesOnlyTheSelectedChip) {
    ASSERT_NE(spaces.configuration, nullptr);
    send(4, 509, 0, 0x3E);
    send(3, 509, 0, 0x21);
    send(8, 507, 1, 0x123456);
    send(10, 505, 0, 0x8000);
    EXPECT_EQ(chips().levelTranslator(1).byte(), 0x3E);
    EXPECT_EQ(chips().levelTranslator(0).byte(), 0x21);
    EXPECT_TRUE(chips().frontEnd(1).words().empty());
    EXPECT_TRUE(chips().frontEnd(0).words().empty());
    EXPECT_TRUE(chips().offsetDac(0).words().empty());
    ASSERT_EQ(chips().misrouted().size(), 2u);
    EXPECT_EQ(chips().misrouted()[0].space, 507u);
    EXPECT_EQ(chips().misrouted()[0].instance, 1u);
    EXPECT_EQ(chips().misrouted()[0].selected, 8u);
    EXPECT_EQ(chips().misrouted()[1].word, 0x8000u);
}

TEST_F(FrontEndChipsModelTest, ThePhaseDacDecodesItsCommands) {
    ASSERT_NE(spaces.configuration, nullptr);
    auto& dac = chips().phaseDac();
    send(2, 508, 0, 0x200003);  // power up both
    send(2, 508, 0, 0x380001);  // internal reference on
    send(2, 508, 0, 0x1FABC0);  // both DACs 0xABC
    EXPECT_TRUE(dac.powered(0) && dac.powered(1) && dac.internalReference());
    EXPECT_EQ(dac.code(0), 0xABC);
    EXPECT_EQ(dac.code(1), 0xABC);
    send(2, 508, 0, 0x200012);  // DAC B powered down (1 kohm to ground)
    EXPECT_TRUE(dac.powered(0));
    EXPECT_FALSE(dac.powered(1));
    send(2, 508, 0, 0x300000);  // a command the model does not know
    EXPECT_EQ(dac.unknownCommands(), 1u);
    send(2, 508, 0, 0x280000);  // software reset
    EXPECT_FALSE(dac.powered(0) || dac.internalReference());
    EXPECT_EQ(dac.code(0), 0);
}

TEST_F(FrontEndChipsModelTest, AFrontEndChipClearsItsOverloadOnTheFallingResetBit) {
    ASSERT_NE(spaces.configuration, nullptr);
    auto& chip = chips().frontEnd(0);
    chip.latchOverload();
    send(8, 507, 0, 0x40);
    send(8, 507, 0, 0x50);
    EXPECT_TRUE(chip.overloadLatched());  // set alone clears nothing
    send(8, 507, 0, 0x40);
    EXPECT_FALSE(chip.overloadLatched());
    EXPECT_EQ(chip.overloadResets(), 1u);
    EXPECT_EQ(chip.controlWord(), 0x40u);
}

}  // namespace
