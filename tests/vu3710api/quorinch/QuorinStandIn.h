// Test helper: the synchronisation library stand-in of the build tree, opened
// for its controls while the test runs, and chosen as the library that
// clients bind. Its state is reset at both ends of the test. Once a client
// bound it, the library stays loaded for the life of the process: the test's
// own close leaves it there, and no later test finds it unloaded.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorin_wrapper/QUORINClientFunctionsInitializerImpl.h"
#include "quorinch/LockstepFunctionTables.h"
#include "vuquorin_standin.h"

namespace quorin_test {

#ifdef VU_TEST_QUORIN_LIBRARY
inline constexpr const char* kStandInLibrary = VU_TEST_QUORIN_LIBRARY;
inline constexpr const char* kIncompleteStandInLibrary = VU_TEST_QUORIN_INCOMPLETE_LIBRARY;
#else
inline constexpr const char* kStandInLibrary = nullptr;
inline constexpr const char* kIncompleteStandInLibrary = nullptr;
#endif

class QuorinStandIn {
  public:
    QuorinStandIn() {
        if (kStandInLibrary == nullptr) return;
        if (keptByAClient && !isLoaded())
            ADD_FAILURE() << kStandInLibrary << " was unloaded after a client had bound it";
        handle_ = dlopen(kStandInLibrary, RTLD_NOW | RTLD_GLOBAL);
        if (handle_ == nullptr) return;
        resolve(reset, "vuquorin_standin_reset");
        resolve(refuseNextRegistration, "vuquorin_standin_refuseNextRegistration");
        resolve(failNextUnregistration, "vuquorin_standin_failNextUnregistration");
        resolve(registration, "vuquorin_standin_registration");
        resolve(registrationCount, "vuquorin_standin_registrationCount");
        resolve(callCount, "vuquorin_standin_callCount");
        resolve(unregisteredKeys, "vuquorin_standin_unregisteredKeys");
        resolve(setRefTimestamp, "vuquorin_standin_setRefTimestamp");
        resolve(getAttributeInt32, "vuquorin_standin_getAttributeInt32");
        resolve(setAttributeInt32, "vuquorin_standin_setAttributeInt32");
        resolve(setAttributeUInt32, "vuquorin_standin_setAttributeUInt32");
        resolve(setAttributeBool, "vuquorin_standin_setAttributeBool");
        resolve(getAttributeString, "vuquorin_standin_getAttributeString");
        resolve(setAttributeString, "vuquorin_standin_setAttributeString");
        resolve(isDone, "vuquorin_standin_isDone");
        resolve(adjustLockstepCoarse, "vuquorin_standin_adjustLockstepCoarse");
        resolve(adjustSampleClockTimebaseCoarse,
                "vuquorin_standin_adjustSampleClockTimebaseCoarse");
        resolve(getTimestampAdjustment, "vuquorin_standin_getTimestampAdjustment");
        resolve(lockSession, "vuquorin_standin_lockSession");
        resolve(unlockSession, "vuquorin_standin_unlockSession");
        resolve(synchronize, "vuquorin_standin_synchronize");
        resolve(lastMeasurement, "vuquorin_standin_lastMeasurement");
        resolve(setDoneTimeout, "vuquorin_standin_setDoneTimeout");
        resolve(setCallbackDelay, "vuquorin_standin_setCallbackDelay");
        resolve(callbackLog, "vuquorin_standin_callbackLog");
        resolve(registerSession, "vuquorin_registerSession");
        resolve(getRefTimestamp, "vuquorin_getRefTimestamp");
        reset();
        quorin_wrapper::QUORINClientFunctionsInitializerImpl::setLibraryForTesting(kStandInLibrary);
    }
    ~QuorinStandIn() {
        quorin_wrapper::QUORINClientFunctionsInitializerImpl::setLibraryForTesting(nullptr);
        if (handle_ == nullptr) return;
        reset();
        dlclose(handle_);
        // A client's binding keeps it for good (the test's own close unloads
        // it only where no client bound it yet); once kept, it stays.
        const bool loaded = isLoaded();
        if (keptByAClient && !loaded)
            ADD_FAILURE() << kStandInLibrary << " was unloaded after a client had bound it";
        keptByAClient = keptByAClient || loaded;
    }

    // Whether the library is loaded in the process (a look-up that loads
    // nothing).
    static bool isLoaded() {
        void* loaded = dlopen(kStandInLibrary, RTLD_NOW | RTLD_NOLOAD);
        if (loaded != nullptr) dlclose(loaded);
        return loaded != nullptr;
    }
    QuorinStandIn(const QuorinStandIn&) = delete;
    QuorinStandIn& operator=(const QuorinStandIn&) = delete;

    bool available() const { return handle_ != nullptr; }

    // The callback log, one entry per line.
    std::vector<std::string> log() const {
        std::string text(callbackLog(nullptr, 0), '\0');
        callbackLog(text.data(), text.size() + 1);
        std::vector<std::string> lines;
        for (size_t start = 0; start < text.size();) {
            const size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

    // The keys unregistered so far, oldest first.
    std::vector<uint32_t> unregistered() const {
        std::vector<uint32_t> keys(unregisteredKeys(nullptr, 0));
        unregisteredKeys(keys.data(), keys.size());
        return keys;
    }

    decltype(&vuquorin_standin_reset) reset = nullptr;
    decltype(&vuquorin_standin_refuseNextRegistration) refuseNextRegistration = nullptr;
    decltype(&vuquorin_standin_failNextUnregistration) failNextUnregistration = nullptr;
    decltype(&vuquorin_standin_registration) registration = nullptr;
    decltype(&vuquorin_standin_registrationCount) registrationCount = nullptr;
    decltype(&vuquorin_standin_callCount) callCount = nullptr;
    decltype(&vuquorin_standin_unregisteredKeys) unregisteredKeys = nullptr;
    decltype(&vuquorin_standin_setRefTimestamp) setRefTimestamp = nullptr;
    decltype(&vuquorin_standin_getAttributeInt32) getAttributeInt32 = nullptr;
    decltype(&vuquorin_standin_setAttributeInt32) setAttributeInt32 = nullptr;
    decltype(&vuquorin_standin_setAttributeUInt32) setAttributeUInt32 = nullptr;
    decltype(&vuquorin_standin_setAttributeBool) setAttributeBool = nullptr;
    decltype(&vuquorin_standin_getAttributeString) getAttributeString = nullptr;
    decltype(&vuquorin_standin_setAttributeString) setAttributeString = nullptr;
    decltype(&vuquorin_standin_isDone) isDone = nullptr;
    decltype(&vuquorin_standin_adjustLockstepCoarse) adjustLockstepCoarse = nullptr;
    decltype(&vuquorin_standin_adjustSampleClockTimebaseCoarse) adjustSampleClockTimebaseCoarse =
        nullptr;
    decltype(&vuquorin_standin_getTimestampAdjustment) getTimestampAdjustment = nullptr;
    decltype(&vuquorin_standin_lockSession) lockSession = nullptr;
    decltype(&vuquorin_standin_unlockSession) unlockSession = nullptr;
    decltype(&vuquorin_standin_synchronize) synchronize = nullptr;
    decltype(&vuquorin_standin_lastMeasurement) lastMeasurement = nullptr;
    decltype(&vuquorin_standin_setDoneTimeout) setDoneTimeout = nullptr;
    decltype(&vuquorin_standin_setCallbackDelay) setCallbackDelay = nullptr;
    decltype(&vuquorin_standin_callbackLog) callbackLog = nullptr;
    // Two of the library's own functions, called directly as a session's
    // client would.
    void (*registerSession)(uint32_t, uint32_t, uint32_t, quorinch::LockstepSessionFunctions*,
                            quorinch::LockstepSessionExtraFunctions*, uint64_t,
                            vuStatus*) = nullptr;
    uint32_t (*getRefTimestamp)(uint32_t, uint32_t, uint64_t*, uint64_t*, vuStatus*) = nullptr;

  private:
    // Set once the library stayed loaded after a test closed it: a client
    // bound it, and it is never unloaded from then on.
    static inline bool keptByAClient = false;

    template <typename Function>
    void resolve(Function& function, const char* name) {
        function = reinterpret_cast<Function>(dlsym(handle_, name));
        EXPECT_NE(function, nullptr) << name;
    }

    void* handle_ = nullptr;
};

// Clients load a synchronisation library that is not there for the scope, by a
// path: whatever copy of the library is loaded, they get none.
class AbsentLibrary {
  public:
    AbsentLibrary() {
        quorin_wrapper::QUORINClientFunctionsInitializerImpl::setLibraryForTesting(
            "/nonexistent/libvuquorin.so");
    }
    ~AbsentLibrary() {
        quorin_wrapper::QUORINClientFunctionsInitializerImpl::setLibraryForTesting(nullptr);
    }
    AbsentLibrary(const AbsentLibrary&) = delete;
    AbsentLibrary& operator=(const AbsentLibrary&) = delete;
};

// Skips the test when the stand-in is not built (a real library configured).
#define QUORIN_REQUIRE_STAND_IN(standIn)                                           \
    do {                                                                           \
        if (!(standIn).available()) GTEST_SKIP() << "no synchronisation stand-in"; \
    } while (0)

}  // namespace quorin_test
