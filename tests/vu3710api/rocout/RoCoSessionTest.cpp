// The route-control session over the stand-in library (loading, the function
// table, lazy library sessions, errors, device resets, terminal queries) and
// the null session of simulated devices.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "rocout/session/RoCoSession.h"
#include "rocout/session/RoCoSessionNull.h"
#include "support/vudynlib/vudynlib.h"
#include "testing/LibraryLackingEntries.h"
#include "testing/LoaderCounts.h"
#include "testing/RaisedStatus.h"
#include "vu3710api/rocout/RoCoStandIn.h"

namespace ro_co_session_test {

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using vurocoapi::dynlib::Function;
using vurocoapi::dynlib::RoCoLib;

// The code these tests expect when the library or one of its functions is missing, and from the
// null session's failing reads.
constexpr int32_t kInvalidParameter = -52005;

// Satisfies the parser's hook for reading a report entry; nothing in this test file compares that
// text.
std::string entryText(const rapidjson::Value&) {
    return {};
}

// Runs the call and captures the status it throws, so that a test can check code, JSON and
// component without its own try block.
template <typename Call>
vutest::RaisedStatus raised(Call&& call) {
    return vutest::captureRaisedStatus(std::forward<Call>(call), entryText);
}

class RoCoSessionWithStandIn : public rocout_test::WithStandIn {};

// Points the sessions built in the test at another library.
class LibraryOverride {
  public:
    // The setting is static and not tied to one session, so the override must be declared before
    // the session it should affect.
    explicit LibraryOverride(const char* path) { rocout::RoCoSession::setLibraryForTesting(path); }
    // Clears the override when the test's scope ends, including after a failed ASSERT, so later
    // tests do not inherit this path.
    ~LibraryOverride() { rocout::RoCoSession::setLibraryForTesting(nullptr); }
};

TEST(RoCoSession, LoadsTheLibraryByItsSoname) {
    EXPECT_STREQ(rocout::RoCoSession::libraryName(), "libvurocoapi.so.1");
    // RTLD_NOW resolves undefined symbols while loading instead of at a first call, and
    // RTLD_GLOBAL offers the library's symbols to libraries loaded afterwards.
    EXPECT_EQ(rocout::RoCoSession::kLoadFlags, RTLD_NOW | RTLD_GLOBAL);
    EXPECT_STREQ(RoCoLib::symbolName(Function::createSession), "vurocoapi_createSession");
    EXPECT_STREQ(RoCoLib::symbolName(Function::completeDeviceReset),
                 "vurocoapi_completeDeviceReset");
    EXPECT_EQ(vurocoapi::dynlib::kFunctionCount, 57);
}

TEST_F(RoCoSessionWithStandIn,
       WithoutTheLibraryTheSessionIsBuiltAndEveryOperationThrowsTheLoadStatus) {
    LibraryOverride missing("/nonexistent/libvurocoapi.so.1");
    // Construction does not throw when loading fails. The error is kept in loadStatus() and thrown
    // by each operation instead.
    rocout::RoCoSession session;
    EXPECT_EQ(session.loadStatus().code, kInvalidParameter);
    ASSERT_NE(session.loadStatus().jsonText(), nullptr);
    EXPECT_THAT(session.loadStatus().jsonText(), HasSubstr("vudynlib_debug"));

    const auto error = raised([&] { session.calculateRoute("/Dev1/PFI0", "/Dev1/PFI1", nullptr); });
    EXPECT_EQ(error.code, kInvalidParameter);
    ASSERT_TRUE(error.hasJson);
    // The loader's context travels with the error, and stays for the next one.
    const auto again = raised([&] { session.resetTerminal("/Dev1/PFI0", "default"); });
    EXPECT_EQ(again.code, kInvalidParameter);
    EXPECT_EQ(session.loadStatus().code, kInvalidParameter);

    // The operations that need no library session throw the same instead of
    // calling a missing function.
    rocout::RoCoSession::Handle iterator = nullptr;
    // Null handles are harmless here, since the load status is expected to be thrown before a
    // library function could receive them.
    const std::vector<std::function<void()>> others = {
        [&] { session.newRouteAttributes(); },
        [&] { session.destroyRouteAttributes(nullptr); },
        [&] { session.setCalculationTargetState(nullptr, 2); },
        [&] { session.beginTerminals(nullptr); },
        [&] { session.nextTerminal(&iterator); },
        [&] { session.isEndOfTerminals(nullptr, nullptr); },
        [&] { session.destroyTerminalContainer(nullptr); },
        [&] { session.getTerminalStringAttribute(nullptr, nullptr, "TerminalName"); },
        [&] { session.getTerminalBoolAttribute(nullptr, nullptr, "IsRoutable"); },
        [&] { session.initiateDeviceReset("Dev1"); },
        [&] { session.completeDeviceReset("Dev1"); },
        [&] { session.getTerminalNamesAndAttributesForDevice("Dev1", {}); },
        [&] { session.validateTerminalURI("/Dev1/PFI0"); },
        [&] { session.areTerminalURIsEqual("/Dev1/PFI0", "/Dev1/PFI0"); },
    };
    for (size_t i = 0; i < others.size(); ++i) {
        // The index in the message identifies the failing lambda, as the list carries no names.
        EXPECT_EQ(raised(others[i]).code, kInvalidParameter) << "operation " << i;
    }
    // No call reached the (loaded, but not chosen) stand-in.
    EXPECT_TRUE(standIn.log().empty());
}

TEST(RoCoSession, ALibraryWithoutTheFunctionsIsReportedWithTheFirstMissingName) {
    // The mathematics library exists and loads but has none of the wanted functions, which
    // separates a binding failure from a load failure.
    LibraryOverride other("libm.so.6");
    rocout::RoCoSession session;
    ASSERT_EQ(session.loadStatus().code, kInvalidParameter);
    ASSERT_NE(session.loadStatus().jsonText(), nullptr);
    const std::string context = session.loadStatus().jsonText();
    EXPECT_THAT(context, HasSubstr("\"vurocoapi_createSession\""));
    // The user's text names the library's file, the entry and the loader's
    // reason.
    const std::string file = vudynlib_loadedCopy("libm.so.6");
    // The file is compared with the path the loader really mapped, since the short name alone does
    // not tell which copy was found.
    EXPECT_THAT(context, HasSubstr(R"("usage":"kUsageTypeLibraryName","value":")" + file + "\""));
    EXPECT_THAT(context,
                HasSubstr(R"("usage":"kUsageTypeSymbolName","value":"vurocoapi_createSession")"));
    EXPECT_THAT(context, HasSubstr(R"("usage":"kUsageTypeLoaderMessage","value":"undefined symbol: vurocoapi_createSession")"));
    // An operation after a binding failure throws the same code as one after a failed load.
    EXPECT_EQ(raised([&] { session.destroyRoute(1); }).code, kInvalidParameter);
    // The destructor skips the clean-up without destroySession.
}

// A library that loads but lacks the functions (a copy of the C library's
// mathematics, which nothing else holds) is mapped by the first session and
// kept: every later session fails on its table again, and none maps or
// unmaps it (a child forked while the loader unmapped it would die at its
// own first load). In a process of its own: the copy stays loaded.
TEST(RoCoSession, ALibraryThatFailsToBindStaysLoadedAndFailsEverySession) {
    // The flag is global to the process; it is saved here and put back at the end so that other
    // death tests keep their style.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // In this style the child runs the test binary anew rather than continuing from a bare fork,
    // so its loader counts do not begin with libraries opened by earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's exit code tells what went wrong: 2 for failed preparation, 3 for a wrong load
    // status, 1 for wrong loader counts. Passing needs one library added, none removed over three
    // sessions, and a handle from RTLD_NOLOAD, which succeeds only for a library that is still
    // loaded.
    EXPECT_EXIT(
        {
            char directory[] = "/tmp/vu-roco-kept-XXXXXX";
            if (mkdtemp(directory) == nullptr) std::exit(2);
            const std::string copy =
                vutest::copyOfLibraryLackingEntries(directory, "libvurocoapi-lacking.so.1");
            if (copy.empty()) std::exit(2);
            LibraryOverride lacking(copy.c_str());
            const vutest::LoaderCounts before = vutest::loaderCounts();
            for (int round = 0; round < 3; ++round) {
                // Built and destroyed within each round, so the library has to stay mapped without
                // any live session holding it.
                rocout::RoCoSession session;
                const char* context = session.loadStatus().jsonText();
                if (session.loadStatus().code != kInvalidParameter || context == nullptr ||
                    std::string(context).find("vurocoapi_createSession") == std::string::npos) {
                    std::fprintf(stderr, "round %d: %d\n", round, session.loadStatus().code);
                    std::exit(3);
                }
            }
            const vutest::LoaderCounts after = vutest::loaderCounts();
            void* kept = dlopen(copy.c_str(), RTLD_NOW | RTLD_NOLOAD);
            std::error_code error;
            std::filesystem::remove_all(directory, error);
            std::fprintf(stderr, "mapped %llu, unmapped %llu, kept %d\n",
                         after.added - before.added, after.removed - before.removed,
                         kept != nullptr);
            std::exit(kept != nullptr && after.added - before.added == 1 &&
                              after.removed == before.removed
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(RoCoSessionWithStandIn, ResolvesAll57FunctionsAndCreatesTheRouteSessionOnFirstUse) {
    rocout::RoCoSession session;
    EXPECT_EQ(session.loadStatus().code, 0);
    // Loading and binding alone do not call the library: createSession comes with the first
    // operation that needs it.
    EXPECT_TRUE(standIn.log().empty());

    EXPECT_EQ(session.calculateRoute("/Dev1/PFI0", "/Dev1/PFI1", nullptr), 1);
    session.reserveRoute(1);
    session.programRoute(1);
    // The state goes from 1 when calculated to 2 when reserved and 3 when programmed.
    // Unprogramming and unreserving take it back to 1.
    EXPECT_EQ(standIn.routeState(1), 3);
    session.unprogramRoute(1);
    session.unreserveRoute(1);
    EXPECT_EQ(standIn.routeState(1), 1);
    session.destroyRoute(1);
    session.resetTerminal("/Dev1/PFI1", "default");
    // Ids come from one sequence, so this reset route gets 2 although route 1 has been destroyed.
    EXPECT_EQ(session.calculateResetTerminal("/Dev1/PFI0", "/Dev1/PFI1"), 2u);
    session.destroyImmediateRoute("/Dev1/PFI0", "/Dev1/PFI1");
    EXPECT_EQ(session.validateTerminalURI("/Dev1/PXI_Trig3"), 1u);
    EXPECT_EQ(session.validateTerminalURI("/Dev1/Nowhere"), 0u);
    // The comparison ignores case, so /Dev1/PFI0 and /dev1/pfi0 count as the same terminal.
    EXPECT_EQ(session.areTerminalURIsEqual("/Dev1/PFI0", "/dev1/pfi0"), 1u);
    EXPECT_THAT(
        standIn.log(),
        ElementsAre("createSession() = s1", "calculateRoute(s1, /Dev1/PFI0, /Dev1/PFI1, null) = 1",
                    "reserveRoute(s1, 1)", "programRoute(s1, 1)", "unprogramRoute(s1, 1)",
                    "unreserveRoute(s1, 1)", "destroyRoute(s1, 1)",
                    "resetTerminal(s1, /Dev1/PFI1, default)",
                    "calculateResetTerminal(s1, /Dev1/PFI0, /Dev1/PFI1) = 2",
                    "destroyImmediateRoute(s1, /Dev1/PFI0, /Dev1/PFI1)",
                    "validateTerminalURI(s1, /Dev1/PXI_Trig3) = 1",
                    "validateTerminalURI(s1, /Dev1/Nowhere) = 0",
                    "areTerminalURIsEqual(s1, /Dev1/PFI0, /dev1/pfi0) = 1"));
}

TEST_F(RoCoSessionWithStandIn, LibraryErrorsAreThrownWithTheLibrarysCodeAndContext) {
    rocout::RoCoSession session;
    const auto unknown =
        raised([&] { session.calculateRoute("/Dev1/PFI0", "/Dev1/VAL_PFI_1", nullptr); });
    EXPECT_EQ(unknown.code, VUROCOAPI_STANDIN_UNKNOWN_TERMINAL);

    // Arms a failure for the coming programRoute call; calculating and reserving still succeed and
    // bring the route to state 2.
    standIn.failCall("programRoute", -89500);
    const int32_t id = session.calculateRoute("/Dev1/PFI0", "/Dev1/PFI1", nullptr);
    session.reserveRoute(static_cast<uint32_t>(id));
    const auto failed = raised([&] { session.programRoute(static_cast<uint32_t>(id)); });
    EXPECT_EQ(failed.code, -89500);
    // The failed programming leaves the route reserved, so a caller can still unreserve or retry
    // it.
    EXPECT_EQ(standIn.routeState(id), 2);
}

TEST_F(RoCoSessionWithStandIn, AFailingSessionCreationIsThrownAndRetriedByTheNextOperation) {
    rocout::RoCoSession session;
    standIn.failCall("createSession", -89600);
    // The operation throws the creation error and resetTerminal itself is not reached, as the log
    // below shows.
    EXPECT_EQ(raised([&] { session.resetTerminal("/Dev1/PFI0", "default"); }).code, -89600);
    // A failed creation is not remembered: this call creates the session again and gets s1.
    session.resetTerminal("/Dev1/PFI0", "default");
    EXPECT_THAT(standIn.log(), ElementsAre("createSession() ! -89600", "createSession() = s1",
                                           "resetTerminal(s1, /Dev1/PFI0, default)"));
}

// Calls an operation from a destructor while an exception unwinds.
struct UnprogramWhileUnwinding {
    // A reference, so the session must be declared before this object and outlive it.
    rocout::RoCoSession& session;
    // Destructors are noexcept by default, so an exception leaving this one would end the process
    // through std::terminate. The session must therefore hold back its error during unwinding.
    ~UnprogramWhileUnwinding() { session.unprogramRoute(1); }
};

TEST_F(RoCoSessionWithStandIn, AnErrorWhileAnotherExceptionUnwindsIsNotThrownAgain) {
    rocout::RoCoSession session;
    // Creates the library session and route 1 beforehand, so that the armed failure hits
    // unprogramRoute and nothing earlier.
    session.calculateRoute("/Dev1/PFI0", "/Dev1/PFI1", nullptr);
    standIn.failCall("unprogramRoute", -89700);
    try {
        // Destroyed after the throw and before the handler runs, which is exactly when the second
        // error occurs.
        UnprogramWhileUnwinding guard{session};
        throw std::runtime_error("first");
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "first");
    }
    // Shows that the failing call was really made and its error dropped, not that the call was
    // skipped.
    EXPECT_EQ(standIn.log().back(), "unprogramRoute(s1, 1) ! -89700");
}

TEST_F(RoCoSessionWithStandIn,
       EveryDeviceResetUsesANewResetSessionAndTheDestructorClosesBothSessions) {
    {
        // The inner scope ends the session's life before the log is compared, so the destructor's
        // calls are part of it.
        rocout::RoCoSession session;
        session.initiateDeviceReset("Dev1");
        session.completeDeviceReset("Dev1");
        session.initiateDeviceReset("Dev1");
        session.resetTerminal("/Dev1/PFI0", "default");
        session.completeDeviceReset("Dev1");
        // Live at this point are s2 for the reset and s3 for routing. s1 was destroyed by the
        // second initiateDeviceReset, not by the completion before it.
        EXPECT_EQ(standIn.liveCount("sessions"), 2);
    }
    // Resets and routing use separate library sessions: resetTerminal gets s3 while the reset on
    // s2 is still open. The destructor closes the routing session first and the reset session
    // after it.
    EXPECT_THAT(
        standIn.log(),
        ElementsAre("createSession() = s1", "initiateDeviceReset(s1, Dev1)",
                    "completeDeviceReset(s1, Dev1)", "destroySession(s1)", "createSession() = s2",
                    "initiateDeviceReset(s2, Dev1)", "createSession() = s3",
                    "resetTerminal(s3, /Dev1/PFI0, default)", "completeDeviceReset(s2, Dev1)",
                    "destroySession(s3)", "destroySession(s2)"));
    EXPECT_EQ(standIn.liveCount("sessions"), 0);
}

TEST_F(RoCoSessionWithStandIn, CompletingWithoutInitiateCreatesTheResetSession) {
    rocout::RoCoSession session;
    standIn.failCall("initiateDeviceReset", -89800);
    EXPECT_EQ(raised([&] { session.initiateDeviceReset("Dev1"); }).code, -89800);
    // The reset session s1 was created before initiateDeviceReset failed and is kept, so
    // completing runs on it and no second createSession appears in the log.
    session.completeDeviceReset("Dev1");
    EXPECT_THAT(standIn.log(),
                ElementsAre("createSession() = s1", "initiateDeviceReset(s1, Dev1) ! -89800",
                            "completeDeviceReset(s1, Dev1)"));
}

TEST_F(RoCoSessionWithStandIn, TerminalQueriesWalkTheDevicesTerminals) {
    rocout::RoCoSession session;
    // Added before the query, so that the container includes it; it is expected as the last name.
    standIn.addTerminal("/Dev1/Extra0");
    auto container =
        session.getTerminalNamesAndAttributesForDevice("Dev1", {"TerminalName", "IsRoutable"});
    std::vector<std::string> names;
    // The usual iterator loop: the end test runs before each read, because the end position has no
    // attributes to read.
    for (auto it = session.beginTerminals(container); !session.isEndOfTerminals(container, it);
         session.nextTerminal(&it)) {
        names.push_back(session.getTerminalStringAttribute(container, it, "TerminalName"));
        EXPECT_EQ(session.getTerminalBoolAttribute(container, it, "IsRoutable"), 1);
    }
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "/Dev1/PXI_Star");
    EXPECT_EQ(names.back(), "/Dev1/Extra0");
    // An attribute can be read only if it was named when the container was requested; another name
    // throws the library's own code.
    EXPECT_EQ(raised([&] {
                  session.getTerminalStringAttribute(container, session.beginTerminals(container),
                                                     "Unrequested");
              }).code,
              VUROCOAPI_STANDIN_UNKNOWN_ATTRIBUTE);
    // The caller owns the container and must destroy it. The session does not appear to do so for
    // it, hence the live count check.
    session.destroyTerminalContainer(container);
    EXPECT_EQ(standIn.liveCount("containers"), 0);

    // An empty name list passes an array holding only the end mark.
    session.destroyTerminalContainer(session.getTerminalNamesAndAttributesForDevice("Dev1", {}));
    EXPECT_THAT(standIn.log(),
                ::testing::Contains("getTerminalNamesAndAttributesForDevice(s1, Dev1, []) = c2"));
}

TEST_F(RoCoSessionWithStandIn, RouteAttributesNeedNoRouteSession) {
    rocout::RoCoSession session;
    // Attributes exist independently of a library session, so the log starts with
    // RouteAttributes_new and contains no createSession.
    auto attributes = session.newRouteAttributes();
    session.setCalculationTargetState(attributes, 2);
    session.destroyRouteAttributes(attributes);
    EXPECT_THAT(standIn.log(), ElementsAre("RouteAttributes_new() = a1",
                                           "RouteAttributes_setCalculationTargetState(a1, 2)",
                                           "RouteAttributes_destroy(a1)"));
    standIn.failCall("RouteAttributes_new", -89900);
    EXPECT_EQ(raised([&] { session.newRouteAttributes(); }).code, -89900);
}

TEST(RoCoSessionNull, CountsRoutesAndEndsTerminalLoopsAtOnce) {
    rocout::RoCoSessionNull session;
    // The null session ignores the terminal names and counts upwards from 1. Reset routes share
    // the counter, so the third calculation returns 3.
    EXPECT_EQ(session.calculateRoute("/Dev1/PFI0", "/Dev1/PFI1", nullptr), 1);
    EXPECT_EQ(session.calculateRoute("a", "b", nullptr), 2);
    EXPECT_EQ(session.calculateResetTerminal("a", "b"), 3u);
    // The calls from here to completeDeviceReset have no result to check; the test passes if none
    // of them throws.
    session.reserveRoute(1);
    session.programRoute(1);
    session.unprogramRoute(1);
    session.unreserveRoute(1);
    session.destroyRoute(1);
    session.resetTerminal("a", "default");
    session.initiateDeviceReset("Dev1");
    session.completeDeviceReset("Dev1");
    EXPECT_EQ(session.getTerminalNamesAndAttributesForDevice("Dev1", {"TerminalName"}), nullptr);
    EXPECT_EQ(session.beginTerminals(nullptr), nullptr);
    int marker = 0;
    // Starts non-null so that the null written by nextTerminal can be seen. With the end test
    // answering true, a loop over terminals finishes at once.
    rocout::RoCoSessionInterface::Handle iterator = &marker;
    session.nextTerminal(&iterator);
    EXPECT_EQ(iterator, nullptr);
    EXPECT_TRUE(session.isEndOfTerminals(nullptr, nullptr));
    EXPECT_EQ(session.newRouteAttributes(), nullptr);
    // No name counts as valid here, because a simulated device has no terminals to match it
    // against.
    EXPECT_EQ(session.validateTerminalURI("a"), 0u);
}

TEST(RoCoSessionNull, TerminalAttributeReadsAndComparisonsFail) {
    rocout::RoCoSessionNull session;
    // Operations for which the null session has no sensible answer throw, unlike the queries above
    // that return null or zero. Even two equal names are not compared.
    const std::vector<std::function<void()>> failing = {
        [&] { session.getTerminalStringAttribute(nullptr, nullptr, "TerminalName"); },
        [&] { session.getTerminalBoolAttribute(nullptr, nullptr, "IsRoutable"); },
        [&] { session.areTerminalURIsEqual("a", "a"); },
    };
    for (const auto& call : failing) {
        const auto error = raised(call);
        EXPECT_EQ(error.code, kInvalidParameter);
        // The constant is the code written as text, so it must change together with the number.
        EXPECT_EQ(error.errorConstant, "-52005");
        EXPECT_EQ(error.component, "vu3710api");
    }
}

}  // namespace

}  // namespace ro_co_session_test
