// Every status code and usage kind that the auxiliary library raises has its
// own text in the driver's error descriptions, so no report falls back to the
// translator's "not found" text.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "codes/AuxStatusCodes.h"
#include "codes/DocumentStatusCodes.h"

namespace error_descriptions_test {

namespace {

// A file that cannot be opened yields an empty string rather than an error, so a caller has to
// notice that itself. The path is taken relative to VU_TEST_SOURCE_DIR.
std::string fileText(const std::string& relativePath) {
    std::ifstream in(std::string(VU_TEST_SOURCE_DIR) + "/" + relativePath);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string hexCode(int32_t code) {
    // Ten characters and the terminating null fit in the 16 bytes. The cast to unsigned gives %08X
    // the argument type it expects, and a negative status prints as its bit pattern, such as
    // 0xBFFA000C.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<uint32_t>(code));
    return text;
}

TEST(AuxiliaryErrorDescriptions, EveryCodeAndUsageKindHasItsText) {
    const std::string descriptions = fileText("share/mierrors/vuDavuv/English/vuDavuv.err");
    // Stops here when the file is missing or empty; otherwise each code below would fail with a
    // misleading message.
    ASSERT_FALSE(descriptions.empty());
    using namespace auxcodes;
    // The list is kept by hand: a status code added to the headers is checked only once it is also
    // named here.
    for (const vuerr::StatusCode& code : {kInternalSoftwareError,
                                          kAttributeNotFound,
                                          kUnknownChannelName,
                                          kInvalidChannelForAttribute,
                                          kOutOfRange,
                                          kSoftwareFault,
                                          kInvalidValue,
                                          kReadingFile,
                                          kWritingFile,
                                          kInvalidArgumentValue,
                                          kBufferTooSmall,
                                          kOutOfMemory,
                                          kNullParameter,
                                          kInvalidSessionHandle,
                                          kCalledFromForkHandler,
                                          kIncompatibleSessionChannels,
                                          kNullPointer,
                                          kCorruptedFormat,
                                          kInvalidSchema,
                                          kLibraryOutOfDate,
                                          kIncompatibleModelNumber,
                                          kInvalidVersionFormat}) {
        // The whole opening element is searched, so a code merely mentioned inside another text
        // does not count. EXPECT lets the loop go on, and the streamed code tells which one is
        // missing.
        EXPECT_NE(descriptions.find("<vuerror code=\"" + hexCode(code.code) + "\">"),
                  std::string::npos)
            << hexCode(code.code);
    }
    const std::string terms = fileText("src/support/scripts/commonTerms_eng.lua");
    for (const char* usage :
         {kUsageAttributeId, kUsageChannelName, kUsageParameterName, kUsageFilePath,
          kUsageInvalidValue, kUsageMinValue, kUsageSessionChannels, kUsageExpectedSessionChannels,
          kUsageSchemaRuleViolation, kUsageSchemaViolationType, kUsageSchemaErrorPath,
          kUsageOldestCompatibleVersion, kUsageExpectedVersion, kUsageConfigurationVersion}) {
        // The trailing " = " demands an assignment and keeps a usage that is just the beginning of
        // a longer term from passing.
        EXPECT_NE(terms.find(std::string(usage) + " = "), std::string::npos) << usage;
    }
}

}  // namespace

}  // namespace error_descriptions_test
