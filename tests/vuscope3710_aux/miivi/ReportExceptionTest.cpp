/*
 * Checks how a caught exception becomes a status and, on a bound session, recorded error
 * information. The fixture throws inside a try block, calls reportException from the handler and
 * parses the resulting status into plain values before releasing it. A wrapper subclass notes the
 * text handed to the engine, and a fixed translator supplies the description or fails on request.
 * Tests that read the engine's record first bind the wrapper to vi_, and the last one uses the
 * library's own wrapper and translator instead.
 */
#include "miivi/erroraccessor/ReportException.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "codes/AuxStatusCodes.h"
#include "miivi/iviwrapper/IviWrapper.h"
#include "vuscope3710_aux/AuxTesting.h"

namespace {

// Keeps what reportException hands to the engine, then records it there.
class RecordingWrapper : public miivi::IviWrapper {
  public:
    using IviWrapper::IviWrapper;
    ViStatus setErrorInfo(ViBoolean overwrite, ViStatus primary, ViStatus secondary,
                          ViConstString elaboration, ViInt32 noThrow) override {
        // A null elaboration is stored as a marker, because a std::string must not be built from a
        // null pointer and an empty text has to stay distinguishable from it.
        handedOver = elaboration != nullptr ? elaboration : "<null>";
        return IviWrapper::setErrorInfo(overwrite, primary, secondary, elaboration, noThrow);
    }
    std::string handedOver;
};

class ReportExceptionTest : public auxtest::EngineSessionTest {
  protected:
    template <typename Throw>
    vutest::RaisedStatus report(Throw&& raise) {
        vuerr::Status status;
        try {
            raise();
        } catch (...) {
            // No exception is passed, so the call has to sit inside the handler, where the thrown
            // object is still the current exception.
            miivi::reportException(status, wrapper_, translator_, 2, miivi::kReportFlags);
        }
        auto result = vutest::parseRaisedStatus(status.code, status.jsonText(), auxtest::entryText);
        // The JSON text is copied before release(), since it belongs to the status; tests search
        // json_ after the status is gone.
        json_ = status.jsonText() != nullptr ? status.jsonText() : "";
        status.release();
        return result;
    }

    // Starts on handle 0; a test that needs the engine session assigns a wrapper built on vi_.
    RecordingWrapper wrapper_{0};
    auxtest::FixedTranslator translator_;
    std::string json_;
};

TEST_F(ReportExceptionTest, EachKindOfFailureBecomesItsStatusOnTheSession) {
    wrapper_ = RecordingWrapper(vi_);
    struct Case {
        const char* name;
        void (*raise)();
        ViStatus code;
        const char* constant;
        // True where the JSON must carry the exception's what() text, which the row raised through
        // vuerr::raise does not have.
        bool hasWhat;
    };
    const Case cases[] = {
        {"bad_alloc", [] { throw std::bad_alloc(); }, static_cast<ViStatus>(0xBFFA0056u),
         "Errors::outOfMemoryError", true},
        {"runtime_error", [] { throw std::runtime_error("broken"); },
         static_cast<ViStatus>(0xBFFA0000u), "Errors::internalSoftwareError", true},
        {"vuerr", [] { vuerr::raise(auxcodes::kInvalidSessionHandle, "somewhere/Here", 7); },
         static_cast<ViStatus>(0xBFFA1190u), "ivierrors::ERR_INVALID_SESSION_HANDLE", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto status = report(c.raise);
        EXPECT_EQ(status.code, c.code);
        EXPECT_EQ(status.errorConstant, c.constant);
        EXPECT_EQ(status.component, "vuscope3710_aux");
        EXPECT_EQ(json_.find("std_exception_what") != std::string::npos, c.hasWhat);
        const auto info = takeErrorInfo(vi_);
        EXPECT_EQ(info.primary, c.code);
        // The elaboration ends in the signed decimal code: 0xBFFA0000 gives "text -1074135040".
        EXPECT_EQ(info.elaboration, "text " + std::to_string(c.code));
    }
    EXPECT_EQ(translator_.lastLanguage, 2);
    // The translator must see the caller's flags with 0xA ORed in; as this stands after the loop,
    // it covers the last case's call only.
    EXPECT_EQ(translator_.lastFlags, miivi::kReportFlags | 0xAu);
}

TEST_F(ReportExceptionTest, TheStandardFailuresNameTheirSource) {
    const auto memory = report([] { throw std::bad_alloc(); });
    EXPECT_EQ(memory.file, "atat/translateException/translateException");
    EXPECT_EQ(memory.line, 48);
    EXPECT_EQ(memory.translator, "mxlator_vuDavuv");
    const auto other = report([] { throw std::logic_error("x"); });
    EXPECT_EQ(other.line, 57);
}

TEST_F(ReportExceptionTest, ALongDescriptionIsHandedOverWholeEndingItsKeptPartInDots) {
    wrapper_ = RecordingWrapper(vi_);
    struct Case {
        size_t length;
        bool dotted;
    };
    for (const Case c : {Case{1022, false}, Case{1023, true}, Case{2000, true}}) {
        SCOPED_TRACE(c.length);
        translator_.description = std::string(c.length, 'd');
        report([] { throw std::runtime_error("x"); });
        ASSERT_EQ(wrapper_.handedOver.size(), c.length);
        std::string expected(c.length, 'd');
        // At 1022 characters nothing changes. At 1023 the dots replace positions 1020 to 1022 and
        // end the text; at 2000 the 977 characters behind them are still handed over, so the
        // length stays the same in each case.
        if (c.dotted) expected.replace(1020, 3, "...");
        EXPECT_EQ(wrapper_.handedOver, expected);
    }
}

TEST_F(ReportExceptionTest, AFailedTranslationGivesTheFixedText) {
    wrapper_ = RecordingWrapper(vi_);
    translator_.fail = true;
    const auto status = report([] { throw std::runtime_error("x"); });
    EXPECT_EQ(status.code, static_cast<ViStatus>(0xBFFA0000u));
    EXPECT_EQ(wrapper_.handedOver, "Could not retrieve error description.");
}

TEST_F(ReportExceptionTest, TheLibraryTranslatorReportsOnTheSession) {
    miivi::IviWrapper wrapper(vi_);
    miivi::MxlWrapper translator;
    vuerr::Status status;
    try {
        throw std::runtime_error("x");
    } catch (...) {
        miivi::reportException(status, wrapper, translator, 0, miivi::kReportFlags);
    }
    EXPECT_EQ(status.code, static_cast<ViStatus>(0xBFFA0000u));
    // The engine keeps its own record, so the error information is still readable after the status
    // is released.
    status.release();
    EXPECT_EQ(takeErrorInfo(vi_).primary, static_cast<ViStatus>(0xBFFA0000u));
}

}  // namespace
