// The graphical environment's generic fetch and read entry points on a
// stand-in session whose driver object fetches scripted records into the
// destination it is given, over the runtime stand-in.
#include <cstring>

#include "entrypoints/GenericHostFetch.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuscope3710/entrypoints/ExportTesting.h"
#include "vuscope3710/entrypoints/HostRuntimeTesting.h"

namespace vutest {
namespace {

using namespace vuscopecommon;
using vuscopews::FetchRequest;
using vuscopews::WaveformOutputs;

// Expected when a read for a single waveform meets a driver object that reports two.
constexpr ViStatus kTooMany = static_cast<ViStatus>(0xBFFA402B);
constexpr ViStatus kBadSampleType = static_cast<ViStatus>(0xBFFA4001);

// Fetches `fetched` into the destination: records as given, every sample
// byte of waveform i = i + 1.
class FetchingDriver : public RecordingDriver {
  public:
    // Its size is the waveform count given to prepare, independent of the count the driver object
    // reports through waveforms.
    std::vector<WaveformInfoRecord> fetched;
    ViInt32 recordLength = 500;
    // Returned once records and samples are already in the destination, to imitate a fetch that
    // fails late.
    ViStatus failAfterPrepare = VI_SUCCESS;

    // The base class records the call and supplies the scripted status. A scripted error returns
    // before the destination is touched; a scripted warning lets the fetch run and is returned at
    // the end unless failAfterPrepare replaces it.
    ViStatus wsGenericFetchSelfAlloc(ViSession vi, ViConstString channels, ViReal64 timeout,
                                     ViInt32 numSamples, ViInt32 sampleType,
                                     iFetchDestination* destination) override {
        const ViStatus scripted = RecordingDriver::wsGenericFetchSelfAlloc(
            vi, channels, timeout, numSamples, sampleType, destination);
        if (scripted < 0) return scripted;
        SamplePointers pointers;
        WaveformInfoRecord* info = nullptr;
        const ViStatus prepared =
            destination->prepare(1, static_cast<uint64_t>(numSamples),
                                 static_cast<int32_t>(fetched.size()), 1, pointers, &info);
        if (prepared < 0) return prepared;
        for (size_t i = 0; i < fetched.size(); ++i) {
            info[i] = fetched[i];
            // Fills numSamples elements whatever the record's sampleCount says. With 4 int16
            // samples, waveform 0 gets 8 bytes of 1 and waveform 1 gets 8 bytes of 2.
            std::memset(pointers[i], static_cast<int>(i + 1),
                        static_cast<size_t>(numSamples) * sampleElementSize(sampleType));
        }
        return failAfterPrepare != VI_SUCCESS ? failAfterPrepare : scripted;
    }
    ViStatus actualRecordLength(ViSession vi, ViInt32* length) override {
        // Called for the recording; the length it gives is overwritten by recordLength.
        RecordingDriver::actualRecordLength(vi, length);
        *length = recordLength;
        return VI_SUCCESS;
    }
};

// The absolute start is one more than the relative start, so tests can tell which of the two an
// output received. The reserved fields are nonzero, so a zero in a reserved output shows that the
// record's value was not passed on.
WaveformInfoRecord record(int32_t samples, double relativeX) {
    WaveformInfoRecord r{};
    r.sampleCount = samples;
    r.relativeStartTime = relativeX;
    r.absoluteStartTime = relativeX + 1.0;
    r.sampleInterval = 1e-9;
    r.gain = 0.5;
    r.offset = -1.0;
    r.reserved0 = 3.0;
    r.reserved1 = 4.0;
    return r;
}

bool called(const RecordingDriver& driver, const std::string& operation) {
    for (const RecordedCall& call : driver.calls) {
        if (call.operation == operation) return true;
    }
    return false;
}

// Runs the entry points against a FetchingDriver installed in the session, with host_ supplying
// the arrays and waveform objects. Tests read the results from the host memory and the order of
// operations from the driver's recording.
class GenericHostFetchTest : public ExportSessionTest {
  protected:
    void SetUp() override {
        // The base class must add the hidden attribute first, because install sets its value.
        ExportSessionTest::SetUp();
        install(vi_, &driver_);
    }
    void TearDown() override {
        // Checked after each test, so a path that returns early without unlocking fails here even
        // if its status was right.
        EXPECT_EQ(IviStandIn_CallCount("Ivi_LockSession"),
                  IviStandIn_CallCount("Ivi_UnlockSession"));
        for (WsObject* object : objects_) host_.VU_STANDIN(DeleteObject)(object);
        ExportSessionTest::TearDown();
    }
    FetchRequest request(ViInt32 numSamples, ViInt32 sampleType) const {
        return FetchRequest{vi_, "0", 5.0, numSamples, sampleType};
    }
    // Hands the object over to TearDown, which deletes it; a test must not delete it as well.
    WsObject* keep(WsObject* object) {
        objects_.push_back(object);
        return object;
    }
    // The first dimension of a host array, which is the element count for a one-dimensional one.
    int32_t count(WsHandle handle) const { return dimensionsOf(handle)[0]; }

    StandInRuntime host_;
    FetchingDriver driver_;
    std::vector<WsObject*> objects_;
};

TEST_F(GenericHostFetchTest, SelfAllocRefusesAnUnknownSampleTypeAndTouchesNothing) {
    // Three elements of 8 bytes after an 8-byte header, hence 24 data bytes. The count of 3 and
    // the gain of 9.0 are there to show any write that happens before the type is refused.
    WsHandle data = host_.array({3}, 8, 24);
    HostWaveformInfo info{};
    info.gain = 9.0;
    EXPECT_EQ(vuscopews::fetchSelfAlloc(host_.runtime(), request(10, 3), &info, data, 1),
              kBadSampleType);
    EXPECT_EQ(takeError(vi_).primary, kBadSampleType);
    EXPECT_EQ(count(data), 3);
    EXPECT_EQ(info.gain, 9.0);
    EXPECT_TRUE(driver_.calls.empty());
}

TEST_F(GenericHostFetchTest, SelfAllocFetchesIntoTheHostArrays) {
    driver_.fetched = {record(4, 0.0), record(2, 0.0)};
    WsHandle data = host_.array({0, 0}, 8, 0);
    WsHandle infos = host_.array({0}, 8, 0);
    // The last argument matches the number of dimensions of the data array. With 2, the
    // information goes into a host array with one entry per waveform; the one-dimensional call
    // above passes a single record instead.
    EXPECT_EQ(vuscopews::fetchSelfAlloc(host_.runtime(), request(4, kSampleInt16), infos, data, 2),
              VI_SUCCESS);
    EXPECT_EQ(driver_.operations(),
              (std::vector<std::string>{"wsGenericFetchSelfAlloc2", "wsGenericFetchSelfAlloc"}));
    EXPECT_EQ(dimensionsOf(data)[0], 2);
    // Rows are numSamples wide: the second record reports only 2 samples, yet its row keeps all 4.
    EXPECT_EQ(dimensionsOf(data)[1], 4);
    EXPECT_EQ(count(infos), 2);
    // Two 4-byte dimensions precede the samples. A row is 4 * 2 = 8 bytes, so byte 7 ends row 0
    // and byte 8 begins row 1.
    const uint8_t* samples = *data + 8;
    EXPECT_EQ(samples[7], 1);
    EXPECT_EQ(samples[8], 2);  // row 1 right behind row 0
}

TEST_F(GenericHostFetchTest, ClusterFetchWithTheFailingSampleTypeBitClearsTheCluster) {
    WsHandle samples = host_.array({5}, 8, 40);
    // Start time, interval and count all begin nonzero, so the zeros expected below can only come
    // from the call.
    HostWaveformCluster waveform{1.0, 2.0, samples};
    HostWaveformInfo info{};
    info.actualSamples = 5;
    info.xIncrement = 1.0;
    EXPECT_EQ(
        vuscopews::fetchCluster(host_.runtime(), request(5, 0x10008), &info, &waveform, false), -1);
    EXPECT_EQ(info.actualSamples, 0);
    EXPECT_EQ(info.xIncrement, 0.0);
    EXPECT_EQ(count(samples), 0);
    EXPECT_EQ(waveform.t0, 0.0);
    EXPECT_EQ(waveform.dt, 0.0);
    EXPECT_TRUE(driver_.calls.empty());
}

TEST_F(GenericHostFetchTest, ClusterFetchWithoutTheRuntimeFailsAndClearsTheCluster) {
    // This program does not load the runtime: the export finds none.
    WsHandle samples = host_.array({5}, 8, 40);
    HostWaveformCluster waveform{1.0, 2.0, samples};
    HostWaveformInfo info{};
    info.actualSamples = 5;
    EXPECT_EQ(
        vuDavuv3710_WSGenericFetchCluster(vi_, "0", 5.0, 5, kSampleReal64, 0, &info, &waveform),
        -52005);
    EXPECT_EQ(takeError(vi_).primary, -52005);
    EXPECT_EQ(info.actualSamples, 0);
    // The count is zeroed in the array itself even though the export has no runtime to resize it
    // with.
    EXPECT_EQ(count(samples), 0);
    EXPECT_EQ(waveform.dt, 0.0);
    EXPECT_TRUE(driver_.calls.empty());
}

// The -1 is replaced by the driver object's record length before the fetch, so the recorded sample
// count is 500 and the handle must hold at least 8 + 500 * 8 = 4008 bytes.
TEST_F(GenericHostFetchTest, NumSamplesMinusOneAsksForTheRecordLength) {
    driver_.fetched = {record(500, 0.25)};
    WsHandle samples = host_.array({0}, 8, 0);
    HostWaveformCluster waveform{};
    waveform.samples = samples;
    HostWaveformInfo info{};
    EXPECT_EQ(vuscopews::fetchCluster(host_.runtime(), request(-1, kSampleReal64), &info, &waveform,
                                      false),
              VI_SUCCESS);
    ASSERT_TRUE(called(driver_, "actualRecordLength"));
    EXPECT_EQ(driver_.calls.back().arguments[2], "500");
    EXPECT_GE(host_.runtime().getHandleSize(samples), 8u + 500 * 8);
    EXPECT_EQ(count(samples), 500);
    // t0 takes the relative start time; the absolute one would be 1.25.
    EXPECT_EQ(waveform.t0, 0.25);
}

TEST_F(GenericHostFetchTest, NumSamplesBelowMinusOneIsRefusedWithoutFetch) {
    WsHandle samples = host_.array({0}, 8, 0);
    HostWaveformCluster waveform{};
    waveform.samples = samples;
    HostWaveformInfo info{};
    EXPECT_EQ(vuscopews::fetchCluster(host_.runtime(), request(-2, kSampleReal64), &info, &waveform,
                                      false),
              kNullPointer);
    const RecordedError error = takeError(vi_);
    EXPECT_EQ(error.primary, kNullPointer);
    vuhtl::String text;
    ASSERT_EQ(vumxlDavuvElaborations::getElaborationString(vi_, 3175, text), VI_SUCCESS);
    // The elaboration is searched for the text of entry 3175, so other text may surround it.
    EXPECT_NE(error.elaboration.find(text.c_str()), std::string::npos) << error.elaboration;
    EXPECT_FALSE(called(driver_, "wsGenericFetchSelfAlloc"));
}

// Pins the order of a read: channels are enabled before the record length is asked for, and the
// acquisition starts only after that length is known. The fetch comes last.
TEST_F(GenericHostFetchTest, ReadClusterEnablesResolvesAndStartsBeforeFetching) {
    driver_.fetched = {record(500, 0.0)};
    WsHandle samples = host_.array({0}, 8, 0);
    HostWaveformCluster waveform{};
    waveform.samples = samples;
    HostWaveformInfo info{};
    EXPECT_EQ(vuscopews::fetchCluster(host_.runtime(), request(-1, kSampleReal64), &info, &waveform,
                                      true),
              VI_SUCCESS);
    EXPECT_EQ(
        driver_.operations(),
        (std::vector<std::string>{"enableChannels", "actualRecordLength", "initiateAcquisition",
                                  "wsGenericFetchSelfAlloc2", "wsGenericFetchSelfAlloc"}));
}

TEST_F(GenericHostFetchTest, MultiClusterFetchCutsTheClusterArray) {
    // The middle waveform is empty but keeps its place, so the third record's start time of 0.5 is
    // expected at index 2.
    driver_.fetched = {record(3, 0.0), record(0, 0.0), record(3, 0.5)};
    WsHandle clusters = host_.array({0}, 8, 0);
    WsHandle infos = host_.array({0}, 8, 0);
    EXPECT_EQ(vuscopews::multiFetchCluster(host_.runtime(), request(3, kSampleReal64), infos,
                                           clusters, false),
              VI_SUCCESS);
    ASSERT_EQ(count(clusters), 3);
    EXPECT_EQ(count(infos), 3);
    // The clusters begin 8 bytes into the array, behind the count and its padding.
    auto* waveforms = reinterpret_cast<HostWaveformCluster*>(*clusters + 8);
    EXPECT_EQ(waveforms[2].t0, 0.5);
    // Each cluster refers to a sample array of its own, separate from the cluster array, so the
    // test releases them one by one.
    for (int i = 0; i < 3; ++i) host_.runtime().disposeHandle(waveforms[i].samples);
}

TEST_F(GenericHostFetchTest, ReadWaveformOfTwoWaveformsEnablesAndStartsNothing) {
    driver_.waveforms = 2;
    WsObject* w = keep(host_.VU_STANDIN(NewWaveform)(WS_TYPE_REAL));
    ViInt32 actual = 7;
    // Filled with ones so that clearing shows. Index 5 is the first reserved output, which must be
    // zeroed on this refusal too.
    ViReal64 values[7] = {1, 1, 1, 1, 1, 1, 1};
    // Counted at the engine because enabling a channel could set an attribute without showing in
    // the driver's recording.
    const int enables = IviStandIn_CallCount("Ivi_SetAttributeViBoolean");
    EXPECT_EQ(
        vuscopews::readWaveform(request(10, kSampleReal64), 1,
                                WaveformOutputs{&actual, &values[0], &values[1], &values[2],
                                                &values[3], &values[4], &values[5], &values[6]},
                                w),
        kTooMany);
    EXPECT_EQ(takeError(vi_).primary, kTooMany);
    EXPECT_EQ(actual, 0);
    EXPECT_EQ(values[5], 0.0);
    EXPECT_EQ(IviStandIn_CallCount("Ivi_SetAttributeViBoolean"), enables);
    EXPECT_FALSE(called(driver_, "initiateAcquisition"));
    EXPECT_FALSE(called(driver_, "wsGenericFetchSelfAlloc"));
}

// The outputs run actual count, absolute start, relative start, increment, offset, gain, then two
// reserved ones, of which the last may be null. The reserved output ends as 0.0 although the
// record holds 3.0 there.
TEST_F(GenericHostFetchTest, WaveformFetchReturnsTheInformationFieldByField) {
    driver_.fetched = {record(8, 0.5)};
    WsObject* w = keep(host_.VU_STANDIN(NewWaveform)(WS_TYPE_REAL));
    ViInt32 actual = 0;
    ViReal64 v[6] = {};
    ViReal64 reserved = 5.0;
    EXPECT_EQ(
        vuscopews::fetchWaveform(
            request(8, kSampleReal64), 0,
            WaveformOutputs{&actual, &v[0], &v[1], &v[2], &v[3], &v[4], &reserved, nullptr}, w),
        VI_SUCCESS);
    EXPECT_EQ(actual, 8);
    EXPECT_EQ(v[0], 1.5);
    EXPECT_EQ(v[1], 0.5);
    EXPECT_EQ(v[2], 1e-9);
    EXPECT_EQ(v[3], -1.0);
    EXPECT_EQ(v[4], 0.5);
    EXPECT_EQ(reserved, 0.0);
    EXPECT_EQ(host_.VU_STANDIN(SampleCount)(w), 8);
}

// The missing output is the increment; the two null reserved outputs are permitted. Neither the
// driver object nor the waveform object may be called before the refusal.
TEST_F(GenericHostFetchTest, WaveformFetchRefusesANullRequiredOutputBeforeFetching) {
    WsObject* w = keep(host_.VU_STANDIN(NewWaveform)(WS_TYPE_REAL));
    ViInt32 actual = 0;
    ViReal64 v[5] = {};
    EXPECT_EQ(
        vuscopews::fetchWaveform(
            request(8, kSampleReal64), 0,
            WaveformOutputs{&actual, &v[0], &v[1], nullptr, &v[3], &v[4], nullptr, nullptr}, w),
        kNullPointer);
    EXPECT_TRUE(driver_.calls.empty());
    EXPECT_EQ(host_.VU_STANDIN(CallLogSize)(w), 0);
}

class MultiWaveformOutputsTest : public GenericHostFetchTest {
  protected:
    // Differs from zero and from the values record() produces here, so an entry left alone can be
    // told from one that was cleared or filled.
    static constexpr double kUntouched = -7.0;
    // Resets every output array to the marker before the call, so a test must set up the driver
    // first and look at the arrays afterwards.
    ViStatus fetch() {
        for (auto* values : {absolute_, relative_, increment_, offset_, gain_, reserved_}) {
            std::fill(values, values + 3, kUntouched);
        }
        std::fill(actual_, actual_ + 3, -7);
        WsObject* a = keep(host_.VU_STANDIN(NewWaveformArray)());
        return vuscopews::multiFetchWaveform(
            host_.runtime(), request(4, kSampleReal64), 0,
            WaveformOutputs{actual_, absolute_, relative_, increment_, offset_, gain_, reserved_,
                            nullptr},
            a);
    }
    ViInt32 actual_[3];
    ViReal64 absolute_[3], relative_[3], increment_[3], offset_[3], gain_[3], reserved_[3];
};

TEST_F(MultiWaveformOutputsTest, EntriesBeyondTheInformationArrayAreZero) {
    driver_.fetched = {record(4, 0.0), record(4, 1.0)};
    // The driver object reports 3 waveforms but only 2 records are fetched, so index 2 has no
    // record and must be set to zero rather than left at -7.
    driver_.waveforms = 3;
    const int handles = host_.liveHandles();
    EXPECT_EQ(fetch(), VI_SUCCESS);
    // An unchanged count means that handles made during the fetch were released again.
    EXPECT_EQ(host_.liveHandles(), handles);
    EXPECT_EQ(actual_[1], 4);
    EXPECT_EQ(relative_[1], 1.0);
    // Unlike the single-waveform fetch, this one passes the record's reserved value on.
    EXPECT_EQ(reserved_[1], 3.0);
    EXPECT_EQ(actual_[2], 0);
    EXPECT_EQ(gain_[2], 0.0);
    EXPECT_EQ(reserved_[2], 0.0);
}

TEST_F(MultiWaveformOutputsTest, FailedFetchWritesNoOutput) {
    driver_.fetched = {record(4, 0.0), record(4, 1.0)};
    // The records are already filled in when the error comes, so the outputs may be written only
    // after the fetch's status has been checked.
    driver_.failAfterPrepare = kError;
    driver_.waveforms = 2;
    EXPECT_EQ(fetch(), kError);
    EXPECT_EQ(actual_[0], -7);
    EXPECT_EQ(gain_[1], kUntouched);
}

// The unsupported status must still be recorded on the session, although the lock count shows that
// the call never took the lock.
TEST_F(GenericHostFetchTest, MinMaxWaveformFetchIsRefusedWithoutTheLock) {
    const int locks = IviStandIn_CallCount("Ivi_LockSession");
    EXPECT_EQ(vuDavuv3710_FetchMultiMinMaxWaveform(vi_, "0", 1.0, 10, nullptr, nullptr),
              IVI_ERROR_FUNCTION_NOT_SUPPORTED);
    EXPECT_EQ(takeError(vi_).primary, IVI_ERROR_FUNCTION_NOT_SUPPORTED);
    EXPECT_EQ(IviStandIn_CallCount("Ivi_LockSession"), locks);
}

}  // namespace
}  // namespace vutest
