/*
 * Implements the driver's measurement interface by forwarding to one measLib, converting signed
 * ids and sizes and separate acquisition and record numbers to the library's unsigned and keyed
 * types on the way. Each wrapper works over a sample buffer owned elsewhere and can be linked to
 * another channel's wrapper through setPartner. Libraries are created through a replaceable maker
 * function, so a test can substitute a double while callers keep using makeMeasurementLibrary.
 */
#include "vuDavuvCommon/MeasurementLibrary.h"

#include <algorithm>
#include <limits>
#include <new>

#include "measurements/measLib.h"

namespace vuscopecommon {

namespace {

// The measurement library behind the driver's interface: ids and sizes the
// driver checked are passed on; unsigned counts come back capped to int32.
class RealMeasurementLibrary final : public iMeasurementLibrary {
  public:
    // The samples change only at a request's commit, which tells before it.
    explicit RealMeasurementLibrary(measArray& samples) : library_(&samples) {
        library_.tellSamplesChanges();
    }

    void markNewWaveform() override { library_.markNewWaveform(); }
    void markAcquiredRecord(uint64_t acquisition, int64_t record) override {
        library_.markAcquiredRecord(acquisition, record);
    }
    bool isNewWaveform() const override { return library_.isNewWaveform(); }
    void markRecordNotFetched(uint32_t count, double increment) override {
        library_.markRecordNotFetched(count, increment);
    }
    void markAcquiredRecordNotFetched(uint32_t count, double increment, uint64_t acquisition,
                                      int64_t record) override {
        library_.markAcquiredRecordNotFetched(count, increment, acquisition, record);
    }
    void markQueriedRecord(const QueriedRecord& queried) override {
        // Acquisition and record travel together as one key; againFrom is a bare record number of
        // that same acquisition.
        library_.markQueriedRecord(queried.held, queried.count, queried.increment,
                                   measRecordKey{queried.acquisition, queried.record},
                                   queried.againFrom);
    }
    void markSamplesCurrent() override { library_.markSamplesCurrent(); }
    bool mayRefuseOnValues(int32_t id) const override {
        return library_.mayRefuseOnValues(static_cast<uint32_t>(id));
    }
    int32_t reserveRecords(int32_t id, uint64_t acquisition, int64_t first, size_t count,
                           uint32_t samples, bool fetched) override {
        return library_.reserveRecords(
            static_cast<uint32_t>(id),
            measRecordsTaken{measRecordKey{acquisition, first}, count, samples, fetched});
    }
    void beginRequest(bool pending, measArray* input) override {
        library_.beginRequest(pending, input);
    }
    void markRequestRecord(uint64_t acquisition, int64_t record) override {
        library_.markRequestRecord(acquisition, record);
    }
    void endRequest(bool succeeded) override { library_.endRequest(succeeded); }
    int32_t computeScalar(int32_t id, double* value) override {
        return library_.computeScalar(static_cast<uint32_t>(id), value);
    }
    int32_t computeStatistics(int32_t id, double* result, double* mean, double* stdev, double* min,
                              double* max, int32_t* count) override {
        return library_.computeStatistics(static_cast<uint32_t>(id), result, mean, stdev, min, max,
                                          count);
    }
    int32_t computeArray(int32_t id, int32_t size, double* out, int32_t* count, double* initialX,
                         double* xIncrement) override {
        // A negative size is passed on as 0, which makes the call a question for the count only.
        // The library counts in uint32, so the result goes through a local and is capped:
        // 3000000000 comes back as 2147483647. The count is written whatever the status is, and a
        // null count is passed on as null.
        uint32_t produced = 0;
        const int32_t status =
            library_.computeArray(static_cast<uint32_t>(id), size < 0 ? 0u : static_cast<uint32_t>(size),
                                  out, count != nullptr ? &produced : nullptr, initialX, xIncrement);
        if (count != nullptr)
            *count = static_cast<int32_t>(
                std::min<uint32_t>(produced, std::numeric_limits<int32_t>::max()));
        return status;
    }
    int32_t addProcessingStep(int32_t id) override {
        return library_.addProcessingStep(static_cast<uint32_t>(id));
    }
    void withdrawProcessingStep(int32_t id) override {
        library_.withdrawProcessingStep(static_cast<uint32_t>(id));
    }
    void clearProcessingSteps() override { library_.clearProcessingSteps(); }
    int32_t clearStats(int32_t id) override { return library_.clearStats(static_cast<uint32_t>(id)); }
    bool hasTwoChannelProcessing() const override { return library_.hasTwoChannelProcessing(); }
    uint32_t failedProcessingStep() const override { return library_.failedProcessingStep(); }
    uint32_t partnerFailedProcessingStep() const override {
        return library_.partnerFailedProcessingStep();
    }
    bool partnerSettingsFailed() const override { return library_.partnerSettingsFailed(); }
    // A live reference: a field written here is what the next computation sees. The partner
    // pointer lies in the same record, so replacing the record as a whole would replace the link
    // too.
    measSettings& settings() override { return library_.settings; }
    void setPartner(iMeasurementLibrary* partner) override {
        // The link is to the measLib inside the other wrapper, so only another
        // RealMeasurementLibrary can be a partner; null or a double clears the link. The pointer
        // is not owned: clear it or link anew before the other wrapper is destroyed.
        auto* real = dynamic_cast<RealMeasurementLibrary*>(partner);
        library_.settings.partner = real != nullptr ? &real->library_ : nullptr;
    }

  private:
    // Keeps the address of the samples given at construction, so that buffer must outlive this
    // object.
    measLib library_;
};

iMeasurementLibrary* makeRealLibrary(measArray& samples) {
    try {
        // The caller owns the new object. Only a lack of memory becomes null; another exception
        // would pass through.
        return new RealMeasurementLibrary(samples);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Never null, because the installer below puts makeRealLibrary in place of null;
// makeMeasurementLibrary therefore calls it without a check.
MeasurementLibraryMaker installedMaker = makeRealLibrary;

}  // namespace

iMeasurementLibrary* makeMeasurementLibrary(measArray& samples) { return installedMaker(samples); }

MeasurementLibraryMaker installMeasurementLibraryMaker(MeasurementLibraryMaker maker) noexcept {
    // Handing the returned maker back to this function restores the earlier state. Libraries
    // already made are unaffected, since the maker is consulted only at creation.
    const MeasurementLibraryMaker previous = installedMaker;
    installedMaker = maker != nullptr ? maker : makeRealLibrary;
    return previous;
}

}  // namespace vuscopecommon
