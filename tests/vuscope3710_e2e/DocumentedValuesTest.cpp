// What the public headers document beyond the trigger values, on the simulated
// device and on the board model ("PXI1Slot2" with "Simulate=0" on the build
// tree's stand-ins): each attribute of vuscope3710Attributes.h reads, writes,
// holds its default and takes or refuses its values as its comment says (the
// statements come from the table the header is generated from); the values
// vuDavuv3710.h names for the configuration functions' arguments pass initiate
// or are refused with the code it gives; and the outputs it describes (the
// acquisition status, the sample mode, a spectrum's bins, the samples a fetch
// keeps, the order of a fetch's waveforms, the bandwidths, the channel names
// of the attribute functions, the channels an open leaves disabled) hold what
// it says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "DocumentedAttributes.h"
#include "TestDevices.h"
#include "vuDavuv3710.h"

namespace documentedvalues {

// The casts give negative ViStatus values, so these codes also satisfy the "status < 0" tests used
// to detect a failure.
constexpr ViStatus kInvalidValue = static_cast<ViStatus>(0xBFFA0010u);
constexpr ViStatus kNotWritable = static_cast<ViStatus>(0xBFFA000Du);
constexpr ViStatus kBadChannelName = static_cast<ViStatus>(0xBFFA0020u);
constexpr ViStatus kMeasurementFailed = static_cast<ViStatus>(0xBFFA2002u);
// Whatever error route control gives a terminal it does not know.
constexpr ViStatus kAnyError = -1;
// The baseline record: 1000 samples at 1e8 per second span 10 microseconds. Tests that size
// buffers with kSamples rely on configure() having asked for the same number.
constexpr ViInt32 kSamples = 1000;
constexpr ViReal64 kRate = 1e8;

// A session on the device of the parameter as the open leaves it; configure()
// gives two enabled channels at 10 V and 1 MOhm, one record of 1000 samples
// at 100 MS/s and the immediate trigger.
class DocumentedValues : public OnTestDevice {
  protected:
    // Selects the expectations that differ between the two devices: route control refuses unknown
    // terminals on the board model only, and only there can a record be fetched again and compared
    // sample by sample.
    bool onModule() const { return GetParam().real; }

    // The settings every case starts from.
    void configure() {
        // Stops whatever a previous case left running; the status is ignored because there may be
        // nothing to stop. A failed ASSERT further down leaves configure() only, and the calling
        // test goes on with a partly configured session.
        vuDavuv3710_Abort(vi);
        // A previous case may have left 50 ohms, which takes at most 5 V, so 1 MOhm is put back
        // before the 10 V range is asked for. A maximum frequency of 0.0 selects the full
        // bandwidth.
        ASSERT_EQ(vuDavuv3710_ConfigureChanCharacteristics(vi, "0,1", 1e6, 0.0), 0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, "0,1", 10.0, 0.0,
                                                VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE),
                  0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, kRate, kSamples, 50.0, 1, VI_TRUE), 0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_ConfigureTriggerImmediate(vi), 0) << errorText(vi);
        // Cases leave behind acquisition types that initiate refuses, so the type has to be reset
        // or the following cases would fail for the wrong reason.
        ASSERT_EQ(vuDavuv3710_ConfigureAcquisitionType(vi, VUSCOPE_VAL_ACQUISITION_TYPE_NORMAL), 0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_ConfigureClock(vi, "VAL_NO_SOURCE", "VAL_NO_SOURCE", "VAL_NO_SOURCE",
                                             VI_FALSE),
                  0)
            << errorText(vi);
        // Removes each route a case may have exported; a refused route left in place would make
        // later initiates fail. Signal 14 is missing because the driver refuses it at once with
        // kInvalidValue, whatever the terminal.
        for (ViInt32 signal : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 100, 101})
            ASSERT_EQ(vuDavuv3710_ConfigureTriggerOutput(vi, signal, "VAL_NO_SOURCE"), 0) << signal;
    }

    ViStatus initiate() {
        // The status of the initiate is kept before the abort, so the caller learns how the
        // initiate went while the session is already free for the next configuration. The abort
        // runs after a failed initiate as well.
        const ViStatus status = vuDavuv3710_InitiateAcquisition(vi);
        vuDavuv3710_Abort(vi);
        return status;
    }
};

// ---- the attributes of vuscope3710Attributes.h ---------------------------------

const char* instanceOf(const vuscopedoc::Attribute& a) {
    // The switch has no default label, so a compiler that checks enumerations can point out a
    // capability added later. Attributes without channel or stream get the empty name.
    switch (a.capability) {
        case vuscopedoc::Capability::Channel:
            return "0";
        case vuscopedoc::Capability::Stream:
            return "default";
        case vuscopedoc::Capability::None:
            break;
    }
    return "";
}

// A number read or written through the attribute's own type (texts: none).
struct Access {
    ViSession vi;
    // A reference, not a copy: the attribute must outlive the Access. The tests pass entries of
    // the attribute table, which do.
    const vuscopedoc::Attribute& a;
    const char* name = nullptr;  // the channel or stream name, when not instanceOf(a)
    // A separate flag is needed because a null name is itself a case under test, so name ==
    // nullptr cannot mean that no name was given.
    bool named = false;

    // The same access with another channel or stream name (VI_NULL among them).
    Access at(const char* other) const { return Access{vi, a, other, true}; }

    // Fills number for the numeric types and text for strings, and leaves the other one as it was.
    // Callers therefore compare the one that matches a.type. The output is assigned even when the
    // getter fails, so the returned status has to be looked at first.
    ViStatus read(double& number, std::string& text) const {
        const char* at = named ? name : instanceOf(a);
        ViStatus status = 0;
        switch (a.type) {
            case vuscopedoc::Type::Int32: {
                ViInt32 v = 0;
                status = vuDavuv3710_GetAttributeViInt32(vi, at, a.id, &v);
                number = v;
                break;
            }
            case vuscopedoc::Type::Int64: {
                ViInt64 v = 0;
                status = vuDavuv3710_GetAttributeViInt64(vi, at, a.id, &v);
                // A double holds integers exactly up to 2^53, so sample and record counts survive
                // the conversion; larger values could be rounded.
                number = static_cast<double>(v);
                break;
            }
            case vuscopedoc::Type::Real64: {
                ViReal64 v = 0;
                status = vuDavuv3710_GetAttributeViReal64(vi, at, a.id, &v);
                number = v;
                break;
            }
            case vuscopedoc::Type::Boolean: {
                ViBoolean v = 0;
                status = vuDavuv3710_GetAttributeViBoolean(vi, at, a.id, &v);
                number = v;
                break;
            }
            case vuscopedoc::Type::Session: {
                ViSession v = 0;
                status = vuDavuv3710_GetAttributeViSession(vi, at, a.id, &v);
                number = v;
                break;
            }
            case vuscopedoc::Type::String: {
                // The buffer size is passed along with the buffer, so the driver knows it has 1024
                // characters including the terminator.
                ViChar v[1024] = "";
                status = vuDavuv3710_GetAttributeViString(vi, at, a.id, sizeof v, v);
                text = v;
                break;
            }
        }
        return status;
    }

    // The counterpart of read(): strings take text and ignore number, the other types take number
    // and ignore text. That lets a caller write(0.0, "") without knowing the type, as the checks
    // for refused writes do.
    ViStatus write(double number, const std::string& text) const {
        const char* at = named ? name : instanceOf(a);
        switch (a.type) {
            case vuscopedoc::Type::Int32:
                return vuDavuv3710_SetAttributeViInt32(vi, at, a.id, static_cast<ViInt32>(number));
            case vuscopedoc::Type::Int64:
                return vuDavuv3710_SetAttributeViInt64(vi, at, a.id, static_cast<ViInt64>(number));
            case vuscopedoc::Type::Real64:
                return vuDavuv3710_SetAttributeViReal64(vi, at, a.id, number);
            case vuscopedoc::Type::Boolean:
                return vuDavuv3710_SetAttributeViBoolean(vi, at, a.id,
                                                         static_cast<ViBoolean>(number));
            case vuscopedoc::Type::Session:
                return vuDavuv3710_SetAttributeViSession(vi, at, a.id,
                                                         static_cast<ViSession>(number));
            case vuscopedoc::Type::String:
                return vuDavuv3710_SetAttributeViString(vi, at, a.id, text.c_str());
        }
        // Reached only if a.type holds none of the listed enumerators; it gives the function a
        // return value on that path.
        return 0;
    }
};

// The status of a fetch of the array measurement on channel 0 of a new
// acquisition.
ViStatus fetchArrayMeasurement(ViSession vi, ViInt32 measurement) {
    // Starts a fresh acquisition so that the attribute just written applies to it. The first
    // failing step ends the function with its status, so a refusal is reported whether it comes
    // from the initiate, the size query or the fetch. The acquisition is not aborted here; that is
    // left to the caller.
    ViStatus status = vuDavuv3710_InitiateAcquisition(vi);
    if (status < 0) return status;
    ViInt32 size = 0;
    status = vuDavuv3710_ActualMeasWfmSize(vi, measurement, &size);
    if (status < 0) return status;
    // One element more than the reported size is allocated and offered to the fetch. Even a size
    // of 0 then gives a buffer with one element and a valid pointer.
    std::vector<ViReal64> values(static_cast<size_t>(size) + 1);
    vu3710API_WaveformInfo info{};
    return vuDavuv3710_FetchArrayMeasurement(vi, "0", 5.0, measurement, size + 1, values.data(),
                                             &info);
}

// Runs over the table twice. The first pass must come before configure(), which overwrites
// settings whose defaults are being compared. The second pass writes, so it saves the value of
// each attribute and puts it back before moving on; otherwise one attribute's extreme value could
// upset the checks of the next.
TEST_P(DocumentedValues, EveryAttributeOfTheDriverHeaderBehavesAsItsCommentSays) {
    // As the open leaves them: the defaults, and the codes of those that do not read.
    for (const vuscopedoc::Attribute& a : vuscopedoc::kAttributes) {
        SCOPED_TRACE(a.name);
        const Access access{vi, a};
        double number = 0.0;
        std::string text;
        const ViStatus read = access.read(number, text);
        // A non-zero failure is the code the attribute is documented to give on a read. A write
        // gives the same code, unless the attribute is read-only: then kNotWritable takes
        // precedence.
        if (a.failure != 0) {
            EXPECT_EQ(read, static_cast<ViStatus>(a.failure)) << errorText(vi);
            EXPECT_EQ(access.write(0.0, ""),
                      a.readOnly ? kNotWritable : static_cast<ViStatus>(a.failure))
                << errorText(vi);
            if (a.capability == vuscopedoc::Capability::Stream) {
                // "" and VI_NULL stand for the one stream; any other name,
                // a channel's among them, is no stream.
                for (const char* name : {"", static_cast<const char*>(VI_NULL)})
                    EXPECT_EQ(access.at(name).read(number, text), static_cast<ViStatus>(a.failure))
                        << errorText(vi);
                // A wrong stream name is reported before the attribute's own failure: the same
                // read that gives a.failure with a valid name gives kBadChannelName here.
                for (const char* name : {"0", "1", "stream0"}) {
                    SCOPED_TRACE(name);
                    EXPECT_EQ(access.at(name).read(number, text), kBadChannelName) << errorText(vi);
                    EXPECT_EQ(access.at(name).write(0.0, ""), kBadChannelName) << errorText(vi);
                }
            }
            continue;
        }
        EXPECT_GE(read, 0) << errorText(vi);
        // Without a documented default, the first pass checks only that the attribute can be read.
        if (!a.hasDefault) continue;
        // Strings are compared as text; the other types were converted to double by read(), so one
        // comparison serves them all.
        if (a.type == vuscopedoc::Type::String)
            EXPECT_EQ(text, a.defaultText);
        else
            EXPECT_DOUBLE_EQ(number, a.defaultNumber);
    }
    // On a configured session: writes, values, refusals and limits.
    configure();
    for (const vuscopedoc::Attribute& a : vuscopedoc::kAttributes) {
        // These attributes were fully checked in the first pass, and they have no value to save or
        // restore.
        if (a.failure != 0) continue;
        SCOPED_TRACE(a.name);
        const Access access{vi, a};
        double number = 0.0;
        std::string text;
        // This value is written back at the end of the loop body, so the rest makes no sense
        // without it; hence ASSERT.
        ASSERT_GE(access.read(number, text), 0) << errorText(vi);
        if (a.readOnly) {
            // The value written is the one just read, so the refusal can only be due to the
            // attribute being read-only and not to a bad value.
            EXPECT_EQ(access.write(number, text), kNotWritable) << errorText(vi);
            continue;
        }
        // The listed values must come back exactly as written, which shows that the driver does
        // not coerce one of them into another.
        for (int i = 0; i < a.valueCount; ++i) {
            SCOPED_TRACE(a.values[i]);
            EXPECT_GE(access.write(a.values[i], ""), 0) << errorText(vi);
            double back = 0.0;
            EXPECT_GE(access.read(back, text), 0);
            EXPECT_EQ(back, a.values[i]);
        }
        if (a.refusal != 0) {
            // Picks a number that is none of the listed values: one more than the largest, or
            // a.outside if that is larger. With values 0, 1 and 2, an outside of 0 gives 3 and an
            // outside of 10 gives 10.
            double other = a.outside;
            for (int i = 0; i < a.valueCount; ++i)
                other = std::max(other, static_cast<double>(a.values[i] + 1));
            // There are two places for a refusal. A negative refusingMeasurement means the write
            // itself fails; otherwise the write is accepted and the fetch of that measurement
            // reports the bad value.
            if (a.refusingMeasurement < 0) {
                EXPECT_EQ(access.write(other, ""), static_cast<ViStatus>(a.refusal))
                    << errorText(vi);
            } else {
                ASSERT_GE(access.write(other, ""), 0) << errorText(vi);
                EXPECT_EQ(fetchArrayMeasurement(vi, a.refusingMeasurement),
                          static_cast<ViStatus>(a.refusal))
                    << errorText(vi);
            }
        }
        // The limit is inclusive: the value itself is accepted and one more is refused.
        if (a.limited) {
            EXPECT_GE(access.write(a.limit, ""), 0) << errorText(vi);
            EXPECT_EQ(access.write(a.limit + 1.0, ""), kInvalidValue) << errorText(vi);
        }
        // Back to what it held; a value it held writes back.
        EXPECT_GE(access.write(number, text), 0) << errorText(vi);
    }
    // fetchArrayMeasurement leaves its acquisition open, so it is ended here.
    vuDavuv3710_Abort(vi);
    ViInt32 productCode = 0;
    EXPECT_EQ(vuDavuv3710_GetAttributeViInt32(vi, "", VUSCOPE_ATTR_PRODUCT_CODE, &productCode), 0);
    EXPECT_EQ(productCode, 0x7820);
}

// ---- the configuration functions' values ---------------------------------------

struct Case {
    // Shown in the trace of a failure, so it has to tell the case apart from its neighbours in the
    // list.
    std::string name;
    // Runs later, on a session that configure() has just reset. A case made of several calls
    // returns the first error among them.
    std::function<ViStatus(ViSession)> configure;
    ViStatus atConfigure;  // what the configuration returns (0: it succeeds)
    ViStatus atInitiate;   // then what initiate returns
};

// The terminals the header names for a digital trigger source.
std::vector<std::string> terminals() {
    std::vector<std::string> names = {"PXI_Star", "VAL_PXI_STAR", "VAL_ECL0", "VAL_ECL1"};
    // Each of the 8 digits is joined to 7 prefixes, for example PFI3, AUX0/PFI3 and VAL_TTL3. With
    // the 4 fixed names this makes 60 terminals.
    for (char digit = '0'; digit <= '7'; ++digit) {
        for (const char* prefix :
             {"PFI", "AUX0/PFI", "PXI_Trig", "VAL_PFI_", "VAL_AUX_0_PFI_", "VAL_LBUS_", "VAL_TTL"})
            names.push_back(prefix + std::string(1, digit));
    }
    return names;
}

// Only builds the list; no driver call is made until a test runs a case's function. When the
// configuration itself is expected to fail, the initiate status of the case is not looked at and
// is given as 0.
std::vector<Case> configurationCases(bool onModule) {
    std::vector<Case> cases;
    // A simulated session checks no terminal name; route control refuses a
    // misspelt one on a module, at initiate.
    const ViStatus refusedByRouteControl = onModule ? kAnyError : 0;
    // Captures the list by reference, so it may be used only while this function runs. The
    // functions it stores outlive that, and therefore capture their own values by copy.
    const auto add = [&](std::string name, std::function<ViStatus(ViSession)> f,
                         ViStatus configured, ViStatus initiated) {
        cases.push_back({std::move(name), std::move(f), configured, initiated});
    };
    // Input impedance (50 ohms takes at most 5 V).
    add(
        "impedance 50",
        [](ViSession vi) {
            // The baseline range is 10 V, so it is lowered to 5 V before 50 ohms is selected. If
            // that fails, its error is returned and the impedance is not touched.
            const ViStatus s = vuDavuv3710_ConfigureVertical(vi, "0,1", 5.0, 0.0, 1, 1.0, VI_TRUE);
            return s < 0 ? s : vuDavuv3710_ConfigureChanCharacteristics(vi, "0,1", 50.0, 0.0);
        },
        0, 0);
    add(
        "impedance 1e6",
        [](ViSession vi) { return vuDavuv3710_ConfigureChanCharacteristics(vi, "0,1", 1e6, 0.0); },
        0, 0);
    // 75 ohms is stored without complaint and found invalid only when the settings are verified at
    // initiate.
    add(
        "impedance 75",
        [](ViSession vi) { return vuDavuv3710_ConfigureChanCharacteristics(vi, "0,1", 75.0, 0.0); },
        0, kInvalidValue);
    // Acquisition types.
    for (const auto& [type, expected] :
         {std::pair{VUSCOPE_VAL_ACQUISITION_TYPE_NORMAL, 0},
          std::pair{VUSCOPE_VAL_ACQUISITION_TYPE_FLEX_RES, kInvalidValue},
          std::pair{VUSCOPE_VAL_ACQUISITION_TYPE_DDC, kInvalidValue}}) {
        // A structured binding cannot be captured by a lambda in C++17, so the value is copied
        // into an ordinary variable first.
        const ViInt32 t = type;
        add(
            "acquisition type " + std::to_string(t),
            [t](ViSession vi) { return vuDavuv3710_ConfigureAcquisitionType(vi, t); }, 0, expected);
        // The same types through the second function, which must give the same outcome.
        add(
            "acquisition " + std::to_string(t),
            [t](ViSession vi) { return vuDavuv3710_ConfigureAcquisition(vi, t); }, 0, expected);
    }
    // Clock sources.
    const auto clock = [&](const char* in, const char* out, const char* sync, ViStatus expected) {
        // The stored function keeps the three pointers, not the characters. This works because the
        // callers pass string literals, which exist for the whole run.
        add(
            std::string("clock ") + in + " / " + out + " / " + sync,
            [=](ViSession vi) { return vuDavuv3710_ConfigureClock(vi, in, out, sync, VI_FALSE); },
            0, expected);
    };
    for (const char* in :
         {"VAL_NO_SOURCE", "", "VAL_PXI_CLK", "VAL_PXI_CLOCK", "VAL_CLK_IN", "VAL_AUX_0_CLK_IN"})
        clock(in, "VAL_NO_SOURCE", "VAL_NO_SOURCE", 0);
    // A well-formed call with a source that is not among the accepted ones: configuring succeeds
    // and initiate refuses it.
    clock("VAL_INTERNAL_TIMEBASE", "VAL_NO_SOURCE", "VAL_NO_SOURCE", kInvalidValue);
    for (const char* out : {"VAL_NO_SOURCE", "", "VAL_CLK_OUT", "VAL_AUX_0_CLK_OUT"})
        clock("VAL_PXI_CLK", out, "VAL_NO_SOURCE", 0);
    // The name is good as an input but not as an output, so each argument is checked against its
    // own set of names.
    clock("VAL_PXI_CLK", "VAL_PXI_CLK", "VAL_NO_SOURCE", kInvalidValue);
    // The same output was accepted above with VAL_PXI_CLK as the input. Without an input there is
    // no reference clock to put out.
    clock("VAL_NO_SOURCE", "VAL_CLK_OUT", "VAL_NO_SOURCE", kInvalidValue);
    for (const char* sync : {"VAL_NO_SOURCE", "", "PFI0", "VAL_PFI_1", "PXI_Trig2", "VAL_PXI_STAR"})
        clock("VAL_NO_SOURCE", "VAL_NO_SOURCE", sync, 0);
    // PFI8 is one past the last line, PFI7. The result depends on the device: success on the
    // simulated one, an error at initiate on the module.
    clock("VAL_NO_SOURCE", "VAL_NO_SOURCE", "PFI8", refusedByRouteControl);
    // Exported signals.
    for (ViInt32 signal : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15}) {
        for (const char* terminal : {"VAL_PFI_0", "PXI_Trig1", "VAL_NO_SOURCE"}) {
            add(
                "export " + std::to_string(signal) + " to " + terminal,
                [=](ViSession vi) {
                    return vuDavuv3710_ConfigureTriggerOutput(vi, signal, terminal);
                },
                0, 0);
        }
        // The export is stored whatever the terminal is called; the name is looked at only at
        // initiate, and only on a module.
        add(
            "export " + std::to_string(signal) + " to PFI8",
            [=](ViSession vi) { return vuDavuv3710_ConfigureTriggerOutput(vi, signal, "PFI8"); }, 0,
            refusedByRouteControl);
        // Unlike the clock arguments, where "" is accepted like VAL_NO_SOURCE, an empty terminal
        // is refused here as soon as it is configured.
        add(
            "export " + std::to_string(signal) + " to \"\"",
            [=](ViSession vi) { return vuDavuv3710_ConfigureTriggerOutput(vi, signal, ""); },
            kInvalidValue, 0);
        // A signal goes to one terminal per call; a comma-separated list is refused even though
        // both names in it are good.
        add(
            "export " + std::to_string(signal) + " to two terminals",
            [=](ViSession vi) {
                return vuDavuv3710_ConfigureTriggerOutput(vi, signal, "PFI0,PFI1");
            },
            kInvalidValue, 0);
    }
    for (ViInt32 signal : {VUSCOPE_VAL_EXPORT_5V_OUT, VUSCOPE_VAL_EXPORT_SAMPLE_CLOCK,
                           VUSCOPE_VAL_EXPORT_REF_CLOCK}) {
        add(
            "export " + std::to_string(signal) + " to VAL_NO_SOURCE",
            [=](ViSession vi) {
                return vuDavuv3710_ConfigureTriggerOutput(vi, signal, "VAL_NO_SOURCE");
            },
            0, 0);
        // These signals cannot go to a PFI line. The refusal does not come from route control, so
        // it is the same on both devices.
        add(
            "export " + std::to_string(signal) + " to PFI0",
            [=](ViSession vi) { return vuDavuv3710_ConfigureTriggerOutput(vi, signal, "PFI0"); }, 0,
            kInvalidValue);
    }
    for (const char* out : {"VAL_CLK_OUT", "VAL_AUX_0_CLK_OUT"}) {
        add(
            std::string("export the reference clock of PXI_CLK to ") + out,
            [=](ViSession vi) {
                // The reference clock has to be selected first: the export passes only with a
                // source to put out and a clock output as its destination. If the selection fails,
                // its status is what the case reports.
                const ViStatus s = vuDavuv3710_ConfigureClock(vi, "VAL_PXI_CLK", "VAL_NO_SOURCE",
                                                              "VAL_NO_SOURCE", 0);
                return s < 0 ? s
                             : vuDavuv3710_ConfigureTriggerOutput(vi, VUSCOPE_VAL_EXPORT_REF_CLOCK,
                                                                  out);
            },
            0, 0);
    }
    // Numbers that name no signal: the gap at 14, the first number after 15, and a negative one.
    // PFI0 is a good terminal, so the signal alone causes the refusal.
    for (ViInt32 signal : {14, 16, -1}) {
        add(
            "export " + std::to_string(signal),
            [=](ViSession vi) { return vuDavuv3710_ConfigureTriggerOutput(vi, signal, "PFI0"); },
            kInvalidValue, 0);
    }
    // With no signal to route, the terminal is not checked, so the empty name that other signals
    // refuse is accepted.
    add(
        "export nothing to anything",
        [](ViSession vi) {
            return vuDavuv3710_ConfigureTriggerOutput(vi, VUSCOPE_VAL_EXPORT_NONE, "");
        },
        0, 0);
    // ExportSignal takes one more argument, between the signal and the terminal. An arbitrary "x"
    // there does not keep the call from succeeding.
    add(
        "ExportSignal as ConfigureTriggerOutput",
        [](ViSession vi) {
            return vuDavuv3710_ExportSignal(vi, VUSCOPE_VAL_EXPORT_START_TRIGGER, "x", "PXI_Trig3");
        },
        0, 0);
    // Digital trigger sources.
    for (const std::string& terminal : terminals()) {
        // The copying capture stores a std::string of its own in the function. A captured
        // reference would dangle, because the vector returned by terminals() is gone when the case
        // runs.
        add(
            "digital trigger on " + terminal,
            [=](ViSession vi) {
                return vuDavuv3710_ConfigureTriggerDigital(
                    vi, terminal.c_str(), VUSCOPE_VAL_TRIGGER_SLOPE_POSITIVE, 0, 0);
            },
            0, 0);
    }
    // A digital trigger without a source is accepted at both steps, on both devices.
    add(
        "digital trigger on VAL_NO_SOURCE",
        [](ViSession vi) {
            return vuDavuv3710_ConfigureTriggerDigital(vi, "VAL_NO_SOURCE",
                                                       VUSCOPE_VAL_TRIGGER_SLOPE_POSITIVE, 0, 0);
        },
        0, 0);
    // Three names use the digit 8, one past the last line, and TTL0 lacks the VAL_ prefix of the
    // accepted VAL_TTL0. The three ways to set a source must treat them alike.
    for (const char* misspelt : {"PFI8", "PXI_Trig8", "VAL_TTL8", "TTL0"}) {
        add(
            std::string("digital trigger on ") + misspelt,
            [=](ViSession vi) {
                return vuDavuv3710_ConfigureTriggerDigital(
                    vi, misspelt, VUSCOPE_VAL_TRIGGER_SLOPE_POSITIVE, 0, 0);
            },
            0, refusedByRouteControl);
        add(
            std::string("digital trigger source ") + misspelt,
            [=](ViSession vi) {
                return vuDavuv3710_ConfigureTriggerSource(vi, misspelt,
                                                          VUSCOPE_VAL_TRIGGER_TYPE_DIGITAL, 0, 0);
            },
            0, refusedByRouteControl);
        // The edge form takes a level too, but a source that is not a known terminal ends the same
        // way: accepted now, refused by a module at initiate.
        add(
            std::string("edge trigger source ") + misspelt,
            [=](ViSession vi) {
                return vuDavuv3710_ConfigureEdgeTriggerSource(vi, misspelt, 0.0,
                                                              VUSCOPE_VAL_TRIGGER_SLOPE_POSITIVE);
            },
            0, refusedByRouteControl);
    }
    return cases;
}

TEST_P(DocumentedValues, TheConfigurationValuesOfTheHeaderPassOrAreRefusedAsItSays) {
    for (const Case& c : configurationCases(onModule())) {
        SCOPED_TRACE(c.name);
        // Resets the session before each case, so the outcome does not depend on what earlier
        // cases left behind or on their order in the list.
        configure();
        const ViStatus configured = c.configure(vi);
        // A case that must fail at configuration ends here. What initiate would do with the partly
        // changed settings is not part of the expectation.
        if (c.atConfigure != 0) {
            EXPECT_EQ(configured, c.atConfigure) << errorText(vi);
            continue;
        }
        ASSERT_GE(configured, 0) << errorText(vi);
        const ViStatus initiated = initiate();
        // kAnyError is a marker, not a code the driver returns, so it has to be recognised before
        // the comparison and checked as "negative".
        if (c.atInitiate == kAnyError)
            EXPECT_LT(initiated, 0) << "a misspelt terminal passes initiate on a module";
        else
            EXPECT_EQ(initiated, c.atInitiate) << errorText(vi);
    }
}

// ---- reference levels ---------------------------------------------------------------

double channelLevel(ViSession vi, const char* channel, ViAttr attribute) {
    // A failing read leaves -1.0, which differs from the levels the callers compare with.
    ViReal64 level = -1.0;
    EXPECT_EQ(vuDavuv3710_GetAttributeViReal64(vi, channel, attribute, &level), 0);
    return level;
}

TEST_P(DocumentedValues, ReferenceLevelsInPercentOrVoltsReachEveryChannel) {
    configure();
    // One acquisition serves the whole test: the levels are applied when a measurement is fetched,
    // so changing them needs no new initiate.
    ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
    ViReal64 mid = 0.0;
    // Percent, the default unit: written to both channels; out of order or
    // beyond 0 to 100 the measurements refuse them.
    ASSERT_EQ(vuDavuv3710_ConfigureRefLevels(vi, 20.0, 40.0, 60.0), 0) << errorText(vi);
    for (const char* channel : {"0", "1"}) {
        EXPECT_EQ(channelLevel(vi, channel, VUSCOPE_ATTR_MEAS_CHAN_LOW_REF_LEVEL), 20.0);
        EXPECT_EQ(channelLevel(vi, channel, VUSCOPE_ATTR_MEAS_CHAN_MID_REF_LEVEL), 40.0);
        EXPECT_EQ(channelLevel(vi, channel, VUSCOPE_ATTR_MEAS_CHAN_HIGH_REF_LEVEL), 60.0);
    }
    // Channel 1 is used here so that the measurement also works with levels written to a channel
    // other than the first.
    EXPECT_EQ(vuDavuv3710_FetchWaveformMeasurement(vi, "1", VUSCOPE_VAL_MID_REF_VOLTS, &mid), 0)
        << errorText(vi);
    // The first set is in descending order, the second has a low level below 0 and the third a
    // high level above 100. The configuration accepts all three; the error comes with the
    // measurement.
    for (const auto& [low, middle, high] :
         {std::tuple{60.0, 40.0, 20.0}, std::tuple{-5.0, 50.0, 90.0},
          std::tuple{10.0, 50.0, 105.0}}) {
        SCOPED_TRACE(low);
        ASSERT_EQ(vuDavuv3710_ConfigureRefLevels(vi, low, middle, high), 0) << errorText(vi);
        EXPECT_EQ(vuDavuv3710_FetchWaveformMeasurement(vi, "0", VUSCOPE_VAL_MID_REF_VOLTS, &mid),
                  kMeasurementFailed);
        errorText(vi);
    }
    // Volts: the level is the setting itself.
    ASSERT_EQ(vuDavuv3710_SetAttributeViInt32(vi, "0", VUSCOPE_ATTR_MEAS_REF_LEVEL_UNITS,
                                              VUSCOPE_VAL_MEAS_REF_LEVEL_UNITS_VOLTAGE),
              0);
    // As a percentage, -1.5 would be refused by the measurement. It passes here because the unit
    // of channel 0, the one measured below, is now volts.
    ASSERT_EQ(vuDavuv3710_ConfigureRefLevels(vi, -1.5, 0.25, 1.5), 0) << errorText(vi);
    EXPECT_EQ(vuDavuv3710_FetchWaveformMeasurement(vi, "0", VUSCOPE_VAL_MID_REF_VOLTS, &mid), 0)
        << errorText(vi);
    // With percentages the level would have to be computed from the waveform; in volts the 0.25
    // comes back unchanged.
    EXPECT_DOUBLE_EQ(mid, 0.25);
    // The unit goes back before the levels do, because 10, 50 and 90 are meant as percentages.
    ASSERT_EQ(vuDavuv3710_SetAttributeViInt32(vi, "0", VUSCOPE_ATTR_MEAS_REF_LEVEL_UNITS,
                                              VUSCOPE_VAL_MEAS_REF_LEVEL_UNITS_PERCENTAGE),
              0);
    ASSERT_EQ(vuDavuv3710_ConfigureRefLevels(vi, 10.0, 50.0, 90.0), 0) << errorText(vi);
}

// ---- outputs the header describes ------------------------------------------------

TEST_P(DocumentedValues, AFetchKeepsItsSamplesOnlyWithAPositivePrivilege) {
    configure();
    // The positive values come first on purpose: by the time 0 and -1 are tried, earlier fetches
    // have been kept, so stale samples would show up as a changed buffer.
    for (ViInt32 privilege : {1, 7, 0, -1}) {
        SCOPED_TRACE(privilege);
        ASSERT_EQ(vuDavuv3710_RequestPrivilege(vi, privilege), 0) << errorText(vi);
        // 1234.5 and the count of -7 further down are marks: if they are still there after the
        // cached fetch, it wrote nothing.
        std::vector<ViReal64> fetched(kSamples), cached(kSamples, 1234.5);
        vu3710API_WaveformInfo info{}, cachedInfo{};
        cachedInfo.sampleCount = -7;
        ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
        ASSERT_EQ(vuDavuv3710_Fetch(vi, "0", 5.0, kSamples, fetched.data(), &info), 0)
            << errorText(vi);
        // The cached fetch returns 0 whether or not samples were kept, so the status alone cannot
        // tell the two cases apart. The contents of the buffer and of cachedInfo decide.
        EXPECT_EQ(vuDavuv3710_CachedFetch(vi, "0", kSamples, VUSCOPE_VAL_FETCH_DATA_TYPE_SCALED,
                                          cached.data(), &cachedInfo),
                  0)
            << errorText(vi);
        if (privilege > 0) {
            // Exact equality is intended. The simulated device draws new noise at each fetch, so
            // equal samples prove that the cache returned the stored ones and did not fetch again.
            EXPECT_EQ(cached, fetched);
            EXPECT_EQ(cachedInfo.sampleCount, kSamples);
        } else {
            EXPECT_EQ(cached, std::vector<ViReal64>(kSamples, 1234.5));
            EXPECT_EQ(cachedInfo.sampleCount, -7);
        }
        vuDavuv3710_Abort(vi);
    }
}

TEST_P(DocumentedValues, TheAcquisitionStatusAndTheSampleModeHoldTheirDocumentedValues) {
    configure();
    ViInt32 status = -1;
    // Before anything has been initiated the status already reads as complete, so "complete" alone
    // does not prove that an acquisition took place.
    EXPECT_EQ(vuDavuv3710_AcquisitionStatus(vi, &status), 0);
    EXPECT_EQ(status, VUSCOPE_VAL_ACQUISITION_STATUS_COMPLETE);
    // A software trigger keeps the acquisition open between initiate and the trigger, which makes
    // the in-progress status observable.
    ASSERT_EQ(vuDavuv3710_ConfigureTriggerSoftware(vi, 0.0, 0.0), 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
    EXPECT_EQ(vuDavuv3710_AcquisitionStatus(vi, &status), 0);
    EXPECT_EQ(status, VUSCOPE_VAL_ACQUISITION_STATUS_IN_PROGRESS);
    ASSERT_EQ(vuDavuv3710_SendSoftwareTriggerEdge(vi, 2), 0) << errorText(vi);
    // The wait comes between the trigger and the status read, so the result does not depend on how
    // quickly the device finishes.
    ASSERT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
    EXPECT_EQ(vuDavuv3710_AcquisitionStatus(vi, &status), 0);
    EXPECT_EQ(status, VUSCOPE_VAL_ACQUISITION_STATUS_COMPLETE);
    vuDavuv3710_Abort(vi);
    ViInt32 mode = -1;
    EXPECT_EQ(vuDavuv3710_SampleMode(vi, &mode), 0);
    EXPECT_EQ(mode, VUSCOPE_VAL_SAMPLE_MODE_DEFAULT);
}

TEST_P(DocumentedValues, ASpectrumStartsAtZeroHertzWithTheBinWidthAsItsStep) {
    configure();
    // The record length rounded up to a power of 2 is the transform's length.
    for (ViInt32 samples : {1000, 4096}) {
        SCOPED_TRACE(samples);
        ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, kRate, samples, 0.0, 1, VI_TRUE), 0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
        // 1000 samples are rounded up to 1024, which gives 1e8 / 1024 = 97656.25 Hz per bin. 4096
        // is already a power of 2 and gives 1e8 / 4096 = 24414.0625 Hz.
        const double binWidth = kRate / (samples == 1000 ? 1024 : 4096);
        // The three spectra have the same frequency axis, so they share the expected width and the
        // one acquisition.
        for (ViInt32 spectrum : {VUSCOPE_VAL_AMPLITUDE_SPECTRUM, VUSCOPE_VAL_AMPLITUDE_SPECTRUM_DB,
                                 VUSCOPE_VAL_PHASE_SPECTRUM}) {
            SCOPED_TRACE(spectrum);
            ViInt32 size = 0;
            ASSERT_EQ(vuDavuv3710_ActualMeasWfmSize(vi, spectrum, &size), 0) << errorText(vi);
            std::vector<ViReal64> values(static_cast<size_t>(size));
            vu3710API_WaveformInfo info{};
            // The preset makes sure that the 0.0 expected below was written by the fetch and is
            // not left over from the initialisation.
            info.relativeStartTime = -1.0;
            ASSERT_EQ(vuDavuv3710_FetchArrayMeasurement(vi, "0", 5.0, spectrum, size, values.data(),
                                                        &info),
                      0)
                << errorText(vi);
            // For a spectrum the time fields of the info carry frequencies: the start time is the
            // first bin and the sample interval is the distance between bins.
            EXPECT_EQ(info.relativeStartTime, 0.0);
            EXPECT_DOUBLE_EQ(info.sampleInterval, binWidth);
            ViInt32 points = 0;
            ViReal64 initialX = -1.0, increment = 0.0;
            // The second fetch function returns the same axis through separate outputs, so it is
            // held to the same numbers.
            ASSERT_EQ(
                vuDavuv3710_FetchWaveformMeasurementArray(vi, "0", 0, spectrum, size, values.data(),
                                                          &points, &initialX, &increment),
                0)
                << errorText(vi);
            EXPECT_EQ(initialX, 0.0);
            EXPECT_DOUBLE_EQ(increment, binWidth);
        }
        vuDavuv3710_Abort(vi);
    }
}

// The transform follows the samples measured, not the record length.
TEST_P(DocumentedValues, ASpectrumsBinWidthFollowsTheSamplesMeasured) {
    configure();
    // The record stays at 4000 samples for the whole test; only the number of samples measured
    // changes. A bin width that depended on the record would be the same in each pass.
    ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, 250e6, 4000, 0.0, 1, VI_TRUE), 0)
        << errorText(vi);
    // Each pair holds the samples to measure and the expected transform length. -1 measures the
    // whole record, 4000 rounded up to 4096; 3000 also goes up to 4096, while 2000 gives 2048 and
    // 1000 gives 1024. The widths run from 250e6 / 4096 = 61035.15625 Hz to 250e6 / 1024 =
    // 244140.625 Hz.
    for (const auto& [measured, transform] :
         {std::pair<ViInt64, double>{-1, 4096}, {2000, 2048}, {1000, 1024}, {3000, 4096}}) {
        SCOPED_TRACE(measured);
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES,
                                                  measured),
                  0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
        // Large enough for the longest transform in the list, so one size fits each pass.
        std::vector<ViReal64> values(4096);
        vu3710API_WaveformInfo info{};
        ASSERT_EQ(vuDavuv3710_FetchArrayMeasurement(vi, "0", 5.0, VUSCOPE_VAL_AMPLITUDE_SPECTRUM,
                                                    4096, values.data(), &info),
                  0)
            << errorText(vi);
        EXPECT_DOUBLE_EQ(info.sampleInterval, 250e6 / transform);
        vuDavuv3710_Abort(vi);
    }
    // Puts back the setting that measures the whole record.
    EXPECT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, -1), 0);
}

// Waveform k of n channels is record k / n of the list's channel k % n, in
// the list's order (checked against the single-record fetch on the board
// model, whose records differ; the simulated device draws new noise at each
// fetch, so there the records' trigger offsets tell them apart).
TEST_P(DocumentedValues, AMultiChannelMultiRecordFetchOrdersWaveformsByRecordThenListedChannel) {
    configure();
    // Three records on two channels make the six waveforms that the buffers below are sized for.
    ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, 1e9, kSamples, 0.0, 3, VI_TRUE), 0)
        << errorText(vi);
    ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
    std::vector<ViReal64> all(6 * kSamples);
    vu3710API_WaveformInfo info[6] = {};
    // The channels are listed as "1,0" so that the order of the list differs from the order of the
    // channel numbers. With "0,1" the two could not be told apart.
    ASSERT_EQ(vuDavuv3710_Fetch(vi, "1,0", 5.0, kSamples, all.data(), info), 0) << errorText(vi);
    ViReal64 averages[6] = {};
    ASSERT_EQ(vuDavuv3710_FetchMeasurement(vi, "1,0", 5.0, VUSCOPE_VAL_VOLTAGE_AVERAGE, averages), 0)
        << errorText(vi);
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        // For k = 3 this gives record 1 and channel "0"; for k = 4 it gives record 2 and channel
        // "1".
        const int record = k / 2;
        const char* channel = k % 2 == 0 ? "1" : "0";
        // Both channels of a record share its trigger, so their start times are equal. record * 2
        // is the first waveform of the record: k = 5 is compared with entry 4. This is the one
        // ordering check that also runs on the simulated device.
        EXPECT_EQ(info[k].relativeStartTime, info[record * 2].relativeStartTime);
        if (!onModule()) continue;
        std::vector<ViReal64> one(kSamples);
        ViInt32 points = 0;
        ViReal64 initialX = 0.0, increment = 0.0;
        // Fetches the expected record alone, from its first sample, as the reference for waveform
        // k.
        ASSERT_EQ(vuDavuv3710_FetchMultiWaveform(vi, channel, record, 0, kSamples, one.data(),
                                                 &points, &initialX, &increment),
                  0)
            << errorText(vi);
        // The waveforms lie end to end without gaps, so waveform 3 starts at sample 3000.
        EXPECT_TRUE(std::equal(one.begin(), one.end(), all.begin() + k * kSamples));
        double sum = 0.0;
        for (ViReal64 v : one) sum += v;
        // The scalar measurement must follow the same order as the waveforms. The tolerance covers
        // rounding, since the driver may add up the samples in another way than this loop.
        EXPECT_NEAR(averages[k], sum / kSamples, 1e-9);
    }
    vuDavuv3710_Abort(vi);
}

// maxInputFrequency is raised to the next bandwidth of the channel; 0 or less
// gives the full bandwidth of the impedance, a value above it is refused when
// the settings are verified.
TEST_P(DocumentedValues, MaxInputFrequencyTakesTheNextBandwidthOfTheImpedance) {
    configure();
    // The 10 V of configure() is too much for 50 ohms, so the range is lowered before the rows
    // switch the impedance.
    ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, "0,1", 1.0, 0.0, VUSCOPE_VAL_VERTICAL_COUPLING_DC,
                                            1.0, VI_TRUE),
              0)
        << errorText(vi);
    struct Row {
        double impedance;
        double asked;
        double given;  // 0: refused
    };
    // A value that is exactly a bandwidth stays as it is, and anything above goes to the next one:
    // 20e6 gives 20e6, but 20.1e6 gives 30e6. The next bandwidth depends on the impedance: at 50
    // ohms 300.1e6 is raised to 400e6, while at 1 MOhm it is already above the maximum.
    for (const Row& row : {Row{1e6, 0.0, 300e6}, Row{1e6, -1.0, 300e6}, Row{1e6, 1.0, 20e6},
                           Row{1e6, 20e6, 20e6}, Row{1e6, 20.1e6, 30e6}, Row{1e6, 100e6, 150e6},
                           Row{1e6, 150.1e6, 300e6}, Row{1e6, 300e6, 300e6},
                           Row{1e6, 300.1e6, 0.0}, Row{50.0, 0.0, 400e6}, Row{50.0, 150e6, 150e6},
                           Row{50.0, 300.1e6, 400e6}, Row{50.0, 400e6, 400e6},
                           Row{50.0, 400.1e6, 0.0}}) {
        SCOPED_TRACE(std::to_string(row.impedance) + " ohms, " + std::to_string(row.asked));
        // The call stores even a frequency that is too high, so it succeeds for each row. The
        // refusal is expected from the read and the initiate that follow.
        ASSERT_EQ(vuDavuv3710_ConfigureChanCharacteristics(vi, "0", row.impedance, row.asked), 0)
            << errorText(vi);
        ViReal64 given = -1.0;
        const ViStatus read =
            vuDavuv3710_GetAttributeViReal64(vi, "0", VUSCOPE_ATTR_MAX_INPUT_FREQUENCY, &given);
        // Reading the attribute already verifies the settings, so it fails with the same code as
        // the initiate. Comparing with 0.0 is exact because the row holds that literal.
        if (row.given == 0.0) {
            EXPECT_EQ(read, static_cast<ViStatus>(0xBFFA9126u)) << errorText(vi);
            EXPECT_EQ(initiate(), static_cast<ViStatus>(0xBFFA9126u)) << errorText(vi);
        } else {
            EXPECT_EQ(read, 0) << errorText(vi);
            EXPECT_EQ(given, row.given);
        }
    }
    // The last row left a refused frequency behind; this makes the settings valid again.
    ASSERT_EQ(vuDavuv3710_ConfigureChanCharacteristics(vi, "0", 1e6, 0.0), 0) << errorText(vi);
}

// "" (or VI_NULL) names every channel of a per-channel attribute; an attribute
// without channel ignores the name it is given.
TEST_P(DocumentedValues, AnEmptyChannelNameActsOnEveryChannel) {
    configure();
    // Returns -1.0, which is no range used here, if the read fails. A null name can be passed
    // through as well.
    const auto range = [this](const char* channel) {
        ViReal64 value = -1.0;
        EXPECT_EQ(vuDavuv3710_GetAttributeViReal64(vi, channel, VUSCOPE_ATTR_VERTICAL_RANGE, &value),
                  0)
            << errorText(vi);
        return value;
    };
    for (const char* every : {"", static_cast<const char*>(VI_NULL), "0,1"}) {
        SCOPED_TRACE(every == nullptr ? "VI_NULL" : every);
        // The channels do not both hold 5 V at this point, because configure() or the previous
        // pass has set 10 V, so the two reads below show that the write reached each of them.
        ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(vi, every, VUSCOPE_ATTR_VERTICAL_RANGE, 5.0), 0)
            << errorText(vi);
        EXPECT_EQ(range("0"), 5.0);
        EXPECT_EQ(range("1"), 5.0);
        if (every != nullptr && *every == ',') continue;
        EXPECT_EQ(range(every), 5.0);
        // Gives the two channels different ranges, 5 V and 10 V. A single value can then no longer
        // answer for both, and the read below has to fail instead of picking one.
        ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(vi, "1", VUSCOPE_ATTR_VERTICAL_RANGE, 10.0), 0);
        ViReal64 value = 0.0;
        EXPECT_EQ(vuDavuv3710_GetAttributeViReal64(vi, every, VUSCOPE_ATTR_VERTICAL_RANGE, &value),
                  static_cast<ViStatus>(0xBFFA4028u));
        errorText(vi);
    }
    ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(vi, "", VUSCOPE_ATTR_VERTICAL_RANGE, 10.0), 0);
    // "7" and "nothing" are not channels of the device. They are accepted because the record
    // length belongs to the whole session.
    for (const char* name : {"0", "7", "nothing"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, name, VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, 1500), 0)
            << errorText(vi);
        ViInt64 points = 0;
        EXPECT_EQ(vuDavuv3710_GetAttributeViInt64(vi, "", VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, &points), 0);
        EXPECT_EQ(points, 1500);
        // Cleared so that the second read has to deliver the 1500 itself.
        points = 0;
        EXPECT_EQ(vuDavuv3710_GetAttributeViInt64(vi, name, VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, &points),
                  0)
            << errorText(vi);
        EXPECT_EQ(points, 1500);
        // Restores the baseline length, so that the next name's write of 1500 is again a visible
        // change.
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, kSamples), 0);
    }
}

// An open and reset leave the channels disabled: horizontal and trigger
// settings alone give 0xBFFA2001 at the fetch.
TEST_P(DocumentedValues, ChannelsAreDisabledAfterTheOpenAndAfterReset) {
    // The first pass sees the session as the open left it, the second as the reset at the end of
    // the first pass left it.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "after the open" : "after reset");
        for (const char* channel : {"0", "1"}) {
            // Starts as VI_TRUE, so the expected VI_FALSE must come from the driver.
            ViBoolean enabled = VI_TRUE;
            EXPECT_EQ(vuDavuv3710_GetAttributeViBoolean(vi, channel, VUSCOPE_ATTR_CHANNEL_ENABLED,
                                                        &enabled),
                      0);
            EXPECT_EQ(enabled, VI_FALSE);
        }
        ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, kRate, kSamples, 50.0, 1, VI_TRUE), 0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_ConfigureTriggerImmediate(vi), 0) << errorText(vi);
        // Initiate succeeds with no channel enabled; the missing channel is noticed only by the
        // fetch.
        ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
        std::vector<ViReal64> samples(kSamples);
        vu3710API_WaveformInfo info{};
        EXPECT_EQ(vuDavuv3710_Fetch(vi, "0", 5.0, kSamples, samples.data(), &info),
                  static_cast<ViStatus>(0xBFFA2001u));
        errorText(vi);
        vuDavuv3710_Abort(vi);
        // Enables both channels just before the reset. Without this they would still be disabled
        // from the open, and the second pass would show nothing about reset.
        ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, "0,1", 10.0, 0.0,
                                                VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE),
                  0);
        ASSERT_EQ(vuDavuv3710_reset(vi), 0) << errorText(vi);
    }
}

// Neither device has a digital trigger input: a digital trigger fires at the
// initiate, without an edge, so its time-out is never seen.
TEST_P(DocumentedValues, ADigitalTriggerFiresAtOnce) {
    configure();
    for (const char* terminal : {"VAL_PFI_1", "VAL_PXI_STAR", "PXI_Trig3"}) {
        SCOPED_TRACE(terminal);
        ASSERT_EQ(vuDavuv3710_ConfigureTriggerDigital(vi, terminal,
                                                      VUSCOPE_VAL_TRIGGER_SLOPE_NEGATIVE, 0.0, 0.0),
                  0)
            << errorText(vi);
        // No trigger is sent after this call, so the status read next shows that the initiate
        // alone completed the acquisition.
        ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
        ViInt32 status = -1;
        EXPECT_EQ(vuDavuv3710_AcquisitionStatus(vi, &status), 0);
        EXPECT_EQ(status, VUSCOPE_VAL_ACQUISITION_STATUS_COMPLETE);
        std::vector<ViReal64> samples(kSamples);
        vu3710API_WaveformInfo info{};
        // A time limit of 0 leaves no room for waiting, so the fetch can succeed only because the
        // record is already there.
        EXPECT_EQ(vuDavuv3710_Fetch(vi, "0", 0.0, kSamples, samples.data(), &info), 0)
            << errorText(vi);
        vuDavuv3710_Abort(vi);
    }
}

TEST_P(DocumentedValues, AChannelIndexOutsideOneToTheChannelCountIsAnInvalidValue) {
    ViChar name[16] = "";
    // The index counts from 1 while the names count from "0", so index 1 is channel "0" and index
    // 2 is channel "1".
    EXPECT_EQ(vuDavuv3710_GetChannelName(vi, 1, sizeof name, name), 0);
    EXPECT_STREQ(name, "0");
    EXPECT_EQ(vuDavuv3710_GetChannelName(vi, 2, sizeof name, name), 0);
    EXPECT_STREQ(name, "1");
    // 0 and 3 are the nearest values on either side of the valid range, so they would reveal a
    // bound that is off by one.
    for (ViInt32 index : {0, 3, -1, 100}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(vuDavuv3710_GetChannelName(vi, index, sizeof name, name), kInvalidValue);
        errorText(vi);
    }
}

TEST_P(DocumentedValues, CalEndClosesTheSessionWhateverTheAction) {
    // The action is refused with an error, and yet the session is gone afterwards. A caller must
    // not use or close it again after CalEnd, even when the call fails.
    EXPECT_EQ(vuDavuv3710_CalEnd(vi, 12345), static_cast<ViStatus>(0xBFFA0011u));
    ViInt32 status = 0;
    // The call is made for its status alone: it shows that the driver no longer accepts this
    // session.
    EXPECT_EQ(vuDavuv3710_AcquisitionStatus(vi, &status), static_cast<ViStatus>(0xBFFA1190u));
    errorText(vi);
    sessionClosed();
}

// Runs each TEST_P above once per device, with testDeviceName supplying the suffix that tells the
// two apart in the results.
INSTANTIATE_TEST_SUITE_P(OnBothDevices, DocumentedValues,
                         ::testing::Values(kSimulatedDevice, kBoardModelDevice), testDeviceName);

// "Simulate=1" opens a resource name the system configuration knows; another
// needs the model in DriverSetup.
TEST(DocumentedOpen, ASimulatedOpenOfAnUnknownResourceNeedsTheModel) {
    // Dev7 appears with and without a model, so the DriverSetup entry is what turns the failure
    // into a success. The board type is optional: leaving it out changes nothing. PXI1Slot2 needs
    // neither.
    const struct {
        const char* resource;
        const char* options;
        ViStatus expected;
    } cases[] = {
        {"PXI1Slot2", "Simulate=1", 0},
        {"Dev7", "Simulate=1", static_cast<ViStatus>(0xBFFA9184u)},
        {"Dev7", "Simulate=1,DriverSetup=Model:3710", 0},
        {"Dev7", "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.resource) + " " + c.options);
        // This test does not use the fixture, so it opens and closes a session of its own for each
        // case.
        ViSession vi = VI_NULL;
        EXPECT_EQ(vuDavuv3710_InitWithOptions(const_cast<ViRsrc>(c.resource), VI_FALSE, VI_TRUE,
                                              c.options, &vi),
                  c.expected)
            << errorText(VI_NULL);
        // A failed open is expected to leave no session, so there is nothing to read or close in
        // that case.
        if (vi != VI_NULL) {
            ViInt32 productCode = 0;
            EXPECT_EQ(
                vuDavuv3710_GetAttributeViInt32(vi, "", VUSCOPE_ATTR_PRODUCT_CODE, &productCode),
                0);
            // The product code is the same whether the model came from the system configuration or
            // from DriverSetup.
            EXPECT_EQ(productCode, 0x7820);
            EXPECT_EQ(vuDavuv3710_close(vi), 0);
        }
    }
}

}  // namespace documentedvalues
