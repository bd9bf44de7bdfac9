#include "quorinch/QUORINClientImpl.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quorinch/vuQUORINFunction.h"
#include "support/PlatformTesting.h"
#include "support/status/Exception.h"
#include "testing/RaisedStatus.h"
#include "vu3710api/quorinch/QuorinStandIn.h"

namespace {

using namespace quorinch;
using quorin_test::QuorinStandIn;
using vutest::OwnedStatus;

// Tells captureRaisedStatus to collect no entries from the error's JSON, as these tests look at
// code, file, line and component only.
std::string noEntries(const rapidjson::Value&) {
    return {};
}

// Takes any callable, so it serves both the lambdas written in place and the std::function list of
// the last test.
template <typename Call>
vutest::RaisedStatus raised(Call&& call) {
    return vutest::captureRaisedStatus(std::forward<Call>(call), noEntries);
}

// The JSON member path.to.name of a raised status's context, or "<none>".
std::string jsonAt(const std::string& json, const char* object, const char* name) {
    rapidjson::Document document;
    document.Parse(json.c_str());
    if (document.HasParseError() || !document.IsObject() || !document.HasMember(object)) {
        return "<none>";
    }
    return vutest::stringAt(document[object], name);
}

// Both bodies are empty because the test that uses them compares only their addresses.
void lockPairLock(uintptr_t, bool*, vuStatus*) {}
void lockPairUnlock(uintptr_t, vuStatus*) {}

// A client with no Lockstep objects.
std::unique_ptr<QUORINClientImpl> bareClient(uint64_t session = 7,
                                             const ClientLockPair* pair = nullptr) {
    // The seven nulls are the objects the client would call back into, the last of them the
    // timestamp adjuster. The remaining constructor parameters keep their defaults, unlike in the
    // tests that pass false at the end to get a client without a wrapper.
    return std::make_unique<QUORINClientImpl>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, pair, session);
}

// A context text of a thrown status.
std::string contextOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const vuerr::ExceptionBase& error) {
        return error.status().jsonText() ? error.status().jsonText() : "";
    }
    return "<not thrown>";
}

TEST(QUORINClientImplTest, WithoutTheLibraryTheClientBuildsAndRegistrationFails) {
    vutest::TempDirectory dir;
    // A path inside a fresh temporary directory where nothing has been created, so loading it has
    // to fail.
    const std::string absent = dir.file("libvuquorin.so");
    quorin_wrapper::QUORINClientFunctionsInitializerImpl::setLibraryForTesting(absent.c_str());
    // Puts the default library back however the test ends. It is declared after the path string,
    // so the setting is reset before the characters passed to it go away.
    struct Restore {
        ~Restore() {
            quorin_wrapper::QUORINClientFunctionsInitializerImpl::setLibraryForTesting(nullptr);
        }
    } restore;

    // Building the client must succeed without the library. The load error appears only in the
    // calls that need it.
    auto client = bareClient();
    const std::string context = contextOf([&] { client->registerSession(7); });
    EXPECT_EQ(jsonAt(context, "vudynlib_debug", "path"), absent);
    // A second attempt fails with the same code, so one failed binding does not change how later
    // calls report.
    EXPECT_EQ(raised([&] { client->registerSession(7); }).code, -52005);
    EXPECT_EQ(raised([&] {
                  uint64_t n = 0;
                  uint64_t d = 1;
                  client->getRefTimestamp(1, 0, &n, &d);
              }).code,
              -52005);
    EXPECT_FALSE(client->isRegistered());
    EXPECT_EQ(client->getKey(), 0u);
    client->unregisterSession();  // silent
    client.reset();               // calls nothing, closes nothing
}

TEST(QUORINClientImplTest, ALibraryLackingOneFunctionIsUnusable) {
    QuorinStandIn standIn;
    QUORIN_REQUIRE_STAND_IN(standIn);
    quorin_wrapper::QUORINClientFunctionsInitializerImpl::setLibraryForTesting(
        quorin_test::kIncompleteStandInLibrary);
    auto client = bareClient();
    const std::string context = contextOf([&] { client->registerSession(7); });
    // The error names the missing function, which tells this case from a library that could not be
    // loaded and reports its path.
    EXPECT_EQ(jsonAt(context, "vudynlib_debug", "vudynlib_symbol"),
              "vuquorin_registerRemoteSession");
    EXPECT_EQ(standIn.registrationCount(), 0u);
}

// Clients bind the library once and leave it loaded: after the last client
// and the test's own close it is still there (no close unmaps an object
// while another thread may fork).
TEST(QUORINClientImplTest, TheBoundLibraryStaysLoadedAfterTheLastClient) {
    {
        QuorinStandIn standIn;
        QUORIN_REQUIRE_STAND_IN(standIn);
        // Each client dies at the end of its round and unregisters, so the count after the loop is
        // 0 although both sessions were registered.
        for (uint64_t session : {7u, 8u}) {
            auto client = bareClient(session);
            client->registerSession(static_cast<uint32_t>(session));
            EXPECT_TRUE(client->isRegistered());
        }
        EXPECT_EQ(standIn.registrationCount(), 0u);
    }
    EXPECT_TRUE(QuorinStandIn::isLoaded());
}

TEST(QUORINClientImplTest, RegistrationPassesTheSessionAndBothRecords) {
    QuorinStandIn standIn;
    QUORIN_REQUIRE_STAND_IN(standIn);
    const ClientLockPair pair{&lockPairLock, &lockPairUnlock};
    auto client = bareClient(42, &pair);
    client->registerSession(42);
    EXPECT_TRUE(client->isRegistered());
    EXPECT_EQ(client->getKey(), 42u);

    uint32_t versionA = 0;
    uint32_t versionB = 0;
    const void* functions = nullptr;
    const void* extraFunctions = nullptr;
    // Starts at 99, so the 0 expected below shows that the value was really filled in.
    uint64_t word = 99;
    ASSERT_TRUE(standIn.registration(42, &versionA, &versionB, &functions, &extraFunctions, &word));
    EXPECT_EQ(versionA, 0x1000000u);
    EXPECT_EQ(versionB, 0x1000000u);
    // The library holds the addresses of the client's own records and not copies, so a registered
    // client must not move, and its records must live until it is unregistered.
    EXPECT_EQ(functions, &client->sessionFunctions());
    EXPECT_EQ(extraFunctions, &client->sessionExtraFunctions());
    EXPECT_EQ(word, 0u);

    // The client keeps its own copy of the lock pair.
    const auto* copied =
        static_cast<const ClientLockPair*>(client->sessionFunctions().clientLock.functions);
    // Thanks to the copy, the caller's pair need not outlive the constructor.
    EXPECT_NE(copied, &pair);
    EXPECT_EQ(copied->lock, &lockPairLock);
    EXPECT_EQ(copied->unlock, &lockPairUnlock);
    // The lock context is the session number in pointer form and not the address of an object.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(client->sessionFunctions().clientLock.context), 42u);

    // Destroying a registered client unregisters it, with the key it was registered under.
    client.reset();
    EXPECT_EQ(standIn.unregistered(), (std::vector<uint32_t>{42}));
    EXPECT_EQ(standIn.registrationCount(), 0u);
}

// A timestamp adjuster that is never called here.
struct IdleAdjuster : LockstepTimestampAdjuster {
    bool getTimestampAdjustment(uint32_t, uint64_t*, uint64_t*, vuerr::Status*) override {
        return false;
    }
};

TEST(QUORINClientImplTest, AbsentObjectsLeaveTheirEntriesEmpty) {
    IdleAdjuster adjuster;
    // The final false builds the client without its library wrapper. The records are filled by the
    // constructor, so they can be inspected with no library at all.
    QUORINClientImpl client(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &adjuster,
                            nullptr, 0x1234, nullptr, false);
    const LockstepSessionFunctions& first = client.sessionFunctions();
    for (const CallbackEntry* entry :
         {&first.attributeController, &first.controller, &first.driverClient, &first.adjustment}) {
        EXPECT_EQ(entry->functions, nullptr);
        EXPECT_EQ(entry->context, nullptr);
    }
    const auto* pair = static_cast<const ClientLockPair*>(first.clientLock.functions);
    // Unlike the other entries, this one is set even when no pair was given: it points to the
    // client's own copy, whose two functions are then null, and its context still carries the
    // session number.
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->lock, nullptr);
    EXPECT_EQ(pair->unlock, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first.clientLock.context), 0x1234u);

    const LockstepSessionExtraFunctions& second = client.sessionExtraFunctions();
    EXPECT_EQ(second.sessionHook.functions, nullptr);
    EXPECT_EQ(second.groupHook.context, nullptr);
    EXPECT_EQ(second.timestampAdjuster.functions, &kTimestampAdjusterFunctions);
    // The adjuster is converted to its interface before it becomes a void pointer. The address has
    // to be that of the interface part, because the callback gets only the void pointer and must
    // cast it back to the same type.
    EXPECT_EQ(second.timestampAdjuster.context,
              static_cast<void*>(static_cast<LockstepTimestampAdjuster*>(&adjuster)));
}

TEST(QUORINClientImplTest, ARefusedRegistrationIsNeverUnregistered) {
    QuorinStandIn standIn;
    QUORIN_REQUIRE_STAND_IN(standIn);
    auto client = bareClient(5);
    // Applies to the next registration only, so it has to be set before the call it should hit.
    standIn.refuseNextRegistration(-4711);
    EXPECT_EQ(raised([&] { client->registerSession(5); }).code, -4711);
    EXPECT_FALSE(client->isRegistered());
    EXPECT_EQ(client->getKey(), 0u);
    client.reset();
    EXPECT_TRUE(standIn.unregistered().empty());
    // The empty list alone could hide a call that was made and refused. The call count shows that
    // the function was not called at all.
    EXPECT_EQ(standIn.callCount("vuquorin_unregisterSession"), 0u);
}

TEST(QUORINClientImplTest, SessionNumberZeroIsUnregisteredToo) {
    QuorinStandIn standIn;
    QUORIN_REQUIRE_STAND_IN(standIn);
    // Zero is also what getKey() returns for an unregistered client, so the key cannot tell
    // whether a registration exists. The client has to track that separately, or session 0 would
    // stay registered.
    auto client = bareClient(0);
    client->registerSession(0);
    EXPECT_TRUE(client->isRegistered());
    EXPECT_EQ(standIn.registrationCount(), 1u);
    client->unregisterSession();
    EXPECT_FALSE(client->isRegistered());
    client->unregisterSession();  // nothing left to unregister
    client.reset();
    // One entry, although unregistration was asked for twice and the client was destroyed after
    // that.
    EXPECT_EQ(standIn.unregistered(), (std::vector<uint32_t>{0}));
    EXPECT_EQ(standIn.registrationCount(), 0u);
}

TEST(QUORINClientImplTest, UnregistrationErrorsAreDropped) {
    QuorinStandIn standIn;
    QUORIN_REQUIRE_STAND_IN(standIn);
    auto client = bareClient(3);
    client->registerSession(3);
    // The library records the request and reports -99. The client drops the code and forgets its
    // key all the same, so it does not try again later.
    standIn.failNextUnregistration(-99);
    EXPECT_NO_THROW(client->unregisterSession());
    EXPECT_EQ(client->getKey(), 0u);
    EXPECT_EQ(standIn.unregistered(), (std::vector<uint32_t>{3}));
}

TEST(QUORINClientImplTest, TheLibraryMayHandOutTheKey) {
    QuorinStandIn standIn;
    QUORIN_REQUIRE_STAND_IN(standIn);
    auto client = bareClient(3);
    // Here the library chooses the key, so the test assumes nothing about it except that it is not
    // 0.
    client->registerSessionGetKey();
    const uint32_t key = client->getKey();
    EXPECT_NE(key, 0u);
    // Null outputs are allowed here, as only the existence of the registration matters.
    EXPECT_TRUE(standIn.registration(key, nullptr, nullptr, nullptr, nullptr, nullptr));
    client.reset();
    EXPECT_EQ(standIn.unregistered(), (std::vector<uint32_t>{key}));

    auto refused = bareClient(4);
    standIn.refuseNextRegistration(-5);
    EXPECT_EQ(raised([&] { refused->registerSessionGetKey(); }).code, -5);
    EXPECT_EQ(refused->getKey(), 0u);
    EXPECT_FALSE(refused->isRegistered());
}

TEST(QUORINClientImplTest, ReferenceTimestampsOfAnotherSession) {
    QuorinStandIn standIn;
    QUORIN_REQUIRE_STAND_IN(standIn);
    auto client = bareClient(1);
    // Session 2, record 10, time 333/1000. The client asking is session 1 and is not registered
    // itself.
    standIn.setRefTimestamp(2, 10, 333, 1000);
    uint64_t numerator = 0;
    uint64_t denominator = 1;
    // Only the low byte of the result is tested for the yes or no answer, so the other bits are
    // masked off here and below.
    EXPECT_NE(client->getRefTimestamp(2, 10, &numerator, &denominator) & 0xFF, 0u);
    EXPECT_EQ(numerator, 333u);
    EXPECT_EQ(denominator, 1000u);

    numerator = 0;
    denominator = 1;
    // No time is known for record 11. That is a plain no and not an error: nothing is thrown, and
    // the outputs keep the 0 and 1 set just before.
    EXPECT_EQ(client->getRefTimestamp(2, 11, &numerator, &denominator) & 0xFF, 0u);
    EXPECT_EQ(numerator, 0u);
    EXPECT_EQ(denominator, 1u);
    EXPECT_EQ(raised([&] { client->getRefTimestamp(2, 10, nullptr, nullptr); }).code,
              VUQUORIN_STANDIN_INVALID_ARGUMENT);
}

// A master's trigger times: record 12 known, others not yet; failing gives an error.
class ScriptedTimestamps : public LockstepTimestampAdjuster {
  public:
    bool getTimestampAdjustment(uint32_t record, uint64_t* numerator, uint64_t* denominator,
                                vuerr::Status* status) override {
        if (failing) {
            // The error travels in the status while the return value is true, so whoever relays
            // the answer has to check the status first.
            status->setCode(static_cast<int32_t>(0xBFFA81C0u));
            return true;
        }
        if (record != 12) return false;
        *numerator = 250;
        *denominator = 3;
        return true;
    }
    bool failing = false;
};

TEST(QUORINClientImplTest, TheLibraryRelaysTheMastersOwnAnswer) {
    QuorinStandIn standIn;
    QUORIN_REQUIRE_STAND_IN(standIn);
    ScriptedTimestamps timestamps;
    QUORINClientImpl master(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &timestamps,
                            nullptr, 2);
    // Only the master registers. The request goes from the slave to the library, which finds
    // session 2 and calls its timestamp entry, and so reaches ScriptedTimestamps: record 12 comes
    // back as 250/3.
    master.registerSession(2);
    auto slave = bareClient(1);
    uint64_t numerator = 0;
    uint64_t denominator = 1;
    EXPECT_EQ(slave->getRefTimestamp(2, 12, &numerator, &denominator) & 0xFF, 1u);
    EXPECT_EQ(numerator, 250u);
    EXPECT_EQ(denominator, 3u);
    EXPECT_EQ(slave->getRefTimestamp(2, 13, &numerator, &denominator) & 0xFF, 0u);
    timestamps.failing = true;
    // The code set by the master's adjuster passes through the library and is thrown in the
    // slave's call.
    EXPECT_EQ(raised([&] { slave->getRefTimestamp(2, 12, &numerator, &denominator); }).code,
              static_cast<int32_t>(0xBFFA81C0u));
}

TEST(QUORINClientImplTest, TwoSessionsHoldTwoRegistrations) {
    QuorinStandIn standIn;
    QUORIN_REQUIRE_STAND_IN(standIn);
    IdleAdjuster adjuster;
    auto first = std::make_unique<QUORINClientImpl>(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                    nullptr, &adjuster, nullptr, 1);
    auto second = std::make_unique<QUORINClientImpl>(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                     nullptr, &adjuster, nullptr, 2);
    first->registerSession(1);
    second->registerSession(2);
    EXPECT_EQ(standIn.registrationCount(), 2u);

    // Removes one of two live clients. The library binding is shared, so this must leave the
    // second client's registration and calls intact.
    first.reset();
    EXPECT_EQ(standIn.unregistered(), (std::vector<uint32_t>{1}));
    // The other session's binding and callbacks still work.
    OwnedStatus status;
    uint64_t numerator = 0;
    uint64_t denominator = 0;
    bool available = true;
    EXPECT_TRUE(
        standIn.getTimestampAdjustment(2, 0, &numerator, &denominator, &available, &status));
    // The call reached session 2, whose IdleAdjuster returned false. That means no time yet and is
    // kept apart from the call's own success.
    EXPECT_FALSE(available);
    // Session 1 has been unregistered, so there is no callback left to ask.
    EXPECT_FALSE(
        standIn.getTimestampAdjustment(1, 0, &numerator, &denominator, &available, &status));
    // Scripts a time for the session that is gone, so that the second client's own path into the
    // library can be tested without the first.
    standIn.setRefTimestamp(1, 0, 1, 2);
    EXPECT_NE(second->getRefTimestamp(1, 0, &numerator, &denominator) & 0xFF, 0u);
}

TEST(QUORINClientImplTest, WithoutAWrapperEveryCallFails) {
    QUORINClientImpl client(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            1, nullptr, false);
    uint64_t numerator = 0;
    uint64_t denominator = 0;
    // Unregistration raises here too, whereas a client with a wrapper but no loadable library
    // stays silent in that call.
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { client.registerSession(1); }, [&] { client.unregisterSession(); },
             [&] { client.registerSessionGetKey(); },
             [&] { client.getRefTimestamp(1, 0, &numerator, &denominator); }}) {
        const auto error = raised(call);
        EXPECT_EQ(error.code, -250156);
        EXPECT_EQ(error.file, "quorinch/QUORINClientImpl");
        // The same line is expected for all four calls, so they have to raise from one shared
        // check.
        EXPECT_EQ(error.line, 316);
        EXPECT_EQ(error.component, "vu3710api");
    }
    // Reading the key does not need the wrapper: it gives 0 and throws nothing.
    EXPECT_EQ(client.getKey(), 0u);
}

}  // namespace
