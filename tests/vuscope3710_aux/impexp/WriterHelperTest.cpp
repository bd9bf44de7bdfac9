/*
 * Checks the exact indented JSON text that WriterHelper produces through a rapidjson writer into a
 * string buffer, for arrays and for strings.
 */
#include "impexp/importexport/WriterHelper.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class WriterHelperTest : public ::testing::Test {
  protected:
    WriterHelperTest() { writer_.SetIndent(' ', 3); }

    std::string text() const { return std::string(buffer_.GetString(), buffer_.GetSize()); }

    // The order of these members matters: the writer is built on the buffer and the helper on the
    // writer's address, so each must be constructed before the one that uses it.
    rapidjson::StringBuffer buffer_;
    impexp::DocumentWriter writer_{buffer_};
    impexp::WriterHelper helper_{&writer_};
};

TEST_F(WriterHelperTest, ArraysFollowTheirKey) {
    helper_.startObject();
    helper_.writeKey("i");
    helper_.writeInt32Array({-1, 2});
    helper_.writeKey("l");
    helper_.writeInt64Array({-5000000000});
    helper_.writeKey("u");
    helper_.writeUInt32Array({4000000000u});
    helper_.writeKey("d");
    helper_.writeDoubleArray({0.5, 1e21});
    helper_.writeKey("s");
    // The explicit length keeps the NUL inside the value, yet only "a" is written.
    helper_.writeStringArray({std::string("a\0b", 3), "/"});
    helper_.writeKey("b");
    // Booleans are passed as integers, and 2 counts as true just like 1.
    helper_.writeBooleanArray({0, 1, 2});
    helper_.writeKey("e");
    helper_.writeInt32Array({});
    helper_.endObject();
    EXPECT_EQ(text(), R"({
   "i": [
      -1,
      2
   ],
   "l": [
      -5000000000
   ],
   "u": [
      4000000000
   ],
   "d": [
      0.5,
      1e21
   ],
   "s": [
      "a",
      "/"
   ],
   "b": [
      false,
      true,
      true
   ],
   "e": []
})");
}

TEST_F(WriterHelperTest, StringsEndAtTheirFirstNul) {
    const std::string value("before\0after", 12);
    helper_.startObject();
    helper_.writeString("k", &value);
    helper_.endObject();
    EXPECT_EQ(text(), "{\n   \"k\": \"before\"\n}");
}

}  // namespace
