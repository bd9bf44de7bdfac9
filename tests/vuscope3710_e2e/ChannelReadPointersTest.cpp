// Each channel's own read pointer and points, and the all-or-nothing fetch,
// through the driver on both devices: two channels read in turn each read
// their whole record, VUSCOPE_ATTR_POINTS_DONE answers for the channel named
// ("" and VI_NULL for the lowest enabled one, lists, unknown names and a
// channel not enabled refused), a two-channel read-pointer fetch starts
// each channel at its own pointer, a fetch of several records that fails
// delivers nothing and moves no pointer (at time-out 0 a record still awaiting its trigger is left
// out; a refusal of a lower record's window writes no sample of the higher
// records read before it), and a failed call leaves zeroed counts and
// information but the samples as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FetchWindowAttributes.h"
#include "NothingDelivered.h"
#include "SessionErrorText.h"
#include "TestDevices.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"
#include "vuscope3710Attributes.h"

namespace channel_read_pointers {
namespace {

constexpr ViInt32 kLength = 1000;
constexpr ViReal64 kRate = 250e6;
constexpr ViInt16 kUnwritten = 0x5A5A;
constexpr ViInt32 kUnwrittenCount = 777;
constexpr ViStatus kUnknownChannelName = static_cast<ViStatus>(0xBFFA0020u);
constexpr ViStatus kChannelNotEnabled = static_cast<ViStatus>(0xBFFA2001u);
constexpr ViStatus kMaxTimeExceeded = static_cast<ViStatus>(0xBFFA2003u);
constexpr ViInt32 kReferenceTriggerEdge = 2;

// The waveforms of one FetchBinary16, of room samples each.
struct Fetched {
    ViStatus code = 0;
    std::vector<ViInt16> codes;
    std::vector<vu3710API_WaveformInfo> infos;
    const ViInt16* samples(size_t waveform, ViInt32 room) const {
        return codes.data() + waveform * static_cast<size_t>(room);
    }
    // A failed fetch: every count and information 0, every sample as it was.
    void expectNothingDelivered() const { ::expectNothingDelivered(codes, infos, kUnwritten); }
};

class ChannelReadPointers : public OnTestDevice {
  protected:
    // The channels of list enabled (both by default, the other one
    // disabled), records of kLength samples at kRate, with the immediate
    // trigger (finished) or the software trigger (initiated only).
    void acquire(ViInt32 records, bool softwareTrigger = false, const char* list = "0,1") {
        for (const char* channel : {"0", "1"}) {
            ASSERT_EQ(vuDavuv3710_SetAttributeViBoolean(vi, channel, VUSCOPE_ATTR_CHANNEL_ENABLED,
                                                        VI_FALSE),
                      0)
                << errorText(vi);
        }
        ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, list, 10.0, 0.0,
                                                VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE),
                  0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, kRate, kLength, 50.0, records, VI_TRUE),
                  0)
            << errorText(vi);
        ASSERT_EQ(softwareTrigger ? vuDavuv3710_ConfigureTriggerSoftware(vi, 0.0, 0.0)
                                  : vuDavuv3710_ConfigureTriggerImmediate(vi),
                  0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
        if (!softwareTrigger) {
            ASSERT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
        }
    }
    void window(ViInt32 relativeTo, ViInt64 offset, ViInt64 first = 0, ViInt64 records = 1) {
        setFetchWindow(vi, relativeTo, offset, first, records);
    }
    // FetchBinary16 of list into waveforms of room samples, every output
    // filled beforehand with values no fetch writes.
    Fetched fetch16(const char* list, size_t waveforms, ViInt32 room, double timeout = 5.0) {
        Fetched f;
        f.codes.assign(waveforms * static_cast<size_t>(room), kUnwritten);
        vu3710API_WaveformInfo filled{};
        filled.sampleCount = kUnwrittenCount;
        filled.gain = 3.0;
        filled.relativeStartTime = 7.0;
        f.infos.assign(waveforms, filled);
        f.code = vuDavuv3710_FetchBinary16(vi, list, timeout, room, f.codes.data(), f.infos.data());
        return f;
    }
    // Both channels' whole record into whole (the board model gives the
    // same samples again), then a new acquisition of it with the fetches
    // relative to the read pointer.
    void wholeRecordThenReadPointer(Fetched& whole) {
        ASSERT_NO_FATAL_FAILURE(acquire(1));
        ASSERT_NO_FATAL_FAILURE(window(VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER, 0));
        whole = fetch16("0,1", 2, kLength);
        ASSERT_EQ(whole.code, 0) << errorText(vi);
        ASSERT_NO_FATAL_FAILURE(acquire(1));
        ASSERT_NO_FATAL_FAILURE(window(VUSCOPE_VAL_FETCH_RELATIVE_TO_READ_POINTER, 0));
    }
    ViStatus pointsDone(const char* channel, ViReal64& points) {
        points = -1.0;
        return vuDavuv3710_GetAttributeViReal64(vi, channel, VUSCOPE_ATTR_POINTS_DONE, &points);
    }
    ViReal64 points(const char* channel) {
        ViReal64 value = -1.0;
        EXPECT_EQ(pointsDone(channel, value), 0) << channel << ": " << errorText(vi);
        return value;
    }
};

// Each channel read in turn by a loop driven by its points reads its whole
// record, in either order and for every step.
TEST_P(ChannelReadPointers, ChannelsReadInTurnEachReadTheirWholeRecord) {
    const bool onBoard = GetParam().real;
    const struct {
        const char* first;
        const char* second;
    } orders[] = {{"0", "1"}, {"1", "0"}};
    for (const auto& order : orders) {
        for (const ViInt32 step : {37, 999, 4097}) {
            SCOPED_TRACE(testing::Message() << order.first << " then " << order.second << ", "
                                            << step << " samples a fetch");
            Fetched whole;
            ASSERT_NO_FATAL_FAILURE(wholeRecordThenReadPointer(whole));
            for (const char* channel : {order.first, order.second}) {
                const size_t index = channel[0] == '0' ? 0 : 1;
                ViInt32 read = 0;
                for (int fetches = 0; points(channel) > 0.0; ++fetches) {
                    ASSERT_EQ(points(channel), static_cast<ViReal64>(kLength - read));
                    ASSERT_LE(fetches, kLength) << "the loop does not end";
                    const Fetched part = fetch16(channel, 1, step);
                    ASSERT_EQ(part.code, 0) << errorText(vi);
                    const ViInt32 count = part.infos[0].sampleCount;
                    ASSERT_EQ(count, std::min(step, kLength - read));
                    if (onBoard) {
                        ASSERT_TRUE(std::equal(part.codes.begin(), part.codes.begin() + count,
                                               whole.samples(index, kLength) + read))
                            << "channel " << channel << " from sample " << read;
                    }
                    read += count;
                }
                EXPECT_EQ(read, kLength) << "channel " << channel;
            }
        }
    }
}

TEST_P(ChannelReadPointers, PointsDoneAnswersForTheChannelNamed) {
    ASSERT_NO_FATAL_FAILURE(acquire(1));
    ASSERT_NO_FATAL_FAILURE(window(VUSCOPE_VAL_FETCH_RELATIVE_TO_READ_POINTER, 0));
    ASSERT_EQ(fetch16("0", 1, 300).code, 0) << errorText(vi);
    EXPECT_EQ(points("0"), 700.0);
    EXPECT_EQ(points("1"), 1000.0);
    // The lowest enabled channel, as the auto-setup's wait reads it.
    EXPECT_EQ(points(""), 700.0);
    EXPECT_EQ(points(nullptr), 700.0);
    ASSERT_EQ(fetch16("1", 1, 100).code, 0) << errorText(vi);
    EXPECT_EQ(points("1"), 900.0);
    EXPECT_EQ(points(nullptr), 700.0);
    ViReal64 value = 0.0;
    EXPECT_EQ(pointsDone("0,1", value), kUnknownChannelName);
    EXPECT_EQ(pointsDone("7", value), kUnknownChannelName);
    ViReal64 backlog = -1.0;
    EXPECT_EQ(vuDavuv3710_GetAttributeViReal64(vi, "1", VUSCOPE_ATTR_BACKLOG, &backlog), 0)
        << errorText(vi);
    EXPECT_EQ(backlog, 900.0);
    // Asking moved nothing.
    EXPECT_EQ(points("0"), 700.0);
}

// A channel that is not enabled has no record of its own: its points, read
// under its name, are refused as its fetch is (0xBFFA2001); "" and VI_NULL
// answer for the lowest enabled channel.
TEST_P(ChannelReadPointers, PointsDoneOfAChannelNotEnabledIsRefusedAsItsFetch) {
    ASSERT_NO_FATAL_FAILURE(acquire(1, false, "1"));
    ASSERT_NO_FATAL_FAILURE(window(VUSCOPE_VAL_FETCH_RELATIVE_TO_READ_POINTER, 0));
    ASSERT_EQ(fetch16("1", 1, 250).code, 0) << errorText(vi);
    EXPECT_EQ(fetch16("0", 1, 250).code, kChannelNotEnabled);
    for (const ViAttr attribute : {VUSCOPE_ATTR_POINTS_DONE, VUSCOPE_ATTR_BACKLOG}) {
        SCOPED_TRACE(attribute);
        ViReal64 value = -1.0;
        EXPECT_EQ(vuDavuv3710_GetAttributeViReal64(vi, "0", attribute, &value),
                  kChannelNotEnabled);
        for (const char* channel : {"1", "", static_cast<const char*>(nullptr)}) {
            value = -1.0;
            EXPECT_EQ(vuDavuv3710_GetAttributeViReal64(vi, channel, attribute, &value), 0)
                << errorText(vi);
            EXPECT_EQ(value, 750.0) << (channel == nullptr ? "VI_NULL" : channel);
        }
    }
}

// A two-channel read-pointer fetch starts and ends each channel at its own
// read pointer: its first sample's time and (board) samples are the whole
// record's at that position.
TEST_P(ChannelReadPointers, ATwoChannelFetchStartsEachChannelAtItsOwnPointer) {
    const bool onBoard = GetParam().real;
    struct Step {
        const char* list;
        ViInt32 samples;
    };
    const struct {
        std::vector<Step> before;
        ViInt32 samples;
        ViInt32 starts[2];
    } cases[] = {
        {{{"0", 300}}, 300, {300, 0}},
        {{{"1", 300}}, 300, {0, 300}},
        {{{"0", 300}, {"1", 100}}, 50, {300, 100}},
        {{{"0", 300}, {"1", 300}}, 50, {300, 300}},
        {{{"0", 1000}}, 300, {1000, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "starts " << c.starts[0] << "/" << c.starts[1]);
        Fetched whole;
        ASSERT_NO_FATAL_FAILURE(wholeRecordThenReadPointer(whole));
        for (const Step& step : c.before) {
            ASSERT_EQ(fetch16(step.list, 1, step.samples).code, 0) << errorText(vi);
        }
        const Fetched both = fetch16("0,1", 2, c.samples);
        ASSERT_EQ(both.code, 0) << errorText(vi);
        for (size_t k = 0; k < 2; ++k) {
            const ViInt32 count = std::min(c.samples, kLength - c.starts[k]);
            ASSERT_EQ(both.infos[k].sampleCount, count) << "channel " << k;
            if (count > 0) {
                // The simulated device draws a record's phase (under a
                // sample) anew at every fetch.
                EXPECT_NEAR(both.infos[k].relativeStartTime,
                            whole.infos[k].relativeStartTime + c.starts[k] / kRate,
                            (onBoard ? 0.1 : 1.001) / kRate)
                    << "channel " << k;
            }
            if (onBoard) {
                EXPECT_TRUE(std::equal(both.samples(k, c.samples),
                                       both.samples(k, c.samples) + count,
                                       whole.samples(k, kLength) + c.starts[k]))
                    << "channel " << k;
            }
            const std::string name = std::to_string(k);
            EXPECT_EQ(points(name.c_str()), static_cast<ViReal64>(kLength - c.starts[k] - count))
                << "channel " << k;
        }
    }
}

// Three software-triggered records, one edge sent: a fetch of all three
// either delivers the records that came (time-out 0: record 0; the record
// awaiting its trigger left out) or fails with every count 0, every sample
// as it was and no read pointer moved; once the other two edges came the
// fetch delivers all three.
TEST_P(ChannelReadPointers, AFetchOfSeveralRecordsIsAllOrNothing) {
    const struct {
        ViInt32 relativeTo;
        ViInt64 offset;
    } selectors[] = {
        {VUSCOPE_VAL_FETCH_RELATIVE_TO_START, 0},
        {VUSCOPE_VAL_FETCH_RELATIVE_TO_READ_POINTER, 0},
        {VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER, 0},
        {VUSCOPE_VAL_FETCH_RELATIVE_TO_TRIGGER, -kLength / 2},
        {VUSCOPE_VAL_FETCH_RELATIVE_TO_NOW, -kLength},
    };
    for (const auto& selector : selectors) {
        for (const double timeout : {0.0, 0.05}) {
            SCOPED_TRACE(testing::Message() << "relative to " << selector.relativeTo
                                            << ", time-out " << timeout << " s");
            ASSERT_NO_FATAL_FAILURE(acquire(3, true));
            ASSERT_EQ(vuDavuv3710_SendSoftwareTriggerEdge(vi, kReferenceTriggerEdge), 0)
                << errorText(vi);
            ASSERT_NO_FATAL_FAILURE(awaitRecordsDone(vi, 1));
            ASSERT_NO_FATAL_FAILURE(window(selector.relativeTo, selector.offset, 0, -1));
            const Fetched first = fetch16("0", 3, kLength, timeout);
            const bool delivered = first.code == 0;
            if (timeout == 0.0) {
                ASSERT_EQ(first.code, 0) << errorText(vi);
                EXPECT_EQ(first.infos[0].sampleCount, kLength);
                EXPECT_EQ(first.infos[1].sampleCount, 0);
                EXPECT_EQ(first.infos[2].sampleCount, 0);
            } else {
                ASSERT_EQ(first.code, kMaxTimeExceeded);
                first.expectNothingDelivered();
            }
            // Record 0's read pointer: at its end after the delivery, else unmoved.
            ASSERT_NO_FATAL_FAILURE(window(VUSCOPE_VAL_FETCH_RELATIVE_TO_READ_POINTER, 0));
            EXPECT_EQ(points("0"), delivered ? 0.0 : static_cast<ViReal64>(kLength));
            ASSERT_EQ(vuDavuv3710_SendSoftwareTriggerEdge(vi, kReferenceTriggerEdge), 0)
                << errorText(vi);
            ASSERT_NO_FATAL_FAILURE(awaitRecordsDone(vi, 2));
            ASSERT_EQ(vuDavuv3710_SendSoftwareTriggerEdge(vi, kReferenceTriggerEdge), 0)
                << errorText(vi);
            ASSERT_NO_FATAL_FAILURE(window(selector.relativeTo, selector.offset, 0, -1));
            const Fetched retry = fetch16("0", 3, kLength, 5.0);
            ASSERT_EQ(retry.code, 0) << errorText(vi);
            const bool readBefore =
                delivered && selector.relativeTo == VUSCOPE_VAL_FETCH_RELATIVE_TO_READ_POINTER;
            EXPECT_EQ(retry.infos[0].sampleCount, readBefore ? 0 : kLength);
            EXPECT_EQ(retry.infos[1].sampleCount, kLength);
            EXPECT_EQ(retry.infos[2].sampleCount, kLength);
            ASSERT_EQ(vuDavuv3710_Abort(vi), 0) << errorText(vi);
        }
    }
}

// A refusal of a lower record's window comes after the higher records were
// read (the last record is fetched first): the fetch still writes no sample
// of theirs, zeroes every count and moves no pointer, and a fetch of the
// higher records alone reads them from where they were.
TEST_P(ChannelReadPointers, ARefusedLowerRecordDeliversNoSampleOfTheHigherOnes) {
    const bool onBoard = GetParam().real;
    const struct {
        const char* name;
        ViInt32 recordZeroRead;    // before, of record 0
        ViInt32 higherRecordsRead; // before, of records 1 and 2
        ViInt64 offset;
    } cases[] = {
        {"record 0 read to its end, a start two past it", kLength, 0, 2},
        {"records 1-2 read to 600, a start 500 before record 0's first", 0, 600, -500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(acquire(3));
        if (c.recordZeroRead > 0) {
            ASSERT_NO_FATAL_FAILURE(window(VUSCOPE_VAL_FETCH_RELATIVE_TO_READ_POINTER, 0, 0, 1));
            ASSERT_EQ(fetch16("0", 1, c.recordZeroRead).code, 0) << errorText(vi);
        }
        if (c.higherRecordsRead > 0) {
            ASSERT_NO_FATAL_FAILURE(window(VUSCOPE_VAL_FETCH_RELATIVE_TO_READ_POINTER, 0, 1, 2));
            ASSERT_EQ(fetch16("0", 2, c.higherRecordsRead).code, 0) << errorText(vi);
        }
        ASSERT_NO_FATAL_FAILURE(window(VUSCOPE_VAL_FETCH_RELATIVE_TO_READ_POINTER, c.offset, 0, 3));
        const Fetched refused = fetch16("0", 3, 100);
        EXPECT_LT(refused.code, 0);
        refused.expectNothingDelivered();
        // Records 1 and 2 read on from where they were (the whole records
        // last: every fetch moves the read pointers).
        ASSERT_NO_FATAL_FAILURE(window(VUSCOPE_VAL_FETCH_RELATIVE_TO_READ_POINTER, 0, 1, 2));
        const Fetched higher = fetch16("0", 2, 100);
        ASSERT_EQ(higher.code, 0) << errorText(vi);
        ASSERT_NO_FATAL_FAILURE(window(VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER, 0, 0, 3));
        const Fetched whole = fetch16("0", 3, kLength);
        ASSERT_EQ(whole.code, 0) << errorText(vi);
        for (size_t k = 0; k < 2; ++k) {
            ASSERT_EQ(higher.infos[k].sampleCount, 100) << "record " << k + 1;
            if (onBoard) {
                EXPECT_TRUE(std::equal(higher.samples(k, 100), higher.samples(k, 100) + 100,
                                       whole.samples(k + 1, kLength) + c.higherRecordsRead))
                    << "record " << k + 1;
            }
        }
        ASSERT_EQ(vuDavuv3710_Abort(vi), 0) << errorText(vi);
    }
}

// Failed calls of the fetch forms, every output filled beforehand: each
// count and information reads 0, each sample is as it was.
TEST_P(ChannelReadPointers, AFailedFetchDeliversNoWaveform) {
    ASSERT_NO_FATAL_FAILURE(acquire(2));
    struct Window {
        ViInt32 relativeTo;
        ViInt64 offset;
        ViInt64 first;
        ViInt64 records;
    };
    const struct {
        const char* name;
        Window window;
    } refusals[] = {
        {"a start before the record", {VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER, -1, 0, 2}},
        {"a start past the record", {VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER, kLength + 2, 0, 2}},
        {"a negative offset from the start", {VUSCOPE_VAL_FETCH_RELATIVE_TO_START, -5, 0, 2}},
        {"a positive offset from now", {VUSCOPE_VAL_FETCH_RELATIVE_TO_NOW, 5, 0, 2}},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        const Window& w = refusal.window;
        ASSERT_NO_FATAL_FAILURE(window(w.relativeTo, w.offset, w.first, w.records));
        const Fetched binary = fetch16("0,1", 4, 100);
        EXPECT_LT(binary.code, 0);
        binary.expectNothingDelivered();

        std::vector<ViReal64> volts(400, 9.5);
        std::vector<vu3710API_WaveformInfo> infos(4);
        for (vu3710API_WaveformInfo& info : infos) info.sampleCount = kUnwrittenCount;
        EXPECT_LT(vuDavuv3710_Fetch(vi, "0,1", 5.0, 100, volts.data(), infos.data()), 0);
        for (const vu3710API_WaveformInfo& info : infos) EXPECT_EQ(info.sampleCount, 0);
        EXPECT_TRUE(std::all_of(volts.begin(), volts.end(), [](ViReal64 v) { return v == 9.5; }));

        ViInt32 actual = kUnwrittenCount;
        ViReal64 initialX = 4.0, increment = 4.0;
        EXPECT_LT(vuDavuv3710_FetchMultiWaveform(vi, "0", 1, static_cast<ViInt32>(w.offset), 100,
                                                 volts.data(), &actual, &initialX, &increment),
                  0);
        EXPECT_EQ(actual, 0);
        EXPECT_EQ(initialX, 0.0);
        EXPECT_EQ(increment, 0.0);
        EXPECT_TRUE(std::all_of(volts.begin(), volts.end(), [](ViReal64 v) { return v == 9.5; }));
    }
    // A single waveform form given two channels is refused before it fetches.
    ASSERT_NO_FATAL_FAILURE(window(VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER, 0, 0, 1));
    std::vector<ViReal64> volts(100, 9.5);
    ViInt32 actual = kUnwrittenCount;
    ViReal64 initialX = 4.0, increment = 4.0;
    EXPECT_LT(vuDavuv3710_FetchWaveform(vi, "0,1", 100, volts.data(), &actual, &initialX,
                                        &increment),
              0);
    EXPECT_EQ(actual, 0);
    EXPECT_EQ(initialX, 0.0);
    EXPECT_EQ(increment, 0.0);
    EXPECT_TRUE(std::all_of(volts.begin(), volts.end(), [](ViReal64 v) { return v == 9.5; }));
}

INSTANTIATE_TEST_SUITE_P(Devices, ChannelReadPointers,
                         testing::Values(kSimulatedDevice, kBoardModelDevice), testDeviceName);

}  // namespace
}  // namespace channel_read_pointers
