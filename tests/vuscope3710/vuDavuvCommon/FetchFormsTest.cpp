// The driver object's fetch and read forms over a scripted device layer: the
// number of waveforms, the fetch and the start of an acquisition are scripted
// and noted, so that the checks, the refusals and what reaches the outputs show.
#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "vuDavuv3710Attributes.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuscope3710/DriverSessionTesting.h"
#include "vuscope3710/vuDavuvCommon/DeviceLayerStub.h"

namespace vutest {
namespace {

using vuscopecommon::kNullPointer;
using vuscopecommon::kTooManyWaveforms;
constexpr ViStatus kBlankList = vuscopecommon::kUnknownChannelName;
constexpr ViStatus kSeveralWaveforms = vuscopecommon::kSingleFetchOfSeveralWaveforms;
// The set top bit makes this 32-bit status negative, an error; the warning below is positive.
constexpr ViStatus kScriptedError = static_cast<ViStatus>(0xBFFA7001);
constexpr ViStatus kScriptedWarning = 0x3FFA0101;

// The device layer answers the waveform count and the fetch from a script and
// notes every call; fetched record k holds k + 1 as its sample count and
// fields of k.
class ScriptedFetchDriver : public DeviceLayerStub {
  public:
    // What one fetch received, copied so that it outlives the call. A null list is kept as
    // "(null)".
    struct Fetch {
        std::string list;
        ViInt32 numSamples;
        ViInt32 sampleType;
        ViReal64 timeout;
    };
    // Serves twice: as the answer to the count and as the number of records a fetch fills when
    // reached is -1.
    ViInt32 waveforms = 1;
    ViInt32 reached = -1;  // records the fetch fills (-1: all)
    ViStatus countStatus = VI_SUCCESS;
    ViStatus fetchStatus = VI_SUCCESS;
    // One list for all calls, so a test can check their order and also that a step never happened.
    std::vector<std::string> steps;
    std::vector<Fetch> fetches;

    // The count is written whatever countStatus says, so a form has to go by the status and not by
    // the number.
    ViStatus actualNumWfms(ViSession, ViConstString, ViInt32* count) override {
        steps.push_back("count");
        if (count != nullptr) *count = waveforms;
        return countStatus;
    }
    ViStatus initiateAcquisition(ViSession) override {
        steps.push_back("initiate");
        return VI_SUCCESS;
    }
    // The read forms' core: notes the timeout and answers 0 (its channel
    // enabling needs a channel parser, which this layer does not have).
    std::vector<ViReal64> readTimeouts;
    // Leaves all outputs untouched, so tests of the read path check what is passed down and not
    // the data that comes back.
    ViStatus wsGenericMultiRead(ViSession, ViConstString, ViReal64 timeout, ViInt32, ViInt32,
                                ViInt32*, ViReal64*, ViReal64*, ViReal64*, ViReal64*, ViReal64*,
                                void*) override {
        steps.push_back("read");
        readTimeouts.push_back(timeout);
        return VI_SUCCESS;
    }
    // Fills the records by a fixed pattern that names both the record and the field. Record 1 gets
    // absolute x 1.1, relative x 1.2, increment 1.3, count 2, offset 1.4 and gain 1.5. Two fields
    // swapped by a form therefore show up as a wrong number.
    ViStatus fetchIntoDestination(ViSession, ViConstString list, ViInt32 numSamples,
                                  ViInt32 sampleType, void* samples, ViReal64 timeout,
                                  WaveformInfoRecord* records, iFetchDestination*) override {
        steps.push_back("fetch");
        fetches.push_back({list == nullptr ? "(null)" : list, numSamples, sampleType, timeout});
        // A value of reached below waveforms leaves the later records as the form prepared them,
        // which is how a fetch that stops half way is played.
        const ViInt32 filled = reached < 0 ? waveforms : reached;
        for (ViInt32 k = 0; k < filled; ++k) {
            // Record 0 adds to zero, so its fields equal literals such as 0.1 exactly and the
            // tests can compare without a tolerance.
            const double f = k;
            records[k] = {f + 0.1, f + 0.2, f + 0.3, k + 1, 0, f + 0.4, f + 0.5, 9.0, 9.0};
            // Waveforms lie one after the other, numSamples apart: with 10 samples, waveform 1
            // fills elements 10 to 19. Other sample types leave the buffer alone.
            if (samples != nullptr && sampleType == vuscopecommon::kSampleReal64)
                for (ViInt32 i = 0; i < numSamples; ++i)
                    static_cast<ViReal64*>(samples)[k * numSamples + i] = f;
        }
        // Returned after the filling, so an error can arrive together with records that are
        // already valid.
        return fetchStatus;
    }
};

class FetchForms : public DriverSessionTest {
  protected:
    // The base class opens the session first, because the attributes are added to its vi_. The
    // multi-waveform and offset forms write these attributes, and each starts at 0 so that a
    // written value stands out.
    void SetUp() override {
        DriverSessionTest::SetUp();
        for (ViAttr attribute :
             {ViAttr{VUSCOPE_ATTR_FETCH_OFFSET}, ViAttr{VUSCOPE_ATTR_FETCH_RECORD_NUMBER},
              ViAttr{VUSCOPE_ATTR_FETCH_NUM_RECORDS}})
            ASSERT_EQ(
                Ivi_AddAttributeViInt64(vi_, attribute, "fetch", 0, 0, nullptr, nullptr, nullptr),
                VI_SUCCESS);
        // The refusal code of a single fetch depends on the acquisition type, so every test starts
        // from a known one.
        setAcquisitionType(VUSCOPE_VAL_ACQUISITION_TYPE_NORMAL);
    }
    void setAcquisitionType(ViInt32 type) {
        IviStandIn_SetAttributeViInt32(vi_, VUSCOPE_ATTR_ACQUISITION_TYPE, type);
    }
    ViInt64 int64Attribute(ViAttr attribute) {
        // Starts at -1 so that a read that writes nothing is not mistaken for the attributes'
        // initial 0.
        ViInt64 value = -1;
        EXPECT_EQ(Ivi_GetAttributeViInt64(vi_, VI_NULL, attribute, 0, &value), VI_SUCCESS);
        return value;
    }
    // Reads the session's error: its primary code and whether its text is message's.
    void expectError(ViStatus code, int message = 0) {
        const RecordedError error = takeError(vi_);
        EXPECT_EQ(error.primary, code);
        // Message 0 limits the check to the code.
        if (message == 0) return;
        vuhtl::String text;
        // The expected text is looked up through the same session and not spelled out, so
        // rewording a message does not break the tests.
        ASSERT_EQ(vumxlDavuvElaborations::getElaborationString(vi_, message, text), VI_SUCCESS);
        EXPECT_EQ(error.elaboration, text.c_str());
    }
    // The test framework builds a new fixture for each test, so the script is back at its defaults
    // and the notes are empty at the start.
    ScriptedFetchDriver driver_;
};

// Six parallel outputs of two elements, filled with a marker.
struct FieldArrays {
    // The marker -7 is neither 0 nor a value the scripted fetch produces, so an output left alone,
    // one set to zero and one filled can be told apart. The second element shows whether a form
    // writes more than one record.
    ViInt32 actual[2] = {-7, -7};
    ViReal64 absolute[2] = {-7, -7}, relative[2] = {-7, -7}, increment[2] = {-7, -7};
    ViReal64 gain[2] = {-7, -7}, offset[2] = {-7, -7};
};

// Each case passes one null output and expects the message that belongs to that parameter. The
// messages follow the parameter order: output 0 gives 3059 and output 5 gives 3064.
TEST_F(FetchForms, MultiFetchChecksEachOutputBeforeFetching) {
    struct Case {
        int nulled;  // output made null, in parameter order
        int message;
    };
    for (const Case& c : {Case{0, 3059}, Case{1, 3060}, Case{2, 3061}, Case{3, 3062}, Case{4, 3063},
                          Case{5, 3064}}) {
        SCOPED_TRACE(c.message);
        FieldArrays a;
        ViReal64 samples[20] = {};
        void* outputs[] = {a.actual, a.absolute, a.relative, a.increment, a.gain, a.offset};
        // Only the pointer handed over becomes null; the arrays stay and can be inspected after
        // the call.
        outputs[c.nulled] = nullptr;
        EXPECT_EQ(driver_.wsGenericMultiFetch(
                      vi_, "0", 1.0, 10, 8, static_cast<ViInt32*>(outputs[0]),
                      static_cast<ViReal64*>(outputs[1]), static_cast<ViReal64*>(outputs[2]),
                      static_cast<ViReal64*>(outputs[3]), static_cast<ViReal64*>(outputs[4]),
                      static_cast<ViReal64*>(outputs[5]), samples, nullptr),
                  kNullPointer);
        expectError(kNullPointer, c.message);
        // The actual count is set to 0 even in a refused call, unless it is the null output
        // itself. The other outputs keep their marker.
        EXPECT_EQ(a.actual[0], c.nulled == 0 ? -7 : 0);
        EXPECT_EQ(a.absolute[0], -7.0);
    }
    // The driver is shared by all six cases, so this covers every one of them. Only fetches are
    // looked at; whether the count was asked is left open.
    EXPECT_EQ(driver_.fetches.size(), 0u);
}

// A null sample buffer is accepted only together with a sample count of 0, which asks for the
// record fields alone.
TEST_F(FetchForms, MultiFetchWithoutSamplesPassesOnlyForNoSamples) {
    FieldArrays a;
    EXPECT_EQ(driver_.wsGenericMultiFetch(vi_, "0", 1.0, 1, 8, a.actual, a.absolute, a.relative,
                                          a.increment, a.gain, a.offset, nullptr, nullptr),
              kNullPointer);
    expectError(kNullPointer, 3065);
    // The count is already 0 when the missing buffer is refused, while the other fields have not
    // been written.
    EXPECT_EQ(a.actual[0], 0);
    EXPECT_EQ(a.absolute[0], -7.0);
    EXPECT_EQ(a.gain[0], -7.0);
    EXPECT_TRUE(driver_.fetches.empty());

    EXPECT_EQ(driver_.wsGenericMultiFetch(vi_, "0", 1.0, 0, 8, a.actual, a.absolute, a.relative,
                                          a.increment, a.gain, a.offset, nullptr, nullptr),
              VI_SUCCESS);
    // Asking for no samples still runs the fetch, because the record fields come from it.
    EXPECT_EQ(driver_.fetches.size(), 1u);
}

// Two waveforms are announced but the fetch fills one record and then fails. The outputs must
// still be delivered: the first record as fetched, the second as zeros.
TEST_F(FetchForms, MultiFetchReturnsEveryRecordFieldByFieldAndZeroForRecordsNotReached) {
    driver_.waveforms = 2;
    driver_.reached = 1;
    driver_.fetchStatus = kScriptedError;
    // The count's warning competes with the fetch's error here, and the error has to win.
    driver_.countStatus = kScriptedWarning;
    FieldArrays a;
    ViReal64 samples[20] = {};
    EXPECT_EQ(driver_.wsGenericMultiFetch(vi_, "0,1", 2.5, 10, 8, a.actual, a.absolute, a.relative,
                                          a.increment, a.gain, a.offset, samples, nullptr),
              kScriptedError);
    EXPECT_EQ(a.actual[0], 1);
    EXPECT_EQ(a.absolute[0], 0.1);
    EXPECT_EQ(a.relative[0], 0.2);
    EXPECT_EQ(a.increment[0], 0.3);
    EXPECT_EQ(a.offset[0], 0.4);
    EXPECT_EQ(a.gain[0], 0.5);
    // Zero and not the marker: the form writes both elements although the fetch never reached the
    // second record.
    EXPECT_EQ(a.actual[1], 0);
    EXPECT_EQ(a.gain[1], 0.0);
    ASSERT_EQ(driver_.fetches.size(), 1u);
    EXPECT_EQ(driver_.fetches[0].list, "0,1");
    EXPECT_EQ(driver_.fetches[0].timeout, 2.5);

    // A successful fetch keeps the count's warning.
    driver_.fetchStatus = VI_SUCCESS;
    driver_.reached = -1;
    EXPECT_EQ(driver_.wsGenericMultiFetch(vi_, "0,1", 2.5, 10, 8, a.actual, a.absolute, a.relative,
                                          a.increment, a.gain, a.offset, samples, nullptr),
              kScriptedWarning);
    // Now both records are filled, and record 1 shows its own values: count 1 + 1 and gain 1 +
    // 0.5.
    EXPECT_EQ(a.actual[1], 2);
    EXPECT_EQ(a.gain[1], 1.5);
}

// No samples are asked for, so the missing buffer passes its check and the error can only come
// from the count.
TEST_F(FetchForms, MultiFetchEndsOnACountError) {
    driver_.countStatus = kScriptedError;
    FieldArrays a;
    EXPECT_EQ(driver_.wsGenericMultiFetch(vi_, "0", 1.0, 0, 8, a.actual, a.absolute, a.relative,
                                          a.increment, a.gain, a.offset, nullptr, nullptr),
              kScriptedError);
    EXPECT_EQ(a.actual[0], 0);
    // The count was asked and nothing followed it.
    EXPECT_EQ(driver_.steps, std::vector<std::string>{"count"});
}

// The scripted count is 2, so each call is refused before the fetch. The code depends on the
// acquisition type: NORMAL and FLEX_RES share one, DDC has another.
TEST_F(FetchForms, SingleFetchOfSeveralWaveformsRefusesByAcquisitionTypeAndReturnsZeros) {
    driver_.waveforms = 2;
    for (const auto& [type, code] :
         {std::pair{VUSCOPE_VAL_ACQUISITION_TYPE_NORMAL, kSeveralWaveforms},
          std::pair{VUSCOPE_VAL_ACQUISITION_TYPE_FLEX_RES, kSeveralWaveforms},
          std::pair{VUSCOPE_VAL_ACQUISITION_TYPE_DDC, kTooManyWaveforms}}) {
        SCOPED_TRACE(type);
        setAcquisitionType(type);
        FieldArrays a;
        ViReal64 samples[20] = {};
        EXPECT_EQ(driver_.wsGenericFetch(vi_, "0,1", 1.0, 10, 8, a.actual, a.absolute, a.relative,
                                         a.increment, a.gain, a.offset, samples),
                  code);
        expectError(code);
        // Here all the fields become 0, unlike a refusal for a null output, which leaves the
        // fields at their marker.
        for (ViReal64 field :
             {a.absolute[0], a.relative[0], a.increment[0], a.gain[0], a.offset[0]})
            EXPECT_EQ(field, 0.0);
        EXPECT_EQ(a.actual[0], 0);
    }
    EXPECT_TRUE(driver_.fetches.empty());
}

// Fixes the order of the checks: first the outputs, then the samples, then the channel list, and
// only then the count. A call with several faults reports the earliest.
TEST_F(FetchForms, SingleFetchChecksOutputsSamplesAndListBeforeCounting) {
    FieldArrays a;
    // Both the relative x and the samples are null; the message names the output, which is checked
    // first.
    EXPECT_EQ(driver_.wsGenericFetch(vi_, "0", 1.0, 10, 8, a.actual, a.absolute, nullptr,
                                     a.increment, a.gain, a.offset, nullptr),
              kNullPointer);
    expectError(kNullPointer, 3061);
    EXPECT_EQ(a.actual[0], -7);  // a null output: nothing written

    EXPECT_EQ(driver_.wsGenericFetch(vi_, "0", 1.0, 10, 8, a.actual, a.absolute, a.relative,
                                     a.increment, a.gain, a.offset, nullptr),
              kNullPointer);
    expectError(kNullPointer, 3065);
    // With all outputs present the count is set to 0 before the sample buffer is refused.
    EXPECT_EQ(a.actual[0], 0);
    // An empty list, one of blanks and a null one are refused alike. The cast gives the braced
    // list a single element type, which a bare nullptr would prevent.
    for (const char* blank : {"", "  ", static_cast<const char*>(nullptr)}) {
        ViReal64 samples[10] = {};
        EXPECT_EQ(driver_.wsGenericFetch(vi_, blank, 1.0, 10, 8, a.actual, a.absolute, a.relative,
                                         a.increment, a.gain, a.offset, samples),
                  kBlankList);
        expectError(kBlankList, 3066);
    }
    // None of the five refused calls got as far as asking the count.
    EXPECT_TRUE(driver_.steps.empty());
}

// Channel "1" is asked for, yet the values are those of record 0, since records are numbered by
// their place in the fetch and not by channel.
TEST_F(FetchForms, SingleFetchOfOneWaveformCopiesItsRecord) {
    FieldArrays a;
    ViReal64 samples[10] = {};
    EXPECT_EQ(driver_.wsGenericFetch(vi_, "1", 0.5, 10, 8, a.actual, a.absolute, a.relative,
                                     a.increment, a.gain, a.offset, samples),
              VI_SUCCESS);
    EXPECT_EQ(a.actual[0], 1);
    EXPECT_EQ(a.relative[0], 0.2);
    EXPECT_EQ(a.gain[0], 0.5);
    EXPECT_EQ(a.offset[0], 0.4);
    // Exactly one record is copied out; the next element keeps its marker.
    EXPECT_EQ(a.actual[1], -7);
}

// The read form answers kTooManyWaveforms even with the NORMAL type, where the fetch form answers
// kSeveralWaveforms.
TEST_F(FetchForms, SingleReadOfSeveralWaveformsEnablesAndStartsNothing) {
    driver_.waveforms = 2;
    FieldArrays a;
    ViReal64 samples[20] = {};
    // Taken as a baseline, so that writes made while the session was set up do not count against
    // the call.
    const int writes = IviStandIn_CallCount("Ivi_SetAttributeViBoolean");
    EXPECT_EQ(driver_.wsGenericRead(vi_, "0,1", 1.0, 10, 8, a.actual, a.absolute, a.relative,
                                    a.increment, a.gain, a.offset, samples),
              kTooManyWaveforms);
    expectError(kTooManyWaveforms);
    EXPECT_EQ(a.actual[0], 0);
    EXPECT_EQ(IviStandIn_CallCount("Ivi_SetAttributeViBoolean"), writes);
    // Neither the acquisition nor the read was started after the count.
    EXPECT_EQ(driver_.steps, std::vector<std::string>{"count"});
}

// The list names one channel, "0"; the refusal follows the scripted count of 2, so these forms
// must ask the count and not judge by the list.
TEST_F(FetchForms, SingleWaveformFormsRefuseSeveralWaveformsBeforeWritingOrFetching) {
    driver_.waveforms = 2;
    ViReal64 waveform[4] = {-7, -7, -7, -7};
    ViInt16 binary[4] = {-7, -7, -7, -7};
    ViInt32 actual = -7;
    ViReal64 x0 = -7, dx = -7, gain = -7, offset = -7;
    // Each entry wraps a call with its own parameters behind one signature, so the loop can treat
    // all forms alike. They share the output variables above.
    const std::vector<std::pair<const char*, std::function<ViStatus()>>> forms = {
        {"fetchWaveform",
         [&] { return driver_.fetchWaveform(vi_, "0", 2, waveform, &actual, &x0, &dx); }},
        {"readWaveform",
         [&] { return driver_.readWaveform(vi_, "0", 2, 100, waveform, &actual, &x0, &dx); }},
        {"fetchWaveformFromOffset",
         [&] {
             return driver_.fetchWaveformFromOffset(vi_, "0", 5, 2, waveform, &actual, &x0, &dx);
         }},
        {"fetchBinary16Waveform",
         [&] {
             return driver_.fetchBinary16Waveform(vi_, "0", 5, 2, binary, &actual, &x0, &dx, &gain,
                                                  &offset);
         }},
        {"fetchMultiWaveform",
         [&] {
             return driver_.fetchMultiWaveform(vi_, "0", 1, 5, 2, waveform, &actual, &x0, &dx);
         }},
        {"fetchMultiBinary16Waveform", [&] {
             return driver_.fetchMultiBinary16Waveform(vi_, "0", 1, 5, 2, binary, &actual, &x0, &dx,
                                                       &gain, &offset);
         }}};
    for (const auto& [name, form] : forms) {
        SCOPED_TRACE(name);
        EXPECT_EQ(form(), kTooManyWaveforms);
        expectError(kTooManyWaveforms);
    }
    // One count for each of the six forms.
    EXPECT_EQ(std::count(driver_.steps.begin(), driver_.steps.end(), "count"), 6);
    EXPECT_EQ(driver_.steps.size(), 6u);  // nothing enabled, started or fetched
    // The refused call delivers no waveform: its count and the waveform's
    // outputs read 0, its samples are as they were.
    EXPECT_EQ(actual, 0);
    for (ViReal64 value : {x0, dx, gain, offset}) EXPECT_EQ(value, 0.0);
    EXPECT_EQ(waveform[0], -7.0);
    EXPECT_EQ(binary[0], -7);
}

// Follows three forms down to the fetch and checks which record fields reach their outputs and
// which sample type each one asks for.
TEST_F(FetchForms, SingleWaveformFormsReturnTheRelativeInitialXAndTheirSampleType) {
    ViReal64 waveform[3] = {};
    ViInt8 binary8[3] = {};
    ViInt32 binary32[3] = {};
    ViInt32 actual = -7;
    ViReal64 x0 = -7, dx = -7, gain = -7, offset = -7;
    EXPECT_EQ(driver_.fetchWaveform(vi_, "0", 3, waveform, &actual, &x0, &dx), VI_SUCCESS);
    EXPECT_EQ(actual, 1);
    // The relative x of record 0; the absolute one would read 0.1.
    EXPECT_EQ(x0, 0.2);
    EXPECT_EQ(dx, 0.3);
    EXPECT_EQ(
        driver_.fetchBinary8Waveform(vi_, "0", 0, 3, binary8, &actual, &x0, &dx, &gain, &offset),
        VI_SUCCESS);
    EXPECT_EQ(gain, 0.5);
    EXPECT_EQ(offset, 0.4);
    EXPECT_EQ(driver_.fetchMultiBinary32Waveform(vi_, "0", 0, 0, 3, binary32, &actual, &x0, &dx,
                                                 &gain, &offset),
              VI_SUCCESS);
    ASSERT_EQ(driver_.fetches.size(), 3u);
    // The codes agree with the width in bytes of the elements passed: 8 for ViReal64, 1 for ViInt8
    // and 4 for ViInt32.
    EXPECT_EQ(driver_.fetches[0].sampleType, 8);
    EXPECT_EQ(driver_.fetches[1].sampleType, 1);
    EXPECT_EQ(driver_.fetches[2].sampleType, 4);
    // These forms take no timeout from the caller, and the fetch receives 0.
    for (const auto& fetch : driver_.fetches) EXPECT_EQ(fetch.timeout, 0.0);

    // The binary forms need their gain and offset outputs; the scaled ones do not have them.
    EXPECT_EQ(
        driver_.fetchBinary8Waveform(vi_, "0", 0, 3, binary8, &actual, &x0, &dx, nullptr, &offset),
        kNullPointer);
    // Same message as a null gain in the multi fetch: the binary forms share its numbering.
    expectError(kNullPointer, 3063);
    EXPECT_EQ(driver_.fetchWaveform(vi_, "0", 3, waveform, &actual, nullptr, &dx), kNullPointer);
    // The x0 output is reported as the relative x, which matches the value it receives.
    expectError(kNullPointer, 3061);
}

// The position is stored in session attributes and stays there after the call, so it also applies
// to later fetches.
TEST_F(FetchForms, MultiWaveformFormsKeepTheFetchPositionTheyWrite) {
    ViReal64 waveform[3] = {};
    ViInt32 actual = 0;
    ViReal64 x0 = 0, dx = 0;
    EXPECT_EQ(driver_.fetchMultiWaveform(vi_, "0", 3, 100, 3, waveform, &actual, &x0, &dx),
              VI_SUCCESS);
    EXPECT_EQ(int64Attribute(VUSCOPE_ATTR_FETCH_RECORD_NUMBER), 3);
    EXPECT_EQ(int64Attribute(VUSCOPE_ATTR_FETCH_OFFSET), 100);
    // Not a parameter: the form itself sets one record, where the attribute started at 0.
    EXPECT_EQ(int64Attribute(VUSCOPE_ATTR_FETCH_NUM_RECORDS), 1);

    // The offset form writes the offset only.
    EXPECT_EQ(driver_.fetchWaveformFromOffset(vi_, "0", 7, 3, waveform, &actual, &x0, &dx),
              VI_SUCCESS);
    EXPECT_EQ(int64Attribute(VUSCOPE_ATTR_FETCH_OFFSET), 7);
    // Still the 3 of the call before.
    EXPECT_EQ(int64Attribute(VUSCOPE_ATTR_FETCH_RECORD_NUMBER), 3);

    // A failing write ends the operation before the fetch and the later writes.
    driver_.fetches.clear();
    // The scripted error meets the form's first ViInt32 write.
    IviStandIn_SetNextResult("Ivi_SetAttributeViInt32", kScriptedError);
    const int before = IviStandIn_CallCount("Ivi_SetAttributeViInt32");
    EXPECT_EQ(driver_.fetchMultiWaveform(vi_, "0", 9, 50, 3, waveform, &actual, &x0, &dx),
              kScriptedError);
    EXPECT_EQ(IviStandIn_CallCount("Ivi_SetAttributeViInt32") - before, 1);
    // The refused call asked for record 9, but the earlier 3 remains.
    EXPECT_EQ(int64Attribute(VUSCOPE_ATTR_FETCH_RECORD_NUMBER), 3);
    EXPECT_TRUE(driver_.fetches.empty());
}

// Drives the read form down to its core and compares the timeout that arrives there.
TEST_F(FetchForms, ReadWaveformTurnsMillisecondsIntoSeconds) {
    struct Case {
        ViInt32 milliseconds;
        ViReal64 seconds;
    };
    // -1 waits without limit, as the fetch's -1; other negative times do not wait.
    for (const Case& c :
         {Case{500, 0.5}, Case{1500, 1.5}, Case{999, 0.999}, Case{0, 0.0}, Case{-1, -1.0},
          Case{-2, 0.0}, Case{INT32_MIN, 0.0}, Case{INT32_MAX, 2147483.647}}) {
        SCOPED_TRACE(c.milliseconds);
        // One driver serves every case, so the notes are emptied for the comparison below to see a
        // single call.
        driver_.readTimeouts.clear();
        ViReal64 waveform[3] = {};
        ViInt32 actual = 0;
        ViReal64 x0 = 0, dx = 0;
        EXPECT_EQ(driver_.readWaveform(vi_, "0", 3, c.milliseconds, waveform, &actual, &x0, &dx),
                  VI_SUCCESS);
        // An exact comparison: dividing 999 by 1000.0 rounds to the same double as the literal
        // 0.999, which a multiplication by 0.001 need not do.
        EXPECT_EQ(driver_.readTimeouts, std::vector<ViReal64>{c.seconds});
    }
}

}  // namespace
}  // namespace vutest
