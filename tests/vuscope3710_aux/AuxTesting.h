// Helpers of the auxiliary library's tests: a session of the IVI engine
// stand-in, the text of raised statuses, and translators with fixed answers.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "ivi_standin.h"
#include "miivi/erroraccessor/MxlWrapper.h"
#include "testing/RaisedStatus.h"

namespace auxtest {

// Each ordered-data entry as "comment:<text>", "elaboration:<usage>" or
// "<usage>=<value>/<value_type>".
inline std::string entryText(const rapidjson::Value& entry) {
    const std::string type = vutest::memberText(entry, "type");
    if (type == "comment") return "comment:" + vutest::memberText(entry, "comment");
    if (type == "elaboration") return "elaboration:" + vutest::memberText(entry, "usage");
    return vutest::memberText(entry, "usage") + "=" + vutest::memberText(entry, "value") + "/" +
           vutest::memberText(entry, "value_type");
}

template <typename Call>
vutest::RaisedStatus raised(Call&& call) {
    return vutest::captureRaisedStatus(std::forward<Call>(call), entryText);
}

// What a call gives as text: "0", or the raised code and its entries, a line
// each.
inline std::string outcomeOf(const std::function<void()>& call) {
    try {
        call();
        return "0";
    } catch (const vuerr::ExceptionBase& error) {
        const auto raised =
            vutest::parseRaisedStatus(error.code(), error.status().jsonText(), entryText);
        std::string outcome = std::to_string(raised.code);
        for (const auto& entry : raised.entries) outcome += "\n" + entry;
        return outcome;
    }
}

// Sets the process's umask for its lifetime, then puts the previous one back.
class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

  private:
    mode_t previous_;
};

// A fresh stand-in engine session, its calls recorded, forgotten again at the
// end of the test.
class EngineSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        IviStandIn_Reset();
        IviStandIn_SetRecording(VI_TRUE);
        ASSERT_EQ(Ivi_SpecificDriverNew("vuDavuv", "", &vi_), VI_SUCCESS);
    }
    void TearDown() override { IviStandIn_Reset(); }

    // Reads and clears the session's error information.
    struct ErrorInfo {
        ViStatus primary = 0;
        ViStatus secondary = 0;
        std::string elaboration;
    };
    ErrorInfo takeErrorInfo(ViSession vi) const {
        ErrorInfo info;
        char elaboration[IVI_MAX_MESSAGE_BUF_SIZE] = {};
        EXPECT_EQ(Ivi_GetErrorInfo(vi, &info.primary, &info.secondary, elaboration), VI_SUCCESS);
        info.elaboration = elaboration;
        return info;
    }

    ViSession vi_ = 0;
};

// Describes every status as "text <code>" (or "none" for code 0); a chosen
// description replaces that; `fail` makes every translation fail.
class FixedTranslator : public miivi::MxlWrapper {
  public:
    void translateStatus(const vuStatus& status, int32_t language, uint32_t flags,
                         vuhtl::String& out, vuerr::Status& own) override {
        lastLanguage = language;
        lastFlags = flags;
        if (fail) {
            own.setCode(-52000);
            return;
        }
        const std::string text = !description.empty() ? description
                                 : status.code == 0   ? std::string("none")
                                                      : "text " + std::to_string(status.code);
        out.assignCString(text.c_str(), own);
    }

    std::string description;
    bool fail = false;
    int32_t lastLanguage = -1;
    uint32_t lastFlags = 0;
};

}  // namespace auxtest
