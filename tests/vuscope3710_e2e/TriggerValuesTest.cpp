// The values the driver's header names for the trigger functions' sources,
// couplings, slopes, types and window modes (and the vertical coupling) each
// pass the function and the initiate after it, on a simulated session and on
// the board model (where a digital trigger's terminal is routed at the
// initiate); those it names as refused fail the initiate, on a simulated
// session, with the code it gives.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "SessionErrorText.h"
#include "TestDevices.h"
#include "vuDavuv3710.h"

namespace trigger_values_test {

namespace {

// A named set of driver calls to try on a session. configure makes only the setting calls and
// returns their status; the initiate and the abort are left to configureAndInitiate, so a case
// never starts an acquisition itself.
struct Case {
    std::string name;
    // A negative status counts as a refusal and ends the case; zero or a positive status lets it
    // go on to the initiate.
    std::function<ViStatus(ViSession)> configure;
};

// The terminals the header lists for the digital trigger.
std::vector<std::string> digitalSources() {
    // The two names without a number; the loops below add 8 digits times 5 prefixes, so the list
    // holds 42 names.
    std::vector<std::string> sources = {"VAL_PXI_STAR", "PXI_Star"};
    // Counting in characters lets the digit be appended as it is, from VAL_PFI_0 up to PXI_Trig7.
    for (char digit = '0'; digit <= '7'; ++digit) {
        for (const char* prefix : {"VAL_PFI_", "VAL_AUX_0_PFI_", "VAL_TTL", "PFI", "PXI_Trig"})
            sources.push_back(prefix + std::string(1, digit));
    }
    return sources;
}

// Builds the table without touching a session. The lambdas run only after this function has
// returned, so they capture by value; a reference to a loop variable or to a local constant would
// be dangling by then. In each group one argument varies and the others keep a plain value.
std::vector<Case> documentedCases() {
    std::vector<Case> cases;
    const ViInt32 couplings[] = {VUSCOPE_VAL_TRIGGER_COUPLING_DC, VUSCOPE_VAL_TRIGGER_COUPLING_HF_REJECT,
                                 VUSCOPE_VAL_TRIGGER_COUPLING_LF_REJECT};
    const ViInt32 slopes[] = {VUSCOPE_VAL_TRIGGER_SLOPE_POSITIVE, VUSCOPE_VAL_TRIGGER_SLOPE_NEGATIVE};
    const ViInt32 windowModes[] = {VUSCOPE_VAL_TRIGGER_WINDOW_MODE_ENTERING,
                                   VUSCOPE_VAL_TRIGGER_WINDOW_MODE_LEAVING,
                                   VUSCOPE_VAL_TRIGGER_WINDOW_MODE_EITHER};
    // The values for the arguments that a case does not vary, so that a failure points to the
    // value in the case's name.
    const ViInt32 dc = VUSCOPE_VAL_TRIGGER_COUPLING_DC;
    const ViInt32 positive = VUSCOPE_VAL_TRIGGER_SLOPE_POSITIVE;
    const ViInt32 entering = VUSCOPE_VAL_TRIGGER_WINDOW_MODE_ENTERING;
    for (std::string channel : {"0", "1"}) {
        // A pointer to a literal, not channel.c_str(): the lambdas copy only the pointer, and the
        // string it would point into ends with each turn of the loop.
        const char* source = channel == "0" ? "0" : "1";
        cases.push_back({"Edge source " + channel, [=](ViSession vi) {
            return vuDavuv3710_ConfigureTriggerEdge(vi, source, 0.0, positive, dc, 0.0, 0.0); }});
        cases.push_back({"Hysteresis source " + channel, [=](ViSession vi) {
            return vuDavuv3710_ConfigureTriggerHysteresis(vi, source, 0.0, 0.1, positive, dc, 0.0, 0.0); }});
        cases.push_back({"Window source " + channel, [=](ViSession vi) {
            return vuDavuv3710_ConfigureTriggerWindow(vi, source, -0.1, 0.1, entering, dc, 0.0, 0.0); }});
        cases.push_back({"EdgeTriggerSource source " + channel, [=](ViSession vi) {
            return vuDavuv3710_ConfigureEdgeTriggerSource(vi, source, 0.0, positive); }});
        // The types that watch a channel. The case name carries the type's number, as the
        // constants have no text of their own.
        for (ViInt32 type : {VUSCOPE_VAL_TRIGGER_TYPE_EDGE, VUSCOPE_VAL_TRIGGER_TYPE_HYSTERESIS,
                             VUSCOPE_VAL_TRIGGER_TYPE_WINDOW}) {
            cases.push_back({"TriggerSource source " + channel + " type " + std::to_string(type),
                             [=](ViSession vi) {
                                 return vuDavuv3710_ConfigureTriggerSource(vi, source, type, 0.0, 0.0); }});
        }
    }
    // Three functions take each terminal, which gives 126 cases for the 42 names. Capturing the
    // reference terminal by value copies the string itself, so c_str() inside a lambda points into
    // the lambda's own copy and outlives the list.
    for (const std::string& terminal : digitalSources()) {
        cases.push_back({"Digital source " + terminal, [=](ViSession vi) {
            return vuDavuv3710_ConfigureTriggerDigital(vi, terminal.c_str(), positive, 0.0, 0.0); }});
        cases.push_back({"TriggerSource digital source " + terminal, [=](ViSession vi) {
            return vuDavuv3710_ConfigureTriggerSource(vi, terminal.c_str(), VUSCOPE_VAL_TRIGGER_TYPE_DIGITAL,
                                                      0.0, 0.0); }});
        // The same function as for the channels above, here with a terminal name; the level
        // argument is still passed.
        cases.push_back({"EdgeTriggerSource source " + terminal, [=](ViSession vi) {
            return vuDavuv3710_ConfigureEdgeTriggerSource(vi, terminal.c_str(), 0.0, positive); }});
    }
    // This function takes VAL_IMMEDIATE as a source, while vuDavuv3710_ConfigureTriggerEdge is
    // expected to refuse it (see the refused cases below).
    cases.push_back({"EdgeTriggerSource source VAL_IMMEDIATE", [=](ViSession vi) {
        return vuDavuv3710_ConfigureEdgeTriggerSource(vi, "VAL_IMMEDIATE", 0.0, positive); }});
    for (ViInt32 type : {VUSCOPE_VAL_TRIGGER_TYPE_SOFTWARE, VUSCOPE_VAL_TRIGGER_TYPE_IMMEDIATE}) {
        cases.push_back({"TriggerSource type " + std::to_string(type), [=](ViSession vi) {
            return vuDavuv3710_ConfigureTriggerSource(vi, "", type, 0.0, 0.0); }});
    }
    // ConfigureTrigger keeps the source: from the edge trigger on channel 0,
    // for the digital type a terminal (a channel is no terminal a module can
    // route).
    for (ViInt32 type : {VUSCOPE_VAL_TRIGGER_TYPE_EDGE, VUSCOPE_VAL_TRIGGER_TYPE_HYSTERESIS,
                         VUSCOPE_VAL_TRIGGER_TYPE_WINDOW, VUSCOPE_VAL_TRIGGER_TYPE_DIGITAL,
                         VUSCOPE_VAL_TRIGGER_TYPE_SOFTWARE, VUSCOPE_VAL_TRIGGER_TYPE_IMMEDIATE}) {
        cases.push_back({"Trigger type " + std::to_string(type), [=](ViSession vi) {
            // Only the digital type needs a call of its own first; the other types run on the
            // source that reset() left.
            if (type == VUSCOPE_VAL_TRIGGER_TYPE_DIGITAL) {
                const ViStatus status =
                    vuDavuv3710_ConfigureTriggerDigital(vi, "VAL_PFI_1", positive, 0.0, 0.0);
                // A refusal of the preparing call becomes the case's result, so that the second
                // call cannot hide it.
                if (status < 0) return status;
            }
            return vuDavuv3710_ConfigureTrigger(vi, type, 0.0); }});
    }
    // Thirteen cases for each coupling: five with fixed other values, two over the slopes and six
    // over the window modes, 39 in all.
    for (ViInt32 coupling : couplings) {
        const std::string value = std::to_string(coupling);
        cases.push_back({"Edge coupling " + value, [=](ViSession vi) {
            return vuDavuv3710_ConfigureTriggerEdge(vi, "0", 0.0, positive, coupling, 0.0, 0.0); }});
        cases.push_back({"Hysteresis coupling " + value, [=](ViSession vi) {
            return vuDavuv3710_ConfigureTriggerHysteresis(vi, "0", 0.0, 0.1, positive, coupling, 0.0, 0.0); }});
        cases.push_back({"Window coupling " + value, [=](ViSession vi) {
            return vuDavuv3710_ConfigureTriggerWindow(vi, "0", -0.1, 0.1, entering, coupling, 0.0, 0.0); }});
        cases.push_back({"TriggerCoupling " + value, [=](ViSession vi) {
            return vuDavuv3710_ConfigureTriggerCoupling(vi, coupling); }});
        // This function takes neither a source nor a type, so it works on the edge trigger on
        // channel 0 that reset() set up.
        cases.push_back({"EdgeTrigger coupling " + value, [=](ViSession vi) {
            return vuDavuv3710_ConfigureEdgeTrigger(vi, 0.0, coupling, positive); }});
        for (ViInt32 slope : slopes) {
            cases.push_back({"HysteresisTrigger coupling " + value + " slope " + std::to_string(slope),
                             [=](ViSession vi) {
                                 // reset() leaves an edge trigger, and the hysteresis function
                                 // below has no type argument, so the type is switched first.
                                 ViStatus status = vuDavuv3710_ConfigureTrigger(
                                     vi, VUSCOPE_VAL_TRIGGER_TYPE_HYSTERESIS, 0.0);
                                 if (status < 0) return status;
                                 return vuDavuv3710_ConfigureHysteresisTrigger(vi, coupling, slope, 0.0, 0.1); }});
        }
        for (ViInt32 mode : windowModes) {
            cases.push_back({"WindowTrigger coupling " + value + " mode " + std::to_string(mode),
                             [=](ViSession vi) {
                                 // As for hysteresis: the type is switched to window first,
                                 // because the window function itself takes only the coupling, the
                                 // mode and the two levels.
                                 ViStatus status = vuDavuv3710_ConfigureTrigger(
                                     vi, VUSCOPE_VAL_TRIGGER_TYPE_WINDOW, 0.0);
                                 if (status < 0) return status;
                                 return vuDavuv3710_ConfigureWindowTrigger(vi, coupling, mode, -0.1, 0.1); }});
            // The mode again through the one-call function, on channel 1; the coupling case above
            // used channel 0 with the entering mode.
            cases.push_back({"Window coupling " + value + " mode " + std::to_string(mode), [=](ViSession vi) {
                return vuDavuv3710_ConfigureTriggerWindow(vi, "1", -0.1, 0.1, mode, coupling, 0.0, 0.0); }});
        }
    }
    // The analog slope cases that name a source use channel 1, whereas reset() sets channel 0, so
    // the source changes along with the slope.
    for (ViInt32 slope : slopes) {
        const std::string value = std::to_string(slope);
        cases.push_back({"Edge slope " + value, [=](ViSession vi) {
            return vuDavuv3710_ConfigureTriggerEdge(vi, "1", 0.0, slope, dc, 0.0, 0.0); }});
        cases.push_back({"Hysteresis slope " + value, [=](ViSession vi) {
            return vuDavuv3710_ConfigureTriggerHysteresis(vi, "1", 0.0, 0.1, slope, dc, 0.0, 0.0); }});
        cases.push_back({"Digital slope " + value, [=](ViSession vi) {
            return vuDavuv3710_ConfigureTriggerDigital(vi, "VAL_PFI_0", slope, 0.0, 0.0); }});
        cases.push_back({"EdgeTriggerSource slope " + value, [=](ViSession vi) {
            return vuDavuv3710_ConfigureEdgeTriggerSource(vi, "1", 0.0, slope); }});
        cases.push_back({"EdgeTrigger slope " + value, [=](ViSession vi) {
            return vuDavuv3710_ConfigureEdgeTrigger(vi, 0.0, dc, slope); }});
        cases.push_back({"DigitalTrigger slope " + value, [=](ViSession vi) {
            // The terminal has to be set first, since the function under test takes only a slope.
            // It is set with the positive slope, so for the negative case the second call really
            // changes the setting.
            ViStatus status = vuDavuv3710_ConfigureTriggerDigital(vi, "VAL_PFI_1", positive, 0.0, 0.0);
            if (status < 0) return status;
            return vuDavuv3710_ConfigureDigitalTrigger(vi, slope); }});
    }
    // Not a trigger setting, but it is checked the same way. The AC coupling stays on the session
    // until the next reset() writes DC again.
    for (ViInt32 coupling : {VUSCOPE_VAL_VERTICAL_COUPLING_AC, VUSCOPE_VAL_VERTICAL_COUPLING_DC}) {
        cases.push_back({"Vertical coupling " + std::to_string(coupling), [=](ViSession vi) {
            return vuDavuv3710_ConfigureVertical(vi, "0,1", 10.0, 0.0, coupling, 1.0, VI_TRUE); }});
    }
    return cases;
}

// All cases of a test share the one session that OnTestDevice opens, so nothing may carry over
// from one case to the next: reset() restores the settings before each case and
// configureAndInitiate aborts after each initiate.
class TriggerValues : public OnTestDevice {
  protected:
    // Every case from the same settings: an edge trigger on channel 0 (DC,
    // positive slope, window mode entering, vertical coupling DC).
    void reset() {
        // Undoes the cases that change the vertical coupling, on both channels as they do.
        ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, "0,1", 10.0, 0.0, VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0,
                                                VI_TRUE), 0) << errorText(vi);
        // Called for the window mode it leaves behind, which the edge call below has no argument
        // for. It must come before that call, or the window type would be the one that stands.
        ASSERT_EQ(vuDavuv3710_ConfigureTriggerWindow(vi, "0", -0.1, 0.1, VUSCOPE_VAL_TRIGGER_WINDOW_MODE_ENTERING,
                                                     VUSCOPE_VAL_TRIGGER_COUPLING_DC, 0.0, 0.0), 0)
            << errorText(vi);
        // Last, so that the edge type and channel 0 are what the cases start from; the cases that
        // keep the source or the type rely on it.
        ASSERT_EQ(vuDavuv3710_ConfigureTriggerEdge(vi, "0", 0.0, VUSCOPE_VAL_TRIGGER_SLOPE_POSITIVE,
                                                   VUSCOPE_VAL_TRIGGER_COUPLING_DC, 0.0, 0.0), 0)
            << errorText(vi);
    }

    // Returns the first failing status, from the function or from the initiate, else the
    // initiate's. Nothing waits for the acquisition to finish, as no trigger needs to arrive for a
    // value to be accepted.
    ViStatus configureAndInitiate(const Case& c) {
        const ViStatus configured = c.configure(vi);
        if (configured < 0) return configured;
        const ViStatus initiated = vuDavuv3710_InitiateAcquisition(vi);
        // Run whether or not the initiate succeeded, so that the next case does not configure a
        // running acquisition. Its own status is dropped, because the result of the case is the
        // initiate's.
        vuDavuv3710_Abort(vi);
        return initiated;
    }
};

TEST_P(TriggerValues, EveryDocumentedValuePassesTheFunctionAndInitiate) {
    // 202 cases, run one after the other on the same session.
    for (const Case& c : documentedCases()) {
        SCOPED_TRACE(c.name);
        reset();
        const ViStatus status = configureAndInitiate(c);
        // A positive status, a warning, passes too. The check does not stop the test, so one run
        // reports every value that is refused. In hexadecimal a negative status prints as its
        // 32-bit pattern, in the form the codes have elsewhere.
        EXPECT_GE(status, 0) << c.name << ": 0x" << std::hex << status << " " << errorText(vi);
    }
}

// The level reads back as vuDavuv3710Attributes.h says the trigger hardware
// takes it: a step of the trigger channel's actual range (from the channel's
// scaling coefficients) divided by 2^14, or 2^18 with hardware calibration,
// rounded toward the range's centre. One rule on both devices, whose actual
// ranges differ.
TEST_P(TriggerValues, TheLevelReadsBackAtTheTriggerHardwaresStep) {
    // 24 combinations on one session; each sets the calibration, the range and the level anew, so
    // none depends on the one before.
    for (const bool calibrated : {false, true}) {
        for (const double range : {1.0, 2.5, 10.0}) {
            // Levels of both signs, because rounding toward the centre moves a positive level down
            // and a negative one up.
            for (const double level : {0.1, -0.1, 0.3, 0.123456789}) {
                SCOPED_TRACE(testing::Message() << "calibration " << calibrated << ", range "
                                                << range << " V, level " << level << " V");
                ASSERT_EQ(vuDavuv3710_SetAttributeViBoolean(
                              vi, "0", VUSCOPE_ATTR_HW_CALIBRATION_ENABLED, calibrated),
                          0)
                    << errorText(vi);
                ASSERT_EQ(
                    vuDavuv3710_ConfigureVertical(vi, "0,1", range, 0.0,
                                                  VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE),
                    0)
                    << errorText(vi);
                ASSERT_EQ(vuDavuv3710_ConfigureTriggerEdge(
                              vi, "0", level, VUSCOPE_VAL_TRIGGER_SLOPE_POSITIVE,
                              VUSCOPE_VAL_TRIGGER_COUPLING_DC, 0.0, 0.0),
                          0)
                    << errorText(vi);
                // The level, the coefficients and the sample width are all read between this
                // initiate and the abort, so they belong to the same settings.
                ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
                ViReal64 coerced = 0.0;
                ASSERT_EQ(
                    vuDavuv3710_GetAttributeViReal64(vi, "", VUSCOPE_ATTR_TRIGGER_LEVEL, &coerced),
                    0);
                ViReal64 coefficients[4] = {};
                ViInt32 sets = 0;
                ViInt32 width = 0;
                // One set of coefficients is asked for; the first is used as the offset in volts
                // and the second as the volts for each binary code.
                ASSERT_EQ(vuDavuv3710_GetScalingCoefficients(vi, "0", 1, coefficients, &sets), 0);
                ASSERT_EQ(vuDavuv3710_GetAttributeViInt32(vi, "", VUSCOPE_ATTR_BINARY_SAMPLE_WIDTH,
                                                          &width),
                          0);
                vuDavuv3710_Abort(vi);
                const double centre = coefficients[0];
                // Volts per code times 2^width codes gives the actual range, so the expected step
                // follows the device and not the nominal range that was asked for.
                const double span = std::ldexp(coefficients[1], width);
                // For an actual range of exactly 10 V the step is 10/16384, about 0.00061 V, and
                // with calibration 10/262144, about 0.000038 V.
                const double step = std::ldexp(span, calibrated ? -18 : -14);
                // trunc drops the fraction toward zero, and since the level is taken relative to
                // the centre, that is toward the centre. With a 10 V range centred on 0, 0.1 V is
                // 163.84 steps and reads back as 163 steps, 0.09948730 V; -0.1 V gives -163 steps,
                // where floor would give -164.
                EXPECT_DOUBLE_EQ(coerced, centre + std::trunc((level - centre) / step) * step);
                // Holds for any rounding to a neighbouring step, so it also shows whether a
                // failure above is only the direction or a wrong step.
                EXPECT_LE(std::fabs(coerced - level), step);
            }
        }
    }
}

using RefusedTriggerValues = TriggerValues;

// The alias gives these tests a suite name of their own with the same fixture, so they can be
// instantiated for other devices than the TriggerValues tests.
TEST_P(RefusedTriggerValues, TheValuesDocumentedAsRefusedFailInitiateWithTheirCode) {
    const ViStatus invalidValue = static_cast<ViStatus>(0xBFFA0010);
    const ViStatus invalidSetting = static_cast<ViStatus>(0xBFFA9126);
    const ViStatus immediateDigital = static_cast<ViStatus>(0xBFFA4076);
    // Each case stands beside the exact code it must give; another refusal does not pass. The
    // lambdas use only literals and constants, so they capture nothing.
    const std::vector<std::pair<Case, ViStatus>> refused = {
        {{"Edge source VAL_EXTERNAL", [](ViSession vi) {
              return vuDavuv3710_ConfigureTriggerEdge(vi, "VAL_EXTERNAL", 0.0, 1, 1, 0.0, 0.0); }},
         invalidValue},
        {{"Edge source VAL_IMMEDIATE", [](ViSession vi) {
              return vuDavuv3710_ConfigureTriggerEdge(vi, "VAL_IMMEDIATE", 0.0, 1, 1, 0.0, 0.0); }},
         invalidValue},
        {{"Edge source empty", [](ViSession vi) {
              return vuDavuv3710_ConfigureTriggerEdge(vi, "", 0.0, 1, 1, 0.0, 0.0); }},
         invalidValue},
        {{"Window source terminal", [](ViSession vi) {
              // A terminal name that the digital trigger accepts is no source for a window
              // trigger.
              return vuDavuv3710_ConfigureTriggerWindow(vi, "VAL_PFI_0", -0.1, 0.1, 0, 1, 0.0, 0.0); }},
         invalidValue},
        {{"Digital source VAL_IMMEDIATE", [](ViSession vi) {
              // The one case with this code: VAL_IMMEDIATE is refused differently for a digital
              // trigger than for an edge trigger.
              return vuDavuv3710_ConfigureTriggerDigital(vi, "VAL_IMMEDIATE", 1, 0.0, 0.0); }},
         immediateDigital},
        {{"Video", [](ViSession vi) {
              return vuDavuv3710_ConfigureTriggerVideo(vi, "0", VI_FALSE, 1, 1, 1, 1, 1, 0.0, 0.0); }},
         invalidValue},
        {{"Edge coupling AC", [](ViSession vi) {
              return vuDavuv3710_ConfigureTriggerEdge(vi, "0", 0.0, 1, VUSCOPE_VAL_TRIGGER_COUPLING_AC, 0.0, 0.0); }},
         invalidValue},
        {{"Edge coupling AC plus HF reject", [](ViSession vi) {
              return vuDavuv3710_ConfigureTriggerEdge(vi, "0", 0.0, 1, VUSCOPE_VAL_TRIGGER_COUPLING_AC_PLUS_HF_REJECT,
                                                      0.0, 0.0); }},
         invalidValue},
        {{"Edge slope either", [](ViSession vi) {
              // The slope has a code of its own, unlike the refused couplings above.
              return vuDavuv3710_ConfigureTriggerEdge(vi, "0", 0.0, VUSCOPE_VAL_TRIGGER_SLOPE_EITHER, 1, 0.0, 0.0); }},
         invalidSetting},
        {{"Trigger type width", [](ViSession vi) {
              return vuDavuv3710_ConfigureTriggerSource(vi, "0", VUSCOPE_VAL_TRIGGER_TYPE_WIDTH, 0.0, 0.0); }},
         invalidValue},
        {{"Vertical coupling ground", [](ViSession vi) {
              return vuDavuv3710_ConfigureVertical(vi, "0,1", 10.0, 0.0, VUSCOPE_VAL_VERTICAL_COUPLING_GROUND, 1.0,
                                                   VI_TRUE); }},
         invalidValue},
    };
    for (const auto& [c, code] : refused) {
        SCOPED_TRACE(c.name);
        reset();
        // configureAndInitiate returns the first failure, so the code is compared whichever of the
        // two calls gave it.
        EXPECT_EQ(configureAndInitiate(c), code) << errorText(vi);
    }
}

// On the board model a digital trigger's terminal is routed at the initiate:
// route control refuses a misspelt one, and the driver's text says that a
// library it calls refused, with that library's reason below (its own line in
// the elaboration, not indented).
using RoutedTriggerValues = TriggerValues;

TEST_P(RoutedTriggerValues, AMisspeltDigitalTerminalIsRefusedAtInitiateWithRouteControlsReason) {
    reset();
    // The name ends in the letter O, not in a zero. The function is expected to accept it, because
    // the name is only looked up when the route is made at the initiate.
    ASSERT_EQ(vuDavuv3710_ConfigureTriggerDigital(vi, "VAL_PFI_O", VUSCOPE_VAL_TRIGGER_SLOPE_POSITIVE,
                                                  0.0, 0.0),
              0)
        << errorText(vi);
    const ViStatus initiated = vuDavuv3710_InitiateAcquisition(vi);
    // Read before the abort, so that the text is that of the initiate, and kept in a string,
    // because reading clears the session's error information.
    const std::string text = errorText(vi);
    vuDavuv3710_Abort(vi);
    EXPECT_EQ(initiated, static_cast<ViStatus>(0xBFFA4001)) << text;
    // rfind with position 0 can match only at the start, so the text must begin with this
    // sentence.
    EXPECT_EQ(text.rfind("An internal error occurred in the driver, or a library that the driver "
                         "calls refused the request",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("Route-control stand-in: the terminal name is not known."), std::string::npos)
        << text;
    ViStatus primary = 0, secondary = 0;
    ViChar elaboration[256] = "";
    // The elaboration alone, as GetErrorInfo gives it, of the same refusal.
    EXPECT_EQ(vuDavuv3710_InitiateAcquisition(vi), static_cast<ViStatus>(0xBFFA4001));
    ASSERT_EQ(vuDavuv3710_GetErrorInfo(vi, &primary, &secondary, elaboration), 0);
    // The refusal is provoked a second time because errorText has cleared the first one. The
    // misspelt terminal is still set, so nothing needs to be configured again.
    EXPECT_EQ(primary, static_cast<ViStatus>(0xBFFA4001));
    vuDavuv3710_Abort(vi);
    const std::string reason = "Route-control stand-in: the terminal name is not known.";
    const std::string elaborated = elaboration;
    // The whole reason has to fit into the 255 characters of the elaboration, or it is not found
    // here.
    const size_t at = elaborated.find(reason);
    ASSERT_NE(at, std::string::npos) << elaborated;
    // The reason must start a line: either it opens the elaboration or a line break stands
    // directly before it.
    EXPECT_TRUE(at == 0 || elaborated[at - 1] == '\n') << "[" << elaborated << "]";
    // Two spaces in a row anywhere would mean an indented or padded line.
    EXPECT_EQ(elaborated.find("  "), std::string::npos) << "[" << elaborated << "]";
}

// Both tests of this suite run once on each device, with the device's name as the suffix of the
// test name.
INSTANTIATE_TEST_SUITE_P(Devices, TriggerValues,
                         testing::Values(kSimulatedDevice, kBoardModelDevice), testDeviceName);
// Simulated only: the refusals tested here need no routing.
INSTANTIATE_TEST_SUITE_P(Devices, RefusedTriggerValues, testing::Values(kSimulatedDevice),
                         testDeviceName);
// Board model only, as it is there that a terminal is routed, and so can be refused by route
// control.
INSTANTIATE_TEST_SUITE_P(Devices, RoutedTriggerValues, testing::Values(kBoardModelDevice),
                         testDeviceName);

}  // namespace

}  // namespace trigger_values_test
