/*
 * Lets a fetch write straight into the sample storage of an array of host waveform objects.
 * Binding sizes the array, then takes, resizes and describes each element and hands out its sample
 * pointer. Finishing sets length and timing and copies the records, or empties everything after a
 * failure. The elements taken stay in elements_ between the two steps, and finish must run to
 * release them.
 */
#include "entrypoints/WDCBuffer.h"

#include "vuDavuvCommon/DriverStatusCodes.h"

namespace vuscopecommon {

ViStatus tWDCBuffer::bindWaveforms(int32_t samples, size_t count, SamplePointers& pointers) {
    if (!isWaveformSampleType(sampleType_)) return recordError(session_, kUnknownCachedSampleType);
    ViStatus warning = VI_SUCCESS;
    ViStatus s = host_->table->resizeArray(host_, typeCode(), static_cast<int32_t>(count), samples);
    if (!bindStep(s, warning)) return s;
    for (size_t i = 0; i < count; ++i) {
        WsObject* element = nullptr;
        s = host_->table->getElement(host_, static_cast<int32_t>(i), &element);
        if (!bindStep(s, warning)) return s;
        if (element == nullptr) return recordError(session_, kInternalError);
        // Stored before the resize and describe steps, so that finish can still release this
        // element when one of them fails.
        elements_[i] = element;
        s = element->table->resize(element, samples);
        if (!bindStep(s, warning)) return s;
        s = element->table->describe(element, 2, &headers_[i]);
        if (!bindStep(s, warning)) return s;
        pointers[i] = headers_[i].samples;
    }
    return warning;
}

void tWDCBuffer::finish(ViStatus status) {
    const size_t count = records_.size();
    HostWaveformInfo* clusters = nullptr;
    // A failed fetch skips sizing the information array, since the test stops at the first
    // condition.
    if (status < 0 || ensureInfoArray1D(runtime_, infos(), count, &clusters) < 0) {
        for (WsObject* element : elements_) {
            if (element != nullptr) element->table->release(element);
        }
        host_->table->resizeArray(host_, typeCode(), 0, 0);
        dimensionsOf(infos())[0] = 0;
        return;
    }
    dimensionsOf(infos())[0] = static_cast<int32_t>(count);
    // Read once, so all waveforms of the fetch are timed against the same start.
    const StartTimestamp start = count > 0 ? readStartTimestamp(session_) : StartTimestamp{};
    for (size_t i = 0; i < count; ++i) {
        WsObject* w = elements_[i];
        if (w != nullptr) {
            timeWaveform(records_[i], headers_[i], w, start);
            // The release comes last because trimming and timing still use the object.
            if (bound_) w->table->setTiming(w, &headers_[i]);
            w->table->release(w);
        }
        vuscopews::copyToCluster(records_[i], clusters[i]);
    }
}

}  // namespace vuscopecommon
