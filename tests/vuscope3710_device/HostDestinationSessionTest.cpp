// The graphical environment's generic entry points on a session opened on the
// device library's simulated device: every kind of host destination receives
// the samples and records vuDavuv3710_Fetch returns for the same acquisition
// (the simulated device draws its phases and noise from a generator of the
// session's own, so each fetch starts a new acquisition with that generator
// restarted from the same seed).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "SessionTesting.h"
#include "entrypoints/GenericHostFetch.h"
#include "vu3710API.h"
#include "vuDavuv3710.h"
#include "vuDavuvSDI/tSDIBaseImpl.h"
#include "vuscope3710/entrypoints/HostRuntimeTesting.h"

namespace vutest {
namespace host_destination_session_test {

namespace {

using namespace vuscopecommon;
using vuscopews::FetchRequest;

// Far fewer than the 1000 samples of a record, so a destination sized by the record instead of the
// request would show.
constexpr ViInt32 kSamples = 64;
// The value itself does not matter, as long as the reference and the fetches compared with it
// start from the same one.
constexpr unsigned kSeed = 3710;

// The samples lie waveform after waveform, kSamples each, so waveform i starts at i * kSamples;
// records has one entry per waveform.
struct Fetched {
    std::vector<double> samples;
    std::vector<WaveformInfoRecord> records;
};

// Compares for exact equality, the floating-point fields included: the two fetches repeat the same
// simulated data, and the host's record has to carry the values over unchanged.
void expectSameRecord(const WaveformInfoRecord& expected, const HostWaveformInfo& actual) {
    EXPECT_EQ(actual.actualSamples, expected.sampleCount);
    EXPECT_EQ(actual.absoluteInitialX, expected.absoluteStartTime);
    EXPECT_EQ(actual.relativeInitialX, expected.relativeStartTime);
    EXPECT_EQ(actual.xIncrement, expected.sampleInterval);
    EXPECT_EQ(actual.gain, expected.gain);
    EXPECT_EQ(actual.offset, expected.offset);
}

class HostDestinationSession : public SessionLifecycleTest {
  protected:
    // Channels 0 and 1 enabled, `records` records of 1000 samples, an acquisition started.
    void withAcquisition(ViInt32 records, const std::function<void(ViSession)>& body) {
        withSimulatedSession([&](ViSession vi, cvuDavuvBasicImpl&) {
            ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, "0,1", 2.0, 0.0, 1, 1.0, VI_TRUE), 0)
                << elaboration(vi);
            ASSERT_EQ(
                vuDavuv3710_ConfigureHorizontalTiming(vi, 1.0e6, 1000, 50.0, records, VI_TRUE), 0)
                << elaboration(vi);
            ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << elaboration(vi);
            body(vi);
        });
    }
    // A new acquisition (the device draws a record's phase once per record in
    // a row) and the session's generator restarted from the same seed.
    static void restart(ViSession vi) {
        ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0);
        // The restart is a call into the device library, which takes its own handle instead of the
        // session; the driver object's bridge has it.
        auto* driver = dynamic_cast<vuscopesdi::tSDIBaseImpl*>(driverOf(vi));
        ASSERT_NE(driver, nullptr);
        // Comes after the initiation, so that the new acquisition is what draws from the start of
        // the sequence.
        ASSERT_EQ(vu3710API_RestartSimulatedRandom(driver->bridge()->handle(), kSeed, nullptr), 0);
    }
    // What vuDavuv3710_Fetch returns for channels.
    static Fetched reference(ViSession vi, const char* channels, size_t waveforms) {
        Fetched fetched{std::vector<double>(waveforms * kSamples),
                        std::vector<WaveformInfoRecord>(waveforms)};
        restart(vi);
        // An EXPECT, because a fatal ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(vuDavuv3710_Fetch(vi, channels, 5.0, kSamples, fetched.samples.data(),
                                    fetched.records.data()),
                  0)
            << elaboration(vi);
        // Leaves the session ready to repeat the same data: the first destination of a test is
        // filled without a restart of its own, while those after it call restart first.
        restart(vi);
        return fetched;
    }
    // The dimension sizes stand at the front of the block and the elements follow at offset bytes:
    // 8 for the arrays of one or two dimensions here, 16 for the one of three.
    template <typename T = double>
    static const T* elements(WsHandle handle, size_t offset = 8) {
        return reinterpret_cast<const T*>(*handle + offset);
    }

    StandInRuntime host_;
};

TEST_F(HostDestinationSession, SingleWaveformDestinationsReceiveTheFetch) {
    withAcquisition(1, [this](ViSession vi) {
        const FetchRequest request{vi, "0", 5.0, kSamples, kSampleReal64};
        const Fetched expected = reference(vi, "0", 1);
        // Empty on purpose: the fetch itself has to resize it to the 64 samples.
        WsHandle data = host_.array({0}, 8, 0);
        HostWaveformInfo info{};
        ASSERT_EQ(vuscopews::fetchSelfAlloc(host_.runtime(), request, &info, data, 1), 0)
            << elaboration(vi);
        // Asserted before the comparison of 64 * 8 = 512 bytes, which would read past the end of a
        // shorter array.
        ASSERT_EQ(dimensionsOf(data)[0], kSamples);
        EXPECT_EQ(
            std::memcmp(elements(data, 8), expected.samples.data(), kSamples * sizeof(double)), 0);
        expectSameRecord(expected.records[0], info);

        restart(vi);
        HostWaveformCluster waveform{0.0, 0.0, host_.array({0}, 8, 0)};
        ASSERT_EQ(vuscopews::fetchCluster(host_.runtime(), request, &info, &waveform, false), 0)
            << elaboration(vi);
        ASSERT_EQ(dimensionsOf(waveform.samples)[0], kSamples);
        EXPECT_EQ(std::memcmp(elements(waveform.samples, 8), expected.samples.data(),
                              kSamples * sizeof(double)),
                  0);
        EXPECT_EQ(waveform.dt, expected.records[0].sampleInterval);
        // The cluster carries a start time and an interval in place of a whole record; in this
        // call t0 is the relative start, not the absolute one.
        EXPECT_EQ(waveform.t0, expected.records[0].relativeStartTime);

        restart(vi);
        WsObject* object = host_.VU_STANDIN(NewWaveform)(WS_TYPE_REAL);
        // Needs no runtime argument: the samples go into a waveform object made beforehand.
        ASSERT_EQ(vuscopews::fetchWaveformInfo(request, 0, &info, object), 0) << elaboration(vi);
        ASSERT_EQ(host_.VU_STANDIN(SampleCount)(object), kSamples);
        EXPECT_EQ(std::memcmp(host_.VU_STANDIN(Samples)(object), expected.samples.data(),
                              kSamples * sizeof(double)),
                  0);
        expectSameRecord(expected.records[0], info);
        host_.VU_STANDIN(DeleteObject)(object);
    });
}

TEST_F(HostDestinationSession, MultiWaveformDestinationsReceiveTheFetch) {
    withAcquisition(2, [this](ViSession vi) {
        const FetchRequest request{vi, "0,1", 5.0, kSamples, kSampleReal64};
        const Fetched expected = reference(vi, "0,1", 4);
        WsHandle data = host_.array({0, 0}, 8, 0);
        WsHandle infos = host_.array({0}, 8, 0);
        // The last argument is the number of dimensions of the sample array: 2 gives one row per
        // waveform, 4 by 64, and the 3 used below splits those rows by record and channel.
        ASSERT_EQ(vuscopews::fetchSelfAlloc(host_.runtime(), request, infos, data, 2), 0)
            << elaboration(vi);
        ASSERT_EQ(dimensionsOf(data)[0], 4);
        ASSERT_EQ(dimensionsOf(data)[1], kSamples);
        EXPECT_EQ(
            std::memcmp(elements(data, 8), expected.samples.data(), 4 * kSamples * sizeof(double)),
            0);
        ASSERT_EQ(dimensionsOf(infos)[0], 4);
        for (size_t i = 0; i < 4; ++i)
            expectSameRecord(expected.records[i], elements<HostWaveformInfo>(infos)[i]);

        restart(vi);
        WsHandle cube = host_.array({0, 0, 0}, 16, 0);
        WsHandle grid = host_.array({0, 0}, 8, 0);
        ASSERT_EQ(vuscopews::fetchSelfAlloc(host_.runtime(), request, grid, cube, 3), 0)
            << elaboration(vi);
        EXPECT_EQ(dimensionsOf(cube)[0], 2);  // records
        EXPECT_EQ(dimensionsOf(cube)[1], 2);  // channels of one component
        EXPECT_EQ(dimensionsOf(cube)[2], kSamples);
        // The bytes run in the same order as in the two-dimensional form. With the records
        // outermost, waveform 2 (samples 128 to 191 of the reference) is channel 0 of the second
        // record.
        EXPECT_EQ(
            std::memcmp(elements(cube, 16), expected.samples.data(), 4 * kSamples * sizeof(double)),
            0);
        // The grid must have a place for each of the four waveforms; how it splits them over its
        // two dimensions is left open here.
        EXPECT_EQ(dimensionsOf(grid)[0] * dimensionsOf(grid)[1], 4);

        restart(vi);
        WsHandle clusters = host_.array({0}, 8, 0);
        ASSERT_EQ(vuscopews::multiFetchCluster(host_.runtime(), request, infos, clusters, false), 0)
            << elaboration(vi);
        ASSERT_EQ(dimensionsOf(clusters)[0], 4);
        const auto* waveforms = reinterpret_cast<const HostWaveformCluster*>(*clusters + 8);
        for (size_t i = 0; i < 4; ++i) {
            ASSERT_EQ(dimensionsOf(waveforms[i].samples)[0], kSamples);
            // The clusters do not share one block of samples, so the waveforms are compared one at
            // a time: for i = 3 the reference starts at sample 192.
            EXPECT_EQ(std::memcmp(elements(waveforms[i].samples, 8),
                                  &expected.samples[i * kSamples], kSamples * sizeof(double)),
                      0)
                << i;
            // The samples are a handle of their own inside the outer array, filled by the fetch;
            // the test disposes of it once it has been compared.
            host_.runtime().disposeHandle(waveforms[i].samples);
        }

        restart(vi);
        // Made without a count, so the four elements found below come from the fetch.
        WsObject* array = host_.VU_STANDIN(NewWaveformArray)();
        ASSERT_EQ(vuscopews::multiFetchWaveformInfo(host_.runtime(), request, 0, infos, array), 0)
            << elaboration(vi);
        ASSERT_EQ(host_.VU_STANDIN(ElementCount)(array), 4);
        for (int32_t i = 0; i < 4; ++i) {
            const WsObject* element = host_.VU_STANDIN(Element)(array, i);
            EXPECT_EQ(std::memcmp(host_.VU_STANDIN(Samples)(element),
                                  &expected.samples[static_cast<size_t>(i) * kSamples],
                                  kSamples * sizeof(double)),
                      0)
                << i;
        }
        // Deleted last, since the elements and their samples are read through the array until
        // here.
        host_.VU_STANDIN(DeleteObject)(array);
    });
}

}  // namespace

}  // namespace host_destination_session_test
}  // namespace vutest
