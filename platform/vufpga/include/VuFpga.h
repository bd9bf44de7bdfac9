/* C interface of the FPGA interface library libVuFpga.so.13: sessions on a
 * device's FPGA, its bitfile, and the registers and FIFOs the bitfile exports.
 * Every function returns 0 on success, a negative error or a positive warning. */
#ifndef VUFPGA_H
#define VUFPGA_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Error codes of this library. */
#define VUFPGA_ERROR_INVALID_SESSION (-61001)
/* The parentheses keep the minus sign bound to the number wherever the macro expands, so 0 -
   VUFPGA_ERROR_TIMEOUT yields 61003. */
#define VUFPGA_ERROR_RESOURCE_NOT_FOUND (-61002)
/* Being negative, a timeout counts as an error rather than a warning, so a polling caller has to
   single out this code before treating negative results as fatal. */
#define VUFPGA_ERROR_TIMEOUT (-61003)
#define VUFPGA_ERROR_INVALID_ARGUMENT (-61004)
#define VUFPGA_ERROR_BUFFER_TOO_SMALL (-61005)
#define VUFPGA_ERROR_WRONG_ELEMENT_TYPE (-61006)
#define VUFPGA_ERROR_OUT_OF_MEMORY (-61007)
#define VUFPGA_ERROR_NOT_ACQUIRED (-61008)

/* Look-ups accept any resource type with this value. */
#define VUFPGA_ANY_TYPE 0xFFFFFFFFu

/* The result is the status, so the session comes back through the pointer. It is a plain integer
   whose copies carry no ownership, which leaves pairing each open with one close to the caller. */
int32_t VuFpgaDll_Open(const char* bitfilePath, const char* signature, const char* resource,
                       uint32_t attribute, uint32_t* session);
int32_t VuFpgaDll_Close(uint32_t session, uint32_t attribute);
int32_t VuFpgaDll_Download(uint32_t session);
int32_t VuFpgaDll_Run(uint32_t session, uint32_t attribute);
/* The signature comes back as 32-bit words, whereas opening takes it as text, so the two forms
   cannot be compared directly. */
int32_t VuFpgaDll_GetBitfileSignature(uint32_t session, uint32_t* signature, size_t* count);

/* Success is told by the returned status, not by the number. Passing VUFPGA_ANY_TYPE as the type
   lets the look-up match on the name alone. */
int32_t VuFpgaDll_FindRegisterPrivate(uint32_t session, const char* name, uint32_t type,
                                      uint32_t* number);
int32_t VuFpgaDll_FindFifoPrivate(uint32_t session, const char* name, uint32_t type,
                                  uint32_t* number);

/* The value travels through the pointer because the return value is taken by the status; a
   positive status is a warning, so testing for nonzero would wrongly reject it. */
int32_t VuFpgaDll_ReadU32(uint32_t session, uint32_t reg, uint32_t* value);
int32_t VuFpgaDll_ReadU64(uint32_t session, uint32_t reg, uint64_t* value);
int32_t VuFpgaDll_WriteU32(uint32_t session, uint32_t reg, uint32_t value);
int32_t VuFpgaDll_WriteU64(uint32_t session, uint32_t reg, uint64_t value);

/* The granted depth is reported apart from the requested one, so later sizing should rest on the
   granted value. Depth matters to the acquisition engine modelled here: a status message that
   finds its FIFO full is lost, while fetch bytes wait for room. */
int32_t VuFpgaDll_ConfigureFifo2(uint32_t session, uint32_t fifo, size_t requestedDepth,
                                 size_t* grantedDepth);
int32_t VuFpgaDll_StartFifo(uint32_t session, uint32_t fifo);
int32_t VuFpgaDll_StopFifo(uint32_t session, uint32_t fifo);
int32_t VuFpgaDll_CommitFifoConfiguration(uint32_t session, uint32_t fifo);

/* Copies into the caller's buffer. The byte-wide form suits the acquisition engine's fetch FIFO,
   the 64-bit form its status messages. */
int32_t VuFpgaDll_ReadFifoU8(uint32_t session, uint32_t fifo, uint8_t* data, size_t count,
                             uint32_t timeoutMs, size_t* remaining);
int32_t VuFpgaDll_ReadFifoU64(uint32_t session, uint32_t fifo, uint64_t* data, size_t count,
                              uint32_t timeoutMs, size_t* remaining);
int32_t VuFpgaDll_WriteFifoU8(uint32_t session, uint32_t fifo, const uint8_t* data, size_t count,
                              uint32_t timeoutMs, size_t* emptyRemaining);
int32_t VuFpgaDll_WriteFifoU64(uint32_t session, uint32_t fifo, const uint64_t* data, size_t count,
                               uint32_t timeoutMs, size_t* emptyRemaining);

/* Unlike the reading calls, this takes the address of a pointer and hands back where the elements
   lie, so the caller supplies no buffer. The number acquired is reported separately from the count
   asked for. */
int32_t VuFpgaDll_AcquireFifoReadElementsU8(uint32_t session, uint32_t fifo, uint8_t** elements,
                                            size_t count, uint32_t timeoutMs, size_t* acquired,
                                            size_t* remaining);
int32_t VuFpgaDll_AcquireFifoReadElementsU64(uint32_t session, uint32_t fifo, uint64_t** elements,
                                             size_t count, uint32_t timeoutMs, size_t* acquired,
                                             size_t* remaining);
int32_t VuFpgaDll_AcquireFifoWriteElementsU8(uint32_t session, uint32_t fifo, uint8_t** elements,
                                             size_t count, uint32_t timeoutMs, size_t* acquired,
                                             size_t* remaining);
int32_t VuFpgaDll_AcquireFifoWriteElementsU64(uint32_t session, uint32_t fifo, uint64_t** elements,
                                              size_t count, uint32_t timeoutMs, size_t* acquired,
                                              size_t* remaining);
/* Takes neither a pointer nor a direction, only a count, so the caller must keep track of how many
   elements it still holds. */
int32_t VuFpgaDll_ReleaseFifoElements(uint32_t session, uint32_t fifo, size_t count);

int32_t VuFpgaDll_GetPeerToPeerFifoEndpoint(uint32_t session, uint32_t fifo, uint32_t* endpoint);

/* The property is a bare number, so the compiler cannot check that it fits the accessor's type.
   Arguments also convert silently: -1 given to the U32 setter arrives as 4294967295. */
int32_t VuFpgaDll_SetFifoPropertyI32(uint32_t session, uint32_t fifo, uint32_t property,
                                     int32_t value);
int32_t VuFpgaDll_SetFifoPropertyU32(uint32_t session, uint32_t fifo, uint32_t property,
                                     uint32_t value);
int32_t VuFpgaDll_SetFifoPropertyI64(uint32_t session, uint32_t fifo, uint32_t property,
                                     int64_t value);
int32_t VuFpgaDll_SetFifoPropertyU64(uint32_t session, uint32_t fifo, uint32_t property,
                                     uint64_t value);
int32_t VuFpgaDll_SetFifoPropertyPtr(uint32_t session, uint32_t fifo, uint32_t property,
                                     void* value);
int32_t VuFpgaDll_GetFifoPropertyI32(uint32_t session, uint32_t fifo, uint32_t property,
                                     int32_t* value);
int32_t VuFpgaDll_GetFifoPropertyU32(uint32_t session, uint32_t fifo, uint32_t property,
                                     uint32_t* value);
int32_t VuFpgaDll_GetFifoPropertyI64(uint32_t session, uint32_t fifo, uint32_t property,
                                     int64_t* value);
int32_t VuFpgaDll_GetFifoPropertyU64(uint32_t session, uint32_t fifo, uint32_t property,
                                     uint64_t* value);
/* Needs the address of a pointer variable, as the property's value is itself a pointer. */
int32_t VuFpgaDll_GetFifoPropertyPtr(uint32_t session, uint32_t fifo, uint32_t property,
                                     void** value);

#ifdef __cplusplus
}
#endif

#endif /* VUFPGA_H */
