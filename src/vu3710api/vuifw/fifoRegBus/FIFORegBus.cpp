/*
 * Carries out register reads and writes by pushing encoded instruction words into the FIFO and
 * stepping through a register handshake for the answers. Single requests go through the multiple
 * forms, which take the lock, reset the handshake if an earlier wait timed out, queue their words
 * through a Batch and then collect results or the acknowledgement with waitFor. An unacknowledged
 * write ends once its words are pushed. timedOut_ links one transaction to the next: waitFor sets
 * it and resetLocked clears it.
 */
#include "vuifw/fifoRegBus/FIFORegBus.h"

#include "support/status/Status.h"
#include "vuapal/Clock.h"
#include "vuapal/TimeoutTimer.h"
#include "vuifw/FpgaErrors.h"

namespace vuifw {

namespace {

// Largest address and value that fit one instruction word; anything larger needs an extension word
// in front.
constexpr uint64_t kShortAddressMax = 0xFFFF;
constexpr uint64_t kShortValueMax = 0xFFFFFFFF;

uint16_t lowAddress(uint64_t address) {
    return static_cast<uint16_t>(address);
}
uint16_t highAddress(uint64_t address) {
    return static_cast<uint16_t>(address >> 16);
}

// Negative timeouts become 0; a plain cast would turn -1 into 4294967295 ms.
uint32_t fifoTimeout(int32_t timeoutMs) {
    return timeoutMs > 0 ? static_cast<uint32_t>(timeoutMs) : 0;
}

}  // namespace

// Holds the bus mutex for a scope; a bus whose mutex could not be set up
// reports -52003 instead of running unlocked.
class FIFORegBus::Lock {
  public:
    Lock(FIFORegBus& bus, Status& status) : bus_(bus) {
        // The flag is tested first, so a mutex that was never set up is not touched.
        locked_ = bus_.mutexInitialised_ && pthread_mutex_lock(&bus_.mutex_) == 0;
        if (!locked_) VUAPAL_SET_CODE(status, vuerr::kSoftwareFault);
    }
    ~Lock() {
        if (locked_) pthread_mutex_unlock(&bus_.mutex_);
    }
    // A copy would unlock the mutex a second time.
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    bool locked() const { return locked_; }

  private:
    FIFORegBus& bus_;
    bool locked_;
};

// Words are pushed in one FIFO write once kBatchWords or more are pending, so a
// batch holds 255 or 256 words; the buffer has room for one more request.
class FIFORegBus::Batch {
  public:
    Batch(vuisl::Fifo<unsigned long>& fifo, Status& status, int32_t timeoutMs)
        : fifo_(fifo), status_(status), timeout_(fifoTimeout(timeoutMs)) {}

    void add(uint64_t word) { words_[pending_++] = word; }
    // Called after each request.
    void endOfRequest() {
        if (pending_ >= kBatchWords) flush();
    }
    void flush() {
        if (pending_ == 0) return;
        size_t freeSpace = 0;
        fifo_.write(words_, pending_, timeout_, &freeSpace, status_);
        // Cleared whatever the outcome: words of a failed write are not sent again, and the error
        // stays in status.
        pending_ = 0;
    }

  private:
    vuisl::Fifo<unsigned long>& fifo_;
    Status& status_;
    uint32_t timeout_;
    unsigned long words_[kBatchWords + 2];
    size_t pending_ = 0;
};

FIFORegBus::FIFORegBus(vuisl::Register<unsigned int>& control,
                       vuisl::Register<unsigned int>& statusRegister,
                       vuisl::Register<unsigned long>& data,
                       vuisl::Fifo<unsigned long>& instructionFifo, Status& status, bool noTimeout)
    : control_(&control),
      status_(&statusRegister),
      data_(&data),
      fifo_(&instructionFifo),
      noTimeout_(noTimeout) {
    if (!status.isError()) {
        pthread_mutexattr_t attributes;
        if (pthread_mutexattr_init(&attributes) != 0) {
            VUAPAL_SET_CODE(status, vuerr::kSoftwareFault);
        } else {
            bool ok = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE) == 0;
            if (ok) {
                // Without priority inheritance the bus still works: ignored.
                pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
                ok = pthread_mutex_init(&mutex_, &attributes) == 0;
            }
            if (ok) {
                // Set only after a successful init; Lock and the destructor rely on it.
                mutexInitialised_ = true;
            } else {
                VUAPAL_SET_CODE(status, vuerr::kSoftwareFault);
            }
            pthread_mutexattr_destroy(&attributes);
        }
    }
    fifoDepth_ = 0;
    // Takes the bus lock, so it has to follow the mutex setup. After an earlier error it does
    // nothing and the depth stays 0.
    setInstructionFifoDepth(kDefaultFifoDepth, status);
}

FIFORegBus::~FIFORegBus() {
    if (mutexInitialised_) pthread_mutex_destroy(&mutex_);
}

void FIFORegBus::read(const ReadRequest* request, uint64_t* result, Status& status,
                      int32_t timeoutMs) {
    readMultiple(request, 1, result, status, timeoutMs);
}

void FIFORegBus::write(const WriteRequest* request, bool acknowledged, Status& status,
                       int32_t timeoutMs) {
    writeMultiple(request, 1, acknowledged, status, timeoutMs);
}

void FIFORegBus::readMultiple(const ReadRequest* requests, size_t count, uint64_t* results,
                              Status& status, int32_t timeoutMs) {
    if (status.isError() || count == 0) return;
    Lock lock(*this, status);
    if (!lock.locked() || !resetAfterTimeout(status)) return;
    Batch batch(*fifo_, status, timeoutMs);
    for (size_t i = 0; i < count; ++i) {
        const ReadRequest& request = requests[i];
        // The extension word carries address bits 16 to 31 and must directly precede its read:
        // address 0x12345 goes out as 0x0001 in the extension and 0x2345 in the read.
        if (request.address > kShortAddressMax) {
            batch.add(encode(request.target, 0, highAddress(request.address), kReadExtension));
        }
        batch.add(encode(request.target, 0, lowAddress(request.address), kRead));
        batch.endOfRequest();
    }
    // Sends the remainder; without it the waits below would be for requests still in the buffer.
    // 600 short reads go out as 255, 255 and 90 words.
    batch.flush();
    // Results are taken one by one in request order. Each needs the full cycle: pending bit set,
    // take written, pending bit cleared, data read, control back to idle.
    for (size_t j = 0; j < count; ++j) {
        waitFor(Wait::kReadPending, status, timeoutMs);
        control_->write(kControlTakeRead, status);
        waitFor(Wait::kReadTaken, status, timeoutMs);
        results[j] = data_->read(status);
        releaseHandshake(status);
    }
}

void FIFORegBus::writeMultiple(const WriteRequest* requests, size_t count, bool acknowledged,
                               Status& status, int32_t timeoutMs) {
    if (status.isError() || count == 0) return;
    Lock lock(*this, status);
    if (!lock.locked() || !resetAfterTimeout(status)) return;
    Batch batch(*fifo_, status, timeoutMs);
    for (size_t i = 0; i < count; ++i) {
        const WriteRequest& request = requests[i];
        // The extension holds the upper half of the value as well as of the address. Value
        // 0x100000005 at address 0x10 gives data 1, address 0 in the extension, then data 5,
        // address 0x10 in the write.
        if (request.address > kShortAddressMax || request.value > kShortValueMax) {
            batch.add(encode(request.target, static_cast<uint32_t>(request.value >> 32),
                             highAddress(request.address), kWriteExtension));
        }
        // Only the last write asks for an acknowledgement, so a single handshake closes the whole
        // call.
        const bool last = i + 1 == count;
        batch.add(encode(request.target, static_cast<uint32_t>(request.value),
                         lowAddress(request.address),
                         acknowledged && last ? kWriteAcknowledged : kWrite));
        batch.endOfRequest();
    }
    batch.flush();
    if (!acknowledged) return;
    waitFor(Wait::kWritePending, status, timeoutMs);
    control_->write(kControlTakeWrite, status);
    waitFor(Wait::kWriteTaken, status, timeoutMs);
    releaseHandshake(status);
}

void FIFORegBus::releaseHandshake(Status& status) {
    Status local;
    control_->write(kControlIdle, local);
    status.merge(local);
}

void FIFORegBus::reset(Status& status) {
    if (status.isError()) return;
    Lock lock(*this, status);
    if (!lock.locked()) return;
    resetLocked(status);
}

// The caller must hold the bus lock. If the reset fails, timedOut_ keeps its value, so a reset
// still due is tried again by the next transaction.
void FIFORegBus::resetLocked(Status& status) {
    fifo_->restart(status);
    control_->write(kControlReset, status);
    control_->write(kControlIdle, status);
    if (!status.isError()) timedOut_ = false;
}

bool FIFORegBus::resetAfterTimeout(Status& status) {
    if (timedOut_) resetLocked(status);
    return !status.isError();
}

void FIFORegBus::setInstructionFifoDepth(uint32_t depth, Status& status) {
    if (status.isError()) return;
    Lock lock(*this, status);
    if (!lock.locked()) return;
    size_t granted = 0;
    fifo_->configure(depth, &granted, status);
    // Stores the depth the FIFO granted, which need not be the one requested.
    if (!status.isError()) fifoDepth_ = static_cast<uint32_t>(granted);
}

uint32_t FIFORegBus::getInstructionFifoDepth() {
    // Private to this call, because the method has no way to report a lock failure.
    Status status;
    Lock lock(*this, status);
    return fifoDepth_;
}

void FIFORegBus::waitFor(Wait kind, Status& status, int32_t timeoutMs) {
    // The pending waits look for a set bit and also for the error bit; the taken waits look for
    // the same bit to clear and ignore errors flagged by the FPGA.
    const bool watchError = kind == Wait::kReadPending || kind == Wait::kWritePending;
    const uint32_t bit =
        kind == Wait::kReadPending || kind == Wait::kReadTaken ? kReadPendingBit : kWritePendingBit;
    const bool wantSet = watchError;
    nVUAPAL000::tTimeoutTimer timer;
    timer.begin(nVUAPAL000::tTimeoutTimer::timeoutTicks(timeoutMs),
                nVUAPAL000::tTimeoutTimer::clockUnit());
    for (;;) {
        // Evaluated before the status register is read: a condition met in the
        // same pass still counts.
        const bool expired = !noTimeout_ && timer.expired();
        const uint32_t value = status_->read(status);
        // Checked before the pending bit, so an answer with both bits set counts as a failure.
        if (watchError && (value & kErrorBit) != 0) {
            // The low 32 bits of the data register are read as a signed code: 1 is the plain
            // instruction failure, 0xFFFF34DD is passed on as -52003, and 0 or 7 becomes the
            // unknown failure.
            const auto code = static_cast<int32_t>(static_cast<uint32_t>(data_->read(status)));
            VUAPAL_SET_CODE(status, code == 1  ? kInstructionFailed
                                    : code < 0 ? code
                                               : kInstructionFailedUnknown);
            return;
        }
        if (((value & bit) != 0) == wantSet) return;
        if (status.isError()) return;
        nVUAPAL000::yieldProcessor();
        if (expired) {
            // Makes the next read or write reset the handshake before it queues anything.
            timedOut_ = true;
            VUAPAL_SET_CODE(status, vuerr::kWaitTimedOut);
            return;
        }
    }
}

}  // namespace vuifw
