// The device's table of status codes and the helper that raises from it.
#include "codes/DeviceStatusCodes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string_view>

#include "vu3710api/atat/ErrorJson.h"

namespace {

// Errors are negative; the hardware status warnings (kWarning...) positive.
TEST(DeviceStatusCodes, EveryCodeHasItsSignAndConstantText) {
// Expanded for each entry of the table. The sign check compares two truth values, so it fails for
// a warning that is not positive as well as for a positive code without the kWarning prefix. Codes
// are compared as unsigned because the table spells them as 32-bit patterns such as 0xBFFA0010.
#define VU_TEST_CODE(name, value, text)                                                          \
    EXPECT_EQ(vucodes::name.code > 0, std::string_view(#name).starts_with("kWarning")) << #name; \
    EXPECT_EQ(static_cast<uint32_t>(vucodes::name.code), value) << #name;                        \
    EXPECT_GT(std::strlen(vucodes::name.constant), 0u) << #name;
    VU_DEVICE_STATUS_CODES(VU_TEST_CODE)
#undef VU_TEST_CODE
}

// Compares addresses, not contents, so that where entries share a code the test pins down which
// one is returned. Zero and codes missing from the table give a null pointer, which callers have
// to expect.
TEST(DeviceStatusCodes, LookupByCodeGivesTheFirstEntryOfTheCode) {
    EXPECT_EQ(vucodes::findStatusCode(static_cast<int32_t>(0xBFFA90E7u)),
              &vucodes::kErrorStatusBit4or5);
    EXPECT_EQ(vucodes::findStatusCode(0x3FFA9000), &vucodes::kWarningOverload);
    EXPECT_EQ(vucodes::findStatusCode(static_cast<int32_t>(0xBFFA0014u)),
              &vucodes::kWrongAttributeType);
    EXPECT_EQ(vucodes::findStatusCode(0), nullptr);
    EXPECT_EQ(vucodes::findStatusCode(static_cast<int32_t>(0xBFFA7FFEu)), nullptr);
}

TEST(DeviceStatusCodes, RaiseCarriesTheCodeItsConstantAndTheSite) {
    const auto error = atat_test::captureError([] {
        vucodes::raise(
            vucodes::kRecordTooLarge, "vusdo/builders/MemoryVerificationBuilder", 119,
            [](vuxlator::json1::OrderedDataWriter& writer) { writer.addComment("too large"); });
    });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA4003u));
    // The text is the symbolic form of the same code: 0x80000000 + 0x3FFA0000 + 0x4000 + 3 is
    // 0xBFFA4003.
    EXPECT_EQ(error.errorConstant, "((((-2147483647L-1) + 0x3FFA0000L) + 0x4000) + 3L)");
    EXPECT_EQ(error.file, "vusdo/builders/MemoryVerificationBuilder");
    EXPECT_EQ(error.line, 119);
    EXPECT_EQ(error.translator, "mxlator_vu3710API");
    ASSERT_EQ(error.entries.size(), 1u);
    EXPECT_EQ(error.entries[0], "comment too large");
}

}  // namespace
