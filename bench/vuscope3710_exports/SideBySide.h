// A benchmark row that runs one measurement on every driver build
// (DriverBuilds.h) in turn, each in a fresh process, and reports this
// build's figures beside every baseline's with their ratios.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ChildTiming.h"
#include "DriverBuilds.h"

namespace vubench {

// Once an iteration, runs request on every build, the order rotating from
// one iteration to the next so that each build sees the same load; the
// iteration's time is this build's elapsed time per call. Counters: each
// build's median processor and elapsed microseconds per call
// (<name>_cpu_us, <name>_wall_us) and, for each baseline, this build's
// medians over its (cpu_x_<name>, wall_x_<name>: below 1 is faster).
inline void sideBySide(benchmark::State& state, const char* variable, const std::string& request) {
    const std::vector<DriverBuild> builds = driverBuilds();
    std::vector<std::vector<double>> cpu(builds.size()), wall(builds.size());
    size_t turn = 0;
    for (auto _ : state) {
        double own = 0.0;
        for (size_t i = 0; i < builds.size(); ++i) {
            const size_t b = (turn + i) % builds.size();
            std::string report, failure;
            if (!runOnBuild(builds[b], variable, request, report, failure)) {
                state.SkipWithError(failure.c_str());
                return;
            }
            const ChildTiming t = ChildTiming::parse(report);
            if (!t.failure.empty()) {
                state.SkipWithError((builds[b].name + ": " + t.failure).c_str());
                return;
            }
            cpu[b].push_back(t.cpu);
            wall[b].push_back(t.wall);
            if (b == 0) own = t.wall;
        }
        ++turn;
        state.SetIterationTime(own);
    }
    const double ownCpu = median(cpu[0]), ownWall = median(wall[0]);
    for (size_t b = 0; b < builds.size(); ++b) {
        const std::string& name = builds[b].name;
        state.counters[name + "_cpu_us"] = median(cpu[b]) * 1e6;
        state.counters[name + "_wall_us"] = median(wall[b]) * 1e6;
        if (b == 0) continue;
        state.counters["cpu_x_" + name] = ownCpu / median(cpu[b]);
        state.counters["wall_x_" + name] = ownWall / median(wall[b]);
    }
    if (builds.size() == 1) state.SetLabel("no baselines: set VU_BENCH_BASELINE_BUILDS");
}

}  // namespace vubench
