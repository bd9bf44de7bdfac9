/*
 * Checks the fixed-size platform status record, the helpers around it and the conversion from the
 * JSON-based status. The record follows the same rule for taking codes, but keeps its details in
 * character arrays, so longer names are shortened. structSize decides whether those details may be
 * written at all. The conversion reads component, file and line back out of the JSON context.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "support/PlatformTesting.h"
#include "support/vuapal/ApalStatus.h"
#include "support/vuapal/Memory.h"
#include "support/vuapal/NumberText.h"
#include "support/vuapal/ToApalStatus.h"

namespace {

using nVUAPALS100::tStatus;
using vutest::OwnedStatus;

TEST(ApalStatus, TakesCodesLikeTheStatusRecord) {
    struct Case {
        int64_t first, second, expected;
    };
    const Case cases[] = {{0, 0, 0}, {5, -3, -3}, {-3, -7, -3}, {5, 7, 5}, {-3, 5, -3}};
    for (const Case& c : cases) {
        tStatus status;
        status.setCode(c.first, "a", "f", 1);
        status.setCode(c.second, "b", "g", 2);
        EXPECT_EQ(status.code, c.expected) << c.first << " then " << c.second;
    }
}

TEST(ApalStatus, FillsDetailsOnlyIntoFullSizeRecords) {
    tStatus status;
    // Filled beforehand to show that setCode clears the extension when it writes the details.
    status.extension[0] = 7;
    EXPECT_TRUE(status.setCode(-52005, "vuscope3710x", "src/a.cpp", 12));
    // Nine characters are kept, so "vuscope3710x" loses its last three.
    EXPECT_STREQ(status.component, "vuscope37");
    EXPECT_STREQ(status.file, "src/a.cpp");
    EXPECT_EQ(status.line, 12u);
    EXPECT_EQ(status.extension[0], 0u);

    tStatus small;
    // The pattern makes a stray write visible. It also overwrites the size and the code, so both
    // are set again before the call.
    std::memset(static_cast<void*>(&small), 0x5A, sizeof small);
    small.structSize = 16;
    small.code = 0;
    EXPECT_TRUE(small.setCode(-1, "c", "f", 3));
    EXPECT_EQ(small.code, -1);
    EXPECT_EQ(small.component[0], 0x5A);
    EXPECT_EQ(small.line, 0x5A5A5A5A5A5A5A5Au);

    std::string longFile;
    for (int i = 0; i < 150; ++i) longFile += static_cast<char>('a' + i % 26);
    tStatus shortened;
    shortened.setCode(-1, "c", longFile.c_str(), 1);
    // A long path is cut in the middle: the first 49 characters, two dots and the last 49 of the
    // 150 make 100.
    EXPECT_EQ(std::string(shortened.file), longFile.substr(0, 49) + ".." + longFile.substr(101));
}

TEST(ApalStatus, UnsignedToText) {
    // The longest text is UINT64_MAX in base 2, with 64 digits and a terminator. The returned
    // pointer stands on that terminator, so its distance from the start is the length.
    char buffer[72];
    EXPECT_STREQ((nVUAPAL000::unsignedToText(buffer, 255, 16), buffer), "FF");
    EXPECT_STREQ((nVUAPAL000::unsignedToText(buffer, 0, 10), buffer), "0");
    char* end = nVUAPAL000::unsignedToText(buffer, UINT64_MAX, 2);
    EXPECT_EQ(end - buffer, 64);
    EXPECT_STREQ((nVUAPAL000::unsignedToText(buffer, 35, 36), buffer), "Z");
}

TEST(ApalStatus, NewArrayReturnsNullOnAFailedStatus) {
    tStatus status;
    std::unique_ptr<char[]> buffer(nVUAPAL000::newArray(255, status));
    EXPECT_NE(buffer, nullptr);
    status.setCode(-52006, "c", "f", 1);
    // The status is an input too: after a failure nothing is allocated and the first code stays,
    // so steps can be chained and checked once at the end.
    EXPECT_EQ(nVUAPAL000::newArray(255, status), nullptr);
    EXPECT_EQ(status.code, -52006);
}

TEST(ToApalStatus, CarriesCodeComponentFileAndLine) {
    OwnedStatus success;
    const tStatus fromSuccess = vuslid::toApalStatus(success);
    EXPECT_EQ(fromSuccess.code, 0);
    EXPECT_EQ(fromSuccess.structSize, 216u);
    EXPECT_STREQ(fromSuccess.file, "");

    OwnedStatus bare;
    bare.setCode(-52006);
    const tStatus fromBare = vuslid::toApalStatus(bare);
    EXPECT_EQ(fromBare.code, -52006);
    EXPECT_STREQ(fromBare.component, "");
    EXPECT_EQ(fromBare.line, 0u);

    OwnedStatus raised;
    raised.setCodeWithContext(-52005, {"dir/file.cpp", 77, "vuscope3710_aux", "vuapalerr_x"});
    const tStatus fromRaised = vuslid::toApalStatus(raised);
    EXPECT_EQ(fromRaised.code, -52005);
    EXPECT_STREQ(fromRaised.component, "vuscope37");
    EXPECT_STREQ(fromRaised.file, "dir/file.cpp");
    EXPECT_EQ(fromRaised.line, 77u);

    // A long file keeps its last 100 characters, without backslashes at their start.
    const std::string tail(99, 't');
    // The path has 131 characters. Its last 100 are one backslash and the 99 of the tail, and
    // dropping the leading backslash leaves just the tail.
    const std::string file = std::string(30, 'h') + "\\\\" + tail;
    OwnedStatus windowsPath;
    windowsPath.setCodeWithContext(-1, {file.c_str(), 1, "c", "e"});
    EXPECT_EQ(std::string(vuslid::toApalStatus(windowsPath).file), tail);
}

}  // namespace
