// Exported signals on a session whose output-terminal attribute holds its
// text in the engine: terminals join the list as whole entries.
#include <gtest/gtest.h>

#include <string>

#include "vuDavuv3710Attributes.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuDavuvCommon/IviServices.h"
#include "vuDavuvCommon/OutputTerminals.h"
#include "vuscope3710/vuDavuvCommon/DeviceLayerStub.h"
#include "vuscope3710/DriverSessionTesting.h"

namespace vuscopecommon {
namespace {

// The cast turns the unsigned literal into a negative ViStatus, which is how the driver calls
// below report an error.
constexpr ViStatus kInvalid = static_cast<ViStatus>(0xBFFA0010u);
constexpr ViAttr kRef = VUSCOPE_ATTR_EXPORTED_REF_TRIGGER_OUTPUT_TERMINAL;

// Fills the services slot for reads with options: the options argument is dropped and 0 passed on,
// so the text comes from the value the engine stores.
ViStatus engineRead(ViSession vi, ViConstString channel, ViAttr id, ViInt32, ViInt32 size,
                    ViChar* buffer) {
    return Ivi_GetAttributeViString(vi, channel, id, 0, size, buffer);
}

class OutputTerminals : public vutest::DriverSessionTest {
  protected:
    void SetUp() override {
        DriverSessionTest::SetUp();
        // Starts from a copy of the current services, so the entries not replaced here keep
        // working.
        IviServices services = iviServices();
        services.getAttributeWithOptionsViString = engineRead;
        services.setErrorInfo = Ivi_SetErrorInfo;
        // The table that was in place is kept, because TearDown must put it back before the base
        // class ends the session.
        previous_ = installIviServices(services);
        ASSERT_EQ(Ivi_AddAttributeViString(vi_, kRef, "ref", "VAL_NO_SOURCE", 0, VI_NULL, VI_NULL),
                  VI_SUCCESS);
    }
    void TearDown() override {
        installIviServices(previous_);
        DriverSessionTest::TearDown();
    }
    std::string list() {
        ViChar value[256] = {};
        EXPECT_EQ(Ivi_GetAttributeViString(vi_, "", kRef, 0, sizeof value, value), VI_SUCCESS);
        return value;
    }
    // The count runs from before the test's own steps, so tests compare it with an earlier reading
    // and not with zero.
    int writes() const { return IviStandIn_CallCount("Ivi_SetAttributeViString"); }

    vutest::DeviceLayerStub driver_;
    IviServices previous_;
};

// The attribute starts as VAL_NO_SOURCE. Exporting to A replaces that text, B is appended after a
// comma, and VAL_NO_SOURCE replaces the whole list again, so PFI10 later stands alone.
TEST_F(OutputTerminals, SignalsJoinWholeTerminals) {
    EXPECT_EQ(driver_.exportSignal(vi_, 1, "A"), VI_SUCCESS);
    EXPECT_EQ(list(), "A");
    EXPECT_EQ(driver_.exportSignal(vi_, 1, "B"), VI_SUCCESS);
    EXPECT_EQ(list(), "A,B");
    const int before = writes();
    EXPECT_EQ(driver_.exportSignal(vi_, 1, "A"), VI_SUCCESS);
    // An unchanged count shows that a terminal already listed causes no write at all, not just a
    // write of the same text.
    EXPECT_EQ(writes(), before);
    EXPECT_EQ(driver_.exportSignal(vi_, 1, "VAL_NO_SOURCE"), VI_SUCCESS);
    EXPECT_EQ(list(), "VAL_NO_SOURCE");

    // A terminal whose name begins an exported one's is still added.
    ASSERT_EQ(driver_.exportSignal(vi_, 1, "PFI10"), VI_SUCCESS);
    EXPECT_EQ(driver_.exportSignal(vi_, 1, "PFI1"), VI_SUCCESS);
    EXPECT_EQ(list(), "PFI10,PFI1");
}

// Signal 0 is accepted without a write, while 14 and -1 are refused. For 14 the recorded
// elaboration must be the text with id 3132.
TEST_F(OutputTerminals, SignalsWithoutATerminalAttribute) {
    const int before = writes();
    EXPECT_EQ(driver_.exportSignal(vi_, 0, "A"), VI_SUCCESS);
    EXPECT_EQ(driver_.exportSignal(vi_, 14, "A"), kInvalid);
    vuhtl::String expected;
    ASSERT_EQ(vumxlDavuvElaborations::getElaborationString(vi_, 3132, expected), 0);
    EXPECT_EQ(takeError(vi_).elaboration, expected.c_str());
    EXPECT_EQ(driver_.exportSignal(vi_, -1, "A"), kInvalid);
    EXPECT_EQ(writes(), before);
}

// One call adds one terminal, so "A,B" is refused and not split; empty, blank, comma-only and null
// names are refused too.
TEST_F(OutputTerminals, MalformedTerminalsAreRefusedUnwritten) {
    const int before = writes();
    for (const char* terminal : {"A,B", "", " ", ","}) {
        SCOPED_TRACE(terminal);
        EXPECT_EQ(addOutputTerminal(vi_, kRef, terminal), kInvalid);
    }
    EXPECT_EQ(addOutputTerminal(vi_, kRef, nullptr), kInvalid);
    EXPECT_EQ(writes(), before);
}

// Entries are compared between commas with outer spaces ignored. "PFI10" does not hold "PFI1"
// although it begins with it, and the empty entry in "A,,B" does not hide "B".
TEST(OutputTerminalList, WholeEntriesOnly) {
    EXPECT_TRUE(listHasTerminal("PFI10,PFI1", "PFI1"));
    EXPECT_TRUE(listHasTerminal("PFI10, PFI1 ", "PFI1"));
    EXPECT_FALSE(listHasTerminal("PFI10", "PFI1"));
    EXPECT_FALSE(listHasTerminal("XPFI1,PFI1X", "PFI1"));
    EXPECT_TRUE(listHasTerminal("A,,B", "B"));
}

}  // namespace
}  // namespace vuscopecommon
