// One waveform measurement library of a channel as the driver core uses it:
// compute operations over the channel's samples, processing steps, running
// statistics and the settings record the driver writes field by field. The
// measurement library implements it (makeMeasurementLibrary); the driver's
// unit tests use a double. Results are measurement library statuses (0 success).
#pragma once

#include <cstddef>
#include <cstdint>

#include "measurements/measSettings.h"

class measArray;

namespace vuscopecommon {

class iMeasurementLibrary {
  public:
    virtual ~iMeasurementLibrary() = default;
    // The samples or the processing steps changed: the caller refills the
    // samples before the next computation. Set at construction.
    virtual void markNewWaveform() = 0;
    // The samples were refilled with record of acquisition: a record fetched
    // again keeps its identity, so that the running measurements and the
    // statistics take it once. A double without identities takes it as new.
    virtual void markAcquiredRecord(uint64_t, int64_t) { markNewWaveform(); }
    virtual bool isNewWaveform() const = 0;
    // The samples are out of date and were not fetched for a size question:
    // until the next markNewWaveform, sizes are those of a record of count
    // samples at increment as acquired. The samples stay as they are.
    virtual void markRecordNotFetched(uint32_t count, double increment) = 0;
    // The same for record of acquisition, the record the request will take
    // (as markAcquiredRecord would mark it). A double without identities
    // takes it as a record of its own.
    virtual void markAcquiredRecordNotFetched(uint32_t count, double increment, uint64_t,
                                              int64_t) {
        markRecordNotFetched(count, increment);
    }
    // What a request's size query answers for, until markSamplesCurrent: a
    // record the samples hold (held), or one of count samples at increment
    // as acquired, record of acquisition, after the request took the records
    // of that acquisition from againFrom up to it again, at the same window
    // (measLib::markQueriedRecord). A double takes a record not held as
    // markAcquiredRecordNotFetched does.
    struct QueriedRecord {
        bool held = false;
        uint32_t count = 0;
        double increment = 0.0;
        uint64_t acquisition = 0;
        int64_t record = 0;
        int64_t againFrom = 0;
    };
    virtual void markQueriedRecord(const QueriedRecord& queried) {
        if (!queried.held)
            markAcquiredRecordNotFetched(queried.count, queried.increment, queried.acquisition,
                                         queried.record);
    }
    // The samples are those of the request after all: sizes are theirs again
    // (what markRecordNotFetched marked is dropped). A double keeps no mark.
    virtual void markSamplesCurrent() {}
    // Whether a computation of id may refuse a record for its samples'
    // values, which no size query tells beforehand. A double may.
    virtual bool mayRefuseOnValues(int32_t) const { return true; }
    // Makes room for what a request of id over count records from first of
    // acquisition, each of up to samples samples, adds to the running
    // measurements and statistics; fetched when the request fetches their
    // samples (else the samples hold its one record): 0, or a library
    // status (4 without memory). A double needs none.
    virtual int32_t reserveRecords(int32_t, uint64_t, int64_t, size_t, uint32_t, bool) { return 0; }
    // A request (measLib::beginRequest): the library measures what the
    // request hands it in input (a buffer the request owns, filled before
    // each markRequestRecord), or the record it holds where measuring writes
    // nothing there; nothing it holds changes before the request ends.
    // endRequest(true) commits: input's record becomes the samples' (the
    // buffers exchanged) and the current one (what a clear keeps), what the
    // running measurements took pending (pending: a request that may fail
    // part-way) is taken in; endRequest(false) lets it all go. A double
    // keeps nothing and takes a request's record as markAcquiredRecord does.
    virtual void beginRequest(bool, measArray*) {}
    virtual void markRequestRecord(uint64_t acquisition, int64_t record) {
        markAcquiredRecord(acquisition, record);
    }
    virtual void endRequest(bool) {}
    virtual int32_t computeScalar(int32_t id, double* value) = 0;
    virtual int32_t computeStatistics(int32_t id, double* result, double* mean, double* stdev,
                                      double* min, double* max, int32_t* count) = 0;
    // Size 0 asks only for *count, and changes nothing a later call reads (no
    // processing step runs for it).
    virtual int32_t computeArray(int32_t id, int32_t size, double* out, int32_t* count,
                                 double* initialX, double* xIncrement) = 0;
    virtual int32_t addProcessingStep(int32_t id) = 0;
    // Takes back the step id that addProcessingStep(id) just appended (none
    // when the last step is another).
    virtual void withdrawProcessingStep(int32_t id) = 0;
    virtual void clearProcessingSteps() = 0;
    // Id 10000 resets the statistics of every measurement.
    virtual int32_t clearStats(int32_t id) = 0;
    virtual bool hasTwoChannelProcessing() const = 0;
    // The processing step (from 1, in the order added) whose failure failed
    // the last computation; 0 when none did.
    virtual uint32_t failedProcessingStep() const = 0;
    // When that step is a two-channel step failed by a step of the other
    // channel: that channel's failed step (from 1), else 0.
    virtual uint32_t partnerFailedProcessingStep() const { return 0; }
    // When that step is a two-channel step the other channel refused for its
    // own measurement settings as they are now (no step of it failed).
    virtual bool partnerSettingsFailed() const { return false; }
    // The settings the next computation uses; the partner field is set
    // through setPartner only.
    virtual measSettings& settings() = 0;
    // The library of the other channel of two-channel measurements.
    virtual void setPartner(iMeasurementLibrary* partner) = 0;
};

// Makes the library over samples (not owned); null when out of memory.
using MeasurementLibraryMaker = iMeasurementLibrary* (*)(measArray& samples);
iMeasurementLibrary* makeMeasurementLibrary(measArray& samples);
// Replaces the maker of the driver object's libraries and returns the one
// before (null restores the measurement library's own). For unit tests.
MeasurementLibraryMaker installMeasurementLibraryMaker(MeasurementLibraryMaker maker) noexcept;

}  // namespace vuscopecommon
