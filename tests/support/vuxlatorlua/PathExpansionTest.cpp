/*
 * Checks the expansion of $ variables in paths and the lookup of a single variable. Values come
 * from settings that a test controls: a share.dir file for the shared folder and TMPDIR for the
 * temporary one. The expand() helper starts from an empty output, so an empty result means that
 * nothing was written.
 */
#include "support/vuxlatorlua/PathExpansion.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "support/vusysq/SystemLocations.h"
#include "support/vuxlator/TranslatorTesting.h"

namespace {

using vutest::OwnedStatus;
using vutest::parseContext;
using vutest::stringAt;

// Points the shared-files folder at a fixed text for one test.
class SharedFolderIs {
  public:
    // The folder is only written into the file as text and need not exist. The path is kept in a
    // member because the setter receives a pointer into it.
    explicit SharedFolderIs(const std::string& folder) {
        file_ = directory_.write("share.dir", folder + "\n");
        vusysq::SystemLocations::setShareDirFileForTesting(file_.c_str());
    }
    // Runs before the members are destroyed, so the setting is cleared while the file and its path
    // still exist.
    ~SharedFolderIs() { vusysq::SystemLocations::setShareDirFileForTesting(nullptr); }

  private:
    vutest::TempDirectory directory_;
    std::string file_;
};

std::string expand(const char* path, OwnedStatus& status) {
    vuhtl::String out;
    vuxlatorlua::expandPath("mxlator_test", path, out, status);
    return vutest::text(out);
}

// A variable reaches from the $ to the next slash, and that slash stays in the result.
TEST(ExpandPath, ReplacesVariablesUpToTheirSlash) {
    SharedFolderIs shared("/opt/maker/share");
    vutest::ScopedEnv tmpdir("TMPDIR", "/scratch");
    OwnedStatus status;
    EXPECT_EQ(expand("$_vuShared32Dir/errors", status), "/opt/maker/share/errors");
    // Values are inserted as they are: "/a/" followed by "/scratch" leaves a double slash.
    EXPECT_EQ(expand("$_vuSharedDir/a/$_tempDir/b", status), "/opt/maker/share/a//scratch/b");
    EXPECT_EQ(expand("$_commonAppDataDir/x", status), "/var/local/morvane/x");
    // An unknown variable becomes empty text and is no error.
    EXPECT_EQ(expand("$_unknown/x", status), "/x");
    EXPECT_EQ(expand("/no/variables", status), "/no/variables");
    EXPECT_EQ(expand("", status), "");
    EXPECT_EQ(status.code, 0) << status.json;
}

// The folder holds the very variable being replaced. Expanding the inserted text again would find
// it once more, so the scan must go on behind it.
TEST(ExpandPath, ValuesHoldingADollarAreNotExpandedAgain) {
    SharedFolderIs shared("/opt/$_vuShared32Dir/share");
    OwnedStatus status;
    EXPECT_EQ(expand("$_vuShared32Dir/errors", status), "/opt/$_vuShared32Dir/share/errors");
    EXPECT_EQ(status.code, 0) << status.json;
}

// Without a closing slash the end of the name is unknown. The output stays empty, even though
// "/a/" comes before the variable.
TEST(ExpandPath, VariableWithoutSlashFails) {
    OwnedStatus status;
    EXPECT_EQ(expand("/a/$_tempDir", status), "");
    EXPECT_EQ(status.code, vuerr::kInvalidParameter);
    const auto context = parseContext(status);
    EXPECT_EQ(stringAt(context["vuxlator_debug"], "vuxlatordll"), "plugin dll path invalid");
    EXPECT_EQ(stringAt(context["vuxlator_debug"], "dllPath"), "/a/$_tempDir");
}

// The name is passed without its $ and with an explicit length, so it can be a piece of a longer
// path.
TEST(LookupVariable, KnownAndUnknownNames) {
    SharedFolderIs shared("/opt/maker/share");
    OwnedStatus status;
    vuhtl::String out;
    const char* name = "_vuShared32Dir";
    vuxlatorlua::lookupVariable("x", name, std::strlen(name), out, status);
    EXPECT_EQ(vutest::text(out), "/opt/maker/share");
    vuxlatorlua::lookupVariable("x", name, 5, out, status);  // "_vuSh" is no variable
    // The folder from the first call is gone: an unknown name leaves out empty and the status at
    // 0.
    EXPECT_EQ(vutest::text(out), "");
    EXPECT_EQ(status.code, 0);
}

}  // namespace
