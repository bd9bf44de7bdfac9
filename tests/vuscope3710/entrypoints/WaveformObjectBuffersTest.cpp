// The fetch destinations over the graphical environment's waveform objects,
// on the runtime stand-in's objects (whose storage moves on every resize).
#include <boost/multiprecision/cpp_int.hpp>
#include <cmath>
#include <limits>
#include <random>

#include "entrypoints/WDCBuffer.h"
#include "entrypoints/WDTBuffer.h"
#include "vuscope3710/entrypoints/ExportTesting.h"
#include "vuscope3710/entrypoints/HostRuntimeTesting.h"

namespace vutest {
namespace waveform_object_buffers_test {

namespace {

using namespace vuscopecommon;
using boost::multiprecision::cpp_int;

// Both codes have their top bit set, so they are negative as signed statuses and count as errors
// in fetch.
constexpr ViStatus kBadSampleType = static_cast<ViStatus>(0xBFFA4027);
constexpr ViStatus kTooMany = static_cast<ViStatus>(0xBFFA402B);
// The fraction counts units of 2^-64 s, so 2^63 of them are half a second.
constexpr uint64_t kHalf = uint64_t{1} << 63;

Fixed128 fixed(double x) {
    Fixed128 out{};
    secondsToFixed128(x, out);
    return out;
}

// The pair means seconds plus a fraction that is never negative, so -0.5 is stored as -1 and one
// half. Infinities go to the ends of the range, a NaN goes to the lower end, and values too small
// for the fraction become 0.
TEST(SecondsToFixed128, TypicalValues) {
    const struct {
        double x;
        int64_t seconds;
        uint64_t fraction;
    } cases[] = {
        {1.5, 1, kHalf},
        {-0.5, -1, kHalf},
        {0.25, 0, uint64_t{1} << 62},
        {-0.0, 0, 0},
        {std::numeric_limits<double>::denorm_min(), 0, 0},
        {std::numeric_limits<double>::infinity(), INT64_MAX, UINT64_MAX},
        {-std::numeric_limits<double>::infinity(), INT64_MIN, 0},
        {-std::numeric_limits<double>::quiet_NaN(), INT64_MIN, 0},
    };
    for (const auto& c : cases) {
        const Fixed128 t = fixed(c.x);
        EXPECT_EQ(t.seconds, c.seconds) << c.x;
        EXPECT_EQ(t.fraction, c.fraction) << c.x;
    }
}

// x * 2^64 by exact integers from frexp: truncated toward zero, then taken
// modulo 2^128 (the bits shifted out beyond 128 are lost).
cpp_int exactFixed(double x) {
    int exponent = 0;
    // With x = mantissa * 2^exponent and an integer of 53 bits, the shift to x * 2^64 is exponent
    // - 53 + 64. For 1.5 the mantissa is 0.75 and the exponent 1, so 0.75 * 2^53 is shifted left
    // by 12 and gives 1.5 * 2^64.
    const double mantissa = std::frexp(std::fabs(x), &exponent);
    cpp_int value = static_cast<uint64_t>(std::ldexp(mantissa, 53));  // exact
    const int shift = exponent - 53 + 64;
    if (shift >= 0) {
        value <<= shift;
    } else {
        // The shift works on the magnitude, before the sign is applied, which is what makes the
        // truncation go toward zero for negative values too.
        value >>= -shift;
    }
    const cpp_int modulus = cpp_int(1) << 128;
    value %= modulus;
    // Two's complement by hand: -0.5 has the magnitude 2^63, and 2^128 - 2^63 reads as seconds -1
    // with fraction 2^63. Zero is left out because the subtraction would give 2^128, one past the
    // largest value.
    if (std::signbit(x) && value != 0) value = modulus - value;
    return value;
}

cpp_int asInteger(const Fixed128& t) {
    // The cast to unsigned turns negative seconds into the upper word modulo 2^64, so the sum is
    // comparable with the result of exactFixed.
    return (cpp_int(static_cast<uint64_t>(t.seconds)) << 64) + t.fraction;
}

TEST(SecondsToFixed128, MatchesExactArithmeticForEveryFiniteDouble) {
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937_64 random(20261213);
    // The chosen values sit on the edges: 2^-64 is the smallest unit kept and 2^-65 is truncated
    // to 0; around 2^63 the seconds reach the sign bit; 2^64 is shifted out entirely and leaves 0.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  std::numeric_limits<double>::denorm_min(),
                                  -std::numeric_limits<double>::min(),
                                  std::ldexp(1.0, -64),
                                  std::ldexp(1.0, -65),
                                  std::nextafter(std::ldexp(1.0, 63), 0.0),
                                  std::ldexp(1.0, 63),
                                  -std::ldexp(1.0, 63),
                                  std::ldexp(1.0, 64),
                                  std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max()};
    for (int i = 0; i < 20000; ++i) {
        double x = 0.0;
        const uint64_t bits = random();
        std::memcpy(&x, &bits, sizeof x);
        // Random bit patterns reach the whole exponent range but also give infinities and NaNs,
        // which exactFixed cannot model; TypicalValues covers those.
        if (std::isfinite(x)) values.push_back(x);
        // Values of a plausible time range too.
        values.push_back(std::ldexp(static_cast<double>(random() >> 11),
                                    static_cast<int>(random() % 140) - 120));
    }
    // The assertion stops at the first mismatch instead of printing thousands, and hexfloat shows
    // the failing value exactly.
    for (double x : values) ASSERT_EQ(asInteger(fixed(x)), exactFixed(x)) << std::hexfloat << x;
}

// A driver object whose start timestamp is 100 s with start X 2.0.
class TimestampDriver : public RecordingDriver {
  public:
    // The override answers without recording a call. An absolute time x then lies at 100 + (x -
    // 2.0) seconds, so 2.25 becomes 100.25.
    ViStatus getStartTimestampInformation(ViSession, ViUInt32* w0, ViUInt32* w1, ViUInt32* w2,
                                          ViUInt32* w3, ViReal64* startX) override {
        ++reads;
        *w0 = 0;
        *w1 = 0;
        *w2 = 100;
        *w3 = 0;
        *startX = 2.0;
        return VI_SUCCESS;
    }
    // Lets a test check that the start timestamp is read once for a whole fetch and not once per
    // waveform.
    int reads = 0;
};

class WaveformBuffersTest : public ExportSessionTest {
  protected:
    void SetUp() override {
        ExportSessionTest::SetUp();
        // The session is given the address of a member of the fixture, so the driver lives as long
        // as the test using it.
        install(vi_, &driver_);
    }
    void TearDown() override {
        for (WsObject* object : objects_) host_.VU_STANDIN(DeleteObject)(object);
        ExportSessionTest::TearDown();
    }
    WsObject* waveform() { return keep(host_.VU_STANDIN(NewWaveform)(WS_TYPE_REAL)); }
    WsObject* array() { return keep(host_.VU_STANDIN(NewWaveformArray)()); }
    // Registers the object for deletion in TearDown; the tests use the pointer but must not delete
    // it themselves.
    WsObject* keep(WsObject* object) {
        objects_.push_back(object);
        return object;
    }
    // Copies the log entry by entry, so a log already taken does not change when later calls reach
    // the object.
    std::vector<WsStandInCall> log(const WsObject* object) {
        std::vector<WsStandInCall> calls(
            static_cast<size_t>(host_.VU_STANDIN(CallLogSize)(object)));
        for (size_t i = 0; i < calls.size(); ++i)
            host_.VU_STANDIN(CallLogEntry)(object, static_cast<int>(i), &calls[i]);
        return calls;
    }
    std::vector<int> entries(const WsObject* object) {
        std::vector<int> numbers;
        for (const WsStandInCall& call : log(object)) numbers.push_back(call.entry);
        return numbers;
    }
    // dt may stay null when a test looks only at T0.
    Fixed128 timing(const WsObject* w, double* dt = nullptr) {
        Fixed128 t{};
        host_.VU_STANDIN(Timing)(w, &t.fraction, &t.seconds, dt);
        return t;
    }
    // Prepares destination and fetches records into it (samples 1, 2, 3, ...).
    ViStatus fetch(iFetchDestination& destination, uint64_t numSamples,
                   const std::vector<WaveformInfoRecord>& records) {
        WaveformInfoRecord* info = nullptr;
        // The sample pointers and the record array come from prepare, so nothing can be written
        // before it succeeds. With an empty list of records the loop below does not run and info
        // is never used.
        const ViStatus status = destination.prepare(
            1, numSamples, static_cast<int32_t>(records.size()), 1, pointers_, &info);
        // Only negative statuses end the fetch. A warning is positive, so the data is still
        // written and the warning returned.
        if (status < 0) return status;
        for (size_t i = 0; i < records.size(); ++i) {
            info[i] = records[i];
            auto* samples = static_cast<double*>(pointers_[i]);
            // Writes numSamples values whatever count the record gives, as room was prepared for
            // that many; cutting down to the real count is left to finish. For complex samples
            // these doubles fill only the first half of the room.
            for (uint64_t s = 0; s < numSamples; ++s) samples[s] = static_cast<double>(s + 1);
        }
        return status;
    }
    // Fields not set here stay zero. The gain of 1.0 and the interval of 1e-6 are fixed so that
    // tests can expect them unchanged.
    static WaveformInfoRecord record(int32_t samples, double relativeX, double absoluteX = 0.0) {
        WaveformInfoRecord r{};
        r.sampleCount = samples;
        r.relativeStartTime = relativeX;
        r.absoluteStartTime = absoluteX;
        r.sampleInterval = 1e-6;
        r.gain = 1.0;
        return r;
    }

    StandInRuntime host_;
    TimestampDriver driver_;
    SamplePointers pointers_;
    std::vector<WsObject*> objects_;
};

TEST_F(WaveformBuffersTest, TimestampModesGiveRelativeOrAbsoluteT0) {
    // The record has relative start 1.5 and absolute start 2.25. Mode 0 gives 1.5, so one second
    // and a half; mode 1 gives 100 + 2.25 - 2.0 = 100.25, whose fraction is 2^62; the unlisted
    // mode 7 gives a zero T0 and is no error.
    const struct {
        int32_t mode;
        int64_t seconds;
        uint64_t fraction;
    } cases[] = {{0, 1, kHalf}, {1, 100, uint64_t{1} << 62}, {7, 0, 0}};
    for (const auto& c : cases) {
        WsObject* w = waveform();
        HostWaveformInfo info{};
        tWDTBuffer destination(vi_, kSampleReal64, c.mode, w, &info);
        ASSERT_EQ(fetch(destination, 4, {record(4, 1.5, 2.25)}), VI_SUCCESS);
        destination.finish(VI_SUCCESS);
        double dt = 0.0;
        const Fixed128 t0 = timing(w, &dt);
        EXPECT_EQ(t0.seconds, c.seconds) << c.mode;
        EXPECT_EQ(t0.fraction, c.fraction) << c.mode;
        // Exact equality is meant: the interval is passed on without arithmetic.
        EXPECT_EQ(dt, 1e-6);
        EXPECT_EQ(info.actualSamples, 4);
        // The information keeps the relative start in every mode; only T0 of the waveform depends
        // on the mode.
        EXPECT_EQ(info.relativeInitialX, 1.5);
        EXPECT_EQ(host_.VU_STANDIN(SampleCount)(w), 4);
        EXPECT_EQ(static_cast<double*>(host_.VU_STANDIN(Samples)(w))[3], 4.0);
    }
}

TEST_F(WaveformBuffersTest, ShortWaveformIsTrimmedBeforeItsTimingIsSet) {
    WsObject* w = waveform();
    HostWaveformInfo info{};
    tWDTBuffer destination(vi_, kSampleReal64, 0, w, &info);
    // Room for 1000 samples is requested and the record reports 800, so finish has to shorten the
    // waveform.
    ASSERT_EQ(fetch(destination, 1000, {record(800, 0.0)}), VI_SUCCESS);
    destination.finish(VI_SUCCESS);
    const auto calls = log(w);
    // The exact count shows that no further host call is made. The resize to 800 has to come
    // before the timing.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].entry, WS_ENTRY_RESIZE);
    EXPECT_EQ(calls[0].arguments[0], 1000);
    EXPECT_EQ(calls[1].entry, WS_ENTRY_DESCRIBE);
    EXPECT_EQ(calls[1].arguments[0], 2);
    EXPECT_EQ(calls[2].entry, WS_ENTRY_RESIZE);
    EXPECT_EQ(calls[2].arguments[0], 800);
    EXPECT_EQ(calls[3].entry, WS_ENTRY_SET_TIMING);
    // The sample pointer is asked for again because the resize moved the storage. Index 799
    // holding 800 shows that the first 800 samples survived the move.
    EXPECT_EQ(static_cast<double*>(host_.VU_STANDIN(Samples)(w))[799], 800.0);
}

TEST_F(WaveformBuffersTest, InformationOnlyFetchDoesNotResizeAfterTheFetch) {
    WsObject* w = waveform();
    HostWaveformInfo info{};
    tWDTBuffer destination(vi_, kSampleReal64, 0, w, &info);
    // With 0 samples requested and 0 delivered the size already fits, so the log has a single
    // resize, the one from prepare, and the timing is still set.
    ASSERT_EQ(fetch(destination, 0, {record(0, 0.5)}), VI_SUCCESS);
    destination.finish(VI_SUCCESS);
    EXPECT_EQ(entries(w),
              (std::vector<int>{WS_ENTRY_RESIZE, WS_ENTRY_DESCRIBE, WS_ENTRY_SET_TIMING}));
}

TEST_F(WaveformBuffersTest, UnboundWaveformAfterAFailureIsEmptiedAndOnlyItsCountCleared) {
    WsObject* w = waveform();
    HostWaveformInfo info{};
    info.actualSamples = 9;
    info.gain = 3.0;
    tWDTBuffer destination(vi_, kSampleReal64, 1, w, &info);
    // finish is called without prepare, as happens when a fetch fails early. It must cope with
    // having no waveform bound.
    destination.finish(-1);
    EXPECT_EQ(entries(w), std::vector<int>{WS_ENTRY_RESIZE});
    EXPECT_EQ(log(w)[0].arguments[0], 0);
    EXPECT_EQ(info.actualSamples, 0);
    // After a failure only the count is cleared and the caller's other fields stay; a successful
    // fetch of no waveform clears the gain as well.
    EXPECT_EQ(info.gain, 3.0);
}

TEST_F(WaveformBuffersTest, WaveformRefusesSampleTypesItCannotHoldAndSecondWaveforms) {
    WsObject* w = waveform();
    HostWaveformInfo info{};
    tWDTBuffer integers(vi_, kSampleInt16, 0, w, &info);
    // The status is returned and also recorded as the session's primary error, and the destination
    // stays unbound.
    EXPECT_EQ(fetch(integers, 10, {record(10, 0.0)}), kBadSampleType);
    EXPECT_EQ(takeError(vi_).primary, kBadSampleType);
    EXPECT_FALSE(integers.bound());
    tWDTBuffer two(vi_, kSampleReal64, 0, w, &info);
    // One waveform object can take one record, so a second one is refused whatever its sample
    // type.
    EXPECT_EQ(fetch(two, 10, {record(10, 0.0), record(10, 0.0)}), kTooMany);
    EXPECT_EQ(takeError(vi_).primary, kTooMany);
    // Both refusals come before any call to the host, so the caller's waveform keeps its contents.
    EXPECT_TRUE(log(w).empty());
}

TEST_F(WaveformBuffersTest, HostErrorEndsTheBindAndTheFirstWarningIsKept) {
    WsObject* w = waveform();
    HostWaveformInfo info{};
    // Two steps of the bind warn. The warning of the resize comes first and is the one returned,
    // and the bind still goes on to describe the waveform.
    host_.VU_STANDIN(ScriptStatus)(w, WS_ENTRY_RESIZE, kWarningA);
    host_.VU_STANDIN(ScriptStatus)(w, WS_ENTRY_DESCRIBE, kWarningB);
    tWDTBuffer warned(vi_, kSampleReal64, 0, w, &info);
    EXPECT_EQ(fetch(warned, 10, {record(10, 0.0)}), kWarningA);
    EXPECT_EQ(takeError(vi_).primary, kWarningA);
    // The same step now answers an error, which takes precedence over a warning and leaves the
    // destination unbound.
    host_.VU_STANDIN(ScriptStatus)(w, WS_ENTRY_DESCRIBE, kError);
    tWDTBuffer failed(vi_, kSampleReal64, 0, w, &info);
    EXPECT_EQ(fetch(failed, 10, {record(10, 0.0)}), kError);
    EXPECT_EQ(takeError(vi_).primary, kError);
    EXPECT_FALSE(failed.bound());
}

TEST_F(WaveformBuffersTest, FetchOfNoWaveformBindsNothingAndEmptiesTheWaveform) {
    WsObject* w = waveform();
    HostWaveformInfo info{};
    info.gain = 3.0;
    tWDTBuffer destination(vi_, kSampleReal64, 0, w, &info);
    // No record means no waveform: prepare succeeds but makes no host call, which the empty log
    // confirms.
    ASSERT_EQ(fetch(destination, 10, {}), VI_SUCCESS);
    EXPECT_TRUE(log(w).empty());
    // The status is a success, yet nothing was bound, so finish empties the waveform to keep old
    // samples from passing as new ones, and resets the information too.
    destination.finish(VI_SUCCESS);
    EXPECT_EQ(entries(w), std::vector<int>{WS_ENTRY_RESIZE});
    EXPECT_EQ(info.gain, 0.0);
}

class WaveformArrayTest : public WaveformBuffersTest {
  protected:
    WsHandle infos_ = nullptr;
    void SetUp() override {
        WaveformBuffersTest::SetUp();
        // The information array starts empty, so a count above 0 after a test comes from the
        // destination.
        infos_ = host_.array({0}, 8, 0);
    }
    int32_t infoCount() const { return dimensionsOf(infos_)[0]; }
    // Goes through the handle anew on each call, because the destination gets the address of
    // infos_ and may resize the array, after which an older pointer would be stale. The clusters
    // start 8 bytes into the block.
    HostWaveformInfo* infoClusters() const {
        return reinterpret_cast<HostWaveformInfo*>(*infos_ + 8);
    }
};

TEST_F(WaveformArrayTest, EveryWaveformIsTimedReleasedAndDescribed) {
    WsObject* a = array();
    tWDCBuffer destination(host_.runtime(), vi_, kSampleComplexReal64, 0, a, &infos_);
    // Three waveforms share room for 6 samples each but report 6, 3 and 0, which covers the full,
    // the shortened and the empty case in one fetch.
    ASSERT_EQ(fetch(destination, 6, {record(6, 0.5), record(3, 1.5), record(0, 2.5)}), VI_SUCCESS);
    destination.finish(VI_SUCCESS);
    ASSERT_EQ(host_.VU_STANDIN(ElementCount)(a), 3);
    EXPECT_EQ(log(a)[0].entry, WS_ENTRY_RESIZE_ARRAY);
    // The array is sized in one call that gives the element type, the number of waveforms and the
    // samples in each.
    EXPECT_EQ(log(a)[0].arguments[0], WS_TYPE_COMPLEX);
    EXPECT_EQ(log(a)[0].arguments[1], 3);
    EXPECT_EQ(log(a)[0].arguments[2], 6);
    for (int32_t i = 0; i < 3; ++i) {
        const WsObject* element = host_.VU_STANDIN(Element)(a, i);
        // Each element taken by prepare has to be released exactly once: none would leave it held,
        // two would give back what is no longer held.
        EXPECT_EQ(host_.VU_STANDIN(CallCount)(element, WS_ENTRY_RELEASE), 1) << i;
        // The relative starts are 0.5, 1.5 and 2.5, so element i has i seconds and one half.
        EXPECT_EQ(timing(element).seconds, i) << i;
        EXPECT_EQ(timing(element).fraction, kHalf) << i;
    }
    // Element 1 reported 3 samples of the 6 prepared and is shortened by itself; its neighbours
    // keep their own sizes.
    EXPECT_EQ(host_.VU_STANDIN(SampleCount)(host_.VU_STANDIN(Element)(a, 1)), 3);
    EXPECT_EQ(infoCount(), 3);  // every waveform, valid or not
    EXPECT_EQ(infoClusters()[2].relativeInitialX, 2.5);
    // The timestamp is read once for the three waveforms, and in mode 0 as well.
    EXPECT_EQ(driver_.reads, 1);
}

TEST_F(WaveformArrayTest, UnsupportedSampleTypeEmptiesTheArray) {
    WsObject* a = array();
    tWDCBuffer destination(host_.runtime(), vi_, kSampleInt8, 0, a, &infos_);
    EXPECT_EQ(fetch(destination, 6, {record(6, 0.0)}), kBadSampleType);
    EXPECT_EQ(takeError(vi_).primary, kBadSampleType);
    // finish follows although prepare refused, and this is where the array is emptied: the log has
    // a single call, a resize to 0 waveforms of 0 samples.
    destination.finish(kBadSampleType);
    const auto calls = log(a);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].entry, WS_ENTRY_RESIZE_ARRAY);
    EXPECT_EQ(calls[0].arguments[0], WS_TYPE_REAL);
    EXPECT_EQ(calls[0].arguments[1], 0);
    EXPECT_EQ(calls[0].arguments[2], 0);
    // The information array is emptied along with the waveforms, so the two keep the same length.
    EXPECT_EQ(infoCount(), 0);
}

TEST_F(WaveformArrayTest, FailureAfterBindingReleasesTheElementsTaken) {
    WsObject* a = array();
    tWDCBuffer destination(host_.runtime(), vi_, kSampleReal64, 0, a, &infos_);
    ASSERT_EQ(fetch(destination, 4, {record(4, 0.0), record(4, 0.0)}), VI_SUCCESS);
    // The emptying is refused, so that the elements stay to be looked at.
    host_.VU_STANDIN(ScriptStatus)(a, WS_ENTRY_RESIZE_ARRAY, kError);
    // The elements were bound by prepare, so finish has to release them even though the fetch
    // failed.
    destination.finish(kError);
    for (int32_t i = 0; i < 2; ++i) {
        const WsObject* element = host_.VU_STANDIN(Element)(a, i);
        EXPECT_EQ(host_.VU_STANDIN(CallCount)(element, WS_ENTRY_RELEASE), 1) << i;
        // No timing is set after a failure, since the records do not describe valid data.
        EXPECT_EQ(host_.VU_STANDIN(CallCount)(element, WS_ENTRY_SET_TIMING), 0) << i;
    }
    // The refused call is logged all the same, so the attempt to empty the array can be seen as
    // the last entry.
    const WsStandInCall last = log(a).back();
    EXPECT_EQ(last.entry, WS_ENTRY_RESIZE_ARRAY);
    EXPECT_EQ(last.arguments[1], 0);
    // The information array is emptied even when the host refuses to empty the waveform array.
    EXPECT_EQ(infoCount(), 0);
}

}  // namespace

}  // namespace waveform_object_buffers_test
}  // namespace vutest
