// The driver library asks the external translator manager for the device
// library's translator; the manager creates it through vuxlator_exported_create.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "support/vumxl/Translate.h"
#include "support/vuxlator/Registration.h"
#include "support/vuxlator/Session.h"
#include "support/vuxlator/TranslatorTesting.h"

namespace {

using vutest::ContextStatus;
using vutest::OwnedStatus;

// The stand-in manager of the build tree, in a process that has the device
// library loaded (the manager finds vuxlator_exported_create among the loaded
// libraries; the test loads it itself rather than rely on how it was linked).
struct ManagerFromBuildTree {
    ManagerFromBuildTree() : path(vutest::standInManagerPath()) {
        vuxlator::setManagerLibraryForTesting(path.c_str());
        const std::string device = vutest::binaryDir() + "/src/libvu3710api.so.1";
        deviceLibrary = dlopen(device.c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(deviceLibrary, nullptr) << dlerror();
    }
    ~ManagerFromBuildTree() {
        vuxlator::setManagerLibraryForTesting(nullptr);
        if (deviceLibrary != nullptr) dlclose(deviceLibrary);
    }
    ManagerFromBuildTree(const ManagerFromBuildTree&) = delete;
    ManagerFromBuildTree& operator=(const ManagerFromBuildTree&) = delete;
    std::string path;
    void* deviceLibrary = nullptr;
};

TEST(ManagerTranslation, DeviceLibraryTranslatorComesFromTheManager) {
    // This library registers its own translators only.
    ASSERT_EQ(vuxlator::localRegistry().find("mxlator_vu3710API"), nullptr);
    ASSERT_NE(vuxlator::localRegistry().find("mxlator_vuDavuv"), nullptr);

    ManagerFromBuildTree manager;
    ContextStatus error(static_cast<int32_t>(0xBFFA9126u),
                        R"({"translator":"mxlator_vu3710API","translator_info":{"ordered_data":[)"
                        R"({"type":"usage","usage":"kUsageTypeAttributeId","value":1150001,)"
                        R"("value_type":"uint32_t"}]}})");
    vuhtl::String out;
    OwnedStatus status;
    vumxl::translateStatusToText(error, 0, 3, out, status);
    EXPECT_EQ(status.code, 0) << (status.json ? status.json : "");
    // The static description comes from the device library's own standard paths
    // (the system's shared folder), so only the dynamic part is fixed here.
    const std::string text = vutest::text(out);
    EXPECT_TRUE(text.ends_with("\n\nAttribute Id: Number of Records")) << text;
    EXPECT_FALSE(text.starts_with("\n")) << text;
}

// Without the manager the driver asks the loaded device library's exported
// translator itself: the error keeps its details, and no text becomes the
// record of the manager's failed load.
TEST(ManagerTranslation, WithoutTheManagerTheDeviceLibraryTranslatesItsErrors) {
    ManagerFromBuildTree device;
    vuxlator::setManagerLibraryForTesting("libvuxlator-absent.so.1");
    ContextStatus error(static_cast<int32_t>(0xBFFA9126u),
                        R"({"translator":"mxlator_vu3710API","translator_info":{"ordered_data":[)"
                        R"({"type":"usage","usage":"kUsageTypeAttributeId","value":1150001,)"
                        R"("value_type":"uint32_t"}]}})");
    for (const uint32_t flags : {3u, 0x4000000Au}) {
        SCOPED_TRACE(flags);
        vuhtl::String out;
        OwnedStatus status;
        vumxl::translateStatusToText(error, 0, flags, out, status);
        EXPECT_EQ(status.code, 0) << (status.json ? status.json : "");
        const std::string text = vutest::text(out);
        EXPECT_NE(text.find("Attribute Id: Number of Records"), std::string::npos) << text;
        EXPECT_EQ(text.find("libvuxlator"), std::string::npos) << text;
    }
    vuxlator::Session session;
    OwnedStatus status;
    EXPECT_NE(session.getXlator("mxlator_vu3710API", status), nullptr) << status.json;
    EXPECT_FALSE(session.managerLoaded());
    // A name the device library does not export either: its own refusal.
    OwnedStatus unknown;
    EXPECT_EQ(session.getXlator("vuxlator_elsewhere", unknown), nullptr);
    EXPECT_EQ(unknown.code, vuerr::kInvalidParameter);
}

TEST(ManagerTranslation, ExportedTranslatorsAreCachedAndDestroyedThroughTheManager) {
    ManagerFromBuildTree manager;
    vuxlator::Session session;
    OwnedStatus status;
    vuxlator::Xlator* first = session.getXlator("mxlator_vu3710API", status);
    ASSERT_NE(first, nullptr) << status.code << " " << (status.json ? status.json : "");
    EXPECT_TRUE(session.managerLoaded());
    EXPECT_EQ(session.getXlator("mxlator_vu3710API", status), first);
    EXPECT_EQ(session.cachedXlatorCount(), 1u);
    // A name the device library does not export.
    EXPECT_EQ(session.getXlator("vuxlator_elsewhere", status), nullptr);
    EXPECT_EQ(status.code, vuerr::kInvalidParameter);
}

}  // namespace
