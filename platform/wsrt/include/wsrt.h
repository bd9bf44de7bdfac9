/*
 * Runtime of the graphical programming environment (Wirescape), as far as the
 * driver uses it: relocatable memory blocks reached through handles, the
 * environment's language name, and the waveform objects the environment passes
 * to the driver's fetch entry points. The driver binds these functions at run
 * time; they exist only inside the environment's process (or this stand-in).
 */
#ifndef VU_WSRT_H
#define VU_WSRT_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define WSRT_FUNC __attribute__((visibility("default")))

/* A handle: pointer to the address of a block. The block may move whenever its
 * size is set, so its address is read through the handle after every resize. */
typedef uint8_t** WsHandle;

/* A new handle whose block holds size zero bytes; NULL when there is no memory. */
WSRT_FUNC WsHandle DSNewHandle(size_t size);
/* Resizes the block, keeping its contents up to the smaller size (new bytes are
 * zero). Returns 0 on success; on failure any other value and the handle is
 * unchanged. */
WSRT_FUNC int32_t DSSetHandleSize(WsHandle handle, size_t size);
/* The block size in bytes (0 for a NULL handle). */
WSRT_FUNC size_t DSGetHandleSize(WsHandle handle);
/* Frees the handle and its block; 0 on success (a NULL handle is refused). */
WSRT_FUNC int32_t DSDisposeHandle(WsHandle handle);

/* The environment's language name as a length-prefixed text (first byte: the
 * number of characters that follow, no terminating NUL). */
WSRT_FUNC const uint8_t* GetLangStr(void);
/* Compares two length-prefixed texts: 0 when equal, else negative or positive
 * as the first differs in byte order (a prefix sorts first). */
WSRT_FUNC int32_t PStrCmp(const uint8_t* a, const uint8_t* b);

/* Header exchanged with a waveform object's describe and setTiming, 80 bytes. */
typedef struct WsWaveformHeader {
    uint64_t t0Fraction;  /* fraction of a second, units of 2^-64 */
    int64_t t0Seconds;    /* whole seconds */
    double dt;            /* sample interval */
    uint8_t reserved24[8];
    int32_t field32;      /* cleared by the driver before describe */
    uint8_t reserved36[12];
    void* samples;        /* sample storage, written by describe (kind 2) */
    uint8_t reserved56[24];
} WsWaveformHeader;

typedef struct WsObject WsObject;
typedef int32_t (*WsUnusedEntry)(WsObject* self);

/* Table of virtual operations of a waveform or waveform-array object; entries
 * counted from 1 as the environment counts them. Results: 0 success, negative
 * error, positive warning. */
typedef struct WsObjectTable {
    WsUnusedEntry entry1;
    WsUnusedEntry entry2;
    /* 3: the caller is done with an element obtained from getElement. */
    int32_t (*release)(WsObject* self);
    /* 4: number of samples of a waveform. */
    int32_t (*resize)(WsObject* self, int32_t count);
    /* 5: the index-th waveform of an array object. */
    int32_t (*getElement)(WsObject* self, int32_t index, WsObject** element);
    WsUnusedEntry entry6;
    /* 7: an array object holds count waveforms of samples samples; typeCode 6
     * real samples (8 bytes), 19 complex pairs (16 bytes). */
    int32_t (*resizeArray)(WsObject* self, int32_t typeCode, int32_t count, int32_t samples);
    WsUnusedEntry entries8to18[11];
    /* 19: fills the header; kind 2 writes the sample storage address. */
    int32_t (*describe)(WsObject* self, int32_t kind, WsWaveformHeader* header);
    /* 20: takes t0 and dt from the header. */
    int32_t (*setTiming)(WsObject* self, const WsWaveformHeader* header);
} WsObjectTable;

struct WsObject {
    const WsObjectTable* table;
};

#define WS_ENTRY_RELEASE 3
#define WS_ENTRY_RESIZE 4
#define WS_ENTRY_GET_ELEMENT 5
#define WS_ENTRY_RESIZE_ARRAY 7
#define WS_ENTRY_DESCRIBE 19
#define WS_ENTRY_SET_TIMING 20
#define WS_TYPE_REAL 6
#define WS_TYPE_COMPLEX 19

#ifdef __cplusplus
}
#endif

#endif /* VU_WSRT_H */
