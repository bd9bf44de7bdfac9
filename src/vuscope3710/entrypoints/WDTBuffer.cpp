/*
 * Lets a fetch write into the one waveform object the caller passed in. Binding resizes it and
 * hands out its sample storage; finishing trims and times it, or empties it, and fills the
 * information cluster. The object is borrowed: it is noted in elements_[0] but, unlike the
 * elements of an array, not released here.
 */
#include "entrypoints/WDTBuffer.h"

#include "vuDavuvCommon/DriverStatusCodes.h"

namespace vuscopecommon {

ViStatus tWDTBuffer::bindWaveforms(int32_t samples, size_t count, SamplePointers& pointers) {
    // A fetch of no waveform still has its sample type checked, although nothing is bound.
    if (count == 0) {
        return isWaveformSampleType(sampleType_) ? VI_SUCCESS
                                                 : recordError(session_, kUnknownCachedSampleType);
    }
    elements_[0] = host_;
    WsWaveformHeader& header = headers_[0];
    header.field32 = 0;
    if (!isWaveformSampleType(sampleType_)) return recordError(session_, kUnknownCachedSampleType);
    header.samples = nullptr;
    ViStatus warning = VI_SUCCESS;
    ViStatus s = host_->table->resize(host_, samples);
    if (!bindStep(s, warning)) return s;
    s = host_->table->describe(host_, 2, &header);
    if (!bindStep(s, warning)) return s;
    pointers[0] = header.samples;
    return warning;
}

void tWDTBuffer::finish(ViStatus status) {
    if (!bound_ && status < 0) {
        host_->table->resize(host_, 0);
        info().actualSamples = 0;
        return;
    }
    if (records_.size() == 0 || elements_[0] == nullptr) {
        // Nothing was fetched into the waveform.
        host_->table->resize(host_, 0);
        vuscopews::copyToCluster(WaveformInfoRecord{}, info());
        return;
    }
    WsObject* w = elements_[0];
    // The fetch failed after a successful bind: the samples go, but record 0 is still copied
    // below, and the header passed to setTiming is as bindWaveforms left it.
    if (status < 0) {
        w->table->resize(w, 0);
    } else {
        timeWaveform(records_[0], headers_[0], w, readStartTimestamp(session_));
    }
    if (bound_) w->table->setTiming(w, &headers_[0]);
    vuscopews::copyToCluster(records_[0], info());
}

}  // namespace vuscopecommon
