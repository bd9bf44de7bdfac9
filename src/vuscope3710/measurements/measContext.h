// The state shared by the measurement objects of one library: the samples,
// the active settings, the result descriptor, the status word, the registry
// of objects and the processing steps.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "invalidMeas.h"
#include "measArray.h"
#include "measRecordKey.h"
#include "measRegistry.h"
#include "measSettings.h"

struct measStep {
    uint32_t id;
    baseMeas* object;
};


struct measContext {
    static constexpr uint32_t kMaxSteps = 100;

    // The samples the objects compute from: the library's, or a request's
    // own while the library measures them (measLib::beginRequest). The
    // fields of the record they hold (the acquired record, the steps' state
    // of it, its key and input generation) are theirs alike.
    measArray* samples = nullptr;
    // The active settings: ownSettings, or a step's snapshot while it runs.
    measSettings* settings = nullptr;
    std::unique_ptr<measSettings> ownSettings;
    measArray result;
    baseMeas* preprocessor = nullptr;
    int32_t status = 0;
    bool impulseMode = false;
    // Set by a new waveform: the processing steps run at the next evaluation.
    bool stepsPending = true;
    // The status the processing steps of the current waveform ended with, and
    // the step that failed (its place in the order added, from 1; 0: none).
    int32_t stepsStatus = 0;
    uint32_t failedStep = 0;
    // When the failed step is a two-channel step failed by a step of the
    // partner: that step of the partner (from 1); else 0.
    uint32_t partnerFailedStep = 0;
    // When the failed step is a two-channel step the partner refused outside
    // its steps (its record under its current settings).
    bool partnerSettingsFailed = false;
    // Set by a two-channel step whose partner refused its record.
    bool partnerRefused = false;
    // The acquired record the samples come from: the running measurements
    // (the accumulating histograms, the average, the statistics) take each
    // one once.
    measRecordKey recordKey;
    // The current record: the one the channel's measurements last took in a
    // request that succeeded (its commit, measLib::endRequest; outside a
    // request, the one last marked), which a clear keeps alone.
    measRecordKey currentKey;
    // The record the call answers for: a computation's is recordKey's, a
    // length query's the record a request would take (the one the samples
    // hold, or the one a size question fetched nothing of).
    measRecordKey queriedKey;
    // The records of queriedKey's acquisition from this one up to the
    // queried one that the request takes again before it (at the queried
    // record's window): a length query answers as they will stand then.
    int64_t queriedAgainFrom = 0;
    // Counts the inputs the running measurements may have taken a record
    // from: a fetch of a record (again) and each run of the steps again over
    // the acquired record make a new one, after which a running measurement
    // that computes over the record replaces what it took from it.
    uint64_t inputGeneration = 1;
    // The library's caller tells before each write of the samples
    // (measLib::tellSamplesChanges): the objects may keep what they took
    // from the samples by reference to them until then.
    bool samplesChangesTold = false;
    // The processing steps are running (doPreprocess): a running measurement
    // that is one of them takes its input only then.
    bool stepsRunning = false;
    // The acquired record as fetched, kept once steps processed the samples
    // so that they can run again over it; samplesProcessed tells whether the
    // samples are no longer the acquired record.
    measArray acquired;
    bool samplesProcessed = false;
    // The buffer a run of the steps left over (the samples' last one before
    // the steps' results took their place), kept for the next run.
    measArray stepsWork;
    // Counts the records the objects compute from: new samples or new
    // settings (measLib::refreshSettings) make a new one, and so does each
    // processing step's result, so that nothing computed from the record
    // before counts as computed afterwards (baseMeas keeps the count it
    // computed at, and the one whose value went into its statistics).
    uint64_t recordGeneration = 0;
    invalidMeas invalid;
    measRegistry registry;
    std::vector<std::unique_ptr<baseMeas>> objects;  // creation order
    std::vector<measStep> steps;
    std::vector<measSettings> snapshots;  // one per step, capacity kMaxSteps
    uint32_t stepCount = 0;

    measContext() = default;
    measContext(const measContext&) = delete;
    measContext& operator=(const measContext&) = delete;
    // The result descriptor never owns a caller's buffer outside a call.
    ~measContext() = default;

    // While a request that may fail part-way runs (measLib::beginRequest),
    // each object changes a working state of its own from its first change
    // (baseMeas::beginPendingOnce), listed here in that order, so that the
    // request's end commits it or lets it go. Room for every object is made
    // with them.
    bool requestPending = false;
    std::vector<baseMeas*> pendingObjects;
    // object is about to change its running state: while a request may fail
    // part-way, its working state begins first. False without memory
    // (object then changes nothing).
    bool aboutToChangeRunning(baseMeas* object);

    // The object of fromId receives the object of toId under key (nothing
    // with a status set).
    void connect(uint32_t fromId, uint32_t toId, int32_t key);
    // Whether object is one of the processing steps.
    bool isStep(const baseMeas* object) const;
};
