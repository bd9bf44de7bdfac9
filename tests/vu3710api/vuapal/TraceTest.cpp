// Trace lines: the level threshold, the fixed-width prefix, the cut of long
// messages and vusdbg_printf's 511-character limit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "vuapal/trace/Trace.h"
#include "vuapal/trace/TraceObject.h"

namespace {

// The output is a plain function pointer that carries no state, so capture leaves its results in
// globals. Only the last line is kept, with a count of all since SetUp.
std::string gWritten;
int gLines = 0;

void capture(const char* line) {
    gWritten = line;
    ++gLines;
}

class TraceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gWritten.clear();
        gLines = 0;
        // The call returns the output it replaces, which TearDown puts back for the tests that
        // follow.
        previous = nVUAPAL000::setTraceOutput(&capture);
    }
    void TearDown() override { nVUAPAL000::setTraceOutput(previous); }
    nVUAPAL000::TraceOutput previous = nullptr;
};

TEST_F(TraceTest, LevelBelowTheThresholdWritesNothing) {
    const nVUAPAL000::TraceContext context{"file.cpp", 5, "\n"};
    // One below 8192, the lowest level this test sees written.
    nVUAPAL000::trace(8191, &context, "hidden");
    EXPECT_EQ(gLines, 0);
    nVUAPAL000::trace(8192, &context, "shown %d", 1);
    EXPECT_EQ(gLines, 1);
    // The file name is padded on the left to 32 characters and the line number with zeros to four
    // digits.
    EXPECT_EQ(gWritten, "[ vu3710api|                        file.cpp|0005] shown 1\n");
}

TEST_F(TraceTest, LongFieldsKeepTheirEnds) {
    const std::string path = "/a/very/long/source/path/that/exceeds/32/characters/Session.cpp";
    const nVUAPAL000::TraceContext context{path.c_str(), 12345, "\n"};
    nVUAPAL000::trace(16384, &context, "m");
    EXPECT_EQ(gWritten, "[ vu3710api|" + path.substr(path.size() - 32) + "|2345] m\n");
}

TEST_F(TraceTest, LongMessagesAreCutBeforeTheSuffix) {
    const nVUAPAL000::TraceContext context{"f", 1, "\n"};
    const std::string message(600, 'x');
    nVUAPAL000::trace(8192, &context, "%s", message.c_str());
    // The limit covers the whole line: 51 characters of prefix, 459 of the message and the newline
    // make 511.
    ASSERT_EQ(gWritten.size(), 511u);
    EXPECT_EQ(gWritten.back(), '\n');
}

TEST_F(TraceTest, PrintfKeeps511Characters) {
    const std::string message(600, 'y');
    vusdbg_printf("%s", message.c_str());
    EXPECT_EQ(gWritten, message.substr(0, 511));
}

// The console destination writes through vusdbg_printf and describes itself
// by its command-line form; the library's trace object is built over it.
TEST_F(TraceTest, ConsoleDestinationWritesAndDescribesItself) {
    nVUAPAL000::tConsoleTraceDestination& console = nVUAPAL000::consoleTraceDestination();
    // The text is written as it stands; taken as a format, its percent sign would start a
    // conversion.
    console.write("100% sure");
    EXPECT_EQ(gWritten, "100% sure");
    console.writeCount("abcdef", 3);
    EXPECT_EQ(gWritten, "abc");
    EXPECT_STREQ(console.name(), "vusdbg_printf");
    EXPECT_EQ(console.isReady(), 1);

    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    size_t needed = 0;
    // A size of 10 gives nine characters and a NUL and leaves buffer[10] alone, while needed tells
    // of the full text.
    console.describe(buffer, 10, &needed);
    EXPECT_STREQ(buffer, " --destin");
    EXPECT_EQ(buffer[10], 'x');
    EXPECT_EQ(needed, 20u);
    // Null with size 0 is the way to ask for the size alone.
    console.describe(nullptr, 0, &needed);
    EXPECT_EQ(needed, 20u);

    EXPECT_EQ(&nVUAPAL000::libraryTrace().destination(), &console);
    EXPECT_TRUE(nVUAPAL000::libraryTrace().enabled());
    EXPECT_EQ(nVUAPAL000::libraryTrace().count(), 50);
}

}  // namespace
