/*
 * Answers measurement calls from results stored per id: the compute methods log the call, check
 * their output pointers, then hand out the stored value and status, or a default with status 0.
 * Processing steps are kept in the order added, and the two-channel flag follows from them. A
 * new-waveform mark lasts until a compute call gets past its checks, and endRequest commits a
 * pending record on success.
 */
#include "measurements/MeasurementLibraryDouble.h"

#include <algorithm>

#include "measurements/measArray.h"

namespace vufake {

namespace {

// Measurement library status of a missing output.
constexpr int32_t kNullOutput = 40;

// Both adding and withdrawing a step ask here, so the two agree on which ids set the two-channel
// flag.
bool isTwoChannel(int32_t id) {
    return id == 1014 || id == 1018 || (id >= 4012 && id <= 4015);
}

}  // namespace

// Replaces any earlier entry of the id. The value is handed out even with a failing status, as
// computeScalar writes its output before returning.
void MeasurementLibraryDouble::setScalar(int32_t id, double value, int32_t status) {
    scalars_[id] = {value, status};
}

void MeasurementLibraryDouble::setStatistics(int32_t id, const Statistics& statistics,
                                             int32_t status) {
    statistics_[id] = {statistics, status};
}

void MeasurementLibraryDouble::setArray(int32_t id, const ArrayResult& array, int32_t status) {
    arrays_[id] = {array, status};
}

void MeasurementLibraryDouble::log(const char* operation, int32_t id) {
    calls_.push_back(std::string(operation) + " " + std::to_string(id));
}

// The input and the pending record are dropped whether or not the request succeeded, so a failed
// request leaves nothing for the next one to commit.
void MeasurementLibraryDouble::endRequest(bool succeeded) {
    if (succeeded && requestRecord_) {
        if (samples_ != nullptr && input_ != nullptr) samples_->swapWith(*input_);
        markAcquiredRecord(requestRecord_->first, requestRecord_->second);
    }
    input_ = nullptr;
    requestRecord_.reset();
}

void MeasurementLibraryDouble::markNewWaveform() {
    log("markNewWaveform", 0);
    newWaveform_ = true;
}

void MeasurementLibraryDouble::markRecordNotFetched(uint32_t count, double increment) {
    log("markRecordNotFetched", static_cast<int32_t>(count));
    notFetchedCount_ = count;
    notFetchedIncrement_ = increment;
}

int32_t MeasurementLibraryDouble::computeScalar(int32_t id, double* value) {
    log("computeScalar", id);
    // Returns before the new-waveform mark is cleared, so a rejected call doesn't use it up.
    if (value == nullptr) return kNullOutput;
    newWaveform_ = false;
    // A stored value wins over source_; with neither, the answer is 0.0.
    const auto chosen = scalars_.find(id);
    *value = chosen != scalars_.end() ? chosen->second.first : (source_ ? source_(id) : 0.0);
    return chosen != scalars_.end() ? chosen->second.second : 0;
}

int32_t MeasurementLibraryDouble::computeStatistics(int32_t id, double* result, double* mean,
                                                    double* stdev, double* min, double* max,
                                                    int32_t* count) {
    log("computeStatistics", id);
    if (result == nullptr || mean == nullptr || stdev == nullptr || min == nullptr ||
        max == nullptr || count == nullptr) {
        return kNullOutput;
    }
    newWaveform_ = false;
    const auto chosen = statistics_.find(id);
    const Statistics s = chosen != statistics_.end() ? chosen->second.first : Statistics{};
    *result = s.result;
    *mean = s.mean;
    *stdev = s.stdev;
    *min = s.min;
    *max = s.max;
    *count = s.count;
    return chosen != statistics_.end() ? chosen->second.second : 0;
}

int32_t MeasurementLibraryDouble::computeArray(int32_t id, int32_t size, double* out,
                                               int32_t* count, double* initialX,
                                               double* xIncrement) {
    log("computeArray", id);
    if (count == nullptr || initialX == nullptr || xIncrement == nullptr) return kNullOutput;
    // A pure size query (null out, size 0) keeps the mark, leaving it for the read that follows.
    if (out != nullptr || size != 0) newWaveform_ = false;
    const auto chosen = arrays_.find(id);
    const ArrayResult a = chosen != arrays_.end() ? chosen->second.first : ArrayResult{};
    *count = static_cast<int32_t>(a.values.size());
    *initialX = a.initialX;
    *xIncrement = a.xIncrement;
    // The count already written is the full length even when the copy is cut short: 5 values with
    // size 3 copy 3 and report 5.
    if (out != nullptr && size > 0) {
        std::copy_n(a.values.begin(), std::min<size_t>(a.values.size(), static_cast<size_t>(size)),
                    out);
    }
    return chosen != arrays_.end() ? chosen->second.second : 0;
}

int32_t MeasurementLibraryDouble::addProcessingStep(int32_t id) {
    log("addProcessingStep", id);
    if (stepStatus_ != 0) return stepStatus_;
    if (isTwoChannel(id)) twoChannel_ = true;
    // Id 4000 is logged and accepted but not kept, so withdrawing it later removes nothing.
    if (id != 4000) steps_.push_back(id);
    return 0;
}

void MeasurementLibraryDouble::withdrawProcessingStep(int32_t id) {
    log("withdrawProcessingStep", id);
    // Only the latest step can be withdrawn: after 1014 then 4012, withdrawing 1014 leaves both in
    // place.
    if (!steps_.empty() && steps_.back() == id) steps_.pop_back();
    // Worked out afresh because another two-channel step may remain: after 1014 then 4012,
    // withdrawing 4012 leaves the flag true.
    twoChannel_ = std::any_of(steps_.begin(), steps_.end(), [](int32_t step) { return isTwoChannel(step); });
}

void MeasurementLibraryDouble::clearProcessingSteps() {
    log("clearProcessingSteps", 0);
    steps_.clear();
    twoChannel_ = false;
}

int32_t MeasurementLibraryDouble::clearStats(int32_t id) {
    log("clearStats", id);
    // Shares its status with addProcessingStep, so a nonzero one is returned by both.
    return stepStatus_;
}

}  // namespace vufake
