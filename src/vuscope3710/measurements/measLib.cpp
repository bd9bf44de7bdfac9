#include "measLib.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "MeasStatus.h"
#include "MeasurementFactory.h"
#include "measValidation.h"

using namespace measLibStatus;

namespace {

constexpr uint32_t kTwoChannelIds[] = {1014, 1018, 4012, 4013, 4014, 4015};

}  // namespace

bool isTwoChannelMeasurement(uint32_t id) {
    for (const uint32_t twoChannel : kTwoChannelIds)
        if (id == twoChannel) return true;
    return false;
}

measLib::measLib(measArray* samples) : samples_(samples) {
    registerMeasurements(samples);
    newWaveform_ = true;
}

measLib::~measLib() = default;

void measLib::registerMeasurements(measArray* samples) {
    context_.samples = samples;
    context_.status = 0;
    samples->increment = 0.0;
    samples->firstX = 0.0;
    context_.ownSettings.reset(new (std::nothrow) measSettings());
    context_.settings = context_.ownSettings.get();
    if (context_.settings == nullptr) {
        context_.status = kStatisticsMissing;
        return;
    }
    // The invalid object takes no dependency.
    context_.invalid.attach(&context_, nullptr, 0);
    context_.registry.reset(measFactory::kObjectCount, &context_.invalid);
    try {
        context_.objects.reserve(measFactory::kObjectCount);
        context_.snapshots.reserve(measContext::kMaxSteps);
        context_.steps.reserve(measContext::kMaxSteps);
    } catch (const std::bad_alloc&) {
        context_.status = kStatisticsMissing;
        return;
    }
    measFactory::createMeasurements(context_);
    if (context_.status == 0) context_.preprocessor = context_.registry.lookup(500);
    try {
        context_.pendingObjects.reserve(context_.objects.size());
    } catch (const std::bad_alloc&) {
        context_.status = kStatisticsMissing;
    }
}

measRecordKey measLib::nextOwnKey() const {
    constexpr uint64_t kOwnAcquisition = uint64_t{1} << 63;
    return measRecordKey{kOwnAcquisition | (ownAcquisitions_ + 1), 0};
}

void measLib::markNewWaveform() {
    const measRecordKey key = nextOwnKey();
    ownAcquisitions_ += 1;
    takeNewWaveform(key);
    context_.currentKey = key;
}

void measLib::markAcquiredRecord(uint64_t acquisition, int64_t record) {
    takeNewWaveform(measRecordKey{acquisition, record});
    context_.currentKey = context_.recordKey;
}

void measLib::takeNewWaveform(const measRecordKey& key) {
    newWaveform_ = true;
    queried_ = QueriedRecord{};
    context_.recordKey = key;
    context_.inputGeneration = nextInputGeneration();
    context_.samplesProcessed = false;
    stepsAgain_ = false;
    revision_ += 1;
}

void measLib::exchangeInput(Input& other) noexcept {
    std::swap(context_.samples, other.samples);
    context_.acquired.swapWith(other.acquired);
    std::swap(context_.samplesProcessed, other.samplesProcessed);
    std::swap(context_.stepsPending, other.stepsPending);
    std::swap(context_.stepsStatus, other.stepsStatus);
    std::swap(context_.failedStep, other.failedStep);
    std::swap(context_.partnerFailedStep, other.partnerFailedStep);
    std::swap(context_.partnerSettingsFailed, other.partnerSettingsFailed);
    std::swap(context_.recordKey, other.recordKey);
    std::swap(context_.inputGeneration, other.inputGeneration);
    std::swap(newWaveform_, other.newWaveform);
    std::swap(stepsAgain_, other.stepsAgain);
    // Nothing computed from the other input stands for this one.
    context_.recordGeneration += 1;
}

void measLib::useRequestInput(measRecordKey key) {
    if (!onRequestInput_) {
        held_.samples = requestInput_;
        exchangeInput(held_);
        onRequestInput_ = true;
    }
    context_.recordKey = key;
    context_.inputGeneration = nextInputGeneration();
    context_.samplesProcessed = false;
    context_.stepsPending = true;
    context_.stepsStatus = 0;
    context_.failedStep = 0;
    context_.partnerFailedStep = 0;
    context_.partnerSettingsFailed = false;
    newWaveform_ = true;
    stepsAgain_ = false;
    context_.recordGeneration += 1;
    // The partners' two-channel results read another record of this one.
    revision_ += 1;
}

void measLib::markRequestRecord(uint64_t acquisition, int64_t record) {
    if (requestInput_ == nullptr) return;
    queried_ = QueriedRecord{};
    useRequestInput(measRecordKey{acquisition, record});
}

bool measLib::leaveHeldRecord(bool partnerMoved) {
    if (requestInput_ == nullptr || onRequestInput_) return true;
    if (!newWaveform_ && !stepsAgain_ && !partnerMoved && !context_.stepsPending) return true;
    // The record as acquired: the samples, unless the steps processed them
    // (a request of no sample left them empty: no record).
    const measArray& samples = *context_.samples;
    const measArray& acquired =
        context_.samplesProcessed && samples.count != 0 ? context_.acquired : samples;
    if (requestInput_->copyFrom(acquired) != 0) return false;
    useRequestInput(context_.recordKey);
    return true;
}
bool measLib::isNewWaveform() const { return newWaveform_; }

void measLib::samplesChanging() {
    if (context_.samplesChangesTold) tellObjectsSamplesChanging();
}

void measLib::tellObjectsSamplesChanging() {
    for (const auto& object : context_.objects) object->samplesChanging();
}

void measLib::markRecordNotFetched(uint32_t count, double increment) {
    const measRecordKey key = nextOwnKey();
    queried_ = QueriedRecord{true, false, count, increment, key, key.record};
}

void measLib::markAcquiredRecordNotFetched(uint32_t count, double increment,
                                           uint64_t acquisition, int64_t record) {
    queried_ = QueriedRecord{true, false, count, increment, measRecordKey{acquisition, record}, record};
}

void measLib::markQueriedRecord(bool held, uint32_t count, double increment,
                                const measRecordKey& key, int64_t againFrom) {
    queried_ = QueriedRecord{true, held, count, increment, key, againFrom};
}
uint32_t measLib::sampleCount() const { return context_.samples->count; }
double measLib::sampleFirstX() const { return context_.samples->firstX; }
double measLib::sampleIncrement() const { return context_.samples->increment; }

void measLib::refreshSettings() {
    // A two-channel step reads the partner's processed record.
    const bool partnerMoved = refreshPartner() && twoChannelProcessing_ != 0;
    // (prepare left the record held where it was to change.)
    if (partnerMoved) stepsAgain_ = true;
    const bool again = stepsAgain_ && !newWaveform_;
    stepsAgain_ = false;
    if (!newWaveform_ && !again && settings == *context_.ownSettings) return;
    // A new record generation invalidates every object at once.
    context_.recordGeneration += 1;
    *context_.ownSettings = settings;
    if (again) {
        // The same acquired record, a new input of the running measurements.
        // The steps write the samples (the acquired record put back into
        // them, their results).
        if (context_.samplesChangesTold && (context_.stepCount != 0 || context_.samplesProcessed))
            tellObjectsSamplesChanging();
        restoreAcquiredRecord();
        context_.inputGeneration = nextInputGeneration();
    }
    if (newWaveform_ || again) context_.stepsPending = true;
}

void measLib::restoreAcquiredRecord() {
    if (!context_.samplesProcessed) return;
    // A request of no sample left the samples empty: the steps run again
    // over no record, not over the one they processed before it.
    measArray& samples = *context_.samples;
    if (samples.count == 0) return;
    const measArray& acquired = context_.acquired;
    context_.samplesProcessed = false;
    if (samples.allocate(acquired.count) != 0) {
        // No record to run the steps over: every computation fails for want of samples.
        samples.count = 0;
        return;
    }
    std::copy_n(acquired.data, acquired.count, samples.data);
    samples.count = acquired.count;
    samples.firstX = acquired.firstX;
    samples.increment = acquired.increment;
}

bool measLib::partnerChanged() const {
    const measLib* partner = settings.partner;
    if (partner == nullptr || partner == this) return false;
    return partner != partnerSeen_.library || partner->revision_ != partnerSeen_.revision ||
           !(partner->settings == partnerSeen_.settings);
}

bool measLib::refreshPartner() {
    if (!partnerChanged()) return false;
    const measLib* partner = settings.partner;
    partnerSeen_.library = partner;
    partnerSeen_.revision = partner->revision_;
    partnerSeen_.settings = partner->settings;
    for (const uint32_t id : kTwoChannelIds) context_.registry.lookup(id)->invalidate();
    return true;
}

int32_t measLib::twoChannelRule(uint32_t id) const {
    if (!isTwoChannelMeasurement(id)) return kSuccess;
    // A partner not set is treated as the library itself.
    if (settings.partner == nullptr || settings.partner == this) return kPartnerIsSelf;
    if (settings.partner->hasTwoChannelProcessing()) return kPartnerHasTwoChannelStep;
    return kSuccess;
}

int32_t measLib::prepare(bool clearsNewWaveform) {
    if (context_.ownSettings == nullptr || context_.preprocessor == nullptr) return kStatisticsMissing;
    // Within a request the record held is measured as it stands, or the
    // request's copy of it where anything of it is to change.
    if (!leaveHeldRecord(twoChannelProcessing_ != 0 && partnerChanged())) return kOutOfMemory;
    refreshSettings();
    if (clearsNewWaveform) newWaveform_ = false;
    return kSuccess;
}

void measLib::beginCall(bool lengthQuery) {
    stepsReached_ = false;
    lengthQuery_ = LengthQuery{lengthQuery, 0, 0, false};
    // A computation takes the record the samples hold (a length query names
    // its record itself).
    context_.queriedKey = context_.recordKey;
    context_.queriedAgainFrom = context_.recordKey.record;
}

int32_t measLib::validateBeforeSteps() {
    context_.status = validateMeasInputs(*context_.samples, *context_.settings);
    stepsReached_ = context_.status == 0;
    return context_.status;
}

int32_t measLib::computeScalar(uint32_t id, double* value) {
    beginCall(false);
    if (value == nullptr) return kNullOutput;
    if (const int32_t rule = twoChannelRule(id)) return rule;
    if (const int32_t code = prepare(true)) return code;
    *value = 0.0;
    if (id == 4000) return kSuccess;
    if (validateBeforeSteps() != 0) return context_.status;
    const double v = context_.registry.lookup(id)->evaluate(0, nullptr, nullptr, nullptr, nullptr);
    if (context_.status != 0) return context_.status;
    *value = v;
    return std::isnan(v) ? kResultNaN : kSuccess;
}

int32_t measLib::computeStatistics(uint32_t id, double* value, double* mean, double* stdev, double* min,
                                   double* max, int32_t* count) {
    beginCall(false);
    if (!value || !mean || !stdev || !min || !max || !count) return kNullOutput;
    if (const int32_t rule = twoChannelRule(id)) return rule;
    if (const int32_t code = prepare(true)) return code;
    *value = *mean = *stdev = *min = *max = 0.0;
    *count = 0;
    if (id == 4000) return kSuccess;
    if (validateBeforeSteps() != 0) return context_.status;
    baseMeas* object = context_.registry.lookup(id);
    const double v = object->evaluate(0, nullptr, nullptr, nullptr, nullptr);
    if (context_.status != 0) return context_.status;
    double m = 0, s = 0, lo = 0, hi = 0;
    int32_t n = 0;
    object->getStats(&m, &s, &lo, &hi, &n);
    if (context_.status != 0) return context_.status;
    *value = v;
    *mean = m;
    *stdev = s;
    *min = lo;
    *max = hi;
    *count = n;
    for (double x : {v, m, s, lo, hi}) {
        if (std::isnan(x)) return kResultNaN;
    }
    return kSuccess;
}

int32_t measLib::computeArray(uint32_t id, uint32_t capacity, double* buffer, uint32_t* count, double* firstX,
                              double* increment) {
    beginCall(capacity == 0);
    if (!count || !firstX || !increment) return kNullOutput;
    if (const int32_t rule = twoChannelRule(id)) return rule;
    *count = 0;
    *firstX = 0.0;
    *increment = 0.0;
    if (capacity == 0) return resultLength(id, count);
    if (const int32_t code = prepare(true)) return code;
    if (validateBeforeSteps() != 0) return context_.status;
    context_.registry.lookup(id)->evaluate(capacity, buffer, count, firstX, increment);
    return context_.status;
}

int32_t measLib::resultLength(uint32_t id, uint32_t* count) {
    if (const int32_t code = prepare(false)) return code;
    // The record as it stands: samples not processed yet (the steps are
    // pending), the processed record, or one not fetched.
    const bool notFetched = queried_.marked && !queried_.held;
    const measArray& samples = *context_.samples;
    const uint32_t held = notFetched ? queried_.count : (samples.data != nullptr ? samples.count : 0u);
    const double spacing = notFetched ? queried_.increment : samples.increment;
    context_.queriedKey = queried_.marked ? queried_.key : context_.recordKey;
    context_.queriedAgainFrom = queried_.marked ? queried_.againFrom : context_.queriedKey.record;
    context_.status = validateMeasInputs(held, spacing, *context_.settings);
    if (context_.status != 0) return context_.status;
    uint32_t n = held;
    double processedSpacing = spacing;
    if (notFetched || context_.stepsPending) {
        if (lengthAfterSteps(held, spacing, &n, &processedSpacing) != 0) return context_.status;
    } else if (context_.stepsStatus != 0) {
        // The steps of this record failed: so does every computation.
        lengthQuery_.failedStep = context_.failedStep;
        lengthQuery_.partnerFailedStep = context_.partnerFailedStep;
        lengthQuery_.partnerSettingsFailed = context_.partnerSettingsFailed;
        context_.status = context_.stepsStatus;
        return context_.status;
    }
    baseMeas* object = context_.registry.lookup(id);
    context_.status = object->recordRefusal(n);
    // A spacing the samples' values decide is checked by the computation alone.
    if (context_.status == 0 && !std::isnan(processedSpacing))
        context_.status = object->spacingRefusal(processedSpacing);
    if (context_.status != 0) return context_.status;
    const uint32_t length = object->outputLength(n);
    if (context_.status != 0) return context_.status;
    *count = length;
    return kSuccess;
}

int32_t measLib::lengthAfterSteps(uint32_t count, double increment, uint32_t* length,
                                  double* spacing) {
    measSettings* active = context_.settings;
    // The spacing each step hands the next (NaN: one its samples' values
    // decide, which only a computation checks; the spacing is then positive).
    double x = increment;
    uint32_t i = 0;
    for (; i < context_.stepCount; ++i) {
        const measStep& step = context_.steps[i];
        // Under the settings the step was added with, as when it runs.
        context_.settings = &context_.snapshots[i];
        context_.partnerRefused = false;
        const bool known = !std::isnan(x);
        int32_t code = validateStepInputs(step.id, count, known ? x : 1.0, *context_.settings);
        if (code == 0) code = step.object->recordRefusal(count);
        if (code == 0 && known) code = step.object->spacingRefusal(x);
        // An output length beyond its limit sets the status itself.
        const uint32_t m = code == 0 ? step.object->outputLength(count) : 0u;
        if (context_.status == 0) context_.status = code != 0 ? code : (m == 0 ? kNoSamples : 0);
        if (context_.status != 0) break;
        x = known ? step.object->outputIncrement(count, x) : x;
        count = m;
    }
    if (context_.status != 0) {
        lengthQuery_.failedStep = i + 1;
        const measLib* partner = context_.settings->partner;
        if (isTwoChannelMeasurement(context_.steps[i].id) && partner != nullptr) {
            lengthQuery_.partnerFailedStep = partner->failedProcessingStep();
            lengthQuery_.partnerSettingsFailed =
                lengthQuery_.partnerFailedStep == 0 && context_.partnerRefused;
        }
    }
    context_.settings = active;
    *length = count;
    *spacing = x;
    return context_.status;
}

int32_t measLib::runProcessingSteps() {
    beginCall(false);
    if (const int32_t code = prepare(true)) return code;
    if (validateBeforeSteps() != 0) return context_.status;
    context_.preprocessor->getValue();
    return context_.status;
}

int32_t measLib::clearStats(uint32_t id) {
    context_.status = 0;
    if (id == 10000) {
        for (const auto& object : context_.objects) object->resetStats();
        if (context_.stepCount != 0) stepsAgain_ = true;
    } else {
        baseMeas* object = context_.registry.lookup(id);
        object->resetStats();
        if (context_.isStep(object)) stepsAgain_ = true;
    }
    // Nothing computed before the restart stands for a result after it, the
    // partner's two-channel results from the record the steps give out
    // included: a restart of a step changes the partner as a step change does.
    context_.recordGeneration += 1;
    if (stepsAgain_) revision_ += 1;
    return context_.status;
}

void measLib::clearProcessingSteps() {
    revision_ += 1;
    stepsAgain_ = true;
    twoChannelProcessing_ = 0;
    context_.steps.clear();
    context_.snapshots.clear();
    context_.stepCount = 0;
}

void measLib::withdrawProcessingStep(uint32_t id) {
    if (context_.stepCount == 0 || context_.steps.back().id != id) return;
    context_.steps.pop_back();
    context_.snapshots.pop_back();
    context_.stepCount -= 1;
    twoChannelProcessing_ = std::any_of(context_.steps.begin(), context_.steps.end(),
                                        [](const measStep& step) { return isTwoChannelMeasurement(step.id); })
                                ? 1
                                : 0;
    revision_ += 1;
    stepsAgain_ = true;
}

int32_t measLib::addProcessingStep(uint32_t id) {
    if (const int32_t rule = twoChannelRule(id)) return rule;
    if (const int32_t code = prepare(false)) return code;
    context_.status = 0;
    if (id == 4000) return kSuccess;
    if (context_.stepCount >= measContext::kMaxSteps) return kTooManySteps;
    // A step runs with the settings of now: none beyond their limits.
    if (const int32_t code = validateMeasLimits(*context_.settings)) return code;
    try {
        context_.snapshots.push_back(*context_.settings);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    context_.steps.push_back(measStep{id, context_.registry.lookup(id)});
    context_.stepCount += 1;
    // Only a step appended marks the library: a refused one changes nothing.
    if (isTwoChannelMeasurement(id)) twoChannelProcessing_ = 1;
    revision_ += 1;
    stepsAgain_ = true;
    return kSuccess;
}

bool measLib::mayRefuseOnValues(uint32_t id) const {
    if (context_.registry.lookup(id)->refusesOnValues()) return true;
    for (uint32_t i = 0; i < context_.stepCount; ++i)
        if (context_.steps[i].object->refusesOnValues()) return true;
    // A two-channel step or measurement reads the partner's processed record
    // (a partner with a two-channel step of its own is refused beforehand).
    const measLib* partner = settings.partner;
    const bool readsPartner = isTwoChannelMeasurement(id) || twoChannelProcessing_ != 0;
    if (readsPartner && partner != nullptr && partner != this && !partner->hasTwoChannelProcessing())
        return partner->mayRefuseOnValues(4000);
    return false;
}

int32_t measLib::reserveRecords(uint32_t id, const measRecordsTaken& taken) {
    const uint32_t samples = taken.samples;
    if (context_.ownSettings == nullptr) return kStatisticsMissing;
    // Each step takes a record of the length the steps before it leave,
    // under the settings it was added with; the measurement the last one.
    measSettings* active = context_.settings;
    const int32_t status = context_.status;
    int32_t code = kSuccess;
    uint32_t n = samples;
    for (uint32_t i = 0; i < context_.stepCount && code == kSuccess; ++i) {
        context_.settings = &context_.snapshots[i];
        baseMeas* step = context_.steps[i].object;
        measRecordsTaken entering = taken;
        entering.samples = n;
        code = step->reserveRecords(entering);
        const uint32_t m = step->outputLength(n);
        n = std::max(n, m);
    }
    context_.settings = active;
    context_.status = status;
    if (code != kSuccess) return code;
    // The steps keep the acquired record and write into a buffer of their own.
    if (context_.stepCount != 0 &&
        (context_.acquired.reserve(samples) != 0 || context_.stepsWork.reserve(n) != 0))
        return kOutOfMemory;
    baseMeas* object = context_.registry.lookup(id);
    measRecordsTaken measured = taken;
    measured.samples = n;
    if (const int32_t reserved = object->reserveRecords(measured)) return reserved;
    return object->reserveStatistics(taken.first, taken.count);
}

void measLib::beginRequest(bool pending, measArray* input) {
    requestInput_ = input;
    context_.requestPending = pending;
}

void measLib::endRequest(bool succeeded) {
    for (baseMeas* object : context_.pendingObjects) object->endPending(succeeded);
    context_.pendingObjects.clear();
    context_.requestPending = false;
    if (onRequestInput_) {
        onRequestInput_ = false;
        if (succeeded) {
            // The request's record becomes the samples' and the current one;
            // the buffer of the one before is the next request's.
            samplesChanging();
            samples_->swapWith(*context_.samples);
            held_.samples = context_.samples;
            context_.samples = samples_;
            context_.currentKey = context_.recordKey;
        } else {
            // The record held answers again, as before the request; the
            // partners' two-channel results read another record of this one.
            exchangeInput(held_);
            revision_ += 1;
        }
    }
    requestInput_ = nullptr;
}
