/*
 * Checks the decoding of 64-bit timestamp words into a record that holds a value and a presence
 * flag for each kind of timestamp. The tests build words from an id and a value, decode a whole
 * list in one call and compare the fields. They cover the empty list, one word per id, the
 * fixed-point offset and the lists that must raise an error.
 */
#include "vuDavuvFPGA_cpp/TimestampUtilities.h"

#include <gtest/gtest.h>

#include "testing/RaisedStatus.h"

namespace vuDavuvFPGA {
namespace {

// The id takes the top three bits and the value the low 61, so word(1, 5) is 0x2000000000000005.
// The value is not masked: anything above 0x1FFFFFFFFFFFFFFF would spill into the id.
constexpr uint64_t word(uint64_t id, uint64_t value) {
    return (id << 61) | value;
}

TEST(DecodeRecordTimestampsTest, EmptyGivesNothing) {
    const RecordTimestamps t = decodeRecordTimestamps({});
    EXPECT_FALSE(t.hasStartTrigger || t.hasReferenceTrigger || t.hasSubSampleReferenceOffset ||
                 t.hasSynchronizedReferenceTrigger);
    EXPECT_EQ(t.startTrigger, 0u);
}

TEST(DecodeRecordTimestampsTest, EachIdFillsItsField) {
    const RecordTimestamps t = decodeRecordTimestamps(
        {0x2000000000000005, 0x4000000000000007, word(4, 0x1FFFFFFFFFFFFFFF)});
    EXPECT_EQ(t.startTrigger, 5u);
    EXPECT_EQ(t.referenceTrigger, 7u);
    EXPECT_EQ(t.synchronizedReferenceTrigger, 0x1FFFFFFFFFFFFFFFu);
    EXPECT_TRUE(t.hasStartTrigger && t.hasReferenceTrigger && t.hasSynchronizedReferenceTrigger);
    EXPECT_FALSE(t.hasSubSampleReferenceOffset);
}

// Only the low 32 bits count, as a signed number of 2^-27 steps: 0x08000000 is 2^27 steps, or 1.0,
// and 0xF8000000 is -2^27 steps, or -1.0. The last case has higher bits set, and they are ignored.
TEST(DecodeRecordTimestampsTest, SubSampleOffsetIsSignedFixedPoint) {
    struct Case {
        uint64_t bits;
        double expected;
    };
    for (const Case& c : {Case{0x08000000, 1.0}, Case{0xF8000000, -1.0},
                          Case{0x00000001, 0x1p-27}, Case{0x7FFFFFFF, 16.0 - 0x1p-27},
                          Case{0x1234567808000000, 1.0}}) {
        const RecordTimestamps t = decodeRecordTimestamps({word(3, c.bits & 0x1FFFFFFFFFFFFFFF)});
        EXPECT_TRUE(t.hasSubSampleReferenceOffset);
        EXPECT_EQ(t.subSampleReferenceOffset, c.expected) << std::hex << c.bits;
    }
}

TEST(DecodeRecordTimestampsTest, RepeatedOrInvalidIdsFail) {
    struct Case {
        std::vector<uint64_t> words;
        const char* message;
    };
    // Ids 1 to 4 may appear once each; 0 and 5 to 7 are invalid, even after a valid word.
    const Case cases[] = {
        {{word(1, 1), word(1, 2)}, "Start trigger timestamp must be unique!"},
        {{word(2, 1), word(2, 2)}, "Reference trigger timestamp must be unique!"},
        {{word(3, 1), word(3, 2)}, "Sub-sample reference trigger timestamp must be unique!"},
        {{word(4, 1), word(4, 2)}, "Synchronized reference trigger timestamp must be unique!"},
        {{0}, "Invalid timestamp ID!"},
        {{word(1, 1), word(5, 0)}, "Invalid timestamp ID!"},
        {{word(6, 0)}, "Invalid timestamp ID!"},
        {{word(7, 0)}, "Invalid timestamp ID!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            decodeRecordTimestamps(c.words);
            ADD_FAILURE() << "no error";
        } catch (const vuerr::Exception& error) {
            EXPECT_EQ(error.code(), vuerr::kSoftwareFault);
            const char* text = error.status().jsonText();
            const std::string json = text ? text : "";
            // The surrounding key and quotes make this match the complete message, not just a part
            // of it.
            EXPECT_NE(json.find(std::string("\"msg\":\"") + c.message + "\""), std::string::npos)
                << json;
            EXPECT_NE(json.find("vuDavuvFPGA_cpp/TimestampUtilities"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace vuDavuvFPGA
