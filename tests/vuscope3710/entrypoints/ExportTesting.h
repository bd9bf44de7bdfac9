// What the export tests share: the driver objects of RecordingDriver.h and a
// session of the IVI engine stand-in holding the hidden attributes through
// which the exports find the driver object and the remote-session object.
#pragma once

#include <gtest/gtest.h>

#include "vuDavuv3710.h"
#include "vuDavuvCommon/RemoteSessionManager.h"
#include "vuDavuvCommon/SessionHelpers.h"
#include "vuscope3710/DriverSessionTesting.h"
#include "vuscope3710/entrypoints/RecordingDriver.h"

namespace vutest {

// Statuses the tests script and expect.
constexpr ViStatus kWarningA = 0x3FFA0101;
constexpr ViStatus kWarningB = 0x3FFA0102;
constexpr ViStatus kError = static_cast<ViStatus>(0xBFFA7001);
constexpr ViStatus kNullPointer = static_cast<ViStatus>(0xBFFA000F);
constexpr ViStatus kNoDriverObject = static_cast<ViStatus>(0xBFFA1190);

// A driver session whose hidden attributes 1100111 (driver object) and
// 1100131 (remote-session object, null as in a simulated session) exist.
class ExportSessionTest : public DriverSessionTest {
  protected:
    void SetUp() override {
        DriverSessionTest::SetUp();
        addHiddenAttributes(vi_);
    }
    static void addHiddenAttributes(ViSession vi) {
        ASSERT_EQ(Ivi_AddAttributeViAddr(vi, vuscopecommon::kDriverObjectAttribute, "VUSCOPE_ATTR_CPP_CLASS_PTR",
                                         nullptr, IVI_VAL_HIDDEN, nullptr, nullptr),
                  VI_SUCCESS);
        ASSERT_EQ(Ivi_AddAttributeViAddr(vi, vuscopecommon::kRemoteSessionManagerAttribute,
                                         "VUSCOPE_ATTR_REMOTE_SESSION_MANAGER_PTR", nullptr, IVI_VAL_HIDDEN,
                                         nullptr, nullptr),
                  VI_SUCCESS);
    }
    // Places object in the session's attribute 1100111 (null: none).
    static void install(ViSession vi, cvuDavuvBase* object) {
        ASSERT_EQ(Ivi_SetAttributeViAddr(vi, VI_NULL, vuscopecommon::kDriverObjectAttribute, 0, object),
                  VI_SUCCESS);
    }
    static ViStatus primaryError(ViSession vi) {
        ViStatus primary = 0, secondary = 0;
        ViChar elaboration[256] = {};
        Ivi_GetErrorInfo(vi, &primary, &secondary, elaboration);
        return primary;
    }
};

// A session holding a recording driver object.
class RecordingSessionTest : public ExportSessionTest {
  protected:
    void SetUp() override {
        ExportSessionTest::SetUp();
        install(vi_, &driver_);
    }
    RecordingDriver driver_;
};

}  // namespace vutest
