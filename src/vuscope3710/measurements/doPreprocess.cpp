#include "doPreprocess.h"

#include <utility>

#include "MeasStatus.h"
#include "measContext.h"
#include "measValidation.h"

double doPreprocess::compute(const double*, uint32_t, double, double) {
    // The steps transform the library's own samples: they run once per new
    // waveform, not again when only the settings changed. Steps that failed
    // left the samples part processed: every computation fails as they did
    // until a new waveform arrives.
    if (!context->stepsPending) return context->stepsStatus != 0 ? fail(context->stepsStatus) : 1.0;
    context->stepsPending = false;
    measSettings* active = context->settings;
    measArray& samples = *context->samples;
    measArray& work = context->result;
    uint32_t i = 0;
    for (; i < context->stepCount; ++i) {
        baseMeas* step = context->steps[i].object;
        context->settings = &context->snapshots[i];
        // A step runs with the settings it was added with: they pass the
        // checks the settings of a computation pass, over the samples it
        // receives.
        if (const int32_t code = validateMeasInputs(samples, *context->settings)) {
            status() = code;
            break;
        }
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
    context->stepsStatus = status();
    // A failure stops the steps at the one that failed.
    context->failedStep = status() != 0 && i < context->stepCount ? i + 1 : 0;
    work.release();
    return 1.0;
}
