// Opens of the build tree's real device (on the board model) that their own
// inputs make fail, beside an AnyProcess holder of the device in another
// process: the open is refused before the holder is asked for the device,
// so the holder keeps its session and goes on using it.
#include <gtest/gtest.h>
#include "SessionErrorText.h"
#include "TestDevices.h"
#include "ivi_standin.h"
#include "testing/AnyProcessHolder.h"
#include "testing/ScopedAlarm.h"
#include "vuDavuv3710.h"

namespace {

// Opens resource with options beside an AnyProcess holder of PXI1Slot2 in
// another process: the open gives code, and the holder's next read and its
// close give 0.
void expectRefusedBesideAHolder(const char* resource, const char* options, ViStatus code) {
    resetStandIns();
    AnyProcessHolder holder;
    ASSERT_TRUE(holder.started());
    ViStatus opened = 1;
    ASSERT_TRUE(holder.next(opened));
    ASSERT_EQ(opened, 0);

    ViSession vi = 1234;
    EXPECT_EQ(
        vuDavuv3710_InitWithOptions(const_cast<ViRsrc>(resource), VI_FALSE, VI_FALSE, options, &vi),
        code)
        << errorText(VI_NULL);
    EXPECT_EQ(vi, VI_NULL);

    holder.go();
    ViStatus got = 1;
    ViStatus closed = 1;
    EXPECT_TRUE(holder.next(got) && holder.next(closed));
    EXPECT_EQ(got, 0);
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(holder.endedWell());
}

TEST(RefusedOpenBesideHolder, TheHolderKeepsItsSession) {
    expectStandInEnvironment();
    const ScopedAlarm alarm(120);
    struct Row {
        const char* name;
        const char* options;
        ViStatus code;
    };
    const Row rows[] = {
        {"empty BoardType", "Simulate=0,DriverSetup=AutoCloseBehavior:SameProcess;BoardType:",
         static_cast<ViStatus>(0xBFFA004Cu)},
        {"empty BoardType, AnyProcess",
         "Simulate=0,DriverSetup=AutoCloseBehavior:AnyProcess;BoardType:",
         static_cast<ViStatus>(0xBFFA004Cu)},
        {"bitfile not there", "Simulate=0,DriverSetup=VUBitfile:nothing-here.wsbitx",
         static_cast<ViStatus>(0xBFFA9186u)},
        // Files that are there, named otherwise than by a plain name of the
        // installed bitfile folder, which the device would refuse: the
        // installed bitfile through "./" and through its own folder, the
        // model folder itself, and another file of the build tree.
        {"installed bitfile written with ./", "Simulate=0,DriverSetup=VUBitfile:./default.wsbitx",
         static_cast<ViStatus>(0xBFFA9405u)},
        {"model folder", "Simulate=0,DriverSetup=VUBitfile:.", static_cast<ViStatus>(0xBFFA9405u)},
        {"installed bitfile through ../",
         "Simulate=0,DriverSetup=VUBitfile:../VU PXIe-3710/default.wsbitx",
         static_cast<ViStatus>(0xBFFA9405u)},
        {"another file through ../",
         "Simulate=0,DriverSetup=AutoCloseBehavior:AnyProcess;"
         "VUBitfile:../../../../build-tree-relocations.map",
         static_cast<ViStatus>(0xBFFA9405u)},
        // An entry that names a device the system does not have.
        {"accessory not installed", "Simulate=0,DriverSetup=Accessory:PXI1Slot5",
         static_cast<ViStatus>(0xBFFA0060u)},
        {"accessory not installed, AnyProcess",
         "Simulate=0,DriverSetup=AutoCloseBehavior:AnyProcess;Accessory:PXI1Slot5",
         static_cast<ViStatus>(0xBFFA0060u)},
        // An entry that names a device that is no accessory (the digitizer).
        {"accessory that is none", "Simulate=0,DriverSetup=Accessory:PXI1Slot2",
         static_cast<ViStatus>(0xBFFA0007u)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        expectRefusedBesideAHolder("PXI1Slot2", row.options, row.code);
    }
    resetStandIns();
}

// An Accessory entry that names a device through a logical name is judged by
// the resource the name stands for, before the holder is asked for the
// device: the digitizer itself, however its name is written or reached, is
// no accessory, and a device the system does not have is refused as such.
TEST(RefusedOpenBesideHolder, AnAccessoryNamedThroughALogicalNameIsJudgedFirst) {
    expectStandInEnvironment();
    const ScopedAlarm alarm(120);
    // Names of this test alone (the engine keeps them for the process).
    IviStandIn_AddLogicalName("RefusedOpenAccessory", "PXI1Slot2", "");
    IviStandIn_AddLogicalName("RefusedOpenAccessoryLower", "pxi1slot2", "");
    IviStandIn_AddLogicalName("RefusedOpenScope", "PXI1Slot2", "");
    IviStandIn_AddLogicalName("RefusedOpenNotInstalled", "PXI1Slot5", "");
    struct Row {
        const char* name;
        const char* resource;
        const char* options;
        ViStatus code;
    };
    const Row rows[] = {
        {"the digitizer", "PXI1Slot2", "Simulate=0,DriverSetup=Accessory:RefusedOpenAccessory",
         static_cast<ViStatus>(0xBFFA0007u)},
        {"the digitizer, AnyProcess", "PXI1Slot2",
         "Simulate=0,DriverSetup=AutoCloseBehavior:AnyProcess;Accessory:RefusedOpenAccessory",
         static_cast<ViStatus>(0xBFFA0007u)},
        {"the digitizer, Never", "PXI1Slot2",
         "Simulate=0,DriverSetup=AutoCloseBehavior:Never;Accessory:RefusedOpenAccessory",
         static_cast<ViStatus>(0xBFFA0007u)},
        {"the digitizer in lower case", "PXI1Slot2",
         "Simulate=0,DriverSetup=Accessory:RefusedOpenAccessoryLower",
         static_cast<ViStatus>(0xBFFA0007u)},
        {"the logical name the digitizer is opened by", "RefusedOpenScope",
         "Simulate=0,DriverSetup=Accessory:RefusedOpenScope", static_cast<ViStatus>(0xBFFA0007u)},
        {"a device not installed", "PXI1Slot2",
         "Simulate=0,DriverSetup=Accessory:RefusedOpenNotInstalled",
         static_cast<ViStatus>(0xBFFA0060u)},
        {"a device not installed, AnyProcess", "PXI1Slot2",
         "Simulate=0,DriverSetup=AutoCloseBehavior:AnyProcess;Accessory:RefusedOpenNotInstalled",
         static_cast<ViStatus>(0xBFFA0060u)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        expectRefusedBesideAHolder(row.resource, row.options, row.code);
    }
    resetStandIns();
}

}  // namespace
