#include "doPreprocess.h"

#include <utility>

#include "MeasStatus.h"
#include "measContext.h"

double doPreprocess::compute(const double*, uint32_t, double, double) {
    // The steps transform the library's own samples: they run once per new
    // waveform, not again when only the settings changed.
    if (!context->stepsPending) return 1.0;
    context->stepsPending = false;
    measSettings* active = context->settings;
    measArray& samples = *context->samples;
    measArray& work = context->result;
    for (uint32_t i = 0; i < context->stepCount; ++i) {
        baseMeas* step = context->steps[i].object;
        context->settings = &context->snapshots[i];
        const uint32_t m = step->outputLength(samples.count);
        if (work.allocate(m) != 0) {
            status() = measLibStatus::kOutOfMemory;
            break;
        }
        work.count = 0;
        work.firstX = samples.firstX;
        work.increment = samples.increment;
        step->getValue();
        step->invalidate();
        if (status() != 0) break;
        // An array a step depends on may have set a longer count than its
        // own output: the samples never count more than the buffer holds.
        if (work.count > work.capacity) work.count = work.capacity;
        std::swap(samples.data, work.data);
        std::swap(samples.count, work.count);
        std::swap(samples.firstX, work.firstX);
        std::swap(samples.increment, work.increment);
        std::swap(samples.capacity, work.capacity);
    }
    context->settings = active;
    work.release();
    return 1.0;
}
