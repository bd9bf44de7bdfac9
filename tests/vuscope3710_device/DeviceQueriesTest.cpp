// The device-query exports over the session table and the system
// configuration's device PXI1Slot2: readiness, reservation, the open-sessions
// report and a session's opt-out of its parent's auto-close.
#ifdef VUSCOPE_PATH
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "testing/AnyProcessHolder.h"
#include "vuDavuv3710.h"
#include "vuDavuvCommon/DeviceQueries.h"
#include "vuscope3710_device/DeviceReservation.h"
#include "vuscope3710_device/SessionTesting.h"

namespace vutest {
namespace {

constexpr ViStatus kNullPointer = code32(0xBFFA000Fu);
constexpr ViStatus kUnknownDevice = code32(0xBFFA0060u);
// Differs from the values the queries are expected to write (0, 1 and 0x10), so a call that leaves
// its output alone is noticed.
constexpr ViBoolean kUntouched = 0x5A;

using DeviceQueries = SessionLifecycleTest;

// Reads and clears the error information of no session.
ViStatus primaryOfNoSession() {
    ViStatus primary = 0;
    ViStatus secondary = 0;
    char text[2048] = {};
    Ivi_GetErrorInfo(VI_NULL, &primary, &secondary, text);
    return primary;
}

// The export takes a non-const resource name; the cast lets the tests pass literals and null.
ViStatus isReady(const char* resource, const char* channels, ViBoolean* ready) {
    return vuDavuv3710_IsDeviceReady(const_cast<ViRsrc>(resource), channels, ready);
}

// The answer for a known device is 0x10, not 1, so callers must not compare it with VI_TRUE. The
// flag is cleared before each call, which keeps an earlier answer from passing for a new one. Null
// channels count as empty ones.
TEST_F(DeviceQueries, IsDeviceReadyAnswers0x10ForAKnownDeviceWithOrWithoutASession) {
    inChild([] {
        ViBoolean ready = 0;
        EXPECT_EQ(isReady("PXI1Slot2", "", &ready), 0) << elaboration(VI_NULL);
        EXPECT_EQ(ready, 0x10);
        ready = 0;
        EXPECT_EQ(isReady("PXI1Slot2", nullptr, &ready), 0);
        EXPECT_EQ(ready, 0x10);

        ViSession vi = 0;
        ASSERT_EQ(open("PXI1Slot2", "", &vi), 0) << elaboration(VI_NULL);
        ready = 0;
        EXPECT_EQ(isReady("PXI1Slot2", "", &ready), 0);
        EXPECT_EQ(ready, 0x10);
        EXPECT_EQ(vuscopecommon::closeSession(vi), 0);
    });
}

TEST_F(DeviceQueries, IsDeviceReadyRefusesChannelsNullsAndUnknownDevices) {
    inChild([] {
        struct Case {
            const char* resource;
            const char* channels;
            ViStatus status;
        };
        // A status of 0 marks a row where just some error is expected. A channel name is refused
        // with the same code as a null argument, even though the device exists.
        const Case cases[] = {
            {"PXI1Slot2", "0", kNullPointer},
            {"PXI1Slot9", "", kUnknownDevice},
            {nullptr, "", kNullPointer},
            {"PXI\xff\xfe", "", 0},  // not converted: any error, checked below
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.resource != nullptr ? c.resource : "(null)");
            // Cleared for each row, so the primary code read below can only come from this call.
            Ivi_ClearErrorInfo(VI_NULL);
            ViBoolean ready = kUntouched;
            const ViStatus status = isReady(c.resource, c.channels, &ready);
            if (c.status != 0) {
                EXPECT_EQ(status, c.status);
                EXPECT_EQ(primaryOfNoSession(), c.status);
            } else {
                EXPECT_LT(status, 0);
            }
            EXPECT_EQ(ready, 0) << "written after a failure too";
        }
        // A null ready is refused before the device is looked up.
        const int lookups = IviStandIn_CallCount("Ivi_GetInfoFromResourceName");
        Ivi_ClearErrorInfo(VI_NULL);
        EXPECT_EQ(isReady("PXI1Slot2", "", nullptr), kNullPointer);
        EXPECT_EQ(primaryOfNoSession(), kNullPointer);
        // The unchanged count shows that the null check comes first.
        EXPECT_EQ(IviStandIn_CallCount("Ivi_GetInfoFromResourceName"), lookups);
        char text[256] = {};
        EXPECT_EQ(vuDavuv3710_WSIsDeviceReady(const_cast<ViRsrc>("PXI1Slot2"), "", nullptr,
                                              sizeof text, text),
                  kNullPointer);
    });
}

TEST_F(DeviceQueries, IsDeviceReadyResolvesALogicalName) {
    inChild([] {
        // The logical name has to be registered before the query; it then gets the same answer as
        // the device name it stands for.
        IviStandIn_AddLogicalName("MyScope", "PXI1Slot2", "");
        ViBoolean ready = 0;
        EXPECT_EQ(isReady("MyScope", "", &ready), 0) << elaboration(VI_NULL);
        EXPECT_EQ(ready, 0x10);
    });
}

TEST_F(DeviceQueries, HostFormsFillTheErrorTextAndReturnThePrimaryCode) {
    inChild([] {
        char text[512] = {};
        ViBoolean ready = kUntouched;
        EXPECT_EQ(vuDavuv3710_WSIsDeviceReady(const_cast<ViRsrc>("PXI1Slot9"), "", &ready,
                                              sizeof text, text),
                  kUnknownDevice);
        EXPECT_EQ(ready, 0);
        EXPECT_NE(std::string(text), "");
        // Handing out the text also consumes the engine's record, so a caller of this form can't
        // fetch the error a second time.
        EXPECT_EQ(primaryOfNoSession(), 0) << "the text took the error information";

        // Emptied again, so that the next check on the text proves the second call wrote it.
        text[0] = '\0';
        ViBoolean reserved = kUntouched;
        EXPECT_EQ(vuDavuv3710_WSIsDeviceReserved(const_cast<ViRsrc>("PXI1Slot2"), "1", &reserved,
                                                 sizeof text, text),
                  kNullPointer);
        EXPECT_NE(std::string(text), "");
        EXPECT_EQ(reserved, 0);
        EXPECT_EQ(vuDavuv3710_WSIsDeviceReserved(const_cast<ViRsrc>("PXI1Slot2"), "", nullptr,
                                                 sizeof text, text),
                  kNullPointer);
    });
}

// Each graphical-environment form returns the status of the call it wraps,
// the plain form's, whatever the caller passed for the error text: a null
// text with a positive size, a size query, a negative size or a buffer; a
// buffer receives the recorded error information (none after a failed lock).
TEST_F(DeviceQueries, HostFormsReturnTheStatusOfTheirCallWhateverTheTextArguments) {
    inChild([] {
        // A handle that was valid once, which gives the stale-handle row a different case from the
        // random number 0x5A5A5A.
        ViSession closed = 0;
        ASSERT_EQ(open("PXI1Slot2", "", &closed), 0) << elaboration(VI_NULL);
        ASSERT_EQ(vuDavuv3710_close(closed), 0);
        ViRsrc unknown = const_cast<ViRsrc>("NoSuchDevice");
        ViRsrc known = const_cast<ViRsrc>("PXI1Slot2");
        ViSession vi = 0;
        ViBoolean flag = 0;
        // Pairs a plain call with its host form. Both closures use the same arguments, so their
        // statuses can be compared directly.
        struct Case {
            const char* name;
            std::function<ViStatus()> plain;
            std::function<ViStatus(int32_t, char*)> host;
        };
        const Case cases[] = {
            {"WSInitWithOptions",
             [&] { return vuDavuv3710_InitWithOptions(unknown, 0, 0, "", &vi); },
             [&](int32_t size, char* text) {
                 return vuDavuv3710_WSInitWithOptions(unknown, 0, 0, "", &vi, size, text);
             }},
            {"WSClose of a closed session", [&] { return vuDavuv3710_close(closed); },
             [&](int32_t size, char* text) { return vuDavuv3710_WSClose(closed, size, text); }},
            {"WSClose of a random handle", [&] { return vuDavuv3710_close(0x5A5A5A); },
             [&](int32_t size, char* text) { return vuDavuv3710_WSClose(0x5A5A5A, size, text); }},
            {"WSCalStart", [&] { return vuDavuv3710_CalStart(known, "pw", &vi); },
             [&](int32_t size, char* text) {
                 return vuDavuv3710_WSCalStart(known, "pw", &vi, size, text);
             }},
            {"WSIsDeviceReady", [&] { return vuDavuv3710_IsDeviceReady(unknown, "", &flag); },
             [&](int32_t size, char* text) {
                 return vuDavuv3710_WSIsDeviceReady(unknown, "", &flag, size, text);
             }},
            {"WSIsDeviceReserved",
             [&] {
                 int16_t held = 0;
                 return vuscopecommon::queryDeviceReservation("PXI1Slot2", "1", &held, nullptr);
             },
             [&](int32_t size, char* text) {
                 return vuDavuv3710_WSIsDeviceReserved(known, "1", &flag, size, text);
             }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Ivi_ClearErrorInfo(VI_NULL);
            // The plain call sets the expectation and must fail, or the row would prove nothing.
            const ViStatus expected = c.plain();
            ASSERT_LT(expected, 0);
            // Notes whether the plain call left error information, and at the same time clears it
            // before the host form runs.
            const bool recorded = primaryOfNoSession() != 0;
            char text[512];
            struct Text {
                int32_t size;
                char* buffer;
            };
            // The shapes are a positive size without a buffer, a size query, a negative size, a
            // buffer of size 0 and a usable buffer. Only the last one can receive text.
            for (const Text& t : {Text{sizeof text, nullptr}, Text{0, nullptr}, Text{-1, nullptr},
                                  Text{0, text}, Text{sizeof text, text}}) {
                SCOPED_TRACE(testing::Message() << "size " << t.size << (t.buffer ? " buffer" : " null"));
                // An untouched buffer would read as 511 characters. Where nothing was recorded,
                // the host form must therefore have written an empty string to pass the check
                // below.
                std::memset(text, 'x', sizeof text);
                text[sizeof text - 1] = '\0';
                vi = 0;
                EXPECT_EQ(c.host(t.size, t.buffer), expected);
                // None of the failed calls may leave a session handle behind.
                EXPECT_EQ(vi, 0u);
                if (t.buffer != nullptr && t.size > 0) {
                    EXPECT_EQ(std::strlen(text) > 0, recorded) << text;
                    EXPECT_EQ(primaryOfNoSession(), 0) << "the text took the error information";
                }
            }
        }
    });
}

// The driver supports no calibration session: CalStart and WSCalStart refuse
// before anything is registered or opened, so a holder of the device (this
// program's own session, or another program's AnyProcess session) keeps its
// session, and the refusal's text is on no session and in errorText.
TEST_F(DeviceQueries, CalStartRefusesAndCostsNobodyTheirSession) {
    struct Row {
        const char* name;
        const char* own;  // the options of this program's session, if any
        bool elsewhere;   // an AnyProcess holder in another program
    };
    // The rows cover no holder, a holder in this program with either auto-close behavior, and a
    // holder in another program.
    const Row rows[] = {
        {"nobody holds the device", nullptr, false},
        {"own SameProcess session", "DriverSetup=AutoCloseBehavior:SameProcess", false},
        {"own AnyProcess session", "DriverSetup=AutoCloseBehavior:AnyProcess", false},
        {"AnyProcess holder in another program", nullptr, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        inChild([&row] {
            // Filled only for the row that needs the other program, and kept until the end of the
            // body, because that session must outlive both calibration attempts.
            std::optional<AnyProcessHolder> holder;
            if (row.elsewhere) {
                holder.emplace();
                // Starts at 1, so a status that was never delivered can't be taken for success.
                ViStatus opened = 1;
                ASSERT_TRUE(holder->started() && holder->next(opened));
                ASSERT_EQ(opened, 0);
            }
            ViSession own = 0;
            if (row.own != nullptr) {
                ASSERT_EQ(open("PXI1Slot2", row.own, &own), 0);
            }
            // Both forms run against the same holder, one after the other, so the second also
            // shows that the first refusal left nothing in its way.
            for (const bool host : {false, true}) {
                SCOPED_TRACE(host ? "WSCalStart" : "CalStart");
                // Preset to a nonzero number to show that the refusal itself writes 0.
                ViSession vi = 1234;
                char text[1024] = {};
                const ViStatus started =
                    host ? vuDavuv3710_WSCalStart(const_cast<ViRsrc>("PXI1Slot2"), "pw", &vi,
                                                  sizeof text, text)
                         : vuDavuv3710_CalStart(const_cast<ViRsrc>("PXI1Slot2"), "pw", &vi);
                EXPECT_EQ(started, code32(0xBFFA0011u));
                EXPECT_EQ(vi, 0u);
                if (host) {
                    EXPECT_NE(std::string(text), "");
                } else {
                    ViStatus code = 0;
                    // The plain form has no text argument, so its refusal is fetched from the
                    // error information of no session.
                    EXPECT_EQ(vuDavuv3710_GetError(VI_NULL, &code, sizeof text, text), 0);
                    EXPECT_EQ(code, code32(0xBFFA0011u));
                    EXPECT_NE(std::string(text), "");
                    // The code's own description stays the engine's.
                    char message[512] = {};
                    EXPECT_EQ(vuDavuv3710_GetErrorMessage(VI_NULL, code, sizeof message, message),
                              0);
                    EXPECT_EQ(std::string(message).find("calibration"), std::string::npos)
                        << message;
                }
                // Checked only when nobody holds the device, since a holder's session would make
                // it reserved anyway.
                if (row.own == nullptr && !row.elsewhere) {
                    EXPECT_FALSE(deviceReserved());
                }
            }
            if (own != 0) {
                ViInt32 type = 0;
                // A successful attribute read shows that the refused calls did not close this
                // program's session.
                EXPECT_EQ(
                    vuDavuv3710_GetAttributeViInt32(own, "", VUSCOPE_ATTR_ACQUISITION_TYPE, &type),
                    0);
                EXPECT_EQ(vuscopecommon::closeSession(own), 0);
            }
            if (holder) {
                // Lets the holder continue; it then reports two statuses, the one for using its
                // session and the one for closing it. They arrive in that order, which the
                // left-to-right && keeps.
                holder->go();
                ViStatus got = 1;
                ViStatus closed = 1;
                EXPECT_TRUE(holder->next(got) && holder->next(closed));
                EXPECT_EQ(got, 0);
                EXPECT_EQ(closed, 0);
                EXPECT_TRUE(holder->endedWell());
            }
        });
    }
}

// Follows the flag through 0, 1 and 0 again as a session is opened and closed. The query itself
// must not count as a reservation.
TEST_F(DeviceQueries, ReservedWhileARealSessionIsOpen) {
    inChild([] {
        char text[256] = "untouched";
        ViBoolean reserved = kUntouched;
        EXPECT_EQ(vuDavuv3710_WSIsDeviceReserved(const_cast<ViRsrc>("PXI1Slot2"), "", &reserved,
                                                 sizeof text, text),
                  0);
        EXPECT_EQ(reserved, 0);
        // A successful call leaves the caller's buffer as it was, so an old text in it says
        // nothing about the latest call.
        EXPECT_STREQ(text, "untouched") << "no text on success";

        ViSession vi = 0;
        ASSERT_EQ(open("PXI1Slot2", "", &vi), 0) << elaboration(VI_NULL);
        EXPECT_EQ(vuDavuv3710_WSIsDeviceReserved(const_cast<ViRsrc>("PXI1Slot2"), "", &reserved,
                                                 sizeof text, text),
                  0);
        EXPECT_EQ(reserved, 1);
        int16_t held = 0;
        int32_t productCode = 0;
        // The internal query must agree with the export and also gives the product code, which the
        // export has no argument for.
        EXPECT_EQ(vuscopecommon::queryDeviceReservation("PXI1Slot2", "", &held, &productCode), 0);
        EXPECT_EQ(held, 1);
        EXPECT_EQ(productCode, 0x7820);
        EXPECT_EQ(vuscopecommon::closeSession(vi), 0);

        EXPECT_EQ(vuDavuv3710_WSIsDeviceReserved(const_cast<ViRsrc>("PXI1Slot2"), "", &reserved,
                                                 sizeof text, text),
                  0);
        EXPECT_EQ(reserved, 0);
    });
}

TEST_F(DeviceQueries, OpenSessionsInformationRefusesNullsEvenForASizeQuery) {
    inChild([] {
        char info[16] = {};
        uint64_t required = 0;
        struct Case {
            const char* resource;
            char* info;
            uint64_t* required;
        };
        // Each row has exactly one null argument, so every pointer is shown to be checked on its
        // own.
        const Case cases[] = {{nullptr, info, &required},
                              {"PXI1Slot2", nullptr, &required},
                              {"PXI1Slot2", info, nullptr}};
        for (const Case& c : cases) {
            // Size 0 is the size query. Even then the buffer pointer must not be null, although
            // nothing is to be written to it.
            for (size_t size : {size_t{0}, sizeof info}) {
                Ivi_ClearErrorInfo(VI_NULL);
                EXPECT_EQ(
                    vuDavuv3710_GetOpenSessionsInformation(c.resource, c.info, size, c.required),
                    kNullPointer);
                EXPECT_EQ(primaryOfNoSession(), kNullPointer);
            }
        }
        EXPECT_EQ(vuDavuv3710_GetOpenSessionsInformation("PXI1Slot9", info, sizeof info, &required),
                  kUnknownDevice);
        EXPECT_EQ(primaryOfNoSession(), kUnknownDevice);
    });
}

TEST_F(DeviceQueries, OpenSessionsInformationReportsTheOpenSessionAsJson) {
    inChild([] {
        ViSession vi = 0;
        ASSERT_EQ(open("PXI1Slot2", "", &vi), 0) << elaboration(VI_NULL);
        // A one-byte array serves as the buffer of the size query, because a null pointer would be
        // refused.
        char none[1] = {};
        uint64_t required = 0;
        EXPECT_EQ(vuDavuv3710_GetOpenSessionsInformation("PXI1Slot2", none, 0, &required), 0);
        ASSERT_GT(required, 1u);

        // Filled with a byte other than zero, so the terminator checked below must have been
        // written by the call.
        std::string info(required, '\x7f');
        uint64_t full = 0;
        EXPECT_EQ(
            vuDavuv3710_GetOpenSessionsInformation("PXI1Slot2", info.data(), info.size(), &full),
            0);
        EXPECT_EQ(full, required);
        // The required size includes the terminator: a report of n characters asks for n + 1
        // bytes.
        EXPECT_EQ(info.back(), '\0');
        info.pop_back();
        EXPECT_EQ(info.size() + 1, required);
        // With a start position of 0, rfind can match only at the beginning, which makes this a
        // prefix check.
        EXPECT_EQ(info.rfind("{\"formatVersion\":2", 0), 0u) << info;
        EXPECT_NE(info.find("PXI1Slot2"), std::string::npos) << info;

        // One byte too few fails, but the full size is still reported, so a caller can retry with
        // a larger buffer.
        std::string shortBuffer(required - 1, '\x7f');
        EXPECT_EQ(vuDavuv3710_GetOpenSessionsInformation("PXI1Slot2", shortBuffer.data(),
                                                         shortBuffer.size(), &full),
                  code32(0xBFFA0056u));
        EXPECT_EQ(full, required);
        EXPECT_EQ(vuscopecommon::closeSession(vi), 0);
    });
}

// The child is a real session on PXI1Slot2 opened for a simulated parent
// session: the two are closed together (closing the child closes the parent)
// unless the child opted out.
TEST_F(DeviceQueries, DisabledParentAutoCloseKeepsTheParentOpen) {
    inChild([] {
        for (bool optOut : {false, true}) {
            SCOPED_TRACE(optOut);
            ViSession parent = 0;
            // The parent is simulated on a name the readiness query doesn't know, which leaves the
            // real device free for the child.
            ASSERT_EQ(
                open("PXI1Slot9", "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe", &parent), 0)
                << elaboration(VI_NULL);
            // The child names its parent by handle, written in decimal into the option string, so
            // the parent must be opened first.
            const std::string childOptions = "DriverSetup=ParentSession:" + std::to_string(parent);
            ViSession child = 0;
            ASSERT_EQ(open("PXI1Slot2", childOptions.c_str(), &child), 0) << elaboration(VI_NULL);
            if (optOut) {
                // The opt-out is set on the child, not the parent, and has to come before the
                // child is closed.
                EXPECT_EQ(vuDavuv3710_DisableParentSessionAutoClose(child), 0)
                    << elaboration(child);
            }
            EXPECT_EQ(vuscopecommon::closeSession(child), 0);
            EXPECT_FALSE(deviceReserved());
            // With the opt-out, one session is left, the parent. Without it, closing the child has
            // closed both and the count is 0.
            EXPECT_EQ(IviStandIn_SessionCount(), optOut ? 1 : 0);
            if (optOut) {
                // Only the parent that was kept open still needs closing; without the opt-out its
                // handle is already gone.
                EXPECT_EQ(vuscopecommon::closeSession(parent), 0);
            }
            EXPECT_EQ(IviStandIn_SessionCount(), 0);
        }
    });
}

TEST_F(DeviceQueries, DisableParentAutoCloseOfAnUnknownSessionChangesNothing) {
    inChild([] {
        // An unknown handle is not an error here, unlike in close: a status of 0 or a warning is
        // accepted, and the device stays unreserved.
        EXPECT_GE(vuDavuv3710_DisableParentSessionAutoClose(0x7FFF1234), 0);
        EXPECT_FALSE(deviceReserved());
    });
}

}  // namespace
}  // namespace vutest
#endif
