// The measurement object model: a cached value with its invalidation, the
// evaluation protocol of the library, running statistics and the map of the
// objects a measurement depends on. baseArrayMeas adds an array result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "measArray.h"
#include "measDeferredRunningStats.h"
#include "measDependencyMap.h"
#include "measRecordKey.h"
#include "measRecordsTaken.h"
#include "measStats.h"

struct measContext;
struct measSettings;

class baseMeas {
  public:
    baseMeas() = default;
    baseMeas(const baseMeas&) = delete;
    baseMeas& operator=(const baseMeas&) = delete;

    // Stores the context and makes a fresh dependency map with room for
    // dependencyCount dependencies. 0 (a map without room refuses them).
    virtual int32_t attach(measContext* context, baseMeas* defaultObject, uint32_t dependencyCount);
    virtual ~baseMeas();
    // Replaces the statistics: mode 1 makes an empty one (0, 4 without
    // memory); any other mode returns 15.
    virtual int32_t createStats(int32_t mode);
    // Adds a dependency under key; the status (0, or 4) is also the context's.
    virtual int32_t addDependency(int32_t key, baseMeas* object);
    // The cached value, computing it first when needed; 1.0 with a failed status.
    virtual double getValue();
    // The library's entry for every request (see measLib).
    virtual double evaluate(uint32_t capacity, double* buffer, uint32_t* outCount, double* outFirstX,
                            double* outIncrement);
    // Mean, deviation, minimum, maximum and count; status 5 without statistics.
    virtual void getStats(double* mean, double* stdev, double* min, double* max, int32_t* count);
    virtual void invalidate();
    virtual bool isComputed() const { return current(); }
    // Restarts the statistics with the current record's value alone (when
    // they took one).
    virtual void resetStats();
    // The library's samples are about to be written (measLib): what the
    // object keeps by reference to them is copied, or let go.
    virtual void samplesChanging() {}
    // Delivers a value computed by another object.
    virtual void setValue(const double* x);
    // Result values compute produces for n samples.
    virtual uint32_t outputLength(uint32_t n) { return n; }
    // The status with which compute refuses every record of n samples under
    // the active settings (0: none): what the length and the settings alone
    // decide, never what depends on the samples' values. Computes nothing.
    virtual int32_t recordRefusal(uint32_t) { return 0; }
    // The x spacing of the result compute gives for n samples at increment,
    // where the length and the active settings decide it; NaN where the
    // samples' values do. Computes nothing.
    virtual double outputIncrement(uint32_t, double increment) { return increment; }
    // The status with which compute refuses every record whose samples lie
    // increment apart, for the frequencies of the active settings (0: none).
    // Computes nothing.
    virtual int32_t spacingRefusal(double) { return 0; }
    // Whether compute may refuse a record for its samples' values (a flat
    // record, say), which no length, spacing or setting tells beforehand.
    virtual bool refusesOnValues() const { return false; }
    // Makes room for what the records taken add to what the object runs
    // over, so that taking them asks for no memory: 0, or 4 without memory
    // (what was made stays, unused). Only the running measurements keep
    // records.
    virtual int32_t reserveRecords(const measRecordsTaken& taken);
    // The same for the statistics' values of those records.
    int32_t reserveStatistics(const measRecordKey& first, std::size_t count);

    // A request that may fail part-way leaves each object's running state
    // (its statistics and, for a running measurement, the records it took)
    // as it is: from the object's first change in it (beginPendingOnce,
    // through measContext::aboutToChangeRunning) the request changes a
    // working state of the object's own, which endPending(true) makes the
    // object's and endPending(false) lets go. beginPendingOnce is false
    // without memory (the object is then to change nothing).
    bool beginPendingOnce();
    void endPending(bool commit);
    bool isPending() const { return pending_; }

    // Array access: a scalar object sets status 6 and answers 1.
    virtual uint32_t elementCount();
    virtual double valueAt(uint32_t i);
    virtual double xAt(uint32_t i);
    virtual double compute(const double* data, uint32_t count, double increment, double firstX) = 0;

  protected:
    static constexpr uint64_t kNoGeneration = UINT64_MAX;

    // The working state of a request (the statistics here; a running
    // measurement adds what it took): beginPending starts it from the
    // object's (false without memory), commitPending makes it the object's,
    // dropPending lets it go.
    virtual bool beginPending();
    virtual void commitPending();
    virtual void dropPending();
    // The statistics as they stand: the request's while one is pending.
    measStats* statsNow() const { return pending_ ? (pendingHasStats_ ? pendingStats_.get() : nullptr) : stats.get(); }

    // Computed from the record the objects compute from now (new samples,
    // new settings and each processing step's result make everything
    // computed before stale).
    bool current() const;
    // Marks the value computed from the current record.
    void markComputed();
    int32_t& status() const;
    const measSettings& settings() const;
    measArray& samples() const;
    measArray& result() const;
    baseMeas* dependency(int32_t key) const { return dependencies.lookup(key); }
    // Sets the status to code unless one is already set; returns 1.0.
    double fail(int32_t code) const;

    double value = 0.0;
    bool computed = false;
    // The record generation (measContext) the value was computed at.
    uint64_t generation = 0;
    measContext* context = nullptr;
    std::unique_ptr<measStats> stats;
    // The values of stats, one an acquired record (made at the first).
    measDeferredRunningStats statsRecords;
    measDependencyMap dependencies;

  private:
    // Makes empty statistics where statsNow has none: mode 1 (0, 4 without
    // memory); any other mode returns 15.
    int32_t makeStats(int32_t mode);

    // A request's statistics (their memory kept from one request to the
    // next), and whether it has any.
    std::unique_ptr<measStats> pendingStats_;
    bool pendingHasStats_ = false;
    bool pending_ = false;
};

class baseArrayMeas : public baseMeas {
  public:
    // The base value, then (status 0) the own array's header and values into
    // the result descriptor, at most its capacity of them.
    double getValue() override;
    uint32_t elementCount() override;
    double valueAt(uint32_t i) override;
    double xAt(uint32_t i) override;

  protected:
    // The buffer of the result descriptor when it takes count values, else
    // null: a computation may write its array's values there as it computes
    // them, and then calls markDelivered, so that getValue does not copy
    // them again.
    double* deliveryBuffer(uint32_t count) const;
    void markDelivered() { delivered_ = true; }
    // The array as it stands: array, or (an object whose request keeps
    // totals of its own) the request's while one is pending.
    virtual const measArray& arrayNow() const { return array; }

    measArray array;

  private:
    bool delivered_ = false;
};
