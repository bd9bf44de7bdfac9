/*
 * Checks the lookup of a group's name by its number in a file laid out like /etc/group, with the
 * fields name, password, number and members. The fixture writes such a file under root_ and points
 * the lookup at it, and TearDown takes that override back. The tests cover malformed lines, short
 * buffers and an absent file.
 */
#include "vuslid/GroupFileNames.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "vuscope3710/vuslid/SidlTesting.h"

namespace {

class GroupFileNames : public vuslid::testing::StateDirTest {
  protected:
    // The lookup was given a pointer into path_, so the override is dropped while path_ still
    // exists and before the base class cleans up.
    void TearDown() override {
        vuslid::setGroupFileForTesting(nullptr);
        StateDirTest::TearDown();
    }
    // Reads the group file of contents for the rest of the test.
    void write(const std::string& contents) {
        path_ = root_ + "/group";
        // The temporary stream closes at the end of this statement, so the contents are on file
        // before the lookup is pointed there.
        std::ofstream(path_, std::ios::trunc) << contents;
        vuslid::setGroupFileForTesting(path_.c_str());
    }
    // The name given, or "(none)" (and an empty out) when none was.
    static std::string nameOf(gid_t gid, size_t size = 64) {
        // The fill of 'x' makes a missing NUL visible. A failed lookup has to clear the first
        // byte.
        std::string out(size, 'x');
        if (vuslid::groupNameFromFile(gid, out.data(), size)) return out.c_str();
        EXPECT_EQ(out[0], '\0');
        return "(none)";
    }
    std::string path_;
};

// The bad lines come first, so one that was misread would win over a good one: taking the empty
// number of "nonumber" as 0 would hide "root". "9a" must not pass as 9, and 40001 is a member, not
// a group. The 10000-character line must not disturb the entry after it, which has no newline.
TEST_F(GroupFileNames, NamesAGroupByItsEntryAlone) {
    const std::string members(10000, 'm');
    write("# comment:x:5:\n"
          "+nis:x:6:\n"
          "-excluded:x:7:\n"
          ":x:8:\n"
          "short:x\n"
          "nonumber:x::\n"
          "letters:x:9a:\n"
          "wide:x:99999999999999999999:\n"
          "root:x:0:\n"
          "vushared:x:40000:40001,40002\n"
          "long:x:41000:" + members + "\n"
          "last:x:42000:");
    const struct {
        gid_t gid;
        const char* name;
    } cases[] = {
        {0, "root"},    {40000, "vushared"}, {41000, "long"},   {42000, "last"},
        {5, "(none)"},  {6, "(none)"},       {7, "(none)"},   {8, "(none)"},
        {9, "(none)"},  {4, "(none)"},       {40001, "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gid);
        EXPECT_EQ(nameOf(c.gid), c.name);
    }
}

// A cut name still counts as found: four bytes hold "vus" and a NUL, and one byte holds just the
// NUL. A null buffer fails although the group exists.
TEST_F(GroupFileNames, ANameIsCutToTheSpaceGiven) {
    write("vushared:x:40000:\n");
    EXPECT_EQ(nameOf(40000, 4), "vus");
    EXPECT_EQ(nameOf(40000, 1), "");
    EXPECT_FALSE(vuslid::groupNameFromFile(40000, nullptr, 8));
}

TEST_F(GroupFileNames, AMissingFileNamesNoGroup) {
    path_ = root_ + "/absent";
    vuslid::setGroupFileForTesting(path_.c_str());
    EXPECT_EQ(nameOf(0), "(none)");
}

}  // namespace
