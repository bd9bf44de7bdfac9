// A FIFO of the running bitfile: each operation is one call of the FPGA
// interface library on the session handle and the FIFO number, its result
// folded into the status. T is unsigned char or unsigned long.
#pragma once

#include "vuisl/Fifo.h"

namespace vuisl {

// Holds just the two numbers that identify the FIFO and has no cleanup of its own: destroying an
// object neither stops the FIFO nor closes the session. Copies therefore refer to the same FIFO.
template <typename T>
class FifoFpgaHw : public Fifo<T> {
  public:
    using typename Fifo<T>::Status;

    // Only stores the numbers and calls no library function, so a wrong session or number shows up
    // at the first operation, in its status. BitfileInterface::findResource supplies the FIFO
    // number for a name.
    FifoFpgaHw(uint32_t session, uint32_t number) noexcept : session_(session), number_(number) {}

    void read(T* data, size_t count, uint32_t timeoutMs, size_t* remaining,
              Status& status) override;
    void write(const T* data, size_t count, uint32_t timeoutMs, size_t* emptyRemaining,
               Status& status) override;
    void configure(size_t requestedDepth, size_t* grantedDepth, Status& status) override;
    // The start is skipped when the stop leaves an error, which is then what the caller sees.
    void restart(Status& status) override;
    void start(Status& status) override;
    void stop(Status& status) override;
    void acquireReadElements(T** elements, size_t count, uint32_t timeoutMs, size_t* acquired,
                             size_t* remaining, Status& status) override;
    void acquireWriteElements(T** elements, size_t count, uint32_t timeoutMs, size_t* acquired,
                              size_t* remaining, Status& status) override;
    // Not supported: -52002.
    void acquireReadElementsEx(T** elements, size_t count, uint32_t timeoutMs, size_t* acquired,
                               size_t* remaining, Status& status) override;
    // Refused in the same way as the read variant.
    void acquireWriteElementsEx(T** elements, size_t count, uint32_t timeoutMs, size_t* acquired,
                                size_t* remaining, Status& status) override;
    void releaseElements(size_t count, Status& status) override;
    uint32_t getPeerToPeerEndpoint(Status& status) override;
    void setPropertyI32(uint32_t property, int32_t value, Status& status) override;
    void setPropertyU32(uint32_t property, uint32_t value, Status& status) override;
    void setPropertyI64(uint32_t property, int64_t value, Status& status) override;
    void setPropertyU64(uint32_t property, uint64_t value, Status& status) override;
    void setPropertyPointer(uint32_t property, void* value, Status& status) override;
    int32_t getPropertyI32(uint32_t property, Status& status) override;
    uint32_t getPropertyU32(uint32_t property, Status& status) override;
    int64_t getPropertyI64(uint32_t property, Status& status) override;
    uint64_t getPropertyU64(uint32_t property, Status& status) override;
    void* getPropertyPointer(uint32_t property, Status& status) override;
    void commitConfiguration(Status& status) override;

    uint32_t session() const noexcept { return session_; }
    uint32_t number() const noexcept { return number_; }

  private:
    // Runs call(session, number, args...) unless status holds an error and
    // folds its result into status.
    template <typename Call, typename... Args>
    void call(Status& status, Call function, Args... args);
    // Lets the library fill a local V and returns it; the result is V{} when the status already
    // holds an error.
    template <typename V, typename Call>
    V getProperty(Call function, uint32_t property, Status& status);

    // Borrowed, not owned: the session has to stay open for as long as operations are called on
    // this object.
    uint32_t session_;
    uint32_t number_;
};

// Stops including sources from instantiating the template themselves; they link to the
// instantiations in the source file, where the member bodies are.
extern template class FifoFpgaHw<unsigned char>;
extern template class FifoFpgaHw<unsigned long>;

}  // namespace vuisl
