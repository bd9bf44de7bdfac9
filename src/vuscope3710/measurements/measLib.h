// The waveform measurement library of one channel: computes scalar,
// statistical and array measurements by id on the caller's samples, caches
// each result until new samples or settings arrive, and runs the processing
// steps before any measurement. Every call returns a status code 0 to 49.
#pragma once

#include <cstddef>
#include <cstdint>

#include "measArray.h"
#include "measContext.h"
#include "measRecordsTaken.h"
#include "measSettings.h"

// True for the two-channel ids 1014, 1018, 4012, 4013, 4014 and 4015.
bool isTwoChannelMeasurement(uint32_t id);

class measLib {
  public:
    // Builds the 92 measurement objects over the caller's samples (not owned).
    explicit measLib(measArray* samples);
    measLib(const measLib&) = delete;
    measLib& operator=(const measLib&) = delete;
    virtual ~measLib();

    // Called after refilling the samples with a record of its own (a new
    // acquisition of one record).
    virtual void markNewWaveform();
    // Called after refilling the samples with record of acquisition outside
    // a request (which hands the library its records with
    // markRequestRecord): a record fetched again keeps its identity, so that
    // the running measurements and the statistics take it once (a new input
    // of it replaces what they took from it); it becomes the current one.
    virtual void markAcquiredRecord(uint64_t acquisition, int64_t record);
    // From now on the caller calls samplesChanging before every write of the
    // samples (a refill, a fetch into them that may fail, a new buffer; a
    // request's commit tells itself):
    // the running measurements may then keep the record they took as the
    // samples themselves rather than as a copy of their own. A caller that
    // writes the samples without telling must not call it.
    void tellSamplesChanges() { context_.samplesChangesTold = true; }
    // The samples are about to be written (after tellSamplesChanges).
    void samplesChanging();
    virtual bool isNewWaveform() const;
    virtual int32_t computeScalar(uint32_t id, double* value);
    virtual int32_t computeStatistics(uint32_t id, double* value, double* mean, double* stdev, double* min,
                                      double* max, int32_t* count);
    // Writes at most capacity values into buffer; capacity 0 asks for the
    // result length only (firstX and increment 0). A length query leaves the
    // new-waveform flag set and changes nothing a later call reads: it runs
    // no processing step and computes no measurement, but takes the length
    // from each step's output length, and refuses what a computation of the
    // record refuses for reasons of its length, its spacing (each step's
    // frequencies against the spacing the step before produced: a spectrum's
    // line spacing, the impulse's 1) and the settings (naming the step as a
    // computation does). A refusal that depends on the samples' values (a
    // filter after the last-acquisition histogram, whose bins span the
    // samples' extremes) comes only from a computation.
    virtual int32_t computeArray(uint32_t id, uint32_t capacity, double* buffer, uint32_t* count,
                                 double* firstX, double* increment);
    // The samples are out of date and none were fetched for a length query:
    // until the next markNewWaveform, length queries take a record of count
    // samples at increment, as acquired (before the steps), a record of its
    // own (as after markNewWaveform).
    virtual void markRecordNotFetched(uint32_t count, double increment);
    // The same for record of acquisition (as markAcquiredRecord would mark
    // it): the running measurements answer for that record's place.
    virtual void markAcquiredRecordNotFetched(uint32_t count, double increment,
                                              uint64_t acquisition, int64_t record);
    // What a request's length query answers for: key's record, which the
    // samples hold (held; their own length and spacing), or else one of
    // count samples at increment as acquired; the request takes the
    // records of key's acquisition from againFrom up to key's again before
    // it, at the same window (the running average's length counts them as
    // they will then be). Until markSamplesCurrent or a new waveform.
    void markQueriedRecord(bool held, uint32_t count, double increment, const measRecordKey& key,
                           int64_t againFrom);
    // The samples are current again: length queries take them (the mark of
    // markRecordNotFetched is dropped).
    void markSamplesCurrent() { queried_ = QueriedRecord{}; }
    // Runs the processing steps of a new waveform (nothing when they ran);
    // sampleCount, sampleFirstX and sampleIncrement then describe the
    // processed record. The status.
    virtual int32_t runProcessingSteps();
    virtual uint32_t sampleCount() const;
    virtual double sampleFirstX() const;
    virtual double sampleIncrement() const;
    // Invalidates every object and takes the desired settings when they or
    // the samples changed.
    virtual void refreshSettings();

    // Restarts the statistics of id (10000: of every object) and, for a
    // running measurement, what it accumulated: each then holds the current
    // record alone (when it took it) and takes each later record once. A
    // running measurement among the steps gives its restart to the record
    // the steps give out: they run again over the acquired record. Returns 0.
    int32_t clearStats(uint32_t id);
    // A change of the steps runs them again over the acquired record at the
    // next computation: a new record generation of the same record, no new
    // waveform; so does a change of the partner (its record, steps or
    // settings) for a library with a two-channel step.
    void clearProcessingSteps();
    // Appends id as a processing step with a snapshot of the settings.
    int32_t addProcessingStep(uint32_t id);
    // Takes back the last step when it is id (one that addProcessingStep
    // appended): the steps are as before it, and run again like after a change.
    void withdrawProcessingStep(uint32_t id);
    bool hasTwoChannelProcessing() const { return twoChannelProcessing_ != 0; }
    // The processing step whose failure failed the last computation (its
    // place in the order added, from 1); 0 when that computation failed
    // otherwise (a setting refused before the steps ran, among them) or
    // succeeded.
    uint32_t failedProcessingStep() const {
        if (lengthQuery_.active) return lengthQuery_.failedStep;
        return stepsReached_ && context_.stepsStatus != 0 ? context_.failedStep : 0;
    }
    // When that step is a two-channel step that failed because a step of the
    // partner failed: the partner's failed step (from 1), else 0.
    uint32_t partnerFailedProcessingStep() const {
        if (lengthQuery_.active) return lengthQuery_.partnerFailedStep;
        return failedProcessingStep() != 0 ? context_.partnerFailedStep : 0;
    }
    // When that step is a two-channel step whose partner refused its record
    // for the partner's current settings, not for a step of the partner.
    bool partnerSettingsFailed() const {
        if (lengthQuery_.active) return lengthQuery_.partnerSettingsFailed;
        return failedProcessingStep() != 0 && context_.partnerSettingsFailed;
    }
    // Counts the changes of the samples and of the processing steps.
    uint64_t revision() const { return revision_; }

    // Whether a computation of id may refuse the record for its samples'
    // values (through the measurement, a step, or the partner's steps a
    // two-channel one reads), which no length query tells beforehand.
    bool mayRefuseOnValues(uint32_t id) const;
    // Makes room for what a request of id over the records taken (their
    // samples as acquired) adds to the running measurements (the steps' and
    // id's) and to id's statistics, so that measuring them asks for no
    // memory there: 0, or 4 without memory.
    int32_t reserveRecords(uint32_t id, const measRecordsTaken& taken);
    // A request: from beginRequest to endRequest the library measures what
    // the request hands it in input (a buffer the request owns, which it
    // fills before each markRequestRecord), or the record it holds where
    // measuring it writes nothing there (no step is to run over it: a record
    // whose steps are to run is copied into input first, its steps run
    // there). Nothing the library holds of its record changes before the
    // request ends. With pending, what the running measurements (the
    // statistics among them) take stays pending beside what they hold, in
    // time and memory of the request's own records. endRequest(true)
    // commits: input's record becomes the samples' (the buffers exchanged)
    // and the current one (what a clear keeps), what is pending is taken
    // in; endRequest(false) lets the request's record and what is pending
    // go, the record held answering as before. A request begun again before
    // it ends (its deciding began it, its measuring knows whether it
    // stages) only takes the new pending.
    void beginRequest(bool pending, measArray* input);
    // input holds record of acquisition, fetched anew for the request: the
    // library measures it from now on (a new input of the running
    // measurements, the steps to run over it).
    void markRequestRecord(uint64_t acquisition, int64_t record);
    void endRequest(bool succeeded);

    // The object registered under id (the invalid object for none).
    baseMeas* measurement(uint32_t id) const { return context_.registry.lookup(id); }
    const measContext& context() const { return context_; }

    // The desired settings, written field by field by the caller.
    measSettings settings;

  private:
    // What the two-channel results were computed from on the partner's side.
    struct PartnerStamp {
        const measLib* library = nullptr;
        uint64_t revision = 0;
        measSettings settings;
    };

    void registerMeasurements(measArray* samples);
    // The key of the next record of its own (markNewWaveform).
    measRecordKey nextOwnKey() const;
    // The samples now hold record of acquisition, fetched anew.
    void takeNewWaveform(const measRecordKey& key);
    // Invalidates the two-channel results when the partner, its samples, its
    // steps or its settings changed since they were computed; whether it did.
    bool refreshPartner();
    // Whether the partner, its samples, its steps or its settings changed
    // since the two-channel results were computed.
    bool partnerChanged() const;
    // Puts the acquired record back into the samples when steps processed
    // them, so that the steps run over it again.
    void restoreAcquiredRecord();
    // Tells every object that the samples are about to be written.
    void tellObjectsSamplesChanging();
    int32_t twoChannelRule(uint32_t id) const;
    // Refresh, and the checks every computation starts with; the status.
    int32_t prepare(bool clearsNewWaveform);
    // The checks of the current settings before the steps run; the status.
    int32_t validateBeforeSteps();
    // Starts a call: a length query (lengthQuery) or any other.
    void beginCall(bool lengthQuery);
    // The length query of computeArray; the status.
    int32_t resultLength(uint32_t id, uint32_t* count);
    // The record length and spacing after the steps for a record of count
    // samples at increment as acquired, from each step's output length,
    // output spacing and checks (each step's frequencies against the spacing
    // the step before produced), running none of them; the status (a refusal
    // names its step). The spacing is NaN after a step whose samples' values
    // decide it.
    int32_t lengthAfterSteps(uint32_t count, double increment, uint32_t* length, double* spacing);

    int32_t twoChannelProcessing_ = 0;
    measArray* samples_ = nullptr;
    measContext context_;
    bool newWaveform_ = false;
    // The steps are to run again over the acquired record.
    bool stepsAgain_ = false;
    // The acquisitions markNewWaveform() made up, one a record; apart from
    // the caller's by their top bit.
    uint64_t ownAcquisitions_ = 0;
    // The last computation went past the checks of the current settings, so
    // that its failure may be the steps'.
    bool stepsReached_ = false;
    uint64_t revision_ = 0;
    PartnerStamp partnerSeen_;
    // The record length queries answer for (markQueriedRecord,
    // markRecordNotFetched): one out of date that no fetch refilled, unless
    // held.
    struct QueriedRecord {
        bool marked = false;
        bool held = false;
        uint32_t count = 0;
        double increment = 0.0;
        measRecordKey key;
        int64_t againFrom = 0;
    };
    QueriedRecord queried_;
    // What the objects compute from, beside the samples: the record the
    // context holds for the input in use (the held record's, or the
    // request's while it measures its own input), the steps' state of it
    // and whether they are to run (again) over it.
    struct Input {
        measArray* samples = nullptr;
        measArray acquired;
        bool samplesProcessed = false;
        bool stepsPending = true;
        int32_t stepsStatus = 0;
        uint32_t failedStep = 0;
        uint32_t partnerFailedStep = 0;
        bool partnerSettingsFailed = false;
        measRecordKey recordKey;
        uint64_t inputGeneration = 0;
        bool newWaveform = false;
        bool stepsAgain = false;
    };
    // Exchanges the input the context holds with other (no values copied).
    void exchangeInput(Input& other) noexcept;
    // The context takes the request's input, holding key's record: a new
    // input, the steps to run over it. The held one waits in held_.
    void useRequestInput(measRecordKey key);
    // Within a request, before anything writes the record held (its steps
    // to run, a new record not computed yet): its record as acquired is
    // copied into the request's input, which is measured in its place.
    // False without memory.
    bool leaveHeldRecord(bool partnerMoved);
    // A new input generation, never given before.
    uint64_t nextInputGeneration() { return ++inputGenerations_; }
    // The request's buffer while a request runs (null outside one), whether
    // the context holds the request's input, and the other input: the held
    // one while it does, else room kept for the next request.
    measArray* requestInput_ = nullptr;
    bool onRequestInput_ = false;
    Input held_;
    uint64_t inputGenerations_ = 1;
    // The last call was a length query, and the step its refusal names.
    struct LengthQuery {
        bool active = false;
        uint32_t failedStep = 0;
        uint32_t partnerFailedStep = 0;
        bool partnerSettingsFailed = false;
    };
    LengthQuery lengthQuery_;
};
