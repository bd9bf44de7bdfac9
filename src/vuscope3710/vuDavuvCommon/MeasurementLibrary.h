// One waveform measurement library of a channel as the driver core uses it:
// compute operations over the channel's samples, processing steps and running
// statistics. The measurement library implements it; the driver's unit tests
// use a double. Results are measurement library statuses (0 success).
#pragma once

#include <cstdint>

namespace vuscopecommon {

class iMeasurementLibrary {
  public:
    virtual ~iMeasurementLibrary() = default;
    // The samples or the processing steps changed: the caller refills the
    // samples before the next computation. Set at construction.
    virtual void markNewWaveform() = 0;
    virtual bool isNewWaveform() const = 0;
    virtual int32_t computeScalar(int32_t id, double* value) = 0;
    virtual int32_t computeStatistics(int32_t id, double* result, double* mean, double* stdev,
                                      double* min, double* max, int32_t* count) = 0;
    // With out null and size 0 only *count is reported.
    virtual int32_t computeArray(int32_t id, int32_t size, double* out, int32_t* count,
                                 double* initialX, double* xIncrement) = 0;
    virtual int32_t addProcessingStep(int32_t id) = 0;
    virtual void clearProcessingSteps() = 0;
    // Id 10000 resets the statistics of every measurement.
    virtual int32_t clearStats(int32_t id) = 0;
    virtual bool hasTwoChannelProcessing() const = 0;
};

}  // namespace vuscopecommon
