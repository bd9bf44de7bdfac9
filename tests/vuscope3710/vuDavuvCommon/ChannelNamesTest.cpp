// Channel names by index and by index list, and the channel count of a list.
#include "vuDavuvCommon/ChannelNames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuDavuvCommon/IviServices.h"
#include "vuscope3710/DriverSessionTesting.h"
#include "vuscope3710/vuDavuvCommon/QueryDriverTesting.h"

namespace vuscopecommon {
namespace {

// Warnings are positive and errors negative, and the name functions treat them differently: a
// warning still delivers the name.
constexpr ViStatus kWarning = 0x3FFA0001;
constexpr ViStatus kBadChannelList = static_cast<ViStatus>(0xBFFA0054u);

// The text of a numbered driver message in English.
std::string message(ViSession vi, int code) {
    // Takes the expected text from the driver's own message lookup, so the tests name a message by
    // number and do not repeat its wording.
    vuhtl::String text;
    vumxlDavuvElaborations::getElaborationString(vi, code, text);
    return text.c_str();
}

// A session whose channels are named by the test; the driver's channel-name
// export is stood in for by the test driver's own operation.
class ChannelNameQueries : public vutest::DriverSessionTest {
  protected:
    void SetUp() override {
        DriverSessionTest::SetUp();
        // Set before the service is installed, because byIndex goes through this pointer. Only the
        // channel-name entry of the services is replaced, and the former set is kept for TearDown.
        current = &driver_;
        IviServices services = iviServices();
        services.getChannelName = &byIndex;
        previous_ = installIviServices(services);
    }
    void TearDown() override {
        // Put back before current is cleared, so the installed service cannot run into the null
        // pointer.
        installIviServices(previous_);
        current = nullptr;
        DriverSessionTest::TearDown();
    }
    // Sets the engine's channel table and the device's channel count separately, so a test can
    // make the two disagree.
    void channels(const char* names, ViInt32 count) {
        ASSERT_EQ(Ivi_BuildChannelTable(vi_, names, VI_FALSE, VI_NULL), VI_SUCCESS);
        driver_.channelCount = count;
    }
    // The service is a plain function pointer and carries no object, so the call finds the test's
    // driver through the static pointer.
    static ViStatus byIndex(ViSession vi, ViInt32 index, ViInt32 size, ViChar* buffer) {
        return current->getChannelName(vi, index, size, buffer);
    }

    static inline vutest::QueryDriver* current = nullptr;
    vutest::QueryDriver driver_;
    IviServices previous_;
};

TEST_F(ChannelNameQueries, NameByIndexFollowsTheBufferRule) {
    channels("abc,de", 2);
    struct Case {
        ViInt32 size;
        ViStatus result;
        const char* written;  // null: nothing written
    };
    // Index 1 is the first name, "abc", which needs 4 bytes with its NUL. Size 0 only asks for
    // that number, sizes 2 and 3 get a cut name and the same 4, and 4 just fits. A negative size
    // means that the caller vouches for the buffer, so the whole name is written.
    const Case cases[] = {
        {0, 4, nullptr}, {2, 4, "a"},    {3, 4, "ab"},          {4, 0, "abc"},
        {8, 0, "abc"},   {-1, 0, "abc"}, {INT32_MIN, 0, "abc"}, {INT32_MAX, 0, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        char buffer[10];
        // The '#' filling shows which bytes were written. Even for INT32_MAX only the name and its
        // NUL may be, since the buffer has just 10 bytes.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(getChannelName(driver_, vi_, 1, c.size, c.size == 0 ? nullptr : buffer),
                  c.result);
        if (c.written == nullptr) {
            EXPECT_EQ(buffer[0], '#');
            continue;
        }
        EXPECT_STREQ(buffer, c.written);
        // Nothing past the written name and its NUL.
        EXPECT_EQ(buffer[std::strlen(c.written) + 1], '#');
    }
    EXPECT_EQ(takeError(vi_).primary, 0);
}

TEST_F(ChannelNameQueries, ArgumentAndCountErrorsAreRecorded) {
    channels("0,1", 1);
    char buffer[8] = "keep";
    EXPECT_EQ(getChannelName(driver_, vi_, 1, 8, nullptr), kNullPointer);
    vutest::RecordedError r = takeError(vi_);
    EXPECT_EQ(r.primary, kNullPointer);
    // Positions count from the session as 1 and leave out the driver object, so the buffer is
    // parameter 4.
    EXPECT_EQ(r.secondary, Ivi_ParamPositionError(4));
    EXPECT_EQ(r.elaboration, message(vi_, 3178));

    // The engine knows channel 2, the device counts one channel.
    EXPECT_EQ(getChannelName(driver_, vi_, 2, 8, buffer), kChannelIndexTooLarge);
    EXPECT_EQ(takeError(vi_).primary, kChannelIndexTooLarge);
    // The error also empties the buffer, so the earlier "keep" cannot be mistaken for a name.
    EXPECT_STREQ(buffer, "");

    // An index the engine does not know: its error passes on.
    const ViStatus unknown = getChannelName(driver_, vi_, 3, 8, buffer);
    EXPECT_LT(unknown, 0);
    EXPECT_EQ(takeError(vi_).primary, unknown);
    // Indexes start at 1, so 0 is as unknown as 3 and gives the same error.
    EXPECT_EQ(getChannelName(driver_, vi_, 0, 8, buffer), unknown);
    takeError(vi_);

    driver_.countResult = -7;
    EXPECT_EQ(getChannelName(driver_, vi_, 1, 8, buffer), -7);
}

TEST_F(ChannelNameQueries, CountWarningIsTheResultUnlessTheNameIsCut) {
    channels("abc", 1);
    driver_.countResult = kWarning;
    char buffer[8];
    EXPECT_EQ(getChannelName(driver_, vi_, 1, sizeof buffer, buffer), kWarning);
    EXPECT_STREQ(buffer, "abc");
    // Both a warning and a cut name want to be the result here. The needed size wins, or the
    // caller would not learn that the name is incomplete.
    EXPECT_EQ(getChannelName(driver_, vi_, 1, 2, buffer), 4);
}

TEST_F(ChannelNameQueries, IndexListGivesTheJoinedNames) {
    channels("0,1", 2);
    char buffer[16];
    // The list counts from 0, unlike the index of getChannelName: "0-1" stands for the first and
    // second channel. The names are joined by commas in the order of the list.
    EXPECT_EQ(driver_.getChannelNameFromString(vi_, "0-1", sizeof buffer, buffer), 0);
    EXPECT_STREQ(buffer, "0,1");
    EXPECT_EQ(getChannelNameFromString(driver_, vi_, "1,0", sizeof buffer, buffer, &byIndex), 0);
    EXPECT_STREQ(buffer, "1,0");

    // Size 0 asks for the size; a short buffer gets a cut text and the size.
    std::memset(buffer, '#', sizeof buffer);
    // "0,1" takes 4 bytes with its NUL. With size 0 the answer is the same with or without a
    // buffer, and a buffer passed in is not written.
    EXPECT_EQ(getChannelNameFromString(driver_, vi_, "0-1", 0, nullptr, &byIndex), 4);
    EXPECT_EQ(getChannelNameFromString(driver_, vi_, "0-1", 0, buffer, &byIndex), 4);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(getChannelNameFromString(driver_, vi_, "0-1", 2, buffer, &byIndex), 4);
    // Size 2 leaves room for one character and the NUL, so the third byte keeps its '#'.
    EXPECT_STREQ(buffer, "0");
    EXPECT_EQ(buffer[2], '#');
    EXPECT_EQ(takeError(vi_).primary, 0);
}

TEST_F(ChannelNameQueries, IndexListWarningKeepsTheNames) {
    channels("0,1", 2);
    driver_.countResult = kWarning;
    char buffer[16];
    EXPECT_EQ(getChannelNameFromString(driver_, vi_, "0-1", sizeof buffer, buffer, &byIndex),
              kWarning);
    EXPECT_STREQ(buffer, "0,1");
    // The warning is both returned and recorded in the session, although the names are complete.
    EXPECT_EQ(takeError(vi_).primary, kWarning);
}

TEST_F(ChannelNameQueries, IndexListArgumentErrors) {
    channels("0,1", 2);
    char buffer[8];
    struct Case {
        const char* list;
        ViInt32 size;
        ViChar* buffer;
        ViInt32 position;
        int elaboration;
    };
    // Each case breaks one argument. The positions again leave out the driver object, and each
    // mistake has its own message. A negative size is refused here, whereas the lookup by index
    // accepts it.
    const Case cases[] = {
        {nullptr, 8, buffer, 2, 3222},
        {"0", -1, buffer, 3, 3223},
        {"0", 8, nullptr, 4, 3092},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elaboration);
        EXPECT_EQ(getChannelNameFromString(driver_, vi_, c.list, c.size, c.buffer, &byIndex),
                  kNullPointer);
        const vutest::RecordedError r = takeError(vi_);
        EXPECT_EQ(r.primary, kNullPointer);
        EXPECT_EQ(r.secondary, Ivi_ParamPositionError(c.position));
        EXPECT_EQ(r.elaboration, message(vi_, c.elaboration));
    }
}

TEST_F(ChannelNameQueries, IndexListErrorsPassOnRecorded) {
    channels("0,1", 2);
    char buffer[8] = "keep";
    // A range longer than the channel count, a malformed list.
    for (const char* list : {"0-2", "0-", "x"}) {
        SCOPED_TRACE(list);
        EXPECT_EQ(getChannelNameFromString(driver_, vi_, list, sizeof buffer, buffer, &byIndex),
                  kBadChannelList);
        EXPECT_EQ(takeError(vi_).primary, kBadChannelList);
    }
    // An index within the bound that names no channel: the name lookup's error.
    const ViStatus missing =
        getChannelNameFromString(driver_, vi_, "2", sizeof buffer, buffer, &byIndex);
    EXPECT_LT(missing, 0);
    takeError(vi_);
    driver_.countResult = -7;
    // The device's failing count is passed on as it is.
    EXPECT_EQ(getChannelNameFromString(driver_, vi_, "0", sizeof buffer, buffer, &byIndex), -7);
    // Without the driver's channel-name function nothing can be named.
    driver_.countResult = 0;
    EXPECT_EQ(getChannelNameFromString(driver_, vi_, "0", sizeof buffer, buffer, nullptr),
              kServiceMissing);
    EXPECT_EQ(takeError(vi_).primary, kServiceMissing);
}

TEST_F(ChannelNameQueries, SessionsTheEngineDoesNotKnow) {
    channels("0,1", 2);
    const ViSession closed = newSession("");
    ASSERT_EQ(Ivi_Dispose(closed), VI_SUCCESS);
    // Covers the null session, a number that was not opened here and a session already disposed
    // of. The calls have to fail and leave the buffer empty.
    for (const ViSession vi : {ViSession{0}, ViSession{4242}, closed}) {
        SCOPED_TRACE(vi);
        char buffer[8] = "keep";
        EXPECT_LT(getChannelName(driver_, vi, 1, sizeof buffer, buffer), 0);
        EXPECT_LT(getChannelNameFromString(driver_, vi, "0", sizeof buffer, buffer, &byIndex), 0);
        EXPECT_STREQ(buffer, "");
    }
}

TEST_F(ChannelNameQueries, NumberOfChannelsOfAList) {
    channels("0,1", 2);
    // The count relies on the session's parser, which the fixture does not create; without it the
    // call ends in an internal error, as the last test shows.
    driver_.makeChannelParser(vi_);
    ViInt32 count = -1;
    EXPECT_EQ(driver_.parseNumberOfChannels(vi_, "0,1", &count), 0);
    EXPECT_EQ(count, 2);
    // An empty list stands for all channels, hence 2.
    EXPECT_EQ(parseNumberOfChannels(driver_, vi_, "", &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(parseNumberOfChannels(driver_, vi_, "1", &count), 0);
    EXPECT_EQ(count, 1);
    // A null count parses and records nothing.
    const int recordsBefore = IviStandIn_CallCount("Ivi_SetErrorInfo");
    EXPECT_EQ(parseNumberOfChannels(driver_, vi_, "0,1", nullptr), 0);
    EXPECT_EQ(IviStandIn_CallCount("Ivi_SetErrorInfo"), recordsBefore);
    // A list the parser refuses: its error, the count untouched.
    count = -1;
    EXPECT_EQ(parseNumberOfChannels(driver_, vi_, "5", &count), static_cast<ViStatus>(0xBFFA0020u));
    EXPECT_EQ(count, -1);
}

TEST_F(ChannelNameQueries, NumberOfChannelsWithoutAParser) {
    ViInt32 count = -1;
    // No parser was made for this session. The call reports an internal error and leaves the count
    // at -1.
    EXPECT_EQ(parseNumberOfChannels(driver_, vi_, "0", &count), kInternalError);
    EXPECT_EQ(count, -1);
}

}  // namespace
}  // namespace vuscopecommon
