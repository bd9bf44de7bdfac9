// The command control against the acquisition engine model on the board: the
// traits it reads through the real register bus, the registers its commits and
// requests leave in the engine, and the commands the engine receives.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "EngineModelRig.h"
#include "vumrecacq/EngineRegisters.h"

namespace {

using vumrecacq::CommandControl;
using vumrecacq::HWTraits;
using vumrecacq_test::AcquisitionModel;
using vumrecacq_test::EngineModelTest;
namespace reg = vumrecacq::reg;

class CommandControlOnModelTest : public EngineModelTest {};

TEST_F(CommandControlOnModelTest, TraitsAreReadFromTheEngineAsItReportsThem) {
    install();
    auto control = makeCommandControl();
    ASSERT_EQ(status.code, 0);
    // Register 44 holds the feature bits and is read last, in addition to the twelve trait
    // registers.
    EXPECT_EQ(readOffsets(), (std::vector<uint64_t>{27, 28, 33, 23, 24, 26, 39, 40, 32, 22, 21, 37, 44}));
    HWTraits traits;
    control->getHardwareTraits(traits, false, status);
    EXPECT_EQ(traits.sampleSizeBits, 16u);
    EXPECT_EQ(traits.bytesPerSample, 2u);
    EXPECT_EQ(traits.traitWord33, 2u);
    // A point is traitWord33 samples of bytesPerSample each, here 2 * 2 = 4 bytes.
    EXPECT_EQ(traits.pointSize, 4u);
    EXPECT_EQ(traits.samplesPerClock, 4u);
    EXPECT_EQ(traits.memoryWordSize, 64u);
    EXPECT_EQ(traits.memorySize, uint64_t{1} << 20);
    EXPECT_EQ(traits.traitByte39, 1u);
    EXPECT_EQ(traits.traitByte40, 0u);
    EXPECT_EQ(traits.traitWord32, 256u);
    EXPECT_TRUE(traits.hasMemoryArbitration && traits.immediateReferenceTriggerCapable);
    EXPECT_FALSE(control->preVersion4Engine());
}

TEST_F(CommandControlOnModelTest, OlderEnginesAreDrivenWithoutTheFeatureRegister) {
    for (uint16_t version : {2, 3}) {
        SCOPED_TRACE(version);
        AcquisitionModel::Traits traits;
        traits.version = version;
        // All four capabilities are still expected as true below, so for these versions they are
        // assumed and not taken from the register.
        traits.features = 0;  // ignored below version 4
        reinstall(traits);
        auto control = makeCommandControl();
        ASSERT_EQ(status.code, 0);
        EXPECT_TRUE(control->preVersion4Engine());
        const auto reads = readOffsets();
        EXPECT_EQ(std::count(reads.begin(), reads.end(), 44u), 0);
        HWTraits read;
        control->getHardwareTraits(read, false, status);
        EXPECT_TRUE(read.variableSizedRecordsCapable && read.immediateTriggerCapable &&
                    read.immediateAdvanceTriggerCapable && read.immediateReferenceTriggerCapable);
        // Version 3 is the first of the two with memory arbitration; the flag does not depend on
        // the feature register.
        EXPECT_EQ(read.hasMemoryArbitration, version == 3);

        // Clearing the arbitration flag first writes 32 to registers 42 and 41.
        engine().clearRecords();
        control->commitMemoryArbitrationFlag(true, status);
        EXPECT_EQ(status.code, 0);
        EXPECT_EQ(writtenOffsets(), (std::vector<uint64_t>{42, 41, 43}));
        EXPECT_EQ(model->registerValue(42), 32u);
        EXPECT_EQ(model->registerValue(41), 32u);
        EXPECT_EQ(model->registerValue(43), 2u);
    }
}

TEST_F(CommandControlOnModelTest, EnginesTheControlCannotDriveAreRefused) {
    // Each case starts from the model's default traits and changes just what should be refused.
    // The lambdas capture nothing, which is what lets them convert to a plain function pointer.
    struct Case {
        const char* what;
        void (*change)(AcquisitionModel::Traits&);
        int64_t code;
    };
    const Case cases[] = {
        {"three samples per clock", [](AcquisitionModel::Traits& t) { t.samplesPerClock = 3; },
         static_cast<int32_t>(0xBFFA9189)},
        {"memory too small for the default record",
         [](AcquisitionModel::Traits& t) {
             // The result is 0xBFFA918A and not 0xBFFA9189, so these traits pass the checks on
             // their own values and it is the 128 bytes of memory that fail.
             t.samplesPerClock = 8;
             t.traitWord23 = 2;
             t.traitWord26 = 1;
             t.memoryWordSize = 16;
             t.memorySize = 128;
         },
         static_cast<int32_t>(0xBFFA918A)},
        {"interface older than 2", [](AcquisitionModel::Traits& t) { t.version = 1; t.oldestCompatible = 1; },
         static_cast<int32_t>(0xBFFA811D)},
        {"oldest compatible newer than 4", [](AcquisitionModel::Traits& t) { t.version = 6; t.oldestCompatible = 5; },
         static_cast<int32_t>(0xBFFA811E)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AcquisitionModel::Traits traits;
        c.change(traits);
        reinstall(traits);
        auto control = makeCommandControl();
        EXPECT_EQ(status.code, c.code);
        // A status keeps its first error, so without a fresh one the next case would compare
        // against the code of this one.
        status = nVUAPALS100::tStatus{};
    }
}

TEST_F(CommandControlOnModelTest, CommitsLeaveTheSettingsInTheEngineOnce) {
    install();
    auto control = makeCommandControl();
    auto settings = boundedRecords(3, 3, 100, 100, 900);
    settings.sampleCounts.posttriggerRemainder = 0;
    settings.immediateTriggers.immediateTrigger = true;
    control->setSettings(settings, status);
    control->commitAll(false, status);
    ASSERT_EQ(status.code, 0);
    EXPECT_EQ(model->registerValue(reg::kRecordSlots), 3u);
    EXPECT_EQ(model->registerValue(reg::kRecordSlotSize), 100u);
    EXPECT_EQ(model->registerValue(reg::kNumberOfRecords), 3u);
    EXPECT_EQ(model->registerValue(reg::kTimestampWords), 4u);
    EXPECT_EQ(model->registerValue(reg::kRecordFlags), 0b100101u);
    EXPECT_EQ(model->registerValue(reg::kPretriggerSamples), 100u);
    EXPECT_EQ(model->registerValue(reg::kPosttriggerSamples), 900u);
    // Four samples per clock of 4 bytes each.
    EXPECT_EQ(model->registerValue(reg::kBytesPerClock), 16u);
    // Switches go out as bit pairs, 01 for on and 10 for off. The lowest pair is the immediate
    // trigger set above; the other two are off.
    EXPECT_EQ(model->registerValue(reg::kImmediateTriggers), 0b101001u);
    EXPECT_EQ(model->registerValue(reg::kMemoryArbitration), 2u);
    // Loading the sample counts is followed by one command that tells the engine to take them
    // over.
    EXPECT_EQ(model->commands(), (std::vector<uint64_t>{reg::kSampleCountsLoaded}));

    // Nothing changed: not one bus transaction.
    const uint64_t calls = board->totalCalls();
    control->commitAll(false, status);
    EXPECT_EQ(board->totalCalls(), calls);
}

TEST_F(CommandControlOnModelTest, CommandsReachTheEngineEvenAfterAnError) {
    install();
    auto control = makeCommandControl();
    control->startAcquisition(status);
    control->requestStatusUpdate(status);
    control->resetEngine(status);
    // Unlike the other operations, a stop must get through when something has already failed, or
    // the engine would keep running. The earlier error stays in the status.
    status.setCode(-1, "test", "here", 1);
    control->stopAcquisition(status);
    EXPECT_EQ(status.code, -1);
    EXPECT_EQ(model->commands(),
              (std::vector<uint64_t>{reg::kStartArm, reg::kStart, reg::kStatusUpdate,
                                     reg::kResetEngine, reg::kStop}));
}

TEST_F(CommandControlOnModelTest, ARecordDataRequestMakesTheEngineSendTheRecord) {
    install();
    auto control = makeCommandControl();
    vumrecacq::RecordDataRequest request;
    request.recordTag = 0;
    // With memory words of 64 bytes, offset 37 lies in word 0 at byte 37. The 100 bytes end at
    // 137, so three words are touched.
    request.slotOffset = 37;
    request.length = 100;
    request.position = 37;
    request.recordNumber = 0;
    control->requestRecordData(request, status);
    ASSERT_EQ(status.code, 0);
    EXPECT_EQ(model->registerValue(reg::kRequestWordIndex), 0u);
    EXPECT_EQ(model->registerValue(reg::kRequestWordOffset), 37u);
    EXPECT_EQ(model->registerValue(reg::kRequestWords), 3u);
    EXPECT_EQ(model->registerValue(reg::kRequestLength), 100u);
    // The strobe triggers the transfer, so it has to be written after every other request
    // register; the engine would otherwise act on old values.
    EXPECT_EQ(writtenOffsets().back(), reg::kRequestStrobe);
    // 25 samples of two 16-bit words, padded to 256-bit blocks of 8 samples.
    EXPECT_EQ(model->requestsServed(), 1u);
    // 32 samples of 4 bytes make 128 elements: the 100 bytes asked for and 28 of padding.
    EXPECT_EQ(model->fetchQueue()->size(), 32u * 4u);
}

}  // namespace
