// Error information of the engine stand-in: per session, per thread for
// session 0, read and cleared by Ivi_GetErrorInfo, readable as attributes.
#include <string>
#include <thread>

#include "IviTestSession.h"

namespace {

// The tests store error records with Ivi_SetErrorInfo and read them back, either through
// Ivi_GetErrorInfo or as attributes. The order of the reads matters: Ivi_GetErrorInfo empties the
// record, while the attribute reads leave it in place and so come first. Whether a new error
// replaces a kept one depends on the overwrite argument and on whether the kept status is a
// warning.
class IviErrorInfoTest : public ivitest::IviEngineTest {};

TEST_F(IviErrorInfoTest, WithoutOverwriteTheFirstErrorIsKept) {
    const ViSession vi = open();
    // A warning is a positive status and an error a negative one. The warning does not block the
    // error after it, even without overwrite, but that error then blocks the second.
    ASSERT_EQ(Ivi_SetErrorInfo(vi, VI_FALSE, 0x3FFA0001, 0, "a warning"), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetErrorInfo(vi, VI_FALSE, IVI_ERROR_INVALID_VALUE, 5, "first"), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetErrorInfo(vi, VI_FALSE, IVI_ERROR_NULL_POINTER, 6, "second"), VI_SUCCESS);
    ViStatus primary = 0, secondary = 0;
    char elaboration[IVI_MAX_MESSAGE_BUF_SIZE] = {};
    ASSERT_EQ(Ivi_GetErrorInfo(vi, &primary, &secondary, elaboration), VI_SUCCESS);
    EXPECT_EQ(primary, IVI_ERROR_INVALID_VALUE);
    EXPECT_EQ(secondary, 5);
    EXPECT_STREQ(elaboration, "first");
    // Read and cleared.
    ASSERT_EQ(Ivi_GetErrorInfo(vi, &primary, &secondary, elaboration), VI_SUCCESS);
    EXPECT_EQ(primary, 0);
    EXPECT_STREQ(elaboration, "");

    // The record was emptied by the reads above, so this error is stored without overwrite. The
    // next call passes VI_TRUE and replaces it.
    ASSERT_EQ(Ivi_SetErrorInfo(vi, VI_FALSE, IVI_ERROR_INVALID_VALUE, 0, VI_NULL), VI_SUCCESS);
    ASSERT_EQ(Ivi_SetErrorInfo(vi, VI_TRUE, IVI_ERROR_NULL_POINTER, 0, VI_NULL), VI_SUCCESS);
    // Outputs the caller does not want may be null.
    ASSERT_EQ(Ivi_GetErrorInfo(vi, &primary, nullptr, nullptr), VI_SUCCESS);
    EXPECT_EQ(primary, IVI_ERROR_NULL_POINTER);
}

TEST_F(IviErrorInfoTest, TheInformationReadsAsAttributesWithoutBeingCleared) {
    const ViSession vi = open();
    // Longer than both buffers used below, so each read has to cut it.
    const std::string longText(2000, 'e');
    ASSERT_EQ(Ivi_SetErrorInfo(vi, VI_FALSE, IVI_ERROR_INVALID_VALUE, Ivi_ParamPositionError(3), longText.c_str()),
              VI_SUCCESS);
    ViInt32 primary = 0, secondary = 0;
    ASSERT_EQ(Ivi_GetAttributeViInt32(vi, VI_NULL, IVI_ATTR_PRIMARY_ERROR, 0, &primary), VI_SUCCESS);
    ASSERT_EQ(Ivi_GetAttributeViInt32(vi, VI_NULL, IVI_ATTR_SECONDARY_ERROR, 0, &secondary), VI_SUCCESS);
    EXPECT_EQ(primary, IVI_ERROR_INVALID_VALUE);
    // The literal is unsigned and too large for a positive ViInt32, hence the cast to the negative
    // status.
    EXPECT_EQ(secondary, static_cast<ViInt32>(0xBFFC0003));
    // Size 0 with no buffer asks for the size needed: 2000 characters and the terminator make
    // 2001.
    EXPECT_EQ(Ivi_GetAttributeViString(vi, VI_NULL, IVI_ATTR_ERROR_ELABORATION, 0, 0, nullptr), 2001);
    char elaboration[1024];
    // A buffer that is too small still gets text, here 1023 characters and the terminator, and the
    // call returns the full size instead of VI_SUCCESS.
    EXPECT_EQ(Ivi_GetAttributeViString(vi, VI_NULL, IVI_ATTR_ERROR_ELABORATION, 0, 1024, elaboration), 2001);
    EXPECT_EQ(std::string(elaboration), longText.substr(0, 1023));
    // Still there for Ivi_GetErrorInfo, whose buffer holds a cut text.
    char cut[IVI_MAX_MESSAGE_BUF_SIZE];
    ViStatus taken = 0;
    ASSERT_EQ(Ivi_GetErrorInfo(vi, &taken, nullptr, cut), VI_SUCCESS);
    EXPECT_EQ(taken, IVI_ERROR_INVALID_VALUE);
    EXPECT_EQ(std::string(cut), longText.substr(0, IVI_MAX_MESSAGE_BUF_SIZE - 1));
}

TEST_F(IviErrorInfoTest, SessionZeroKeepsARecordPerThread) {
    ASSERT_EQ(Ivi_SetErrorInfo(0, VI_FALSE, IVI_ERROR_INVALID_VALUE, 0, "main"), VI_SUCCESS);
    // Starts at 1, so that the 0 expected below must have been written by the thread's read of its
    // own empty record.
    ViStatus other = 1;
    // The join ends the thread before other is read, and the thread leaves an error of its own
    // behind to show that it does not reach this thread's record.
    std::thread([&] {
        Ivi_GetErrorInfo(0, &other, nullptr, nullptr);
        Ivi_SetErrorInfo(0, VI_FALSE, IVI_ERROR_NULL_POINTER, 0, "thread");
    }).join();
    EXPECT_EQ(other, 0);
    ViStatus primary = 0;
    char elaboration[IVI_MAX_MESSAGE_BUF_SIZE] = {};
    // This read also empties the record, which is what lets "again" be stored below without
    // overwrite.
    ASSERT_EQ(Ivi_GetErrorInfo(0, &primary, nullptr, elaboration), VI_SUCCESS);
    EXPECT_EQ(primary, IVI_ERROR_INVALID_VALUE);
    EXPECT_STREQ(elaboration, "main");
    ASSERT_EQ(Ivi_SetErrorInfo(0, VI_FALSE, IVI_ERROR_NULL_POINTER, 7, "again"), VI_SUCCESS);
    // The thread's record also reads through the error attributes of session 0.
    ViInt32 secondary = 0;
    ASSERT_EQ(Ivi_GetAttributeViInt32(0, "", IVI_ATTR_SECONDARY_ERROR, 0, &secondary), VI_SUCCESS);
    EXPECT_EQ(secondary, 7);
    // The text fits the buffer, so the answer is VI_SUCCESS and not a size.
    ASSERT_EQ(Ivi_GetAttributeViString(0, "", IVI_ATTR_ERROR_ELABORATION, 0, sizeof elaboration,
                                       elaboration),
              VI_SUCCESS);
    EXPECT_STREQ(elaboration, "again");
    // Clears without reading; the next read finds 0.
    ASSERT_EQ(Ivi_ClearErrorInfo(0), VI_SUCCESS);
    ASSERT_EQ(Ivi_GetErrorInfo(0, &primary, nullptr, nullptr), VI_SUCCESS);
    EXPECT_EQ(primary, 0);
}

TEST_F(IviErrorInfoTest, ParameterPositionsAndMessages) {
    // Positions 1 to 8 have a status each, so 8 gives 0xBFFC0008. Positions outside that range
    // share the general one.
    for (ViInt32 n = 1; n <= 8; ++n) EXPECT_EQ(Ivi_ParamPositionError(n), static_cast<ViStatus>(0xBFFC0000 + n));
    EXPECT_EQ(Ivi_ParamPositionError(9), IVI_ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Ivi_ParamPositionError(0), IVI_ERROR_INVALID_PARAMETER);
    char message[IVI_MAX_MESSAGE_BUF_SIZE] = {};
    ASSERT_EQ(Ivi_GetErrorMessage(IVI_ERROR_INVALID_SESSION_HANDLE, message), VI_SUCCESS);
    EXPECT_STREQ(message, "The session handle is not valid.");
    // An unknown code is written into the text with eight hexadecimal digits. With no buffer the
    // call returns the size: 31 characters and the terminator, 32.
    const ViStatus needed = Ivi_GetErrorMessageLocalized(0x12345, 0, 0, nullptr);
    EXPECT_EQ(needed, static_cast<ViStatus>(std::string("Unknown status code 0x00012345.").size() + 1));
    // Session 0 is accepted, but another handle that names no session is refused, even with no
    // outputs asked for.
    EXPECT_EQ(Ivi_GetErrorInfo(4242, nullptr, nullptr, nullptr), IVI_ERROR_INVALID_SESSION_HANDLE);
}

}  // namespace
