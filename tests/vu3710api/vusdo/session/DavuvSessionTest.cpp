/*
 * Drives a DavuvSession on hardware that records its calls and returns canned answers, and checks
 * states, error codes and the calls that reach the hardware. A typical test sets an answer, calls
 * the session or an attribute by its number, then compares the outcome and the recorded calls.
 * Status conditions travel two ways: a commit throws them, while a read stores them in a
 * per-thread call status that lives from resetCallStatus to takeCallStatus. Fakes for the
 * synchronisation client, the cable-sense output and the routing session log what the session asks
 * of them. The synchronisation fake works through file-wide variables, so it must be installed
 * before the session is constructed.
 */
#include "vusdo/session/DavuvSession.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "vu3710api/atat/ErrorJson.h"
#include "vu3710api/quorinch/QuorinStandIn.h"
#include "vu3710api/vusdo/session/DavuvSessionFixture.h"
#include "vu3710api/vusdo/session/SyncTestScopes.h"
#include "rocout/session/RoCoSessionNull.h"
#include "vusdo/hardware/CableSenseInterface.h"

namespace davuv_session_test {

namespace {

using session_test::RecordingSession;

constexpr int32_t kInvalidValue = static_cast<int32_t>(0xBFFA0010u);
constexpr int32_t kNotInitiated = static_cast<int32_t>(0xBFFA402Au);

// A fake synchronisation client and the factory that hands it out.
struct FakeSyncClient : vusdo::SyncSessionClientInterface {
    // Logs before it throws, so a refused registration still leaves its line and the log shows
    // that the session did try.
    void registerSession(uint32_t id) override {
        registrations->push_back("register " + std::to_string(id));
        if (refuse) vuerr::throwError(static_cast<int32_t>(0xBFFA4001u), VUERR_CONTEXT_CODE("x"));
    }
    void unregisterSession(uint32_t id) override {
        registrations->push_back("unregister " + std::to_string(id));
    }
    // Reports that there is no reference timestamp and leaves both outputs untouched.
    bool getRefTimestamp(uint32_t, uint32_t, uint64_t&, uint64_t&) override { return false; }

    // Borrowed, not owned. It has to be set before the first call, because both logging methods
    // dereference it without a check; makeFakeClient does so.
    std::vector<std::string>* registrations = nullptr;
    bool refuse = false;
};

// The factory is handed nothing but the session, so the log and the refusal switch have to reach
// it through these variables. They outlive the client, which lets a test read the log after the
// session has closed.
std::vector<std::string> registrationLog;
bool refuseRegistration = false;

std::unique_ptr<vusdo::SyncSessionClientInterface> makeFakeClient(vusdo::DavuvSession&) {
    auto client = std::make_unique<FakeSyncClient>();
    client->registrations = &registrationLog;
    // The switch is copied when the client is made; changing it later does not affect a client
    // that already exists.
    client->refuse = refuseRegistration;
    return client;
}

// Installs the fake client factory for a scope.
struct ScopedSyncClient {
    // The member initialiser installs the fake and keeps the factory it replaces, so that the
    // destructor can put it back. The body then empties the log, which is why a second scope does
    // not see the lines of the first.
    explicit ScopedSyncClient(bool refuse) : previous(vusdo::replaceSyncSessionClientFactory(
                                                 &makeFakeClient)) {
        registrationLog.clear();
        refuseRegistration = refuse;
    }
    ~ScopedSyncClient() { vusdo::replaceSyncSessionClientFactory(previous); }
    vusdo::SyncSessionClientFactory previous;
};

// The two helpers are declared before the session because registration is attempted while it is
// constructed. Being destroyed in reverse order, the session also closes while they are still in
// place. A missing library must not make the opening fail: the session just reads as unregistered,
// in state 1.
TEST(DavuvSessionOpen, WithoutTheSynchronisationLibraryTheSessionOpensUnregistered) {
    session_test::ScopedDefaultFactory factory;
    quorin_test::AbsentLibrary absent;
    RecordingSession s;
    EXPECT_FALSE(s.session.isRegisteredForSync());
    EXPECT_STREQ(s.session.getResourceName(), "SimDev1");
    EXPECT_EQ(s.session.readPointerCache().size(), 2u);
    int32_t state = 0;
    s.session.getState(state);
    EXPECT_EQ(state, 1);
}

TEST(DavuvSessionOpen, RegistersWithTheClientAndUnregistersAtClose) {
    {
        ScopedSyncClient scoped(false);
        {
            // The inner scope ends the session before the log is compared, since the unregister
            // line is written during its destruction.
            RecordingSession s;
            EXPECT_TRUE(s.session.isRegisteredForSync());
        }
        EXPECT_EQ(registrationLog, (std::vector<std::string>{"register 7", "unregister 7"}));
    }
    {
        ScopedSyncClient scoped(true);
        {
            RecordingSession s;
            EXPECT_FALSE(s.session.isRegisteredForSync());
        }
        // A refused registration does not escape the constructor, and closing sends no unregister
        // for an id that was not accepted.
        EXPECT_EQ(registrationLog, (std::vector<std::string>{"register 7"}));
    }
}

// Walks the states by their numbers: 1 when fresh, 2 after verify, 4 after commit, 8 after
// initiate. Abort goes back to 4, not to 1, so the committed settings survive it; uncommit and
// invalidate together lead back to 1.
TEST(DavuvSession, StateWalkAndWritesRefusedWhileTheHardwareRuns) {
    RecordingSession s;
    int32_t state = 0;
    s.session.verify();
    s.session.getState(state);
    EXPECT_EQ(state, 2);
    s.session.commit();
    s.session.getState(state);
    EXPECT_EQ(state, 4);
    s.session.initiate();
    s.session.getState(state);
    EXPECT_EQ(state, 8);
    EXPECT_EQ(s.hardware->count("initiateAcquisition"), 1u);

    // With the acquisition reported as unfinished, a write in state 8 must be refused, and the
    // refusal must leave the state at 8.
    s.hardware->answers.acquisitionDone = false;
    const auto error =
        atat_test::captureError([&] { s.attribute<long>(1150001).setValue(3); });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA4009u));
    s.session.getState(state);
    EXPECT_EQ(state, 8);

    s.session.abort();
    s.session.getState(state);
    EXPECT_EQ(state, 4);
    s.session.uncommit();
    s.session.invalidate();
    s.session.getState(state);
    EXPECT_EQ(state, 1);
}

// The attribute reads 0 just when both conditions hold: an acquisition was initiated and the
// hardware is not done. The first read gives 1 although the hardware says not done, because
// nothing was initiated. Initiate is called straight from the fresh state, without a verify or
// commit before it.
TEST(DavuvSession, AcquisitionStatusReadsCompleteUnlessAcquiring) {
    RecordingSession s;
    s.hardware->answers.acquisitionDone = false;
    EXPECT_EQ(s.attribute<int>(1150504).getValue(), 1);
    s.session.initiate();
    EXPECT_EQ(s.attribute<int>(1150504).getValue(), 0);
    s.hardware->answers.acquisitionDone = true;
    EXPECT_EQ(s.attribute<int>(1150504).getValue(), 1);
}

TEST(DavuvSession, CountersReadZeroBeforeAnInitiate) {
    RecordingSession s;
    // The answers are non-zero from the start, so the zeros read below can only come from the
    // session and not from the hardware.
    s.hardware->answers.recordStatus = 5;
    s.hardware->answers.availableSamples = 300;
    s.hardware->answers.triggerStatus = true;
    EXPECT_EQ(s.attribute<long>(1150083).getValue(), 0);
    EXPECT_EQ(s.attribute<double>(1150082).getValue(), 0.0);
    EXPECT_FALSE(s.attribute<bool>(1150278).getValue());
    // The state is checked before the hardware is asked: the record status was not even requested.
    EXPECT_EQ(s.hardware->count("getRecordStatus"), 0u);

    // One record of 1000 samples on channel 0, so the 300 available samples stand for a record
    // that is partly filled.
    s.expert.parameters = session_test::fetchParameters(0b1, 0, 1, 1000);
    s.session.initiate();
    EXPECT_EQ(s.attribute<long>(1150083).getValue(), 5);
    EXPECT_EQ(s.attribute<double>(1150082).getValue(), 300.0);
    EXPECT_EQ(s.attribute<double>(1150084).getValue(), 300.0);
    EXPECT_TRUE(s.attribute<bool>(1150278).getValue());
}

TEST(DavuvSession, CommitMapsTheHardwareStatusToErrors) {
    // Flags of getDeviceStatusFlags: 0 clocking fault, 1 bit 3, 2 bit 4 or 5,
    // 3 bit 2, 4 overload, 5 bit 8.
    const struct {
        int flag;
        int32_t code;
        // True where the failed commit must also make the expert commit again.
        bool recommit;
    } cases[] = {
        {2, static_cast<int32_t>(0xBFFA90E7u), true},
        {1, static_cast<int32_t>(0xBFFA90E1u), true},
        {0, static_cast<int32_t>(0xBFFA830Bu), false},
        {5, static_cast<int32_t>(0xBFFA830Du), true},
        {3, static_cast<int32_t>(0xBFFA830Cu), false},
    };
    // Each case gets a fresh session, so no flag carries over. The first commit runs clean and its
    // expert calls are cleared, leaving the calls of the second commit alone to be compared.
    for (const auto& c : cases) {
        RecordingSession s;
        s.session.commit();
        s.expert.calls.clear();
        s.hardware->answers.statusFlags[c.flag] = true;
        const auto error = atat_test::captureError([&] { s.session.commit(); });
        EXPECT_EQ(error.code, c.code) << c.flag;
        EXPECT_EQ(error.file, "vusdo/session/DavuvSession");
        EXPECT_EQ(error.translator, "mxlator_vu3710API");
        int32_t state = 0;
        s.session.getState(state);
        EXPECT_EQ(state, 4) << c.flag;
        // The state is already 4, so a second commit by itself brings the expert no work. Flag 2
        // therefore shows invalidateCommit followed by commit, while flag 0 throws its error with
        // an empty call list. In both cases the session stays in state 4.
        const std::vector<std::string> expected =
            c.recommit ? std::vector<std::string>{"invalidateCommit", "commit"}
                       : std::vector<std::string>{};
        EXPECT_EQ(s.expert.calls, expected) << c.flag;
    }
}

// A read asks the hardware's status too: each condition alone reaches the
// call's status, as a warning where the condition has one.
TEST(DavuvSession, AReadGivesEachStatusConditionToTheCallStatus) {
    // Flags as in CommitMapsTheHardwareStatusToErrors.
    const struct {
        int flag;
        // Codes starting 0x3FFA are positive and are warnings; those starting 0xBFFA are negative
        // as int32_t and are errors. Flags 2 and 5 give a read the same error code as a commit,
        // while flag 1 changes from 0xBFFA90E1 to the warning 0x3FFA9002.
        int32_t code;
    } cases[] = {
        {2, static_cast<int32_t>(0xBFFA90E7u)}, {1, 0x3FFA9002}, {0, 0x3FFA830B},
        {5, static_cast<int32_t>(0xBFFA830Du)}, {3, 0x3FFA830C},
    };
    for (const auto& c : cases) {
        RecordingSession s;
        s.hardware->answers.statusFlags[c.flag] = true;
        s.session.resetCallStatus();
        // The read still returns its value, even for the two error codes: the condition goes to
        // the call status and is not thrown.
        EXPECT_EQ(s.attribute<int>(1150504).getValue(), 1) << c.flag;
        vuerr::Status caller;
        EXPECT_EQ(s.session.takeCallStatus(&caller), c.code) << c.flag;
        EXPECT_EQ(caller.code, c.code) << c.flag;
        caller.release();
    }
    // None: the call's status stays clean.
    RecordingSession s;
    s.session.resetCallStatus();
    s.attribute<int>(1150504).getValue();
    vuerr::Status caller;
    EXPECT_EQ(s.session.takeCallStatus(&caller), 0);
    EXPECT_EQ(caller.code, 0);
}

TEST(DavuvSession, OverloadIsNoCommitErrorButAWarningOfTheRead) {
    RecordingSession s;
    s.hardware->answers.statusFlags[4] = true;
    // Bits 0 and 2 are set, so the warning's channel list must hold the values 0 and 2.
    s.hardware->answers.channelOverloadMask = 0b101;
    // Would throw here if overload counted as a commit error.
    s.session.commit();

    s.session.resetCallStatus();
    EXPECT_EQ(s.attribute<int>(1150504).getValue(), 1);
    vuerr::Status caller;
    EXPECT_EQ(s.session.takeCallStatus(&caller), 0x3FFA9000);
    EXPECT_EQ(caller.code, 0x3FFA9000);
    rapidjson::Document json;
    json.Parse(caller.jsonText());
    ASSERT_TRUE(json.IsObject()) << caller.jsonText();
    const auto& entry = json["translator_info"]["ordered_data"][0];
    EXPECT_STREQ(entry["usage"].GetString(), "kUsageTypeChannelName");
    EXPECT_STREQ(entry["value_type"].GetString(), "uint32_t");
    ASSERT_EQ(entry["value"].Size(), 2u);
    EXPECT_EQ(entry["value"][0].GetInt(), 0);
    EXPECT_EQ(entry["value"][1].GetInt(), 2);
    caller.release();

    // The per-call status is gone after the call: a second take finds nothing.
    vuerr::Status untouched;
    EXPECT_EQ(s.session.takeCallStatus(&untouched), 0);
    EXPECT_EQ(untouched.code, 0);
}

// The thread's record stays for later calls: a warning raised outside a call
// reaches nobody, and every call starts clean, with or without a caller status.
TEST(DavuvSession, CallStatusIsQuietOutsideACallAndCleanForEachCall) {
    RecordingSession s;
    s.hardware->answers.statusFlags[4] = true;
    s.hardware->answers.channelOverloadMask = 0b1;
    s.session.commit();
    for (int call = 0; call < 3; ++call) {
        s.session.resetCallStatus();
        s.attribute<int>(1150504).getValue();
        vuerr::Status caller;
        // The second round passes no caller status. The code must still come back as the return
        // value, and the thread's record must be just as clean for the third round.
        EXPECT_EQ(s.session.takeCallStatus(call == 1 ? nullptr : &caller), 0x3FFA9000) << call;
        EXPECT_EQ(caller.code, call == 1 ? 0 : 0x3FFA9000) << call;
        if (call != 1) {
            EXPECT_NE(caller.jsonText(), nullptr) << call;
        }
        caller.release();
        // Outside a call the warning is dropped.
        s.attribute<int>(1150504).getValue();
    }
    s.session.resetCallStatus();
    vuerr::Status quiet;
    EXPECT_EQ(s.session.takeCallStatus(&quiet), 0);
    EXPECT_EQ(quiet.code, 0);
}

TEST(DavuvSession, WarningsAreKeptWhenAnErrorArrivesAndErrorsWin) {
    RecordingSession s;
    // Flags 0, 1 and 3 are set together. Flag 1 decides the code in both modes below: its warning
    // when the second argument is false, as for a read, and its error when it is true, as for a
    // commit.
    s.hardware->answers.statusFlags = {true, true, false, true, false, false};
    vuerr::Status status;
    EXPECT_EQ(s.session.checkHardwareStatus(status, false), 0x3FFA9002);
    status.release();
    vuerr::Status errors;
    EXPECT_EQ(s.session.checkHardwareStatus(errors, true), static_cast<int32_t>(0xBFFA90E1u));
    // An error already held is returned at once.
    EXPECT_EQ(s.session.checkHardwareStatus(errors, false), static_cast<int32_t>(0xBFFA90E1u));
    errors.release();
}

// The latches force one order: thread a raises its warning, thread b resets and takes its own
// status, then a takes its status. If the two shared a record, b's reset would wipe out a's
// warning and first would be 0.
TEST(DavuvSession, ThreadsKeepTheirOwnCallStatus) {
    RecordingSession s;
    s.hardware->answers.statusFlags[4] = true;
    s.hardware->answers.channelOverloadMask = 0b10;
    std::latch warned(1), otherDone(1);
    // Each starts at a value the test does not expect, so a thread that failed to store its result
    // would show. They are compared after both joins.
    int32_t first = 0, second = -1;
    std::thread a([&] {
        s.session.resetCallStatus();
        s.attribute<int>(1150504).getValue();
        warned.count_down();
        otherDone.wait();
        first = s.session.takeCallStatus(nullptr);
    });
    std::thread b([&] {
        warned.wait();
        s.session.resetCallStatus();
        second = s.session.takeCallStatus(nullptr);
        otherDone.count_down();
    });
    a.join();
    b.join();
    EXPECT_EQ(first, 0x3FFA9000);
    EXPECT_EQ(second, 0);
}

// Checks both sides of the limit: 3 reaches the hardware unchanged, while 4 is refused before the
// hardware is called, so the count stays at 1.
TEST(DavuvSession, SoftwareTriggerKindsAboveThreeAreRefused) {
    RecordingSession s;
    s.session.sendSoftwareTriggerEdge(3);
    EXPECT_EQ(s.hardware->callsTo("sendSoftwareTrigger"),
              (std::vector<std::string>{"sendSoftwareTrigger(3)"}));
    const auto error = atat_test::captureError([&] { s.session.sendSoftwareTriggerEdge(4); });
    EXPECT_EQ(error.code, kInvalidValue);
    EXPECT_TRUE(error.entries.empty());
    EXPECT_EQ(error.translator, "mxlator_vu3710API");
    EXPECT_EQ(s.hardware->count("sendSoftwareTrigger"), 1u);
}

// Recording hardware with a cable-sense output.
class CableSenseHardware : public hardware_test::RecordingHardware,
                           public vusdo::CableSenseInterface {
  public:
    void setCableSenseMode(uint32_t channel, uint16_t mode) override {
        writes.push_back({channel, mode});
    }
    // Holds channel and mode in the order written, which lets the tests compare the whole
    // sequence.
    std::vector<std::pair<uint32_t, uint16_t>> writes;
};

TEST(DavuvSession, CableSenseNeedsARunningAcquisitionAndAMode) {
    session_test::SessionWith<CableSenseHardware> s(std::make_shared<CableSenseHardware>());
    // No mode is set at this point either, yet the answer is the not-initiated code: the running
    // check comes before the mode check.
    EXPECT_EQ(atat_test::captureError([&] { s.session.setCableSenseSignalEnable(true); }).code,
              kNotInitiated);
    s.session.initiate();
    const auto noMode =
        atat_test::captureError([&] { s.session.setCableSenseSignalEnable(true); });
    EXPECT_EQ(noMode.code, kInvalidValue);
    ASSERT_EQ(noMode.entries.size(), 1u);
    EXPECT_NE(noMode.entries[0].find("kUsageTypeInvalidValue=0 (?)"), std::string::npos)
        << noMode.entries[0];
    // The refusal comes before the first channel is written, so no channel is left half switched.
    EXPECT_TRUE(s.hardware->writes.empty());

    // Switching off needs no mode and writes 0 to both channels.
    s.session.setCableSenseSignalEnable(false);
    EXPECT_EQ(s.hardware->writes, (std::vector<std::pair<uint32_t, uint16_t>>{{0, 0}, {1, 0}}));

    s.session.abort();
    // A mode on one channel is enough to enable the output. Channel 0 is still written, with its
    // own mode 0, and channel 1 gets mode 1.
    s.attribute<int>(1150138, "1").setValue(1);
    s.session.initiate();
    s.hardware->writes.clear();
    s.session.setCableSenseSignalEnable(true);
    EXPECT_EQ(s.hardware->writes, (std::vector<std::pair<uint32_t, uint16_t>>{{0, 0}, {1, 1}}));
}

TEST(DavuvSession, CableSenseOnADeviceWithoutItIsNotSupported) {
    RecordingSession s;
    // Initiated first, so that the not-initiated refusal cannot hide the code expected here. Even
    // switching off is refused on such a device.
    s.session.initiate();
    EXPECT_EQ(atat_test::captureError([&] { s.session.setCableSenseSignalEnable(false); }).code,
              static_cast<int32_t>(0xBFFA0011u));
}

TEST(DavuvSession, ForwardsAndResets) {
    RecordingSession s;
    double seconds = 0.0;
    s.hardware->answers.tdcMeasurement = 3.5e-9;
    s.session.readTdcMeasurement(&seconds);
    EXPECT_EQ(seconds, 3.5e-9);
    s.session.measureTdcAfterSettling();
    s.session.setTdcParameter();
    s.session.sendSyncPulse();
    // The caller gives no number, so the 1000 comes from the session. The single entry also shows
    // that the other two TDC calls above do not trigger a read of their own.
    EXPECT_EQ(s.hardware->callsTo("readTdcMeasurement"),
              (std::vector<std::string>{"readTdcMeasurement(1000)"}));
    EXPECT_EQ(s.hardware->count("sendSyncPulse"), 1u);
    EXPECT_TRUE(s.session.isHardwareConfigured());

    // Moves the value away from its default of 1, so the reset has something to undo.
    s.attribute<long>(1150001).setValue(4);
    int32_t identifier = 1150001;
    s.session.resetAttribute(identifier, "");
    EXPECT_EQ(s.attribute<long>(1150001).getDesiredValue(), 1);
    identifier = 42;
    EXPECT_EQ(atat_test::captureError([&] { s.session.resetAttribute(identifier, ""); }).code,
              static_cast<int32_t>(0xBFFA000Cu));
}

}  // namespace

namespace {

TEST(DavuvSession, StartTimestampIsThePairTakenAtTheLastInitiate) {
    RecordingSession s;
    int32_t words[4] = {};
    double deviceTime = -1.0;
    // The same call is used before and after the initiate: first it must throw, then it must fill
    // the words.
    const auto read = [&] {
        s.session.getStartTimestampInformation(&words[0], &words[1], &words[2], &words[3],
                                               &deviceTime);
    };
    const auto error = atat_test::captureError(read);
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA9178u));
    EXPECT_EQ(error.entries, (std::vector<std::string>{
                                 "comment System and device time have not been coordinated"}));

    s.hardware->answers.datapathStatus = 3000;
    s.session.initiate();
    const vusdo::TimeCoordinator::TimePair pair = s.session.timeCoordinator().read();
    read();
    // The words are the low and high halves of the fraction, then those of the seconds. They are
    // compared as unsigned because a half with its top bit set is negative in an int32_t: a
    // fraction of 0x8000000000000000 gives 0 and 0x80000000.
    EXPECT_EQ(static_cast<uint32_t>(words[0]), static_cast<uint32_t>(pair.systemTime.fraction));
    EXPECT_EQ(static_cast<uint32_t>(words[1]),
              static_cast<uint32_t>(pair.systemTime.fraction >> 32));
    EXPECT_EQ(static_cast<uint32_t>(words[2]), static_cast<uint32_t>(pair.systemTime.seconds));
    EXPECT_EQ(static_cast<uint32_t>(words[3]),
              static_cast<uint32_t>(static_cast<uint64_t>(pair.systemTime.seconds) >> 32));
    // Rules out a pair of zeros, which would match the zero-initialised words without anything
    // having been taken.
    EXPECT_GT(pair.systemTime.seconds, 0);
    EXPECT_EQ(deviceTime, pair.deviceTime);

    // The pair stays until the next initiate.
    int32_t again[4] = {};
    double againTime = -1.0;
    s.session.getStartTimestampInformation(&again[0], &again[1], &again[2], &again[3], &againTime);
    EXPECT_EQ(std::vector<int32_t>(again, again + 4), std::vector<int32_t>(words, words + 4));
    EXPECT_EQ(againTime, deviceTime);
}

}  // namespace

namespace {

// A route-control session that lists three routes of its device and refuses
// to release the second.
class ListingRoutes : public rocout::RoCoSessionNull {
  public:
    // The number of texts sets how many routes are listed. The address of a member serves as the
    // handle, so the other methods can tell whether they got the same list back.
    Handle openRouteList(const std::string& device, std::vector<std::string>& texts) override {
        calls.push_back("open " + device);
        texts = {"a", "b", "c"};
        return &list;
    }
    void closeRouteList(Handle handle) override {
        // A wrong handle changes the logged text, which makes the comparison of the whole call
        // list fail.
        calls.push_back(std::string("close") + (handle == &list ? "" : " wrong list"));
    }
    std::string getRouteListStringProperty(Handle handle, size_t position,
                                           const std::string& name) override {
        EXPECT_EQ(handle, &list);
        EXPECT_EQ(name, "name");
        // Positions 0, 1 and 2 give RouteA, RouteB and RouteC.
        return std::string("Route") + static_cast<char>('A' + position);
    }
    void releaseRoute(const std::string& path, const std::string& owner) override {
        // Logged before the throw, so the failing route appears in the list too.
        calls.push_back("release " + path + " " + owner);
        if (path == "/Dev1/RouteB") {
            vuerr::throwError(static_cast<int32_t>(0xBFFA4001u), VUERR_CONTEXT_CODE("x"));
        }
    }

    int list = 0;
    std::vector<std::string> calls;
};

TEST(DavuvSession, ReleaseAllRoutesGoesOnPastAFailingRouteAndTellsTheHardware) {
    auto routes = std::make_shared<ListingRoutes>();
    auto hardware = std::make_shared<hardware_test::RecordingHardware>();
    // Built directly because the fixture passes no routing session. No expert is set either;
    // releasing routes gets by without one.
    vusdo::DavuvSession session(hardware, routes, session_test::distinctDeviceDefaults(), "SimDev1",
                                "Dev1", 7);
    session.releaseAllRoutes();
    // RouteC after the failing RouteB shows that the loop goes on, and the closing entry that the
    // list is closed despite the failure. The paths are built from Dev1 and the name property, not
    // from the resource name SimDev1 or the listed texts.
    EXPECT_EQ(routes->calls,
              (std::vector<std::string>{"open Dev1", "release /Dev1/RouteA default",
                                        "release /Dev1/RouteB default",
                                        "release /Dev1/RouteC default", "close"}));
    EXPECT_EQ(hardware->callsTo("routesReleased"),
              (std::vector<std::string>{"routesReleased(true)"}));
}

// The fixture's routing session is null, which must skip the listing but not the message to the
// hardware.
TEST(DavuvSession, ReleaseAllRoutesWithoutARoutingSessionOnlyTellsTheHardware) {
    RecordingSession s;
    s.session.releaseAllRoutes();
    EXPECT_EQ(s.hardware->count("routesReleased"), 1u);
}

}  // namespace

}  // namespace davuv_session_test
