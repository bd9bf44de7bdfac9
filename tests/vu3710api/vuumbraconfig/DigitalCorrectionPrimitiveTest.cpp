// The digital correction primitive on the board model's block (space 550):
// what each operation writes through the channel select, and how a failure
// ends it.
#include "vuumbraconfig/DigitalCorrectionPrimitive.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "vu3710api/vumrecacq/RaisedEngineError.h"
#include "vu3710api/vuumbraconfig/SamplePathRig.h"

namespace digital_correction_primitive_test {

namespace {

using Map = umbraRegMaps::tDigitalCorrectionRegMap;
using Writes = std::vector<std::pair<uint64_t, uint64_t>>;
using vufpgamodel::DigitalCorrectionModel;
using vumrecacq_test::raisedBy;

constexpr uint16_t kSpace = 550;
constexpr int32_t kBusInstructionError = static_cast<int32_t>(0xBFFA8189u);
constexpr int32_t kTimedOut = -52007;

class DigitalCorrectionPrimitiveTest : public vutest::SamplePathTest {
  protected:
    // Without the board space the primitive stays null, which each test checks first. Clearing the
    // records last makes the expected writes start with the test's own first operation.
    DigitalCorrectionPrimitiveTest() {
        if (boardFpga == nullptr) return;
        primitive = std::make_unique<vuumbraconfig::DigitalCorrectionPrimitive>(bus, *boardFpga);
        engine().clearRecords();
    }
    // The (register, value) writes to the block, in bus order.
    Writes blockWrites() { return spaceAccesses(kSpace, true, DigitalCorrectionModel::kRegisters); }
    DigitalCorrectionModel& block() { return *models().digitalCorrection; }

    std::unique_ptr<vuumbraconfig::DigitalCorrectionPrimitive> primitive;
};

TEST_F(DigitalCorrectionPrimitiveTest, TheChannelIsSelectedOnlyWhenItChanges) {
    ASSERT_NE(primitive, nullptr);
    primitive->setCoefficients(0, 0x4000, 0x1FFFF);
    primitive->setCoefficients(0, 0x3FFF, 0x20000);
    // Register 1 takes the channel, 2 the gain and 3 the offset. The second call is for the same
    // channel, so its writes start at register 2.
    EXPECT_EQ(blockWrites(),
              (Writes{{1, 0}, {2, 0x4000}, {3, 0x1FFFF}, {2, 0x3FFF}, {3, 0x20000}}));
    engine().clearRecords();
    primitive->setCoefficients(1, 0xC000, 0x3FFFF);
    EXPECT_EQ(blockWrites(), (Writes{{1, 1}, {2, 0xC000}, {3, 0x3FFFF}}));
    // Channel 0 still holds the values of its second call, so the writes after the select of 1
    // went to channel 1 alone.
    EXPECT_EQ(block().channel(0).gain, 0x3FFF);
    EXPECT_EQ(block().channel(0).offset, 0x20000u);
    EXPECT_EQ(block().channel(1).gain, 0xC000);
}

TEST_F(DigitalCorrectionPrimitiveTest, ControlTakesTheWholeByte) {
    ASSERT_NE(primitive, nullptr);
    primitive->writeControl(1, 2);
    EXPECT_EQ(blockWrites(), (Writes{{1, 1}, {4, 2}}));
    EXPECT_EQ(block().channel(1).control, 2);
    // The boolean field sends 1 for any non-zero value.
    primitive->map().setAndWrite(Map::kControl_Enable, 2, false, status);
    // This write through the map names no channel. It lands in channel 1 because writeControl left
    // that one selected.
    EXPECT_EQ(block().channel(1).control, 1);
}

TEST_F(DigitalCorrectionPrimitiveTest, AFailureEndsTheOperationAndIsThrown) {
    ASSERT_NE(primitive, nullptr);
    primitive->setCoefficients(0, 1, 1);
    engine().clearRecords();
    // Channel 0 is already selected, so the gain in register 2 is the first write of the next call
    // and the one that times out.
    silenceSpaceRegister(kSpace, 2);
    EXPECT_EQ(raisedBy([&] { primitive->setCoefficients(0, 2, 2); }).code, kTimedOut);
    EXPECT_EQ(blockWrites(), Writes{});
    // The offset is still 1, not 2: after the failed gain the offset write was skipped.
    EXPECT_EQ(block().channel(0).offset, 1u);

    // A failed select stays unsent: the next call sends it again.
    engine().clearAddressFaults();
    // Channel 0 is selected, so the call for channel 1 has to write the select, which fails once.
    // The control byte must not follow, or it would land in channel 0.
    failSpaceRegister(kSpace, 1);
    EXPECT_EQ(raisedBy([&] { primitive->writeControl(1, 1); }).code, kBusInstructionError);
    EXPECT_EQ(blockWrites(), Writes{});
    primitive->writeControl(1, 1);
    EXPECT_EQ(blockWrites(), (Writes{{1, 1}, {4, 1}}));

    // Thrown also while another exception propagates.
    struct WhileUnwinding {
        vuumbraconfig::DigitalCorrectionPrimitive& primitive;
        bool& threw;
        ~WhileUnwinding() {
            // The destructor runs while the runtime_error unwinds the stack. An exception that
            // left it then would end the process through std::terminate, so it is caught here and
            // only noted.
            try {
                primitive.writeControl(0, 1);
            } catch (const vuerr::ExceptionBase&) {
                threw = true;
            }
        }
    };
    // The last call selected channel 1, so writeControl(0, 1) needs a new select and meets this
    // fault.
    failSpaceRegister(kSpace, 1);
    bool threw = false;
    try {
        WhileUnwinding check{*primitive, threw};
        throw std::runtime_error("first");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(threw);
}

TEST_F(DigitalCorrectionPrimitiveTest, StatusIsReadFromTheBlockOrItsLastValueWhileUnwinding) {
    ASSERT_NE(primitive, nullptr);
    EXPECT_EQ(primitive->readStatus(), 0x03);
    block().setStatus(0x01);
    EXPECT_EQ(primitive->readStatus(), 0x01);
    failSpaceRegister(kSpace, 5);
    EXPECT_EQ(raisedBy([&] { primitive->readStatus(); }).code, kBusInstructionError);

    struct WhileUnwinding {
        vuumbraconfig::DigitalCorrectionPrimitive& primitive;
        int& value;
        // Nothing is caught here: the test relies on readStatus not throwing during unwinding,
        // unlike writeControl above.
        ~WhileUnwinding() { value = primitive.readStatus(); }
    };
    block().setStatus(0x02);
    // With the fault lasting, the 0x02 set in the block cannot be read.
    failSpaceRegister(kSpace, 5, true);
    int value = -1;
    try {
        WhileUnwinding check{*primitive, value};
        throw std::runtime_error("first");
    } catch (const std::runtime_error&) {
    }
    // 0x01 comes from the last read that succeeded. The failed read in between did not replace it.
    EXPECT_EQ(value, 0x01);
}

TEST_F(DigitalCorrectionPrimitiveTest, PassThroughRegistersHaveNoShadow) {
    ASSERT_NE(primitive, nullptr);
    primitive->setCoefficients(0, 0x1234, 5);
    uint64_t value = 0;
    // Asking the map for the stored value gives an error, while read() below fetches the gain from
    // the block.
    primitive->map().get(0x80000002u, value, status);
    EXPECT_EQ(status.code, -52005);
    // Cleared so that the next check sees the result of read() and not the error of get().
    status = {};
    primitive->map().read(0x80000002u, value, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(value, 0x1234u);
    // One read in the log: get() failed without a bus access.
    EXPECT_EQ(spaceAccesses(kSpace, false, DigitalCorrectionModel::kRegisters),
              (Writes{{2, 0x1234}}));
}

}  // namespace

}  // namespace digital_correction_primitive_test
