// Entry points of the FPGA interface library stand-in: each one runs its call
// on the board model of its session (an open, of its resource) under the
// board's lock. Nothing thrown inside
// the model leaves the library.
#include <new>
#include <type_traits>
#include <utility>

#include "VuFpga.h"
#include "vufpgamodel/Board.h"

namespace {

// Runs body on the board select() names, under its lock.
template <typename Select, typename Body>
int32_t onSelectedBoard(Select&& select, Body&& body) noexcept {
    // The board lookup is inside the try as well, so an exception from select() becomes an error
    // code like one from body. The function is noexcept: an exception that got past the handlers
    // would end the program.
    try {
        vufpgamodel::Board& board = select();
        // Held until body has returned, so calls on one board run one after the other. The lookup
        // has to come before it, as the lock belongs to the board found.
        std::lock_guard lock(board.mutex());
        return body(board);
    } catch (const std::bad_alloc&) {
        // Has to be caught ahead of the catch-all, which would report a lack of memory as a bad
        // argument.
        return VUFPGA_ERROR_OUT_OF_MEMORY;
    } catch (...) {
        // Covers everything else, a failed lock included, so this code does not always mean that
        // an argument was wrong.
        return VUFPGA_ERROR_INVALID_ARGUMENT;
    }
}

// The session only picks the board here; bodies capture it themselves, because they are handed
// nothing but the board.
template <typename Body>
int32_t onBoard(uint32_t session, Body&& body) noexcept {
    return onSelectedBoard(
        [session]() -> vufpgamodel::Board& { return vufpgamodel::Board::forSession(session); },
        std::forward<Body>(body));
}

// T comes from the caller's pointer, while the board answers in 64 bits. On success the raw word
// is cut to T: 0xFFFFFFFF read as int32_t gives -1. After an error *value keeps its content.
template <typename T>
int32_t getProperty(const char* function, uint32_t session, uint32_t fifo, uint32_t property,
                    T* value) {
    return onBoard(session, [&](vufpgamodel::Board& board) {
        uint64_t raw = 0;
        const int32_t code = board.getProperty(function, session, fifo, property, &raw);
        if (code == 0) {
            // Tested after the board has answered, so the board's own error code takes precedence
            // over a null value.
            if (value == nullptr) return VUFPGA_ERROR_INVALID_ARGUMENT;
            // An integer needs a reinterpret_cast to become a pointer, which the other branch
            // could not compile; if constexpr drops the branch that does not fit T.
            if constexpr (std::is_pointer_v<T>) {
                *value = reinterpret_cast<T>(static_cast<uintptr_t>(raw));
            } else {
                *value = static_cast<T>(raw);
            }
        }
        return code;
    });
}

// T sets the element width, 8 bits for uint8_t and 64 for uint64_t. The lock ends with this call,
// while the caller uses the elements after it, until VuFpgaDll_ReleaseFifoElements gives them
// back.
template <typename T>
int32_t acquire(const char* function, bool forWrite, uint32_t session, uint32_t fifo, T** elements,
                size_t count, size_t* acquired, size_t* remaining) {
    return onBoard(session, [&](vufpgamodel::Board& board) {
        return board.acquireElements(function, session, fifo, sizeof(T) * 8, forWrite,
                                     reinterpret_cast<void**>(elements), count, acquired,
                                     remaining);
    });
}

template <typename T>
int32_t setProperty(const char* function, uint32_t session, uint32_t fifo, uint32_t property,
                    T value) {
    uint64_t raw;
    if constexpr (std::is_pointer_v<T>) {
        raw = reinterpret_cast<uintptr_t>(value);
    } else {
        // The inner cast keeps the sign: int32_t -1 becomes 0xFFFFFFFFFFFFFFFF, while uint32_t
        // 0xFFFFFFFF becomes 0x00000000FFFFFFFF. Cutting either word back to T, as getProperty()
        // does, yields the value again.
        raw = static_cast<uint64_t>(
            static_cast<std::conditional_t<std::is_signed_v<T>, int64_t, uint64_t>>(value));
    }
    return onBoard(session, [&](vufpgamodel::Board& board) {
        return board.setProperty(function, session, fifo, property, raw);
    });
}

}  // namespace

extern "C" {

// There is no session yet, so the resource picks the board. The two unnamed arguments are ignored.
int32_t VuFpgaDll_Open(const char* bitfilePath, const char*, const char* resource, uint32_t,
                       uint32_t* session) {
    return onSelectedBoard(
        [resource]() -> vufpgamodel::Board& {
            // A null resource picks the default board, but board.open() still gets the null and
            // not the default name.
            return vufpgamodel::Board::forResource(
                resource != nullptr ? resource : vufpgamodel::Board::kDefaultResource);
        },
        [&](auto& board) { return board.open(bitfilePath, resource, session); });
}

int32_t VuFpgaDll_Close(uint32_t session, uint32_t) {
    return onBoard(session, [&](auto& board) { return board.close(session); });
}

int32_t VuFpgaDll_Download(uint32_t session) {
    return onBoard(session, [&](auto& board) { return board.download(session); });
}

int32_t VuFpgaDll_Run(uint32_t session, uint32_t) {
    return onBoard(session, [&](auto& board) { return board.run(session); });
}

int32_t VuFpgaDll_GetBitfileSignature(uint32_t session, uint32_t* signature, size_t* count) {
    return onBoard(
        session, [&](auto& board) { return board.getBitfileSignature(session, signature, count); });
}

// Registers and FIFOs share one lookup: false asks for a register, true for a FIFO.
int32_t VuFpgaDll_FindRegisterPrivate(uint32_t session, const char* name, uint32_t type,
                                      uint32_t* number) {
    return onBoard(session, [&](auto& board) {
        return board.find("VuFpgaDll_FindRegisterPrivate", session, name, type, false, number);
    });
}

int32_t VuFpgaDll_FindFifoPrivate(uint32_t session, const char* name, uint32_t type,
                                  uint32_t* number) {
    return onBoard(session, [&](auto& board) {
        return board.find("VuFpgaDll_FindFifoPrivate", session, name, type, true, number);
    });
}

int32_t VuFpgaDll_ReadU32(uint32_t session, uint32_t reg, uint32_t* value) {
    return onBoard(session, [&](auto& board) {
        // The board delivers 64 bits, too wide for the caller's uint32_t, so the word lands here
        // first.
        uint64_t raw = 0;
        // A null value is passed on as null, since the address of raw would hide it from the
        // board.
        const int32_t code = board.readRegister("VuFpgaDll_ReadU32", session, reg, 32,
                                                value != nullptr ? &raw : nullptr);
        // After an error the caller's word stays as it was.
        if (code == 0) *value = static_cast<uint32_t>(raw);
        return code;
    });
}

// The caller's uint64_t already has the width the board writes, so no word in between is needed.
int32_t VuFpgaDll_ReadU64(uint32_t session, uint32_t reg, uint64_t* value) {
    return onBoard(session, [&](auto& board) {
        return board.readRegister("VuFpgaDll_ReadU64", session, reg, 64, value);
    });
}

// The value is widened with zeros on its way to the board; 32 tells the board the width of the
// access.
int32_t VuFpgaDll_WriteU32(uint32_t session, uint32_t reg, uint32_t value) {
    return onBoard(session, [&](auto& board) {
        return board.writeRegister("VuFpgaDll_WriteU32", session, reg, 32, value);
    });
}

int32_t VuFpgaDll_WriteU64(uint32_t session, uint32_t reg, uint64_t value) {
    return onBoard(session, [&](auto& board) {
        return board.writeRegister("VuFpgaDll_WriteU64", session, reg, 64, value);
    });
}

int32_t VuFpgaDll_ConfigureFifo2(uint32_t session, uint32_t fifo, size_t requestedDepth,
                                 size_t* grantedDepth) {
    return onBoard(session, [&](auto& board) {
        return board.configureFifo(session, fifo, requestedDepth, grantedDepth);
    });
}

int32_t VuFpgaDll_StartFifo(uint32_t session, uint32_t fifo) {
    return onBoard(session, [&](auto& board) { return board.startFifo(session, fifo); });
}

int32_t VuFpgaDll_StopFifo(uint32_t session, uint32_t fifo) {
    return onBoard(session, [&](auto& board) { return board.stopFifo(session, fifo); });
}

int32_t VuFpgaDll_CommitFifoConfiguration(uint32_t session, uint32_t fifo) {
    return onBoard(session, [&](auto& board) { return board.commitFifo(session, fifo); });
}

// readFifo() serves both element types, so the width goes along as 8, and count is passed
// unscaled. The unnamed argument is ignored.
int32_t VuFpgaDll_ReadFifoU8(uint32_t session, uint32_t fifo, uint8_t* data, size_t count, uint32_t,
                             size_t* remaining) {
    return onBoard(session, [&](auto& board) {
        return board.readFifo("VuFpgaDll_ReadFifoU8", session, fifo, 8, data, count, remaining);
    });
}

// The width must be 64 here: with 8 the same count would stand for an eighth of the bytes.
int32_t VuFpgaDll_ReadFifoU64(uint32_t session, uint32_t fifo, uint64_t* data, size_t count,
                              uint32_t, size_t* remaining) {
    return onBoard(session, [&](auto& board) {
        return board.readFifo("VuFpgaDll_ReadFifoU64", session, fifo, 64, data, count, remaining);
    });
}

int32_t VuFpgaDll_WriteFifoU8(uint32_t session, uint32_t fifo, const uint8_t* data, size_t count,
                              uint32_t, size_t* emptyRemaining) {
    return onBoard(session, [&](auto& board) {
        return board.writeFifo("VuFpgaDll_WriteFifoU8", session, fifo, 8, data, count,
                               emptyRemaining);
    });
}

// An entry point copied from this one needs its own name string and width, as the compiler checks
// neither against the pointer type.
int32_t VuFpgaDll_WriteFifoU64(uint32_t session, uint32_t fifo, const uint64_t* data, size_t count,
                               uint32_t, size_t* emptyRemaining) {
    return onBoard(session, [&](auto& board) {
        return board.writeFifo("VuFpgaDll_WriteFifoU64", session, fifo, 64, data, count,
                               emptyRemaining);
    });
}

// false asks for elements to read. No width is given by hand, because acquire() takes it from the
// type of elements.
int32_t VuFpgaDll_AcquireFifoReadElementsU8(uint32_t session, uint32_t fifo, uint8_t** elements,
                                            size_t count, uint32_t, size_t* acquired,
                                            size_t* remaining) {
    return acquire("VuFpgaDll_AcquireFifoReadElementsU8", false, session, fifo, elements, count,
                   acquired, remaining);
}

int32_t VuFpgaDll_AcquireFifoReadElementsU64(uint32_t session, uint32_t fifo, uint64_t** elements,
                                             size_t count, uint32_t, size_t* acquired,
                                             size_t* remaining) {
    return acquire("VuFpgaDll_AcquireFifoReadElementsU64", false, session, fifo, elements, count,
                   acquired, remaining);
}

// true asks for elements to fill, which the caller does after the call has returned and the lock
// is gone.
int32_t VuFpgaDll_AcquireFifoWriteElementsU8(uint32_t session, uint32_t fifo, uint8_t** elements,
                                             size_t count, uint32_t, size_t* acquired,
                                             size_t* remaining) {
    return acquire("VuFpgaDll_AcquireFifoWriteElementsU8", true, session, fifo, elements, count,
                   acquired, remaining);
}

int32_t VuFpgaDll_AcquireFifoWriteElementsU64(uint32_t session, uint32_t fifo, uint64_t** elements,
                                              size_t count, uint32_t, size_t* acquired,
                                              size_t* remaining) {
    return acquire("VuFpgaDll_AcquireFifoWriteElementsU64", true, session, fifo, elements, count,
                   acquired, remaining);
}

// One call serves both directions and both widths, so neither is passed on.
int32_t VuFpgaDll_ReleaseFifoElements(uint32_t session, uint32_t fifo, size_t count) {
    return onBoard(session,
                   [&](auto& board) { return board.releaseElements(session, fifo, count); });
}

int32_t VuFpgaDll_GetPeerToPeerFifoEndpoint(uint32_t session, uint32_t fifo, uint32_t* endpoint) {
    return onBoard(session,
                   [&](auto& board) { return board.peerToPeerEndpoint(session, fifo, endpoint); });
}

// The type of value selects T, so int32_t here is what makes setProperty() extend the sign.
int32_t VuFpgaDll_SetFifoPropertyI32(uint32_t session, uint32_t fifo, uint32_t property,
                                     int32_t value) {
    return setProperty("VuFpgaDll_SetFifoPropertyI32", session, fifo, property, value);
}

// 0x80000000 reaches the board as 0x0000000080000000, where the I32 form would pass
// 0xFFFFFFFF80000000.
int32_t VuFpgaDll_SetFifoPropertyU32(uint32_t session, uint32_t fifo, uint32_t property,
                                     uint32_t value) {
    return setProperty("VuFpgaDll_SetFifoPropertyU32", session, fifo, property, value);
}

int32_t VuFpgaDll_SetFifoPropertyI64(uint32_t session, uint32_t fifo, uint32_t property,
                                     int64_t value) {
    return setProperty("VuFpgaDll_SetFifoPropertyI64", session, fifo, property, value);
}

int32_t VuFpgaDll_SetFifoPropertyU64(uint32_t session, uint32_t fifo, uint32_t property,
                                     uint64_t value) {
    return setProperty("VuFpgaDll_SetFifoPropertyU64", session, fifo, property, value);
}

// T is void* here, so setProperty() takes its pointer branch and the address travels as a plain
// number.
int32_t VuFpgaDll_SetFifoPropertyPtr(uint32_t session, uint32_t fifo, uint32_t property,
                                     void* value) {
    return setProperty("VuFpgaDll_SetFifoPropertyPtr", session, fifo, property, value);
}

// Only the low 32 bits are kept: a raw 0x100000005 arrives as 5, with no error for the lost part.
int32_t VuFpgaDll_GetFifoPropertyI32(uint32_t session, uint32_t fifo, uint32_t property,
                                     int32_t* value) {
    return getProperty("VuFpgaDll_GetFifoPropertyI32", session, fifo, property, value);
}

int32_t VuFpgaDll_GetFifoPropertyU32(uint32_t session, uint32_t fifo, uint32_t property,
                                     uint32_t* value) {
    return getProperty("VuFpgaDll_GetFifoPropertyU32", session, fifo, property, value);
}

int32_t VuFpgaDll_GetFifoPropertyI64(uint32_t session, uint32_t fifo, uint32_t property,
                                     int64_t* value) {
    return getProperty("VuFpgaDll_GetFifoPropertyI64", session, fifo, property, value);
}

int32_t VuFpgaDll_GetFifoPropertyU64(uint32_t session, uint32_t fifo, uint32_t property,
                                     uint64_t* value) {
    return getProperty("VuFpgaDll_GetFifoPropertyU64", session, fifo, property, value);
}

// value points to a void*, so T is itself a pointer type and the raw word is turned back into an
// address.
int32_t VuFpgaDll_GetFifoPropertyPtr(uint32_t session, uint32_t fifo, uint32_t property,
                                     void** value) {
    return getProperty("VuFpgaDll_GetFifoPropertyPtr", session, fifo, property, value);
}

}  // extern "C"
