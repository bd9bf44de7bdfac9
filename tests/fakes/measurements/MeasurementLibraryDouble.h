// Test double of one measurement library: chosen values and statuses per
// measurement id, a call log and the new-waveform flag of the real library.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vuDavuvCommon/MeasurementLibrary.h"

namespace vufake {

class MeasurementLibraryDouble final : public vuscopecommon::iMeasurementLibrary {
  public:
    // A double over samples (not owned; none: a request's record only marks).
    explicit MeasurementLibraryDouble(measArray* samples = nullptr) : samples_(samples) {}
    struct Statistics {
        double result = 0.0, mean = 0.0, stdev = 0.0, min = 0.0, max = 0.0;
        int32_t count = 0;
    };
    struct ArrayResult {
        std::vector<double> values;
        double initialX = 0.0;
        double xIncrement = 0.0;
    };

    // What computations of id answer; an id without a choice gives value 0
    // and status 0.
    void setScalar(int32_t id, double value, int32_t status = 0);
    void setStatistics(int32_t id, const Statistics& statistics, int32_t status = 0);
    void setArray(int32_t id, const ArrayResult& array, int32_t status = 0);
    // Scalars of ids without a chosen value come from source (status 0).
    void setScalarSource(std::function<double(int32_t id)> source) { source_ = std::move(source); }
    // Status of the next addProcessingStep or clearStats calls.
    void setStepStatus(int32_t status) { stepStatus_ = status; }

    // "operation id" per call, in order.
    const std::vector<std::string>& calls() const { return calls_; }
    const std::vector<int32_t>& processingSteps() const { return steps_; }

    void markNewWaveform() override;
    // Keeps the record's identity, then marks a new waveform.
    void markAcquiredRecord(uint64_t acquisition, int64_t record) override {
        acquired_ = {acquisition, record};
        markNewWaveform();
    }
    // A request's record: taken as markAcquiredRecord takes it, and its
    // samples exchanged with those of the library (samples, when given),
    // when the request succeeds.
    void beginRequest(bool, measArray* input) override { input_ = input; }
    void markRequestRecord(uint64_t acquisition, int64_t record) override {
        requestRecord_ = std::make_pair(acquisition, record);
    }
    void endRequest(bool succeeded) override;
    // The acquisition and record last marked as acquired ({0, 0}: none).
    std::pair<uint64_t, int64_t> acquiredRecord() const { return acquired_; }
    bool isNewWaveform() const override { return newWaveform_; }
    // Logs "markRecordNotFetched count" and keeps count and increment.
    void markRecordNotFetched(uint32_t count, double increment) override;
    uint32_t recordNotFetchedCount() const { return notFetchedCount_; }
    double recordNotFetchedIncrement() const { return notFetchedIncrement_; }
    int32_t computeScalar(int32_t id, double* value) override;
    int32_t computeStatistics(int32_t id, double* result, double* mean, double* stdev, double* min,
                              double* max, int32_t* count) override;
    int32_t computeArray(int32_t id, int32_t size, double* out, int32_t* count, double* initialX,
                         double* xIncrement) override;
    int32_t addProcessingStep(int32_t id) override;
    void withdrawProcessingStep(int32_t id) override;
    void clearProcessingSteps() override;
    int32_t clearStats(int32_t id) override;
    bool hasTwoChannelProcessing() const override { return twoChannel_; }
    uint32_t failedProcessingStep() const override { return 0; }
    measSettings& settings() override { return settings_; }
    void setPartner(iMeasurementLibrary* partner) override { partner_ = partner; }
    iMeasurementLibrary* partner() const { return partner_; }

  private:
    void log(const char* operation, int32_t id);

    std::map<int32_t, std::pair<double, int32_t>> scalars_;
    std::map<int32_t, std::pair<Statistics, int32_t>> statistics_;
    std::map<int32_t, std::pair<ArrayResult, int32_t>> arrays_;
    std::function<double(int32_t)> source_;
    std::vector<std::string> calls_;
    std::vector<int32_t> steps_;
    int32_t stepStatus_ = 0;
    bool newWaveform_ = true;
    uint32_t notFetchedCount_ = 0;
    double notFetchedIncrement_ = 0.0;
    bool twoChannel_ = false;
    std::pair<uint64_t, int64_t> acquired_{0, 0};
    measSettings settings_;
    iMeasurementLibrary* partner_ = nullptr;
    measArray* samples_ = nullptr;
    measArray* input_ = nullptr;
    std::optional<std::pair<uint64_t, int64_t>> requestRecord_;
};

}  // namespace vufake
