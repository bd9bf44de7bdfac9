// The bridge against the device library's simulated session (the library
// itself, not the fake).
#include <gtest/gtest.h>

#include <string>

#include "vuDavuvSDI/SDI.h"
#include "vuscope3710/BridgeSessionTesting.h"

namespace {

// The driver's error codes have their top bit set, so the cast turns them into the negative status
// the calls return: 0xBFFA1190 becomes -1074130544.
constexpr int32_t code32(uint32_t code) {
    return static_cast<int32_t>(code);
}
constexpr int32_t kProductCode = 0x7820;

class SimulatedBridge : public vutest::BridgeSessionTest {
  protected:
    static ViSession simulatedSession(const char* driverSetup) {
        // The qualifier is needed: this one-argument function hides the base's of the same name,
        // so an unqualified call would not find it.
        return BridgeSessionTest::simulatedSession(kProductCode, driverSetup);
    }
};

TEST_F(SimulatedBridge, OpenAppliesDriverSetupAndReadsValues) {
    const ViSession vi = simulatedSession("Noise:5;MemorySize:1000");
    vuscopesdi::tSDI sdi;
    ASSERT_EQ(sdi.open(vi, "PXI1Slot4", "SimBridgeA", "", ""), 0) << takeError(vi).elaboration;
    ASSERT_NE(sdi.handle(), 0u);
    double noise = 0;
    EXPECT_EQ(sdi.getAttributeViReal64("", 1100124, &noise), 0);
    // The setup gives noise as a percentage and the attribute reads back a fraction: 5 becomes
    // 0.05. MemorySize comes back unchanged.
    EXPECT_DOUBLE_EQ(noise, 0.05);
    int64_t memory = 0;
    EXPECT_EQ(sdi.getAttributeViInt64("", 1100143, &memory), 0);
    EXPECT_EQ(memory, 1000);

    int32_t width = 0;
    EXPECT_EQ(sdi.getAttributeViInt32("", VUSCOPE_ATTR_BINARY_SAMPLE_WIDTH, &width), 0);
    EXPECT_EQ(width, 16);
    char text[64] = {};
    EXPECT_EQ(sdi.getAttributeWithOptionsViString("", VUSCOPE_ATTR_INPUT_CLOCK_SOURCE, 1,
                                                  sizeof text, text, nullptr),
              0);
    EXPECT_STREQ(text, "VAL_NO_SOURCE");
    char small[4] = {};
    // A buffer too small for the text is no error: the call returns the size needed, 13 characters
    // and the terminator, and fills the 4 bytes with "VAL" and a null.
    EXPECT_EQ(sdi.getAttributeWithOptionsViString("", VUSCOPE_ATTR_INPUT_CLOCK_SOURCE, 1,
                                                  sizeof small, small, nullptr),
              14);
    EXPECT_STREQ(small, "VAL");
    int32_t state = 0;
    EXPECT_EQ(sdi.getSessionState(&state), 0);
    EXPECT_TRUE(state == 1 || state == 2 || state == 4 || state == 8) << state;
}

TEST_F(SimulatedBridge, SecondOpenOfTheSameDeviceIsRefused) {
    vuscopesdi::tSDI first;
    ASSERT_EQ(first.open(simulatedSession(""), "PXI1Slot4", "SimBridgeB", "", ""), 0);
    vuscopesdi::tSDI second;
    const ViSession vi = simulatedSession("");
    // The same device under the same session name is still held by first, though the two opens
    // pass different sessions.
    EXPECT_EQ(second.open(vi, "PXI1Slot4", "SimBridgeB", "", ""), code32(0xBFFA402Eu));
    EXPECT_EQ(second.handle(), 0u);
    EXPECT_EQ(takeError(vi).primary, code32(0xBFFA402Eu));
    EXPECT_EQ(first.close(), 0);
    // A refused open leaves both the bridge object and its session usable, so the same pair
    // succeeds once first has closed.
    EXPECT_EQ(second.open(vi, "PXI1Slot4", "SimBridgeB", "", ""), 0);
}

TEST_F(SimulatedBridge, ClosedBridgeGetsInvalidSession) {
    const ViSession vi = simulatedSession("");
    vuscopesdi::tSDI sdi;
    ASSERT_EQ(sdi.open(vi, "PXI1Slot4", "SimBridgeC", "", ""), 0);
    EXPECT_EQ(sdi.close(), 0);
    EXPECT_EQ(sdi.commit(), code32(0xBFFA1190u));
    // The closed bridge still records its error on the session it was opened with.
    EXPECT_EQ(takeError(vi).primary, code32(0xBFFA1190u));
    int32_t width = 0;
    EXPECT_EQ(sdi.getAttributeViInt32("", VUSCOPE_ATTR_BINARY_SAMPLE_WIDTH, &width),
              code32(0xBFFA1190u));
}

}  // namespace
