#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "vu3710API/hardware/UmbraSimulated.h"
#include "vu3710api/atat/ErrorJson.h"
#include "vu3710api/vuapal/FakeClock.h"
#include "vu3710api/vusdo/session/DavuvSessionFixture.h"
#include "support/status/Exception.h"
#include "vusdo/hardware/FetchStalledException.h"
#include "vusdo/session/DavuvSession.h"

namespace {

using session_test::fetchParameters;

constexpr int32_t kNotInitiated = static_cast<int32_t>(0xBFFA402Au);
constexpr int32_t kTriggerTimeUnavailable = static_cast<int32_t>(0xBFFA2003u);

// Recording hardware whose available samples and start flag depend on the record.
class TimedHardware : public hardware_test::RecordingHardware {
  public:
    uint64_t getAvailableSamples(uint64_t record, int32_t relativeTo, int64_t offset,
                                 const vusdo::FetchParameters& parameters, bool& valid) override {
        RecordingHardware::getAvailableSamples(record, relativeTo, offset, parameters, valid);
        const auto it = available.find(record);
        valid = it != available.end();
        return valid ? it->second : 0;
    }
    // Answers whether the context's transfer can still fail (without an
    // action: it can, as a device that leaves every refusal to its fetch).
    bool settleFetch(vusdo::FetchContext& context, int32_t timeoutMs) override {
        return settleAction ? settleAction(context, timeoutMs) : true;
    }
    std::map<uint64_t, uint64_t> available;
    std::function<bool(vusdo::FetchContext&, int32_t)> settleAction;
};

struct FetchSession : session_test::SessionWith<TimedHardware> {
    FetchSession() : SessionWith(std::make_shared<TimedHardware>()) {
        hardware->fetchAction = [this](vusdo::FetchContext& context, int32_t timeoutMs) {
            fetched.push_back({context.getRecordNumber(), context.getSampleCount()});
            timeouts.push_back(timeoutMs);
            timeOffsets.push_back(context.hasTimeOffset() ? context.getTimeOffset() : NAN);
        };
        enableChannels();
        infoPointers.resize(16);
        for (size_t i = 0; i < infoPointers.size(); ++i) {
            infoPointers[i] = &infos[i];
            buffers[i] = samples[i].data();
        }
    }

    void fetch(double timeout) { session.fetch(buffers.data(), infoPointers.data(), timeout); }

    // The recording hardware writes no sample, but a record it completes is
    // delivered: every entry has room for the records of the fetches here.
    std::vector<std::vector<double>> samples =
        std::vector<std::vector<double>>(16, std::vector<double>(1000));
    std::vector<void*> buffers = std::vector<void*>(16);
    vusdo::WaveformInfo infos[16] = {};
    std::vector<vusdo::WaveformInfo*> infoPointers;
    std::vector<std::pair<uint64_t, uint64_t>> fetched;
    std::vector<int32_t> timeouts;
    std::vector<double> timeOffsets;
};

TEST(DavuvSessionFetch, NeedsAnInitiatedAcquisition) {
    FetchSession s;
    s.expert.parameters = fetchParameters(0b1, 0, 1, 1000);
    EXPECT_EQ(atat_test::captureError([&] { s.fetch(-1); }).code, kNotInitiated);
    s.session.initiate();
    s.fetch(-1);
    EXPECT_EQ(s.fetched.size(), 1u);
    EXPECT_FALSE(s.attribute<bool>(1100148).getValue());
    // A write that changes a setting's value in force steps the session back
    // below committed: no data of that setting; the acquisition ends (the
    // samples a fetch kept are out of date) once a commit takes the value.
    s.attribute<long>(1150001).setValue(2);
    EXPECT_EQ(atat_test::captureError([&] { s.fetch(-1); }).code, kNotInitiated);
    EXPECT_FALSE(s.attribute<bool>(1100148).getValue());
    s.session.commit();
    EXPECT_TRUE(s.attribute<bool>(1100148).getValue());
}

// An acquisition is discarded only when a setting it depends on ends with
// another value in force than at its initiate: a write of the value in
// force, or away and back, keeps it (the fetch delivers, the samples a fetch
// kept stay current, and a commit writes nothing: the hardware holds these
// settings and the samples); a fetch setting is none of them.
TEST(DavuvSessionFetch, KeepsTheAcquisitionWhileItsSettingsHoldTheirValues) {
    const struct {
        const char* name;
        std::vector<long> records;  // written to 1150001 (1 in force), in turn
        bool kept;
    } cases[] = {
        {"the value in force", {1}, true},
        {"away and back", {3, 1}, true},
        {"away", {3}, false},
        {"back, then away", {1, 2}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FetchSession s;
        s.expert.parameters = fetchParameters(0b1, 0, 1, 1000);
        s.session.initiate();
        s.fetch(-1);
        for (const long records : c.records) s.attribute<long>(1150001).setValue(records);
        s.attribute<long>(1150078).setValue(5);
        EXPECT_FALSE(s.attribute<bool>(1100148).getValue());
        s.expert.calls.clear();
        s.session.commit();
        const bool committed =
            std::find(s.expert.calls.begin(), s.expert.calls.end(), "commit") != s.expert.calls.end();
        EXPECT_EQ(committed, !c.kept);
        EXPECT_EQ(s.attribute<bool>(1100148).getValue(), !c.kept);
        if (c.kept) {
            s.fetch(-1);
            EXPECT_EQ(s.fetched.size(), 2u);
            EXPECT_FALSE(s.attribute<bool>(1100148).getValue());
        } else {
            EXPECT_EQ(atat_test::captureError([&] { s.fetch(-1); }).code, kNotInitiated);
        }
    }
}

// A question asked while a setting is away (HORZ_NUM_RECORDS 3 where 1 was
// in force at the initiate) answers as with no acquisition and ends nothing:
// with the value back the acquisition is held again, as it was (the fetch
// delivers, the samples kept stay current, a commit commits nothing). A
// commit at the other value and the session's uncommit end it.
TEST(DavuvSessionFetch, AQuestionWhileASettingIsAwayEndsNothing) {
    using Call = std::function<void(FetchSession&)>;
    const auto notInitiated = [](const std::function<void()>& call) {
        EXPECT_EQ(atat_test::captureError(call).code, kNotInitiated);
    };
    const struct {
        const char* name;
        Call call;
        bool ends;
    } cases[] = {
        {"POINTS_DONE",
         [](FetchSession& s) { EXPECT_EQ(s.attribute<double>(1150082).getValue(), 0.0); }, false},
        {"POINTS_DONE of channel 0",
         [](FetchSession& s) { EXPECT_EQ(s.attribute<double>(1150082, "0").getValue(), 0.0); },
         false},
        {"FETCH_BACKLOG",
         [](FetchSession& s) { EXPECT_EQ(s.attribute<double>(1150084).getValue(), 0.0); }, false},
        {"FETCH_BACKLOG of channel 1",
         [](FetchSession& s) { EXPECT_EQ(s.attribute<double>(1150084, "1").getValue(), 0.0); },
         false},
        {"RECORDS_DONE",
         [](FetchSession& s) { EXPECT_EQ(s.attribute<long>(1150083).getValue(), 0); }, false},
        {"TRIGGER_AUTO_TRIGGERED",
         [](FetchSession& s) { EXPECT_FALSE(s.attribute<bool>(1150278).getValue()); }, false},
        {"FETCH_CACHE_INVALID",
         [](FetchSession& s) { EXPECT_FALSE(s.attribute<bool>(1100148).getValue()); }, false},
        {"FETCH_WINDOW_SIZE",
         [&](FetchSession& s) {
             notInitiated([&] { s.attribute<long>(1150516).getValue(); });
         },
         false},
        {"a fetch", [&](FetchSession& s) { notInitiated([&] { s.fetch(-1); }); }, false},
        {"a commit", [](FetchSession& s) { s.session.commit(); }, true},
        {"an uncommit", [](FetchSession& s) { s.session.uncommit(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FetchSession s;
        s.expert.parameters = fetchParameters(0b11, 0, 1, 1000);
        s.hardware->available = {{0, 1000}};
        s.hardware->answers.recordStatus = 1;
        s.session.initiate();
        s.fetch(-1);
        ASSERT_EQ(s.attribute<double>(1150082, "0").getValue(), 1000.0);
        ASSERT_EQ(s.attribute<long>(1150083).getValue(), 1);
        s.attribute<long>(1150001).setValue(3);
        c.call(s);
        s.attribute<long>(1150001).setValue(1);
        if (c.ends) {
            EXPECT_TRUE(s.attribute<bool>(1100148).getValue());
            EXPECT_EQ(atat_test::captureError([&] { s.fetch(-1); }).code, kNotInitiated);
            EXPECT_EQ(s.attribute<double>(1150082, "0").getValue(), 0.0);
            continue;
        }
        EXPECT_EQ(s.attribute<double>(1150082, "0").getValue(), 1000.0);
        EXPECT_EQ(s.attribute<long>(1150083).getValue(), 1);
        s.fetch(-1);
        EXPECT_EQ(s.fetched.size(), 2u);  // channels 0-1 form one group
        EXPECT_FALSE(s.attribute<bool>(1100148).getValue());
        s.expert.calls.clear();
        s.session.commit();
        EXPECT_EQ(std::count(s.expert.calls.begin(), s.expert.calls.end(), "commit"), 0);
    }
}

// POINTS_DONE and FETCH_BACKLOG decide in the fetch's order: with no
// acquisition held (a channel disabled after the initiate is a setting away)
// every channel counts 0, the disabled one included; held, a channel not
// enabled in it is refused as its fetch is.
TEST(DavuvSessionFetch, PointsDoneAsksWhetherTheAcquisitionIsHeldFirst) {
    FetchSession s;
    s.expert.parameters = fetchParameters(0b11, 0, 1, 1000);
    s.hardware->available = {{0, 1000}};
    s.session.initiate();
    s.fetch(-1);
    s.attribute<bool>(1250005, "1").setValue(false);
    for (const int32_t identifier : {1150082, 1150084}) {
        EXPECT_EQ(s.attribute<double>(identifier, "1").getValue(), 0.0);
        EXPECT_EQ(s.attribute<double>(identifier, "0").getValue(), 0.0);
    }
    EXPECT_EQ(atat_test::captureError([&] { s.fetch(-1); }).code, kNotInitiated);
    s.attribute<bool>(1250005, "1").setValue(true);
    EXPECT_EQ(s.attribute<double>(1150082, "0").getValue(), 1000.0);
    EXPECT_EQ(s.attribute<double>(1150084, "1").getValue(), 1000.0);
    s.fetch(-1);
    EXPECT_EQ(s.fetched.size(), 2u);

    // Initiated with channel 1 disabled: the count of channel 1 is refused.
    s.attribute<bool>(1250005, "1").setValue(false);
    s.session.initiate();
    EXPECT_EQ(atat_test::captureError([&] { s.attribute<double>(1150082, "1").getValue(); }).code,
              static_cast<int32_t>(0xBFFA2004u));
    EXPECT_EQ(s.attribute<double>(1150082, "0").getValue(), 1000.0);
}

// While 1150517 is true the fetch delivers as any other and leaves the read
// pointers; then they move again.
TEST(DavuvSessionFetch, AFetchThatKeepsTheReadPointersLeavesThem) {
    FetchSession s;
    s.expert.parameters = fetchParameters(0b11, 0, 1, 1000);
    s.hardware->fetchAction = [](vusdo::FetchContext& context, int32_t) {
        context.completeFetch(0, 300);
    };
    s.session.initiate();
    const auto positions = [&] {
        vusdo::ReadPointerCache& cache = s.session.readPointerCache();
        return std::vector<uint64_t>{cache.getPosition(0, 0, false), cache.getPosition(1, 0, false)};
    };
    s.attribute<bool>(1150517).setValue(true);
    s.fetch(-1);
    EXPECT_EQ(s.infos[0].sampleCount, 300);
    EXPECT_EQ(positions(), (std::vector<uint64_t>{0, 0}));
    s.attribute<bool>(1150517).setValue(false);
    s.fetch(-1);
    EXPECT_EQ(positions(), (std::vector<uint64_t>{300, 300}));
}

TEST(DavuvSessionFetch, ImmediateFetchTakesWhatIsThere) {
    using R = vusdo::FetchRelativeTo;
    const struct {
        R relativeTo;
        std::map<uint64_t, uint64_t> available;  // of the current record 1
        std::vector<std::pair<uint64_t, uint64_t>> expected;
    } cases[] = {
        // The last record is fetched first.
        {R::Start, {{1, 100}}, {{1, 100}, {0, 1000}}},
        {R::Trigger, {{1, 100}}, {{1, 100}, {0, 1000}}},
        {R::Start, {{1, 0}}, {{1, 0}, {0, 1000}}},
        {R::Trigger, {{1, 0}}, {{0, 1000}}},  // started, nothing yet: dropped
        {R::Start, {}, {{0, 1000}}},          // not started: dropped
    };
    for (const auto& c : cases) {
        FetchSession s;
        s.expert.parameters = fetchParameters(0b1, 0, 3, 1000);
        s.expert.parameters.relativeTo = c.relativeTo;
        s.hardware->answers.recordStatus = 1;
        s.hardware->available = c.available;
        s.session.initiate();
        s.fetch(0);
        EXPECT_EQ(s.fetched, c.expected);
    }
}

TEST(DavuvSessionFetch, ImmediateFetchBeforeTheFirstRecordStartsFails) {
    FetchSession s;
    s.expert.parameters = fetchParameters(0b1, 0, 3, 1000);
    s.hardware->answers.recordStatus = 0;
    s.session.initiate();
    EXPECT_EQ(atat_test::captureError([&] { s.fetch(0); }).code,
              static_cast<int32_t>(0xBFFA4016u));
    EXPECT_TRUE(s.fetched.empty());
}

TEST(DavuvSessionFetch, OnlyATimeoutOfExactlyZeroTrims) {
    FetchSession s;
    s.expert.parameters = fetchParameters(0b11, 0, 3, 1000);
    s.hardware->answers.recordStatus = 0;
    s.session.initiate();
    s.fetch(-1);
    EXPECT_EQ(s.fetched.size(), 3u);  // channels 0-1 form one group
    EXPECT_EQ(s.timeouts, (std::vector<int32_t>{-1, -1, -1}));
    EXPECT_FALSE(s.attribute<bool>(1100148).getValue());
}

TEST(DavuvSessionFetch, RecordsFetchedInFullWhenComplete) {
    FetchSession s;
    s.expert.parameters = fetchParameters(0b1, 4, 2, 500);
    s.hardware->answers.recordStatus = 10;
    s.session.initiate();
    s.fetch(0);
    EXPECT_EQ(s.fetched, (std::vector<std::pair<uint64_t, uint64_t>>{{5, 500}, {4, 500}}));
    EXPECT_EQ(s.hardware->count("getAvailableSamples"), 0u);
}

// A fetch of several records commits only when every record succeeded: one
// that fails on any record zeroes every information it was given and moves
// no read pointer; its retry reads every record from the start.
TEST(DavuvSessionFetch, AFetchOfSeveralRecordsIsAllOrNothing) {
    for (const uint64_t failing : {0u, 1u, 2u}) {
        SCOPED_TRACE(testing::Message() << "record " << failing << " fails");
        FetchSession s;
        s.expert.parameters = fetchParameters(0b11, 0, 3, 1000);
        s.expert.parameters.relativeTo = vusdo::FetchRelativeTo::ReadPointer;
        bool fail = true;
        s.hardware->fetchAction = [&](vusdo::FetchContext& context, int32_t) {
            s.fetched.push_back(
                {context.getRecordNumber(), static_cast<uint64_t>(context.getStartPosition())});
            if (fail && context.getRecordNumber() == failing) {
                vuerr::throwError(kTriggerTimeUnavailable, VUERR_CONTEXT_CODE("injected"));
            }
            context.completeFetch(static_cast<uint64_t>(context.getStartPosition()), 400);
        };
        s.session.initiate();
        for (vusdo::WaveformInfo& info : s.infos) {
            info.sampleCount = 777;
            info.gain = 3.0;
        }
        EXPECT_EQ(atat_test::captureError([&] { s.fetch(0.5); }).code, kTriggerTimeUnavailable);
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(s.infos[i].sampleCount, 0) << "entry " << i;
            EXPECT_EQ(s.infos[i].gain, 0.0) << "entry " << i;
        }
        for (uint32_t channel = 0; channel < 2; ++channel) {
            for (uint64_t record = 0; record < 3; ++record) {
                EXPECT_EQ(s.session.readPointerCache().getPosition(channel, record, false), 0u);
            }
        }
        fail = false;
        s.fetched.clear();
        s.fetch(0.5);
        using Starts = std::vector<std::pair<uint64_t, uint64_t>>;
        EXPECT_EQ(s.fetched, (Starts{{2, 0}, {1, 0}, {0, 0}}));
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(s.infos[i].sampleCount, 400) << "entry " << i;
        s.fetched.clear();
        s.fetch(0.5);
        EXPECT_EQ(s.fetched, (Starts{{2, 400}, {1, 400}, {0, 400}}));
    }
}

// Every record's refusals before its transfer are decided first, the last
// record first; the records go straight into the caller's arrays but the
// lowest one whose transfer can still fail and those transferred before it,
// which are staged: its failure leaves every array as it was, a refusal
// decided beforehand transfers nothing.
TEST(DavuvSessionFetch, ARecordWhoseTransferCanStillFailAndThoseBeforeItAreStaged) {
    struct Row {
        const char* name;
        std::optional<uint64_t> fallible;  // the record whose transfer can fail
        std::optional<uint64_t> failing;   // the record whose transfer fails
        bool refusedBeforehand;            // record 0's refusal is decided first
        std::vector<uint64_t> staged;
    };
    const Row rows[] = {
        {"no record can fail", std::nullopt, std::nullopt, false, {}},
        {"the last record can fail", 2, std::nullopt, false, {2}},
        {"the middle record can fail", 1, std::nullopt, false, {2, 1}},
        {"the first record can fail", 0, std::nullopt, false, {2, 1, 0}},
        {"the first record fails in its transfer", 0, 0, false, {2, 1, 0}},
        {"the middle record fails in its transfer", 1, 1, false, {2, 1}},
        {"the first record is refused beforehand", std::nullopt, std::nullopt, true, {}},
    };
    constexpr int16_t kBefore = -5;
    constexpr size_t kSamples = 10;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FetchSession s;
        s.expert.parameters = fetchParameters(0b1, 0, 3, kSamples);
        std::vector<std::string> order;
        s.hardware->settleAction = [&](vusdo::FetchContext& context, int32_t) {
            const uint64_t record = context.getRecordNumber();
            order.push_back("settle " + std::to_string(record));
            if (row.refusedBeforehand && record == 0) {
                vuerr::throwError(static_cast<int32_t>(0xBFFA810Fu), VUERR_CONTEXT_CODE("refused"));
            }
            return row.fallible == record;
        };
        std::vector<uint64_t> staged;
        s.hardware->fetchAction = [&](vusdo::FetchContext& context, int32_t) {
            const uint64_t record = context.getRecordNumber();
            order.push_back("fetch " + std::to_string(record));
            void* const out = context.getOutputBuffers()[0];
            if (out != s.buffers[record]) staged.push_back(record);
            std::fill_n(static_cast<int16_t*>(out), kSamples, static_cast<int16_t>(record + 1));
            if (row.failing == record) {
                vuerr::throwError(kTriggerTimeUnavailable, VUERR_CONTEXT_CODE("injected"));
            }
            context.completeFetch(0, kSamples);
        };
        s.session.initiate();
        for (size_t record = 0; record < 3; ++record) {
            std::fill_n(static_cast<int16_t*>(s.buffers[record]), kSamples, kBefore);
        }
        const bool fails = row.failing.has_value() || row.refusedBeforehand;
        if (fails) {
            EXPECT_NE(atat_test::captureError([&] { s.fetch(0.5); }).code, 0);
        } else {
            s.fetch(0.5);
        }
        using Texts = std::vector<std::string>;
        EXPECT_EQ(Texts(order.begin(), order.begin() + 3),
                  (Texts{"settle 2", "settle 1", "settle 0"}));
        if (row.refusedBeforehand) {
            EXPECT_EQ(order.size(), 3u);
        }
        EXPECT_EQ(staged, row.staged);
        for (size_t record = 0; record < 3; ++record) {
            const auto* samples = static_cast<const int16_t*>(s.buffers[record]);
            const int16_t expected = fails ? kBefore : static_cast<int16_t>(record + 1);
            for (size_t i = 0; i < kSamples; ++i) {
                ASSERT_EQ(samples[i], expected) << "record " << record << ", sample " << i;
            }
        }
    }
}

// Entries beyond those of the fetch are not the fetch's: a refusal zeroes
// only its own, also where it refuses a fetch-selected channel.
TEST(DavuvSessionFetch, ARefusedFetchZeroesItsOwnInformation) {
    FetchSession s;
    s.expert.parameters = fetchParameters(0b1, 0, 2, 1000);
    s.hardware->fetchAction = [](vusdo::FetchContext&, int32_t) {
        vuerr::throwError(static_cast<int32_t>(0xBFFA810Fu), VUERR_CONTEXT_CODE("injected"));
    };
    s.session.initiate();
    for (vusdo::WaveformInfo& info : s.infos) {
        info.sampleCount = 777;
        info.gain = 3.0;
    }
    EXPECT_EQ(atat_test::captureError([&] { s.fetch(0.5); }).code,
              static_cast<int32_t>(0xBFFA810Fu));
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(s.infos[i].sampleCount, 0) << "entry " << i;
        EXPECT_EQ(s.infos[i].gain, 0.0) << "entry " << i;
    }
    EXPECT_EQ(s.infos[2].sampleCount, 777);
    EXPECT_EQ(s.infos[2].gain, 3.0);
}

TEST(DavuvSessionFetch, PointsDoneCountsTheChannelNamedOrTheLowestSelected) {
    FetchSession s;
    s.expert.parameters = fetchParameters(0b10, 0, 1, 1000);
    s.expert.parameters.relativeTo = vusdo::FetchRelativeTo::ReadPointer;
    s.hardware->available = {{0, 1000}};
    s.session.initiate();
    s.session.readPointerCache().setPosition(0, 0, 300);
    s.session.readPointerCache().setPosition(1, 0, 100);
    const auto asked = [&](const char* channel) {
        s.hardware->clear();
        s.attribute<double>(1150082, channel).getValue();
        return s.hardware->callsTo("getAvailableSamples");
    };
    using Calls = std::vector<std::string>;
    EXPECT_EQ(asked(""), (Calls{"getAvailableSamples(0,482,100)"}));
    EXPECT_EQ(asked("0"), (Calls{"getAvailableSamples(0,482,300)"}));
    EXPECT_EQ(asked("1"), (Calls{"getAvailableSamples(0,482,100)"}));
    // No channel selected: a fetch delivers nothing, and so the count is 0.
    s.expert.parameters.channels = 0;
    EXPECT_EQ(asked(""), Calls{});
    EXPECT_EQ(s.attribute<double>(1150082).getValue(), 0.0);
    EXPECT_EQ(s.attribute<double>(1150084).getValue(), 0.0);
    EXPECT_EQ(asked("0"), (Calls{"getAvailableSamples(0,482,300)"}));
}

TEST(DavuvSessionFetch, StalledFetchRecommitsUnconfiguresAndUncommits) {
    FetchSession s;
    s.expert.parameters = fetchParameters(0b1, 0, 1, 1000);
    s.hardware->fetchAction = [](vusdo::FetchContext&, int32_t) {
        vuerr::Status status;
        status.setCodeWithContext(static_cast<int32_t>(0xBFFA4001u), VUERR_CONTEXT_CODE("stall"));
        vusdo::FetchStalledException stalled(status);
        status.release();
        throw stalled;
    };
    s.session.initiate();
    s.expert.calls.clear();
    EXPECT_THROW(s.fetch(-1), vusdo::FetchStalledException);
    EXPECT_EQ(s.expert.calls,
              (std::vector<std::string>{"resolveFetchParameters", "invalidateCommit"}));
    EXPECT_EQ(s.hardware->count("unconfigure"), 1u);
    int32_t state = 0;
    s.session.getState(state);
    EXPECT_EQ(state, 2);
    EXPECT_EQ(atat_test::captureError([&] { s.fetch(-1); }).code, kNotInitiated);
}

TEST(DavuvSessionFetch, ReadPointerAvailabilityCountsFromTheCachedPosition) {
    FetchSession s;
    s.expert.parameters = fetchParameters(0b10, 0, 1, 1000);
    s.expert.parameters.relativeTo = vusdo::FetchRelativeTo::ReadPointer;
    s.expert.parameters.offset = 5;
    s.session.initiate();
    s.session.readPointerCache().setPosition(1, 0, 300);
    std::optional<uint64_t> record;
    bool started = false;
    s.session.getPointsAvailable(record, &started);
    EXPECT_EQ(record, std::optional<uint64_t>(0));
    EXPECT_EQ(s.hardware->callsTo("getAvailableSamples"),
              (std::vector<std::string>{"getAvailableSamples(0,482,305)"}));
}

// Record timing: attributes 8634 (master), 8546 / 10735 (time unit). A
// trigger-relative fetch of record 2; the hardware knows its trigger time.
void prepareTiming(FetchSession& s) {
    s.expert.parameters = fetchParameters(0b1, 2, 1, 1000);
    s.expert.parameters.relativeTo = vusdo::FetchRelativeTo::Trigger;
    s.hardware->answers.triggerTimeOffset = 2e-6;
    s.hardware->answers.triggerTimeOffsetValid = true;
}

class RecordTimingTest : public ::testing::Test {
  protected:
    RecordTimingTest() { prepareTiming(s); }
    FetchSession s;
};

TEST_F(RecordTimingTest, NoMasterMeansNoTiming) {
    s.session.initiate();
    s.fetch(-1);
    EXPECT_EQ(s.hardware->count("adjustReferenceTriggers"), 0u);
    EXPECT_EQ(s.hardware->count("computeTriggerTimeOffset"), 0u);
    EXPECT_TRUE(std::isnan(s.timeOffsets.at(0)));
}

TEST_F(RecordTimingTest, MasterTimesItsRecordsOnceFromTheHardware) {
    s.attribute<unsigned int>(8634).setValue(7);  // this session
    s.session.initiate();
    s.fetch(-1);
    s.fetch(-1);
    // 2 us in units of 1 / 125 MHz: 2e9 / 8e6 = 250 / 1.
    const auto& table = s.session.triggerTimes();
    ASSERT_EQ(table.count(2u), 1u);
    EXPECT_EQ(table.at(2u).numerator, 250u);
    EXPECT_EQ(table.at(2u).denominator, 1u);
    EXPECT_TRUE(table.at(2u).adjusted);
    EXPECT_EQ(s.hardware->callsTo("adjustReferenceTriggers"),
              (std::vector<std::string>{"adjustReferenceTriggers(2,[-200],-1)"}));
    EXPECT_DOUBLE_EQ(s.timeOffsets.at(0), -2e-6);
    EXPECT_DOUBLE_EQ(s.timeOffsets.at(1), -2e-6);

    uint64_t n = 0, d = 0;
    EXPECT_TRUE(s.session.getRecordTriggerTime(2, &n, &d, 0.5));
    EXPECT_EQ(n, 250u);
    EXPECT_THROW(s.session.getRecordTriggerTime(2, &n, &d, NAN), boost::numeric::bad_numeric_cast);
    EXPECT_THROW(s.session.getRecordTriggerTime(2, &n, &d, 3e6), boost::numeric::bad_numeric_cast);
    // Outs the synchronisation library failed to give.
    const auto noNumerator = [&] { s.session.getRecordTriggerTime(2, nullptr, &d, 0); };
    const auto noDenominator = [&] { s.session.getRecordTriggerTime(2, &n, nullptr, 0); };
    EXPECT_EQ(atat_test::captureError(noNumerator).code, -52005);
    EXPECT_EQ(atat_test::captureError(noDenominator).code, -52005);
}

TEST_F(RecordTimingTest, TimeUnitOfZeroClocksIsNoTriggerTime) {
    s.attribute<unsigned int>(8634).setValue(7);
    s.attribute<unsigned int>(8546).setValue(0);
    s.session.initiate();
    EXPECT_EQ(atat_test::captureError([&] { s.fetch(-1); }).code, kTriggerTimeUnavailable);
    s.expert.parameters.relativeTo = vusdo::FetchRelativeTo::Start;
    s.fetch(-1);
    EXPECT_EQ(s.hardware->count("adjustReferenceTriggers"), 0u);
    EXPECT_TRUE(s.session.triggerTimes().empty());
    uint64_t n = 9, d = 9;
    EXPECT_FALSE(s.session.getRecordTriggerTime(2, &n, &d, 0));
}

// A slave's client: answers from a table, or never.
struct TableClient : vusdo::SyncSessionClientInterface {
    void registerSession(uint32_t) override {}
    void unregisterSession(uint32_t) override {}
    bool getRefTimestamp(uint32_t master, uint32_t record, uint64_t& n, uint64_t& d) override {
        ++queries;
        lastMaster = master;
        const auto it = answers.find(record);
        if (it == answers.end()) return false;
        n = it->second.first;
        d = it->second.second;
        return true;
    }
    static inline std::map<uint32_t, std::pair<uint64_t, uint64_t>> answers;
    static inline int queries = 0;
    static inline uint32_t lastMaster = 0;
};

std::unique_ptr<vusdo::SyncSessionClientInterface> makeTableClient(vusdo::DavuvSession&) {
    return std::make_unique<TableClient>();
}

// Installs the table client's factory for the life of a test.
struct ScopedTableClient {
    ScopedTableClient() : previous(vusdo::replaceSyncSessionClientFactory(&makeTableClient)) {
        TableClient::answers.clear();
        TableClient::queries = 0;
    }
    ~ScopedTableClient() {
        vusdo::replaceSyncSessionClientFactory(previous);
        TableClient::answers.clear();
    }
    vusdo::SyncSessionClientFactory previous;
};

class SlaveTimingTest : public ::testing::Test {
  protected:
    SlaveTimingTest() {
        clock.yieldStep = 1000000;  // 1 ms per yield
        prepareTiming(s);
        s.attribute<unsigned int>(8634).setValue(3);  // another session is master
        s.session.initiate();
    }

    ScopedTableClient scopedClient;  // before the session, which makes its client
    FetchSession s;
    vutest::FakeClock clock;
    nVUAPAL000::tScopedClock scopedClock{clock};
};

TEST_F(SlaveTimingTest, MasterThatNeverAnswersFailsATriggerRelativeFetch) {
    EXPECT_EQ(atat_test::captureError([&] { s.fetch(0.05); }).code, kTriggerTimeUnavailable);
    EXPECT_GE(TableClient::queries, 49);
    EXPECT_LE(TableClient::queries, 52);
    EXPECT_EQ(TableClient::lastMaster, 3u);
    // Relative to start, a record without a time is fetched untimed after one query.
    s.expert.parameters.relativeTo = vusdo::FetchRelativeTo::Start;
    TableClient::queries = 0;
    s.fetch(0.05);
    EXPECT_EQ(TableClient::queries, 1);
    EXPECT_TRUE(std::isnan(s.timeOffsets.back()));
}

TEST_F(SlaveTimingTest, MasterTimeIsTakenAndAdjustedOnce) {
    TableClient::answers[2] = {500, 2};
    s.fetch(1);
    s.fetch(1);
    EXPECT_EQ(TableClient::queries, 1);
    EXPECT_DOUBLE_EQ(s.timeOffsets.at(0), -(1 / 125e6) * 500 / 2);
    EXPECT_EQ(s.hardware->count("adjustReferenceTriggers"), 1u);
}

TEST_F(SlaveTimingTest, AnswerWithoutDenominatorIsNoAnswer) {
    TableClient::answers[2] = {500, 0};
    EXPECT_EQ(atat_test::captureError([&] { s.fetch(0.01); }).code, kTriggerTimeUnavailable);
    EXPECT_TRUE(s.session.triggerTimes().empty());
}

// The device's milestone on the simulated module: verify, commit, initiate,
// and fetch the generated waveforms of two channels.
TEST(DavuvSessionSimulated, FetchesTheGeneratedWaveforms) {
    auto device = std::make_shared<vu3710API::UmbraSimulated>(0x7CB5);
    device->restartRandom(11);
    session_test::SessionWith<vu3710API::UmbraSimulated> s(device);
    // A commit as the device's commit tree would do it for two records of
    // 1000 samples, an edge trigger and ranges of 2 V and 4 V.
    s.expert.onCommit = [&] {
        auto& registry = s.session.registry();
        const auto records = registry.getPublicAPIAttribute<long>(1150001, "").getDesiredValue();
        const auto points = registry.getPublicAPIAttribute<long>(1250009, "").getDesiredValue();
        const auto trigger = registry.getPublicAPIAttribute<int>(1250012, "").getDesiredValue();
        device->setSimulationParameters(0, 0, 0.0);
        device->configureAnalogTrigger(0, trigger, 0, 0, 0, 0, 1, 0, 0, 1);
        device->configureAcquisition(static_cast<uint64_t>(records), static_cast<uint64_t>(points),
                                     0, true, 0b11, 0);
        device->configureChannel(0, 0, 0, 50.0, 2.0, 0.0);
        device->configureChannel(1, 0, 0, 50.0, 4.0, 0.0);
    };
    s.attribute<long>(1250009).setValue(1000);
    s.attribute<long>(1150001).setValue(2);
    s.attribute<int>(1250012).setValue(1);  // edge trigger
    s.enableChannels();

    s.session.verify();
    s.session.commit();
    s.session.initiate();
    int32_t state = 0;
    s.session.getState(state);
    ASSERT_EQ(state, 8);

    const double rate = 1e8;
    for (auto type : {vusdo::FetchDataType::Int16, vusdo::FetchDataType::Scaled}) {
        s.expert.parameters = fetchParameters(0b11, 0, 2, 1000, type);
        s.expert.parameters.decimatedSampleRate = rate;
        std::vector<std::vector<double>> storage(4, std::vector<double>(1000));
        std::vector<void*> buffers;
        for (auto& b : storage) buffers.push_back(b.data());
        vusdo::WaveformInfo infos[4];
        vusdo::WaveformInfo* pointers[4] = {&infos[0], &infos[1], &infos[2], &infos[3]};
        s.session.fetch(buffers.data(), pointers, 1.0);

        const double amplitude = 1825361099.95;
        const double dt = 1 / rate;
        const double frequency = 10 / (1000 * dt);
        for (int record = 0; record < 2; ++record) {
            const auto& sine = infos[2 * record];
            const auto& square = infos[2 * record + 1];
            ASSERT_EQ(sine.sampleCount, 1000);
            EXPECT_EQ(sine.relativeStartTime, square.relativeStartTime);
            EXPECT_EQ(sine.sampleInterval, dt);
            for (size_t j = 0; j < 1000; ++j) {
                const double s0 = std::sin((j * dt + sine.relativeStartTime) * 2 *
                                            std::numbers::pi * frequency) *
                                  amplitude;
                const double q1 = (s0 / 2 > 0 ? 0.96 : -0.96) * amplitude / 2;
                if (type == vusdo::FetchDataType::Int16) {
                    const auto* ch0 = reinterpret_cast<const int16_t*>(buffers[2 * record]);
                    const auto* ch1 = reinterpret_cast<const int16_t*>(buffers[2 * record + 1]);
                    ASSERT_NEAR(ch0[j], static_cast<int32_t>(s0) >> 16, 1) << record << " " << j;
                    ASSERT_EQ(ch1[j], static_cast<int32_t>(q1) >> 16) << record << " " << j;
                } else {
                    const double* ch0 = storage[2 * record].data();
                    const double* ch1 = storage[2 * record + 1].data();
                    ASSERT_NEAR(ch0[j], s0 * (2.0 / 4294967295.0), 1e-8) << record << " " << j;
                    ASSERT_DOUBLE_EQ(ch1[j], static_cast<int32_t>(q1) * (4.0 / 4294967295.0));
                }
            }
        }
    }
}

}  // namespace
