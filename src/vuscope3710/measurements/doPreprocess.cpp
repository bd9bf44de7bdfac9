#include "doPreprocess.h"

#include <algorithm>
#include <utility>

#include "MeasStatus.h"
#include "measContext.h"
#include "measLib.h"
#include "measValidation.h"

double doPreprocess::compute(const double*, uint32_t, double, double) {
    // The steps transform the library's own samples: they run once per new
    // waveform, and again over the acquired record (kept for it) when they
    // or what they read changed, not when only the settings changed. Steps
    // that failed left the samples part processed: every computation fails
    // as they did until they run again.
    if (!context->stepsPending) return context->stepsStatus != 0 ? fail(context->stepsStatus) : 1.0;
    context->stepsPending = false;
    measSettings* active = context->settings;
    measArray& samples = *context->samples;
    measArray& work = context->result;
    // The steps write into the buffer the last run left (the result
    // descriptor holds no buffer outside a call).
    work.swapWith(context->stepsWork);
    int32_t& code = context->status;
    if (context->stepCount != 0 && !context->samplesProcessed) {
        measArray& acquired = context->acquired;
        if (acquired.allocate(samples.count) != 0) {
            code = measLibStatus::kOutOfMemory;
        } else {
            std::copy_n(samples.data, samples.count, acquired.data);
            acquired.count = samples.count;
            acquired.firstX = samples.firstX;
            acquired.increment = samples.increment;
            context->samplesProcessed = true;
        }
    }
    context->stepsRunning = true;
    uint32_t i = 0;
    for (; i < context->stepCount && code == 0; ++i) {
        const measStep& step = context->steps[i];
        context->settings = &context->snapshots[i];
        // A step runs with the settings it was added with: those its own
        // computation reads pass the checks a computation's settings pass,
        // over the samples it receives.
        if (const int32_t refusal = validateStepInputs(step.id, samples, *context->settings)) {
            code = refusal;
            break;
        }
        const uint32_t m = step.object->outputLength(samples.count);
        if (work.allocate(m) != 0) {
            code = measLibStatus::kOutOfMemory;
            break;
        }
        work.count = 0;
        context->partnerRefused = false;
        work.firstX = samples.firstX;
        work.increment = samples.increment;
        step.object->getValue();
        if (code != 0) break;
        // An array a step depends on may have set a longer count than the
        // step's own output (a histogram of more bins than samples under a
        // scalar step), and written as many values as the buffer holds: the
        // samples count at most the step's output, m, so that the record is
        // the same whatever buffer the step was given (one kept from a
        // longer record holds more). allocate made the buffer hold m.
        if (work.count > m) work.count = m;
        // A step that leaves no sample fails: nothing after it could measure.
        if (work.count == 0 || work.data == nullptr) {
            code = measLibStatus::kNoSamples;
            break;
        }
        std::swap(samples.data, work.data);
        std::swap(samples.count, work.count);
        std::swap(samples.firstX, work.firstX);
        std::swap(samples.increment, work.increment);
        std::swap(samples.capacity, work.capacity);
        // Every later step and every measurement sees the processed record:
        // nothing computed from the record before it is used again (the
        // step's own object and those it depends on among them), as a new
        // record generation makes every value computed before it stale.
        ++context->recordGeneration;
    }
    context->stepsRunning = false;
    // The steps' own run stays done for this waveform.
    markComputed();
    // A failure stops the steps at the one that failed; a two-channel step
    // that failed because the partner's steps did names the partner's step.
    context->failedStep = code != 0 && i < context->stepCount ? i + 1 : 0;
    context->partnerFailedStep = 0;
    context->partnerSettingsFailed = false;
    if (context->failedStep != 0 && isTwoChannelMeasurement(context->steps[i].id) &&
        context->settings->partner != nullptr) {
        context->partnerFailedStep = context->settings->partner->failedProcessingStep();
        context->partnerSettingsFailed = context->partnerFailedStep == 0 && context->partnerRefused;
    }
    context->settings = active;
    context->stepsStatus = code;
    work.swapWith(context->stepsWork);
    if (work.data != nullptr) work.release();
    return 1.0;
}
