#include "vu3710API/hardware/UmbraSimulated.h"

#include <algorithm>

#include "codes/DeviceStatusCodes.h"
#include "vu3710API/hardware/FetchSelector.h"
#include "vuapal/Clock.h"
#include "vumrecacq/EngineErrors.h"
#include "vumrecacq/FetchWindow.h"
#include "vusdo/fetch/FetchContext.h"

namespace vu3710API {

UmbraSimulated::UmbraSimulated(int32_t productCode)
    : vusdo::SimulatedDevice(2), productCode_(productCode) {}

void UmbraSimulated::notSupportedB() {
    vucodes::raise(vucodes::kNotSupported, "hardware/UmbraSimulated", 58,
                   [](vuxlator::json1::OrderedDataWriter&) {});
}

// The generated codes span the range that the channel's scaling coefficients
// give (wider without digital correction), so that integer samples scaled
// with the reported coefficients and the scaled samples agree.
void UmbraSimulated::setBandwidthLimit(uint32_t channel, int32_t coupling, bool digitalCorrection,
                                       bool, double impedance, double range, double offset,
                                       double bandwidth, double digitalRangeAdjust) {
    double gain = 0.0;
    double scalingOffset = 0.0;
    getScalingCoefficients(channel, coupling, 1, digitalCorrection, gain, scalingOffset, impedance,
                           range, offset, bandwidth, digitalRangeAdjust);
    configureChannel(static_cast<int32_t>(channel), 0, 0, impedance, 2.0 * gain, offset);
}

void UmbraSimulated::fetch(vusdo::FetchContext& context, int32_t timeoutMs) {
    waitForTrigger(context.getRecordNumber(), timeoutMs);
    vusdo::SimulatedDevice::fetch(context, timeoutMs);
}

bool UmbraSimulated::settleFetch(vusdo::FetchContext& context, int32_t timeoutMs) {
    waitForTrigger(context.getRecordNumber(), timeoutMs);
    return vusdo::SimulatedDevice::settleFetch(context, timeoutMs);
}

void UmbraSimulated::waitForTrigger(uint64_t record, int32_t timeoutMs) {
    constexpr int64_t kNanosecondsPerMillisecond = 1000000;
    // Between two looks at the record: short enough for a trigger to be
    // seen soon, long enough to leave the processor to others.
    constexpr int64_t kLookInterval = 10 * kNanosecondsPerMillisecond;
    const int64_t start = nVUAPAL000::monotonicNanoseconds();
    while (awaitsTrigger(record)) {
        int64_t sleep = kLookInterval;
        if (timeoutMs != -1) {
            const int64_t left = int64_t{timeoutMs} * kNanosecondsPerMillisecond -
                                 (nVUAPAL000::monotonicNanoseconds() - start);
            if (left <= 0) {
                vumrecacq_errors::raise(VUMRECACQ_CODE(kErrorTimeoutError),
                                        "hardware/UmbraSimulated", __LINE__, "operation timed out");
            }
            sleep = std::min(sleep, left);
        }
        nVUAPAL000::sleepNanoseconds(sleep);
    }
}

vusdo::SimulatedDevice::FetchSpan UmbraSimulated::resolveFetchSpan(const FetchRequest& request,
                                                                   const RecordShape& shape) {
    vumrecacq::RecordSettings settings;
    settings.numberOfRecords = shape.records;
    settings.finiteRecords = true;
    settings.finiteSamples = true;
    const uint32_t selector = fetchSelectorOf(static_cast<int32_t>(request.relativeTo));
    vumrecacq::validateFetchRequest(settings, request.record, 1, selector, request.sampleCount,
                                    request.startPosition);
    // The acquisition may hold more than the record (the post-trigger sample
    // kept at the reference position 100 %): the window stays in the record.
    const uint64_t length = request.recordLength != 0 ? request.recordLength : shape.recordLength;
    FetchSpan span;
    vumrecacq::windowOfWrittenRecord({0, length}, shape.recordLength, shape.pretriggerSamples,
                                     selector, request.sampleCount, request.startPosition,
                                     span.firstSample, span.sampleCount);
    return span;
}

}  // namespace vu3710API
