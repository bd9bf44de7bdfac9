// A fake of the engine and driver calls for the session helpers' tests: one
// process-wide script of answers and a record of the error information set;
// installed for one scope.
#pragma once

#include <string>
#include <vector>

#include "vuDavuvCommon/IviServices.h"

namespace vuscopecommon::testing {

// Holds both the script and the record. The table's entries capture nothing, so they reach this
// state through current(), and a test sets answers before the helper runs and reads the counters
// and vectors afterwards.
struct FakeIvi {
    std::string driverSetup;
    // Any value other than -1, even a positive one, is answered as it stands, so -1 itself cannot
    // be scripted as the result of the size call.
    ViStatus sizeResult = -1;  // < 0 with -1: answer the text's size
    ViStatus readResult = 0;
    std::string attributeValue;
    std::vector<ViInt32> readOptions;  // of each driver string read
    ViStatus lockResult = 0;
    int locks = 0;
    int unlocks = 0;
    void* driverObject = nullptr;
    ViStatus driverObjectResult = 0;
    ViStatus calibrationResult = static_cast<ViStatus>(0xBFFA0011);
    std::string calibrationPassword;
    std::vector<ViStatus> errorInfoCodes;
    std::vector<std::string> errorInfoTexts;

    static FakeIvi& current() {
        static FakeIvi fake;
        return fake;
    }

    // Plays the two-call protocol of a string read. Size 0 asks for the length with its
    // terminator, so "abc" answers 4; any other size must be positive and gets the text itself.
    static ViStatus answer(const std::string& text, ViInt32 size, ViChar* buffer) {
        FakeIvi& f = current();
        if (size == 0) return f.sizeResult != -1 ? f.sizeResult : static_cast<ViStatus>(text.size() + 1);
        // One place is kept for the terminator: "abcdef" read with size 4 gives "abc".
        const size_t n = text.size() < static_cast<size_t>(size) - 1 ? text.size() : size - 1;
        text.copy(buffer, n);
        buffer[n] = '\0';
        // The scripted status comes after the copy, so a failing read still leaves text in the
        // buffer.
        return f.readResult;
    }

    static IviServices services() {
        IviServices s;
        s.getAttributeViString = [](ViSession, ViConstString, ViAttr attribute, ViInt32 size,
                                    ViChar* buffer) -> ViStatus {
            if (attribute != 1050007) return -2;
            return answer(current().driverSetup, size, buffer);
        };
        s.setErrorInfo = [](ViSession, ViBoolean, ViStatus primary, ViStatus,
                            ViConstString text) -> ViStatus {
            current().errorInfoCodes.push_back(primary);
            // A null text is noted as "<null>" to tell it from an empty one. Both vectors grow
            // together, so one index describes one call.
            current().errorInfoTexts.push_back(text ? text : "<null>");
            return 0;
        };
        s.lockSession = [](ViSession, ViBoolean*) -> ViStatus {
            // Counted before the result is known, so a refused lock counts too.
            ++current().locks;
            return current().lockResult;
        };
        s.unlockSession = [](ViSession, ViBoolean*) -> ViStatus {
            ++current().unlocks;
            return 0;
        };
        s.getDriverObject = [](ViSession, ViAttr attribute, void** object) -> ViStatus {
            if (attribute != 1100111) return -2;
            *object = current().driverObject;
            return current().driverObjectResult;
        };
        s.getAttributeWithOptionsViString = [](ViSession, ViConstString, ViAttr, ViInt32 options,
                                               ViInt32 size, ViChar* buffer) -> ViStatus {
            // The size call is noted as well as the read, so one string fetched in two calls
            // leaves two entries.
            current().readOptions.push_back(options);
            return answer(current().attributeValue, size, buffer);
        };
        s.startCalibration = [](void*, ViSession, ViConstString password) -> ViStatus {
            // Null and empty passwords look the same in the record.
            current().calibrationPassword = password ? password : "";
            return current().calibrationResult;
        };
        return s;
    }
};

// Installs the fake, fresh, for the scope and restores the previous table.
class ScopedFakeIvi {
  public:
    ScopedFakeIvi() : previous_(installIviServices(FakeIvi::services())) {
        // All scopes share one state, so opening a scope inside another wipes the outer one's
        // script.
        FakeIvi::current() = FakeIvi{};
    }
    ~ScopedFakeIvi() {
        installIviServices(previous_);
        FakeIvi::current() = FakeIvi{};
    }
    FakeIvi& operator*() { return FakeIvi::current(); }
    FakeIvi* operator->() { return &FakeIvi::current(); }

  private:
    IviServices previous_;
};

}  // namespace vuscopecommon::testing
