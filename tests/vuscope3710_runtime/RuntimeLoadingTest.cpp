// The driver objects' binding of the generic scope library and the IVI engine
// (once per process, shared by every object) and their auto-setup entry. Each
// case runs in a process of its own: what the process binds stays for its
// life.
#if defined(IVI_PATH) && defined(VUSCOPE_PATH)
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "autosetup/AutoSetup.h"
#include "entrypoints/IVILibrary.h"
#include "entrypoints/RuntimeLibraries.h"
#include "entrypoints/VUDavuvLibrary.h"
#include "ivi_standin.h"
#include "vuDavuv3710.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/RemoteSessionManager.h"
#include "vuDavuvCommon/SessionHelpers.h"
#include "vuDavuvCommon/SessionLanguage.h"
#include "vuscope3710/vuDavuvCommon/DeviceLayerStub.h"

namespace vuscopecommon {
namespace {

constexpr const char* kAbsent = "/nonexistent/libvuscope-test.so";
constexpr ViAttr kProductCodeAttribute = 1100105;
constexpr ViInt32 kModuleProductCode = 0x7820;

// What the auto-setup test double saw: its construction and every run.
struct AutoSetupLog {
    int created = 0;
    int destroyed = 0;
    int runs = 0;
    std::vector<ViSession> sessions;    // session of each run
    std::vector<ViInt32> productCodes;  // 1100105 read through the generic library at each run
    std::vector<ViStatus> readStatuses;
    ViStatus result = VI_SUCCESS;  // what run answers
};
AutoSetupLog gLog;

// Stands in for the auto-setup behind the same constructor and run: reads the
// driver's hidden product-code attribute through the generic scope table.
class AutoSetupDouble final : public vuscopeautosetup::AutoSetupInterface {
  public:
    AutoSetupDouble(int vi, int channelCount, vuscope_wrapper::VUDavuvLibrary* scope,
                    ivi_wrapper::IVILibrary* ivi)
        : vi_(static_cast<ViSession>(vi)), scope_(scope), ivi_(ivi) {
        (void)channelCount;
        ++gLog.created;
    }
    ~AutoSetupDouble() override { ++gLog.destroyed; }
    ViStatus run() override {
        ++gLog.runs;
        gLog.sessions.push_back(vi_);
        ViInt32 code = 0;
        gLog.readStatuses.push_back(
            scope_->vuDavuv_GetAttributeViInt32(vi_, "", kProductCodeAttribute, &code));
        gLog.productCodes.push_back(code);
        if (gLog.result != VI_SUCCESS)
            ivi_->Ivi_SetErrorInfo(vi_, VI_FALSE, gLog.result, 0, nullptr);
        return gLog.result;
    }

  private:
    ViSession vi_;
    vuscope_wrapper::VUDavuvLibrary* scope_;
    ivi_wrapper::IVILibrary* ivi_;
};

vuscopeautosetup::AutoSetupInterface* createDouble(int vi, int channelCount,
                                                   vuscope_wrapper::VUDavuvLibrary* scope,
                                                   ivi_wrapper::IVILibrary* ivi) {
    return new AutoSetupDouble(vi, channelCount, scope, ivi);
}

// A driver object whose typed getter answers the product code and whose run-time
// members the tests can see.
class Driver : public vutest::DeviceLayerStub {
  public:
    ViStatus getAttributeViInt32(ViSession vi, ViConstString, ViAttr id, ViInt32* value) override {
        (void)vi;
        if (id != kProductCodeAttribute) return kInvalidValue;
        *value = kModuleProductCode;
        return VI_SUCCESS;
    }
    vuscope_wrapper::VUDavuvLibrary* scope() const { return genericScopeTable_; }
    ivi_wrapper::IVILibrary* ivi() const { return iviEngineTable_; }
    vuscopeautosetup::AutoSetupInterface* object() const { return autoSetup_; }
    bool noneSet() const { return scope() == nullptr && ivi() == nullptr && object() == nullptr; }
};

class RuntimeLoading : public ::testing::Test {
  protected:
    void SetUp() override {
        IviStandIn_Reset();
        gLog = AutoSetupLog{};
        previousPaths_ = setRuntimeLibraryPaths({VUSCOPE_PATH, IVI_PATH});
        previousCreator_ = setAutoSetupCreator(&createDouble);
    }
    void TearDown() override {
        setAutoSetupCreator(previousCreator_);
        setRuntimeLibraryPaths(previousPaths_);
        IviStandIn_Reset();
    }
    // A session holding driver in its hidden attributes, as an open session does.
    static ViSession openSession(Driver& driver) {
        ViSession vi = 0;
        EXPECT_EQ(Ivi_SpecificDriverNew("vuDavuv", "", &vi), VI_SUCCESS);
        EXPECT_EQ(Ivi_AddAttributeViAddr(vi, kDriverObjectAttribute, "VUSCOPE_ATTR_CPP_CLASS_PTR",
                                         &driver, IVI_VAL_HIDDEN, nullptr, nullptr),
                  VI_SUCCESS);
        EXPECT_EQ(Ivi_AddAttributeViAddr(vi, kRemoteSessionManagerAttribute,
                                         "VUSCOPE_ATTR_REMOTE_SESSION_MANAGER_PTR", nullptr,
                                         IVI_VAL_HIDDEN, nullptr, nullptr),
                  VI_SUCCESS);
        // The session's language, which its error texts are written in.
        EXPECT_EQ(Ivi_AddAttributeViInt32(vi, kLanguageAttribute, "VUSCOPE_ATTR_LANGUAGE", 0,
                                          IVI_VAL_HIDDEN, nullptr, nullptr, nullptr),
                  VI_SUCCESS);
        return vi;
    }
    static ViStatus takeError(ViSession vi) {
        ViStatus primary = 0, secondary = 0;
        ViChar elaboration[256] = {};
        Ivi_GetErrorInfo(vi, &primary, &secondary, elaboration);
        return primary;
    }
    // Runs body in a child process of its own; the case passes when the child
    // ends without a failed expectation (and, sanitized, without a leak).
    static void inOwnProcess(const std::function<void()>& body) {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                body();
                std::exit(::testing::Test::HasFailure() ? 1 : 0);
            },
            ::testing::ExitedWithCode(0), "");
    }

    RuntimeLibraryPaths previousPaths_{};
    vuscopeautosetup::AutoSetupCreator previousCreator_ = nullptr;
};

TEST_F(RuntimeLoading, BothLibrariesPresentStoresBothTablesAndTheObjectOnce) {
    inOwnProcess([] {
        Driver driver;
        const ViSession vi = openSession(driver);
        EXPECT_EQ(driver.loadRuntimeLibraries(vi), VI_SUCCESS);
        ASSERT_NE(driver.scope(), nullptr);
        ASSERT_NE(driver.ivi(), nullptr);
        ASSERT_NE(driver.object(), nullptr);
        EXPECT_TRUE(driver.scope()->has_vuDavuv_RevokeControl());
        EXPECT_TRUE(driver.ivi()->has_Ivi_GetViInt64EntryFromCmdValue());
        auto* scope = driver.scope();
        auto* ivi = driver.ivi();
        auto* object = driver.object();
        // A second call keeps the tables and the object.
        EXPECT_EQ(driver.loadRuntimeLibraries(vi), VI_SUCCESS);
        EXPECT_EQ(driver.scope(), scope);
        EXPECT_EQ(driver.ivi(), ivi);
        EXPECT_EQ(driver.object(), object);
        EXPECT_EQ(gLog.created, 1);
        EXPECT_EQ(takeError(vi), 0);
    });
}

TEST_F(RuntimeLoading, AnAbsentGenericLibraryIsRecordedAndTriedAgainNextTime) {
    inOwnProcess([] {
        Driver driver;
        const ViSession vi = openSession(driver);
        setRuntimeLibraryPaths({kAbsent, IVI_PATH});
        EXPECT_EQ(driver.loadRuntimeLibraries(vi), -52005);
        EXPECT_EQ(takeError(vi), -52005);
        EXPECT_TRUE(driver.noneSet());
        setRuntimeLibraryPaths({VUSCOPE_PATH, IVI_PATH});
        EXPECT_EQ(driver.loadRuntimeLibraries(vi), VI_SUCCESS);
        EXPECT_NE(driver.object(), nullptr);
    });
}

// The error information of a failed load names the library that was looked
// for, whichever of the two it is.
TEST_F(RuntimeLoading, AFailedLoadNamesTheLibraryInItsElaboration) {
    const struct {
        RuntimeLibraryPaths paths;
        const char* named;
    } cases[] = {{{kAbsent, IVI_PATH}, kAbsent}, {{VUSCOPE_PATH, kAbsent}, kAbsent},
                 {{VUSCOPE_LACKING_PATH, IVI_PATH}, VUSCOPE_LACKING_PATH}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paths.genericScope);
        inOwnProcess([&c] {
            Driver driver;
            const ViSession vi = openSession(driver);
            setRuntimeLibraryPaths(c.paths);
            EXPECT_EQ(driver.autoSetup(vi), -52005);
            ViStatus primary = 0, secondary = 0;
            ViChar elaboration[256] = {};
            Ivi_GetErrorInfo(vi, &primary, &secondary, elaboration);
            EXPECT_EQ(primary, -52005);
            EXPECT_NE(std::string(elaboration).find(std::string("Library Name: ") + c.named),
                      std::string::npos)
                << elaboration;
        });
    }
}

// A library lacking an entry binds no table: every auto-setup reports it and
// tries again, until the library it loads has every entry.
TEST_F(RuntimeLoading, AGenericLibraryLackingAnEntryFailsEveryCallAndIsBoundOnceComplete) {
    inOwnProcess([] {
        Driver driver;
        const ViSession vi = openSession(driver);
        setRuntimeLibraryPaths({VUSCOPE_LACKING_PATH, IVI_PATH});
        for (int call = 0; call < 2; ++call) {
            SCOPED_TRACE(call);
            EXPECT_EQ(driver.loadRuntimeLibraries(vi), -52005);
            EXPECT_EQ(takeError(vi), -52005);
            EXPECT_TRUE(driver.noneSet());
        }
        setRuntimeLibraryPaths({VUSCOPE_PATH, IVI_PATH});
        EXPECT_EQ(driver.loadRuntimeLibraries(vi), VI_SUCCESS);
        ASSERT_NE(driver.scope(), nullptr);
        EXPECT_NE(driver.ivi(), nullptr);
        EXPECT_NE(driver.object(), nullptr);
        EXPECT_TRUE(driver.scope()->has_vuDavuv_RevokeControl());
    });
}

// The generic table bound before a failed engine stays bound: the next call
// binds the engine alone, whichever way it failed.
TEST_F(RuntimeLoading, AnAbsentOrLackingEngineKeepsTheScopeTableAndIsBoundAloneLater) {
    for (const char* engine : {kAbsent, IVI_LACKING_PATH}) {
        SCOPED_TRACE(engine);
        inOwnProcess([engine] {
            Driver driver;
            const ViSession vi = openSession(driver);
            setRuntimeLibraryPaths({VUSCOPE_PATH, engine});
            for (int call = 0; call < 2; ++call) {
                EXPECT_EQ(driver.loadRuntimeLibraries(vi), -52005);
                EXPECT_EQ(takeError(vi), -52005);
                ASSERT_NE(driver.scope(), nullptr);
                EXPECT_EQ(driver.ivi(), nullptr);
                EXPECT_EQ(driver.object(), nullptr);
            }
            auto* scope = driver.scope();
            setRuntimeLibraryPaths({VUSCOPE_PATH, IVI_PATH});
            EXPECT_EQ(driver.loadRuntimeLibraries(vi), VI_SUCCESS);
            EXPECT_EQ(driver.scope(), scope);
            ASSERT_NE(driver.ivi(), nullptr);
            EXPECT_TRUE(driver.ivi()->has_Ivi_GetViInt64EntryFromCmdValue());
            EXPECT_NE(driver.object(), nullptr);
        });
    }
}

// Driver objects share the process's tables, each with an auto-setup object
// of its own; one going leaves the tables to the other.
TEST_F(RuntimeLoading, TwoSessionsShareTheTablesAndClosingOneLeavesThemToTheOther) {
    inOwnProcess([] {
        auto first = std::make_unique<Driver>();
        Driver second;
        const ViSession viFirst = openSession(*first);
        const ViSession viSecond = openSession(second);
        EXPECT_EQ(vuDavuv3710_AutoSetup(viFirst), VI_SUCCESS);
        EXPECT_EQ(vuDavuv3710_AutoSetup(viSecond), VI_SUCCESS);
        ASSERT_NE(first->scope(), nullptr);
        ASSERT_NE(first->ivi(), nullptr);
        EXPECT_EQ(first->scope(), second.scope());
        EXPECT_EQ(first->ivi(), second.ivi());
        EXPECT_NE(first->object(), second.object());
        ASSERT_EQ(Ivi_SetAttributeViAddr(viFirst, VI_NULL, kDriverObjectAttribute, 0, nullptr),
                  VI_SUCCESS);
        first.reset();
        EXPECT_EQ(gLog.destroyed, 1);
        EXPECT_EQ(vuDavuv3710_AutoSetup(viSecond), VI_SUCCESS);
        EXPECT_EQ(gLog.runs, 3);
        ASSERT_EQ(gLog.sessions.size(), 3u);
        EXPECT_EQ(gLog.sessions[2], viSecond);
        EXPECT_EQ(gLog.productCodes[2], kModuleProductCode);
    });
}

TEST_F(RuntimeLoading, AutoSetupBindsOnceRunsEveryTimeAndReachesTheDriversOwnExports) {
    inOwnProcess([] {
        Driver driver;
        const ViSession vi = openSession(driver);
        EXPECT_EQ(vuDavuv3710_AutoSetup(vi), VI_SUCCESS);
        auto* scope = driver.scope();
        auto* ivi = driver.ivi();
        EXPECT_EQ(vuDavuv3710_AutoSetup(vi), VI_SUCCESS);
        EXPECT_EQ(driver.scope(), scope);
        EXPECT_EQ(driver.ivi(), ivi);
        EXPECT_EQ(gLog.created, 1);
        EXPECT_EQ(gLog.runs, 2);
        // Through the generic scope library to vuDavuv3710_GetAttributeViInt32
        // with the caller's session, the hidden product code included.
        EXPECT_EQ(gLog.sessions, (std::vector<ViSession>{vi, vi}));
        EXPECT_EQ(gLog.readStatuses, (std::vector<ViStatus>{VI_SUCCESS, VI_SUCCESS}));
        EXPECT_EQ(gLog.productCodes,
                  (std::vector<ViInt32>{kModuleProductCode, kModuleProductCode}));
    });
}

TEST_F(RuntimeLoading, AutoSetupPassesTheRunsStatusAndALoadingFailure) {
    inOwnProcess([] {
        Driver driver;
        const ViSession vi = openSession(driver);
        setRuntimeLibraryPaths({kAbsent, IVI_PATH});
        EXPECT_EQ(driver.autoSetup(vi), -52005);
        EXPECT_EQ(takeError(vi), -52005);
        EXPECT_EQ(gLog.runs, 0);
        setRuntimeLibraryPaths({VUSCOPE_PATH, IVI_PATH});
        gLog.result = 0x3FFA4004;
        EXPECT_EQ(driver.autoSetup(vi), 0x3FFA4004);
        EXPECT_EQ(takeError(vi), 0x3FFA4004);
        gLog.result = static_cast<ViStatus>(0xBFFA2003);
        EXPECT_EQ(driver.autoSetup(vi), static_cast<ViStatus>(0xBFFA2003));
        EXPECT_EQ(takeError(vi), static_cast<ViStatus>(0xBFFA2003));
    });
}

TEST_F(RuntimeLoading, TheDefaultCreatorMakesTheAutoSetupOverBothTables) {
    inOwnProcess([] {
        setAutoSetupCreator(nullptr);
        Driver driver;
        const ViSession vi = openSession(driver);
        EXPECT_EQ(driver.loadRuntimeLibraries(vi), VI_SUCCESS);
        EXPECT_NE(driver.scope(), nullptr);
        EXPECT_NE(driver.ivi(), nullptr);
        const auto* object = dynamic_cast<const vuscopeautosetup::AutoSetup*>(driver.object());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->productCode(), -1);
        EXPECT_EQ(object->defaultImpedance(), 0.0);
    });
}

}  // namespace
}  // namespace vuscopecommon
#endif
