// The driver object's waveform count of a fetch against a scripted bridge that
// answers any 64-bit count: only counts a 32-bit caller can size pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/status/Status.h"
#include "vuDavuvCommon/DeviceFetchChannels.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvSDI/tSDIBaseImpl.h"
#include "vuscope3710/DriverSessionTesting.h"

namespace vuscopesdi {
namespace {

// Answers just the waveform count and notes which channels are marked for fetching; other writes
// are accepted and dropped.
class CountingBridge final : public tSDI {
  public:
    ViStatus setAttributeViBoolean(const char* channel, int32_t id, ViBoolean value) override {
        if (id == vuscopecommon::kDeviceFetchChannelAttribute) marks[channel] = value;
        return 0;
    }
    ViStatus getAttributeViInt64(const char*, int32_t id, int64_t* out) override {
        // Reading a different attribute fails, so a wrong id cannot pass as a count.
        if (id != vuscopecommon::kDeviceFetchWaveformCountAttribute) return -1;
        *out = count;
        return 0;
    }
    int64_t count = 0;
    std::map<std::string, ViBoolean> marks;
};

class ParsedDriver final : public tSDIBaseImpl {
  public:
    // The bridge comes in by value, so the base constructor nulls this local copy and the
    // fixture's own pointer stays usable. The parser is set here because the count is refused
    // without one.
    ParsedDriver(ViSession vi, tSDI* bridge) : tSDIBaseImpl(vi, false, bridge) {
        vuerr::Status status;
        channelParser_.reset(new vuscopecommon::tDavuvChannelParser(vi, "PXI1Slot2", status));
        status.release();
    }
};

class FetchCount : public vutest::DriverSessionTest {
  protected:
    void SetUp() override {
        DriverSessionTest::SetUp();
        ASSERT_EQ(Ivi_BuildChannelTable(vi_, "0,1", VI_FALSE, VI_NULL), VI_SUCCESS);
        IviStandIn_SetAttributeViInt32(vi_, 1050203, 2);
        bridge_ = new CountingBridge;
        driver_ = std::make_unique<ParsedDriver>(vi_, bridge_);
    }
    void TearDown() override {
        // The driver owns the bridge, so bridge_ must not be used after this.
        driver_.reset();
        DriverSessionTest::TearDown();
    }
    CountingBridge* bridge_ = nullptr;
    std::unique_ptr<ParsedDriver> driver_;
};

TEST_F(FetchCount, CountsOutside32BitsAreRefusedNotCut) {
    // Cut to 32 bits, the first two would look like valid counts, 0 and 3. The third is one above
    // INT32_MAX, and the last two are negative.
    const int64_t refusedCounts[] = {int64_t{1} << 32, (int64_t{1} << 32) + 3, int64_t{1} << 31, -1,
                                     INT64_MIN};
    for (const int64_t count : refusedCounts) {
        SCOPED_TRACE(count);
        bridge_->count = count;
        // Starts at 5, so the 0 expected after a refusal must have been written.
        ViInt32 out = 5;
        EXPECT_EQ(driver_->actualNumWfms(vi_, "0,1", &out), vuscopecommon::kInternalError);
        EXPECT_EQ(out, 0);
        const vutest::RecordedError error = takeError(vi_);
        EXPECT_EQ(error.primary, vuscopecommon::kInternalError);
        EXPECT_FALSE(error.elaboration.empty());
    }
    for (const int64_t count : {int64_t{0}, int64_t{4}, int64_t{INT32_MAX}}) {
        bridge_->count = count;
        ViInt32 out = 5;
        EXPECT_EQ(driver_->actualNumWfms(vi_, "1", &out), VI_SUCCESS);
        EXPECT_EQ(out, count);
    }
    // The map keeps the last mark per channel. The final call asked for channel 1 alone, so
    // channel 0, marked by the earlier calls, must have been switched off again.
    EXPECT_EQ(bridge_->marks, (std::map<std::string, ViBoolean>{{"0", VI_FALSE}, {"1", VI_TRUE}}));
}

}  // namespace
}  // namespace vuscopesdi
