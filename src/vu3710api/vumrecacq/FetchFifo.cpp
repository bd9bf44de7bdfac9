/*
 * Reads record data in place from a byte FIFO and keeps count of what is still held. configure
 * applies the stored settings and learns how many bytes may be held at once; after that, readChunk
 * acquires data and release gives it back. The padding behind a request is tracked in two parts:
 * paddingPending_ is already held and goes back with the last data, while paddingOwed_ is still to
 * come and blocks further data until it is dropped. FIFO failures are thrown as exceptions through
 * runChecked.
 */
#include "vumrecacq/FetchFifo.h"

#include <algorithm>

#include "support/status/Status.h"
#include "vumrecacq/EngineErrors.h"

namespace vumrecacq {

namespace {

constexpr const char* kSource = "vumrecacq/FetchFifo";
using vumrecacq_errors::runChecked;
using Status = nVUAPALS100::tStatus;

}  // namespace

// Gives back bytes still held, so the FIFO, which is not owned, has to outlive this object.
FetchFifo::~FetchFifo() {
    if (acquiredBytes_ == 0) return;
    try {
        release(acquiredBytes_, true);
    } catch (...) {
        // Nothing can be reported from a destructor.
    }
}

void FetchFifo::setConfiguration(const FetchFifoConfiguration& configuration) {
    requestedDepth_ = static_cast<int64_t>(configuration.depth);
    requestedProperty_ = configuration.propertyValue;
}

void FetchFifo::configure() {
    // The applied values change only after a successful start, so a call that fails midway is
    // tried again by the next one with the same settings.
    if (configured_ && requestedDepth_ == appliedDepth_ && requestedProperty_ == appliedProperty_)
        return;
    runChecked([&](Status& s) { fifo_->stop(s); });
    if (requestedProperty_ != appliedProperty_)
        runChecked([&](Status& s) { fifo_->setPropertyU64(kProperty, requestedProperty_, s); });
    // The first call has to configure even when the depth equals the initial one, because
    // acquireLimit_ is zero until the FIFO reports the granted depth.
    if (requestedDepth_ != appliedDepth_ || !configured_) {
        size_t granted = 0;
        runChecked([&](Status& s) {
            fifo_->configure(static_cast<size_t>(requestedDepth_), &granted, s);
        });
        acquireLimit_ = granted;
    }
    runChecked([&](Status& s) { fifo_->start(s); });
    configured_ = true;
    appliedDepth_ = requestedDepth_;
    appliedProperty_ = requestedProperty_;
}

uint64_t FetchFifo::acquireChunk(ActiveRecordRequest& r, uint32_t timeout, const uint8_t*& data) {
    const uint64_t n = std::min(r.chunkBytesLeft, acquireLimit_);
    // Padding is wanted only when this read reaches the end of the whole request. With a limit of
    // 1000, 960 bytes left and 64 of padding, 960 + 40 bytes are acquired and 24 stay owed.
    const uint64_t padWanted = n + r.bytesRead >= r.request.byteCount ? r.request.paddingBytes : 0;
    // Only as much padding as fits beside the data in the FIFO can be held at
    // once; the rest is owed and dropped before the next data is read.
    const uint64_t pad = std::min(padWanted, acquireLimit_ - n);
    size_t got = 0;
    if (n + pad != 0) {
        unsigned char* elements = nullptr;
        size_t remaining = 0;
        runChecked([&](Status& s) {
            fifo_->acquireReadElements(&elements, n + pad, timeout, &got, &remaining, s);
        });
        data = elements;
        acquiredBytes_ += got;
    }
    const uint64_t missing = n + pad - got;
    if (missing > pad) {
        // Part of the data is still missing: the rest of the chunk, and the
        // padding with it, is read by the next call.
        paddingPending_ = 0;
        return got;
    }
    uint64_t held = pad;
    if (missing != 0) {
        // All data came, part of the padding did not: take the rest now so
        // that the chunk is complete.
        unsigned char* discarded = nullptr;
        size_t more = 0;
        size_t remaining = 0;
        runChecked([&](Status& s) {
            fifo_->acquireReadElements(&discarded, missing, timeout, &more, &remaining, s);
        });
        acquiredBytes_ += more;
        // Padding that did not come even now is left out of held and so ends up in paddingOwed_.
        held = pad - (missing - more);
    }
    paddingPending_ = held;
    paddingOwed_ = padWanted - held;
    return n;
}

void FetchFifo::dropOwedPadding(uint32_t timeout) {
    unsigned char* discarded = nullptr;
    size_t got = 0;
    size_t remaining = 0;
    runChecked([&](Status& s) {
        fifo_->acquireReadElements(&discarded, paddingOwed_, timeout, &got, &remaining, s);
    });
    if (got == 0) return;
    runChecked([&](Status& s) { fifo_->releaseElements(got, s); });
    paddingOwed_ -= got;
}

void FetchFifo::readChunk(ActiveRecordRequest& r, int32_t timeoutMs, const uint8_t*& data,
                          uint64_t& byteCount, RecordDataInfo& info, uint32_t& bytesPerSampleWord) {
    byteCount = 0;
    const uint32_t timeout = static_cast<uint32_t>(timeoutMs);
    // Owed padding is dropped only while nothing is held, and no data is read as long as some is
    // owed, so a call can succeed with zero bytes.
    if (paddingOwed_ != 0 && acquiredBytes_ == 0) dropOwedPadding(timeout);
    uint64_t taken = 0;
    if (paddingOwed_ == 0) taken = acquireChunk(r, timeout, data);
    r.chunkBytesLeft -= taken;
    r.bytesRead += taken;

    // samplesDone moves on only when a chunk is complete, so partial reads of one chunk all report
    // the same first sample.
    info.chunkFirstSample = r.request.firstSample + r.samplesDone;
    info.chunkSamples = r.chunkSamples;
    info.fetchWordsPerSample = traits_.traitWord33;
    const uint64_t words = r.request.timestampWords.size();
    // With words wanted, the smaller of wanted and stored is copied and reported: 8 stored and 5
    // wanted gives 5. With none wanted, the stored count is reported, so that a caller can size
    // its buffer.
    if (info.timestampWordsWanted != 0) {
        const uint64_t copied = std::min(words, info.timestampWordsWanted);
        if (info.timestampBuffer != nullptr)
            std::copy_n(r.request.timestampWords.data(), copied, info.timestampBuffer);
        if (info.timestampWordsOut != nullptr) *info.timestampWordsOut = copied;
    } else if (info.timestampWordsOut != nullptr) {
        *info.timestampWordsOut = words;
    }
    bytesPerSampleWord = traits_.bytesPerSample;
    byteCount = taken;
}

void FetchFifo::release(uint64_t count, bool withPadding) {
    if (count == 0) return;
    if (count > acquiredBytes_)
        vumrecacq_errors::raise(vumrecacq_errors::Code{vuerr::kSoftwareFault,
                                                       "nVUAPALS100_tStatus_kSoftwareFault"},
                                kSource, __LINE__,
                                "all elements in this recordRequest have already been released. "
                                "Calling release on more elements is bad!",
                                "vumrecacq");
    // With 100 data bytes and 28 of padding held, releasing 60 leaves 68; releasing the other 40
    // reaches 68 - 28, so all 68 go back.
    if (withPadding && count >= acquiredBytes_ - paddingPending_) {
        count = acquiredBytes_;
        paddingPending_ = 0;
    }
    runChecked([&](Status& s) { fifo_->releaseElements(count, s); });
    acquiredBytes_ -= count;
}

void FetchFifo::readChunkDirect(ActiveRecordRequest&, int32_t, const uint8_t*&, uint64_t&,
                                RecordDataInfo&, uint32_t&) {
    vumrecacq_errors::raise(vumrecacq_errors::Code{vuerr::kFeatureUnsupported,
                                                   "nVUAPALS100::tStatus::kFeatureUnsupported"},
                            kSource, __LINE__, nullptr);
}

void FetchFifo::drain() {
    if (acquiredBytes_ != 0) release(acquiredBytes_, true);
    paddingOwed_ = 0;
    size_t count = 0;
    // A read of zero elements only asks how many are waiting, which sizes the scratch buffer for
    // the real read.
    runChecked([&](Status& s) { fifo_->read(nullptr, 0, 0, &count, s); });
    if (count == 0) return;
    scratch_.resize(count);
    size_t remaining = 0;
    runChecked([&](Status& s) { fifo_->read(scratch_.data(), count, 0, &remaining, s); });
    // Bytes still arriving during the drain would show up here, so the sender has to be quiet by
    // then.
    if (remaining != 0)
        vumrecacq_errors::raise(vumrecacq_errors::Code{vuerr::kSoftwareFault,
                                                       "nVUAPALS100_tStatus_kSoftwareFault"},
                                kSource, __LINE__, "fetch fifo should now be empty");
}

}  // namespace vumrecacq
