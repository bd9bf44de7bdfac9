/*
 * Ends a fetch of one waveform. Record 0, or a zeroed record, goes into the caller's cluster
 * first, because the array length, t0 and dt are then read back from it.
 */
#include "entrypoints/WS1DBuffer.h"

namespace vuscopecommon {

template <typename T>
void tWS1DBuffer<T>::finish(ViStatus status) {
    HostWaveformInfo& cluster = info();
    const bool fetched = status >= 0 && this->records_.size() > 0;
    vuscopews::copyToCluster(fetched ? this->records_[0] : WaveformInfoRecord{}, cluster);
    dimensionsOf(this->data_)[0] = this->rowCount(cluster.actualSamples);
}

template class tWS1DBuffer<signed char>;
template class tWS1DBuffer<double>;

void tClusterBuffer::finish(ViStatus status) {
    tWS1DBuffer<double>::finish(status);
    waveform_->t0 = info().relativeInitialX;
    waveform_->dt = info().xIncrement;
}

}  // namespace vuscopecommon
