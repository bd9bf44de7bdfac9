// The channel-list parse every fetch makes before it reaches the device: the
// driver's channel parser on a two-channel session parsing "0" and "0,1" and
// reading the indices, per call (the share of a fetch's added time that the
// list costs; see bench/vuscope3710_exports for the fetch itself).
#include <benchmark/benchmark.h>

#include "ivi_standin.h"
#include "support/status/Status.h"
#include "vuDavuvCommon/RepCapParser.h"

namespace {

void BM_ChannelListParse(benchmark::State& state, const char* list) {
    IviStandIn_Reset();
    ViSession vi = 0;
    if (Ivi_SpecificDriverNew("vuDavuv", "", &vi) < 0 ||
        Ivi_BuildChannelTable(vi, "0,1", VI_FALSE, VI_NULL) < 0) {
        state.SkipWithError("session set-up failed");
        return;
    }
    {
        vuerr::Status status;
        vuscopecommon::tDavuvChannelParser parser(vi, "PXI1Slot2", status);
        vuhtl::Vector<uint32_t> indices;
        for (auto _ : state) {
            benchmark::DoNotOptimize(parser.parse(list));
            parser.getIndices(indices, status);
            benchmark::DoNotOptimize(indices.size());
            indices.clear();
        }
        if (status.isError()) state.SkipWithError("parse failed");
        status.release();
    }
    IviStandIn_Reset();
}
BENCHMARK_CAPTURE(BM_ChannelListParse, OneChannel, "0");
BENCHMARK_CAPTURE(BM_ChannelListParse, TwoChannels, "0,1");

}  // namespace
