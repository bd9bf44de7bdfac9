// Session open, close and calibration sessions over the device library.
#ifdef VUSCOPE_PATH
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "entrypoints/ExportCalls.h"
#include "vuDavuv3710.h"
#include "vuDavuvCommon/Elaborations.h"

#include "support/vusysq/StandardPaths.h"
#include "vuDavuvSDI/DriverObjectFactory.h"
#include "vuscope3710/vuslid/SidlTesting.h"
#include "vuscope3710_device/DeviceReservation.h"
#include "vuscope3710_device/SessionTesting.h"

namespace vutest {
namespace session_lifecycle_test {

namespace {

using vuslid::testing::OwnedStatus;

constexpr ViStatus kBadOptionValue = code32(0xBFFA004Cu);
constexpr ViStatus kNotSupported = code32(0xBFFA0011u);
constexpr ViStatus kLoadFailed = -52005;

std::string dataRoot() {
    OwnedStatus status;
    vuhtl::String root;
    vusysq::getDataRootDir(root, status);
    return root.c_str();
}

// Nothing of a session is left: no IVI session, no table entry.
void expectNothingLeft() {
    EXPECT_EQ(IviStandIn_SessionCount(), 0);
    EXPECT_FALSE(deviceReserved());
}

using SessionOpen = SessionLifecycleTest;

TEST_F(SessionOpen, SimulatedOpenPublishesTheIdentification) {
    inChild([] {
        ViSession vi = 0;
        ASSERT_EQ(open("PXI1Slot9", kSimulated3710, &vi), 0) << elaboration(VI_NULL);
        ASSERT_NE(vi, 0u);
        EXPECT_EQ(int32Attribute(vi, 1100105), 0x7820);
        EXPECT_EQ(stringAttribute(vi, 1050512), "VU PXIe-3710");
        EXPECT_EQ(stringAttribute(vi, 1150104), "0");
        ViConstString channel = nullptr;
        std::string channels;
        for (ViInt32 i = 1; Ivi_GetNthChannelString(vi, i, &channel) == 0; ++i)
            channels += (i > 1 ? "," : "") + std::string(channel);
        EXPECT_EQ(channels, "0,1");
        EXPECT_EQ(int32Attribute(vi, 1050515), 4);
        EXPECT_EQ(int32Attribute(vi, 1050516), 1);
        EXPECT_EQ(int32Attribute(vi, 1050503), 22);
        EXPECT_EQ(int32Attribute(vi, 1050504), 500);
        EXPECT_EQ(stringAttribute(vi, 1050551),
                  "Driver: VU-DAVUV " + stringAttribute(vi, 1150513) +
                      ", Model: VU PXIe-3710, Compiler: Unknown 1.00, " + stringAttribute(vi, 1050553));
        EXPECT_EQ(stringAttribute(vi, 1150375),
                  dataRoot() + "/vu-scope/bitfiles/VU PXIe-3710/default.wsbitx");
        ViAddr remote = &remote;
        EXPECT_EQ(Ivi_GetAttributeViAddr(vi, "", vuscopecommon::kRemoteSessionManagerAttribute, 0,
                                         &remote),
                  0);
        EXPECT_EQ(remote, nullptr);
        EXPECT_EQ(vuscopecommon::remoteSessionPreCall(vi), 0);
        EXPECT_EQ(auxiliary_->calls().size(), 1u);  // initialize

        EXPECT_EQ(vuscopecommon::closeSession(vi), 0);
        EXPECT_EQ(IviStandIn_SessionCount(), 0);
        EXPECT_EQ(Ivi_LockSession(vi, nullptr), code32(0xBFFA1190u));
        // The attribute handler was cleared before the driver object went.
        int handlerCleared = -1;
        int objectCleared = -1;
        IviStandInCall call{};
        for (int i = 0; IviStandIn_CallLogEntry(i, &call); ++i) {
            if (std::string(call.function) != "Ivi_SetAttributeViAddr") continue;
            if (call.attributeId == 1100139) handlerCleared = i;
            if (call.attributeId == 1100111) objectCleared = i;
        }
        EXPECT_GE(handlerCleared, 0);
        EXPECT_GT(objectCleared, handlerCleared);
        EXPECT_EQ(auxiliary_->calls().size(), 2u);  // close
    });
}

TEST_F(SessionOpen, BitfileTags) {
    inChild([] {
        ViSession vi = 0;
        ASSERT_EQ(open("PXI1Slot9", "Simulate=1,DriverSetup=Model:3710;VUBitfile:custom.wsbitx", &vi), 0);
        EXPECT_EQ(stringAttribute(vi, 1150375),
                  dataRoot() + "/vu-scope/bitfiles/VU PXIe-3710/custom.wsbitx");
        EXPECT_EQ(vuscopecommon::closeSession(vi), 0);
        // A simulated session reads no bitfile: a name a real open refuses
        // (no plain name of the installed folder) is kept as given.
        for (const char* name : {"./default.wsbitx", ".", "../VU PXIe-3710/default.wsbitx"}) {
            SCOPED_TRACE(name);
            ASSERT_EQ(open("PXI1Slot9",
                           (std::string("Simulate=1,DriverSetup=Model:3710;VUBitfile:") + name).c_str(),
                           &vi),
                      0)
                << elaboration(VI_NULL);
            EXPECT_EQ(stringAttribute(vi, 1150375),
                      dataRoot() + "/vu-scope/bitfiles/VU PXIe-3710/" + name);
            EXPECT_EQ(vuscopecommon::closeSession(vi), 0);
        }

        struct Case {
            const char* setup;
            bool namesVUBitfile;
        };
        for (const Case& c : {Case{"Model:3710;Bitfile:x.wsbitx", false},
                              Case{"Model:3710;Bitfile:x.wsbitx;VUBitfile:y.wsbitx", true}}) {
            SCOPED_TRACE(c.setup);
            vi = 1;
            EXPECT_EQ(open("PXI1Slot9", (std::string("Simulate=1,DriverSetup=") + c.setup).c_str(), &vi),
                      kBadOptionValue);
            EXPECT_EQ(vi, 0u);
            expectNothingLeft();
        }
    });
}

TEST_F(SessionOpen, ModelLookupFailures) {
    inChild([] {
        ViSession vi = 1;
        EXPECT_EQ(open("PXI1Slot9", "Simulate=1,DriverSetup=BoardType:PXIe", &vi),
                  code32(0xBFFA402Fu));
        EXPECT_EQ(vi, 0u);
        // No model: the other family's code, which the device library refuses.
        EXPECT_EQ(open("PXI9Slot9", "Simulate=1", &vi), code32(0xBFFA9184u));
        EXPECT_EQ(vi, 0u);
        expectNothingLeft();
        // A resource name that is no text of the locale.
        EXPECT_LT(open("PXI\xff\xfe", kSimulated3710, &vi), 0);
        EXPECT_EQ(vi, 0u);
        expectNothingLeft();
    });
}

TEST_F(SessionOpen, NullSessionPointerIsRecordedOnNoSession) {
    inChild([] {
        EXPECT_EQ(open("PXI1Slot9", kSimulated3710, nullptr), code32(0xBFFA000Fu));
        ViStatus primary = 0;
        ViStatus secondary = 0;
        const std::string text = elaboration(VI_NULL, &primary, &secondary);
        EXPECT_EQ(primary, code32(0xBFFA000Fu));
        EXPECT_EQ(secondary, code32(0xBFFC0005u));
        EXPECT_FALSE(text.empty());
        expectNothingLeft();
    });
}

// A null resource name opens nothing: 0xBFFA000F naming parameter 1, for
// the open, its graphical-environment form and the IVI initialisations.
TEST_F(SessionOpen, NullResourceNameIsRefusedNamingIt) {
    inChild([] {
        struct Case {
            const char* name;
            std::function<ViStatus(ViSession*)> open;
            ViSession recordedOn;  // 0: no session
        };
        ViSession opened = 0;
        ASSERT_EQ(open("PXI1Slot9", kSimulated3710, &opened), 0);
        const Case cases[] = {
            {"InitWithOptions",
             [](ViSession* vi) { return vuDavuv3710_InitWithOptions(nullptr, 0, 0, kSimulated3710, vi); }, 0},
            {"WSInitWithOptions",
             [](ViSession* vi) {
                 char text[256] = {};
                 const ViStatus status =
                     vuDavuv3710_WSInitWithOptions(nullptr, 0, 0, kSimulated3710, vi, sizeof text, text);
                 EXPECT_NE(std::string(text), "");
                 // The text took the error information: put it back for the check below.
                 vumxlDavuvElaborations::reportNullArgument(VI_NULL, 1, 0);
                 return status;
             },
             0},
            {"IviInit", [&](ViSession*) { return vuDavuv3710_IviInit(nullptr, 0, 0, opened); }, opened},
            {"IviInitWithExtensions",
             [&](ViSession*) { return vuDavuv3710_IviInitWithExtensions(nullptr, 0, 0, opened, "x"); },
             opened},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Ivi_ClearErrorInfo(VI_NULL);
            Ivi_ClearErrorInfo(opened);
            ViSession vi = 77;
            EXPECT_EQ(c.open(&vi), code32(0xBFFA000Fu));
            if (c.recordedOn == 0) {
                EXPECT_EQ(vi, 0u);
            }
            ViStatus primary = 0;
            ViStatus secondary = 0;
            elaboration(c.recordedOn, &primary, &secondary);
            EXPECT_EQ(primary, code32(0xBFFA000Fu));
            EXPECT_EQ(secondary, Ivi_ParamPositionError(1));
        }
        EXPECT_EQ(vuscopecommon::closeSession(opened), 0);
        expectNothingLeft();
    });
}

TEST_F(SessionOpen, RealSessionIsRegisteredWithARemoteSessionObject) {
    inChild([] {
        ViSession vi = 0;
        ASSERT_EQ(open("PXI1Slot2", "DriverSetup=AutoCloseBehavior:Never", &vi), 0)
            << elaboration(VI_NULL);
        EXPECT_TRUE(deviceReserved());
        ViAddr remote = nullptr;
        EXPECT_EQ(Ivi_GetAttributeViAddr(vi, "", vuscopecommon::kRemoteSessionManagerAttribute, 0,
                                         &remote),
                  0);
        EXPECT_NE(remote, nullptr);
        EXPECT_EQ(vuscopecommon::remoteSessionPreCall(vi), 0);
        EXPECT_EQ(stringAttribute(vi, 1150104), "1A2B");

        ViSession second = 1;
        EXPECT_EQ(open("PXI1Slot2", "", &second), code32(0xBFFA402Eu));
        EXPECT_EQ(second, 0u);
        EXPECT_EQ(IviStandIn_SessionCount(), 1);

        EXPECT_EQ(vuscopecommon::closeSession(vi), 0);
        expectNothingLeft();
        ASSERT_EQ(open("PXI1Slot2", "", &vi), 0);
        EXPECT_EQ(vuscopecommon::closeSession(vi), 0);
    });
}

TEST_F(SessionOpen, RealSessionRefusals) {
    inChild([] {
        struct Case {
            const char* options;
            ViStatus status;
        };
        for (const Case& c : {Case{"DriverSetup=Token0:4294967296", kBadOptionValue},
                              Case{"DriverSetup=Token3:x", kBadOptionValue},
                              Case{"DriverSetup=AutoCloseBehavior:Sometimes", kBadOptionValue}}) {
            SCOPED_TRACE(c.options);
            ViSession vi = 1;
            EXPECT_EQ(open("PXI1Slot2", c.options, &vi), c.status);
            EXPECT_EQ(vi, 0u);
            expectNothingLeft();
        }
        // The text names the library, the entry it lacks (for one that
        // loads) and the loader's reason, then the device.
        struct Library {
            const char* path;
            const char* symbolLine;
            const char* reason;
        };
        for (const Library& library :
             {Library{"/nonexistent/libvuscope.so", nullptr,
                      "Loader Message: /nonexistent/libvuscope.so: cannot open shared object "
                      "file: No such file or directory\n"},
              Library{VUSCOPE_LACKING_PATH, "Symbol Name: vuDavuv_RevokeControl\n",
                      "Loader Message: undefined symbol: vuDavuv_RevokeControl\n"}}) {
            SCOPED_TRACE(library.path);
            vuscopecommon::RemoteSessionManager::setLibraryPath(library.path);
            Ivi_ClearErrorInfo(VI_NULL);
            ViSession vi = 1;
            EXPECT_EQ(open("PXI1Slot2", "", &vi), kLoadFailed);
            ViStatus primary = 0;
            const std::string text = elaboration(VI_NULL, &primary);
            EXPECT_EQ(primary, kLoadFailed);
            EXPECT_NE(text.find("PXI1Slot2"), std::string::npos) << text;
            EXPECT_NE(text.find(std::string("Library Name: ") + library.path + "\n"),
                      std::string::npos)
                << text;
            if (library.symbolLine != nullptr) {
                EXPECT_NE(text.find(library.symbolLine), std::string::npos) << text;
            }
            EXPECT_NE(text.find(library.reason), std::string::npos) << text;
            expectNothingLeft();
        }
    });
}

TEST_F(SessionOpen, RealDeviceWithoutBitfileOpensNothing) {
    inChild([] {
        vusys::standin::setInt32(0, 0x1009000, 0);
        ViSession vi = 1;
        EXPECT_EQ(open("PXI1Slot2", "", &vi), code32(0xBFFA9186u));
        EXPECT_EQ(vi, 0u);
        expectNothingLeft();
    });
}

TEST_F(SessionOpen, FailuresAfterTheDriverObjectCloseItsDeviceSession) {
    inChild([] {
        auxiliary_->setResult("initialize", -5);
        ViSession vi = 1;
        EXPECT_EQ(open("PXI1Slot2", "", &vi), -5);
        EXPECT_EQ(vi, 0u);
        ASSERT_EQ(auxiliary_->calls().size(), 2u);
        EXPECT_EQ(auxiliary_->calls()[1].rfind("close", 0), 0u);
        expectNothingLeft();
        auxiliary_->setResult("initialize", 0);
        // The device session was closed: the device opens again.
        ASSERT_EQ(open("PXI1Slot2", "", &vi), 0);
        EXPECT_EQ(vuscopecommon::closeSession(vi), 0);

        // An accessory cannot be opened on this driver's sessions.
        EXPECT_EQ(open("PXI1Slot2", "DriverSetup=Accessory:PXI1Slot5", &vi) < 0, true);
        EXPECT_EQ(vi, 0u);
        expectNothingLeft();
        EXPECT_LT(open("PXI1Slot9", "Simulate=1,DriverSetup=Model:3710;Accessory:PXI1Slot5", &vi), 0);
        expectNothingLeft();
    });
}

// Calls of the engine function named function in the log (attribute 0: any).
int loggedCalls(const char* function, ViAttr attribute = 0) {
    int count = 0;
    IviStandInCall call{};
    for (int i = 0; IviStandIn_CallLogEntry(i, &call); ++i)
        count += std::string(call.function) == function &&
                 (attribute == 0 || call.attributeId == attribute);
    return count;
}

TEST_F(SessionOpen, ResetFlagReopensTheDeviceOnlyWhenSet) {
    inChild([] {
        for (ViBoolean reset : {VI_FALSE, VI_TRUE}) {
            SCOPED_TRACE(reset);
            IviStandIn_Reset();
            IviStandIn_SetRecording(VI_TRUE);
            ViSession vi = 0;
            ASSERT_EQ(open("PXI1Slot9", kSimulated3710, &vi, reset), 0);
            EXPECT_EQ(loggedCalls("Ivi_InvalidateAllAttributes"), reset ? 1 : 0);
            EXPECT_EQ(loggedCalls("Ivi_InvalidateAttribute", 1050302), 1);
            EXPECT_EQ(vuscopecommon::closeSession(vi), 0);
        }
    });
}

TEST_F(SessionOpen, InitWithExtensionsTakesTheCallersBitfile) {
    inChild([] {
        ViSession vi = 0;
        ASSERT_EQ(Ivi_SpecificDriverNew("vuDavuv", "Simulate=1", &vi), 0);
        IviStandIn_SetAttributeViInt32(vi, 1199999, 0);
        ASSERT_EQ(vuscopesdi::createDriverObject(vi, 0x7820, true), 0);
        ASSERT_EQ(vuscopecommon::iviInitWithExtensions(const_cast<ViRsrc>("PXI1Slot9"), VI_FALSE,
                                                       VI_FALSE, vi, "/elsewhere/mine.wsbitx"),
                  0)
            << elaboration(vi);
        EXPECT_EQ(stringAttribute(vi, 1150375), "/elsewhere/mine.wsbitx");
        EXPECT_EQ(vuscopecommon::iviClose(vi), 0);
        EXPECT_EQ(Ivi_Dispose(vi), 0);
    });
}

// A second IVI initialisation of an initialised session is refused, says why,
// and leaves the session working: its device session, its driver object and
// its close. Real and simulated devices, through both IVI initialisations.
TEST_F(SessionOpen, ARefusedSecondIviInitLeavesTheSessionWorking) {
    inChild([] {
        for (const DeviceCase& c : kBothDevices) {
            SCOPED_TRACE(c.resource);
            ViSession vi = 0;
            ASSERT_EQ(open(c.resource, c.options, &vi), 0) << elaboration(VI_NULL);
            ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, "0", 2.0, 0.0, 1, 1.0, VI_TRUE), 0);
            ViReal64 configured = 0.0;
            ASSERT_EQ(vuDavuv3710_GetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, &configured), 0);
            const std::vector<std::function<ViStatus()>> reinitialisations = {
                [&] { return vuDavuv3710_IviInit(const_cast<ViRsrc>(c.resource), VI_FALSE, VI_TRUE, vi); },
                [&] {
                    return vuDavuv3710_IviInitWithExtensions(const_cast<ViRsrc>(c.resource), VI_FALSE,
                                                             VI_TRUE, vi, "/elsewhere/mine.wsbitx");
                }};
            for (const auto& reinitialise : reinitialisations) {
                Ivi_ClearErrorInfo(vi);
                EXPECT_EQ(reinitialise(), code32(0xBFFA4038u));
                ViStatus primary = 0;
                ViChar text[1024] = "";
                vuDavuv3710_GetError(vi, &primary, sizeof text, text);
                EXPECT_EQ(primary, code32(0xBFFA4038u));
                EXPECT_NE(std::string(text).find("already initialised"), std::string::npos) << text;
                EXPECT_EQ(std::string(text).find("another session"), std::string::npos) << text;
                // Nothing of the session changed: the range set before holds,
                // and the session measures, writes and closes.
                ViReal64 range = 0.0;
                EXPECT_EQ(vuDavuv3710_GetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, &range), 0)
                    << elaboration(vi);
                EXPECT_DOUBLE_EQ(range, configured);
                EXPECT_EQ(vuDavuv3710_SetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, configured), 0)
                    << elaboration(vi);
                EXPECT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << elaboration(vi);
            }
            EXPECT_EQ(vuDavuv3710_close(vi), 0);
            expectNothingLeft();
        }
    });
}

using SessionClose = SessionLifecycleTest;

TEST_F(SessionClose, BogusHandlesAndNullSessions) {
    inChild([] {
        // The lock's error comes first; the later steps still run.
        EXPECT_EQ(vuscopecommon::closeSession(12345), code32(0xBFFA1190u));
        EXPECT_EQ(loggedCalls("Ivi_Dispose"), 1);
        EXPECT_EQ(vuscopecommon::iviClose(0), 0);
        ViSession vi = 0;
        ASSERT_EQ(open("PXI1Slot9", kSimulated3710, &vi), 0);
        EXPECT_EQ(vuscopecommon::iviClose(vi), 0);
        // Without driver object.
        EXPECT_EQ(vuscopecommon::iviInitWithExtensions(const_cast<ViRsrc>("PXI1Slot9"), 0, 0, vi, "x"),
                  code32(0xBFFA1190u));
        EXPECT_EQ(vuscopecommon::iviClose(vi), 0);
        EXPECT_EQ(vuscopecommon::closeSession(vi), 0);
        expectNothingLeft();
    });
}

// The primary error of the error information of no session (read and cleared).
ViStatus primaryOfNoSession() {
    ViStatus primary = 0;
    Ivi_GetErrorInfo(VI_NULL, &primary, nullptr, nullptr);
    return primary;
}

// Arguments of the export table's calls: required pointers point to zeroed
// room, other pointers and texts are null, numbers 0.
struct RequiredOnly {
    unsigned long long required = 0;
    template <typename T>
    T make(int position) const {
        if constexpr (std::is_pointer_v<T>) {
            alignas(16) static unsigned char room[4096];
            if (((required >> (position - 1)) & 1u) == 0) return nullptr;
            std::memset(room, 0, sizeof room);
            return reinterpret_cast<T>(room);
        } else {
            return static_cast<T>(0);
        }
    }
};

// Every function that takes the session first, called on a closed session,
// returns the engine's invalid-session code and leaves it where GetError
// finds it: in the error information of no session, which GetError reads on
// VI_NULL and on the dead handle. Left out: the functions that read or clear this very
// information, and DisableParentSessionAutoClose, which answers 0 for any
// handle. Some answer otherwise, and leave what they return likewise: the
// unsupported FetchMultiMinMaxWaveform, which does not look at the session;
// the functions that describe a status code, which take the session for its
// language only and describe the code (here 0, whose text is empty) in
// English, unless they refuse a null buffer.
TEST_F(SessionClose, EveryCallOnAClosedSessionLeavesItsErrorForGetError) {
    inChild([] {
        ViSession vi = 0;
        ASSERT_EQ(open("PXI1Slot2", kSimulated3710, &vi), 0);
        ASSERT_EQ(vuDavuv3710_close(vi), 0);
        const char* const leftOut[] = {"GetError",       "WSGetError", "GetErrorInfo", "ClearError",
                                       "ClearErrorInfo", "DisableParentSessionAutoClose"};
        const std::map<std::string, ViStatus> otherAnswers = {
            {"FetchMultiMinMaxWaveform", kNotSupported},
            {"GetErrorMessageWithLanguage", 1},
            {"GetErrorMessage", 1},
            {"WSGetErrorMessage", 1},
            {"error_message", 0},
            {"GetElaborationString", code32(0xBFFA4001u)},
            {"errorHandler", code32(0xBFFA000Fu)}};
        // Read back through GetError (its text takes a while to make); the
        // others straight from the error information of no session.
        const std::string readByGetError[] = {
            "close",   "WSClose", "IviClose", "CalEnd", "LockSession", "InvalidateAllAttributes",
            "FetchNL", "Abort",   "FetchMultiMinMaxWaveform", "GetElaborationString"};
        std::vector<std::string> called;
        for (const auto& row : vuexports::kExportCalls<RequiredOnly>) {
            bool skipped = false;
            for (const char* name : leftOut) skipped = skipped || std::strcmp(row.name, name) == 0;
            if (skipped) continue;
            SCOPED_TRACE(row.name);
            called.push_back(row.name);
            const auto other = otherAnswers.find(row.name);
            const ViStatus expected =
                other != otherAnswers.end() ? other->second : code32(0xBFFA1190u);
            Ivi_ClearErrorInfo(VI_NULL);
            RequiredOnly filler{row.required};
            EXPECT_EQ(row.call(vi, filler), expected);
            const ViStatus recorded = expected < 0 ? expected : 0;
            if (std::find(std::begin(readByGetError), std::end(readByGetError), row.name) ==
                std::end(readByGetError)) {
                EXPECT_EQ(primaryOfNoSession(), recorded);
                continue;
            }
            // GetError on the dead handle reads (and clears) it, with its text.
            ViStatus code = 0;
            ViChar text[1024] = {};
            EXPECT_EQ(vuDavuv3710_GetError(vi, &code, sizeof text, text), VI_SUCCESS);
            EXPECT_EQ(code, recorded);
            EXPECT_NE(text[0], '\0');
            EXPECT_EQ(primaryOfNoSession(), 0);
        }
        // The table holds the session's own functions too.
        for (const std::string& name : readByGetError) {
            EXPECT_NE(std::find(called.begin(), called.end(), name), called.end()) << name;
        }
        expectNothingLeft();
    });
}

// A null argument refused before the session is looked at is recorded as a
// closed session's other errors are: where GetError finds it.
TEST_F(SessionClose, ANullArgumentRefusedOnAClosedSessionIsLeftForGetError) {
    inChild([] {
        ViSession vi = 0;
        ASSERT_EQ(open("PXI1Slot2", kSimulated3710, &vi), 0);
        ASSERT_EQ(vuDavuv3710_close(vi), 0);
        Ivi_ClearErrorInfo(VI_NULL);
        EXPECT_EQ(vuDavuv3710_GetNextInterchangeWarning(vi, 10, nullptr), code32(0xBFFA000Fu));
        EXPECT_EQ(primaryOfNoSession(), code32(0xBFFA000Fu));
        Ivi_ClearErrorInfo(VI_NULL);
        expectNothingLeft();
    });
}

// A session's calls find its driver object, attribute handler and
// remote-session object once and keep them for the session's later calls:
// what they keep goes with what the session holds. After the IVI close,
// which deletes the driver object, the calls that found it before find it
// gone (with AddressSanitizer, one that used the deleted object would end
// the process); a session opened after a close, which may take the closed
// session's place, answers with its own settings. Both devices.
TEST_F(SessionClose, CallsAfterTheIviCloseAndTheNextSessionFindWhatTheSessionHoldsNow) {
    inChild([] {
        for (const DeviceCase& c : kBothDevices) {
            SCOPED_TRACE(c.resource);
            ViSession vi = 0;
            ASSERT_EQ(open(c.resource, c.options, &vi), 0) << elaboration(VI_NULL);
            ViReal64 range = 0.0;
            ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, 2.0), 0);
            ASSERT_EQ(vuDavuv3710_GetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, &range), 0);
            EXPECT_EQ(vuDavuv3710_IviClose(vi), 0);
            EXPECT_EQ(vuDavuv3710_GetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, &range),
                      code32(0xBFFA1190u));
            EXPECT_EQ(vuDavuv3710_SetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, 5.0),
                      code32(0xBFFA1190u));
            EXPECT_EQ(vuDavuv3710_InitiateAcquisition(vi), code32(0xBFFA1190u));
            EXPECT_EQ(vuDavuv3710_close(vi), 0);
            expectNothingLeft();

            // Sessions one after the other, each with a range of its own.
            for (const ViReal64 own : {5.0, 10.0, 2.5}) {
                ASSERT_EQ(open(c.resource, c.options, &vi), 0) << elaboration(VI_NULL);
                EXPECT_EQ(vuDavuv3710_GetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, &range), 0);
                EXPECT_EQ(vuDavuv3710_SetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, own), 0)
                    << elaboration(vi);
                EXPECT_EQ(vuDavuv3710_GetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, &range), 0);
                EXPECT_DOUBLE_EQ(range, own);
                EXPECT_EQ(vuDavuv3710_close(vi), 0);
                expectNothingLeft();
            }
        }
    });
}

TEST_F(SessionClose, CalibrationSessionsAreNotSupported) {
    inChild([] {
        ViSession vi = 1;
        int32_t language = 0;
        EXPECT_EQ(vuscopecommon::openCalibrationSession(const_cast<ViRsrc>("PXI1Slot2"), "pw", &vi,
                                                        &language),
                  kNotSupported);
        EXPECT_EQ(vi, 0u);
        expectNothingLeft();
        ASSERT_EQ(open("PXI1Slot2", "", &vi), 0);
        EXPECT_EQ(vuscopecommon::calEnd(vi, 0), kNotSupported);
        expectNothingLeft();
    });
}

}  // namespace

}  // namespace session_lifecycle_test
}  // namespace vutest
#endif
