/*
 * Status record shared by every function of the vu3710 driver stack.
 *
 * Every exported function takes a vuStatus as its last argument and fills it:
 * code < 0 is an error, code > 0 a warning, 0 success. The json member holds
 * the error context (a JSON object) in a buffer owned by the record; release it
 * by calling allocator(status, 0) when json is not NULL.
 */
#ifndef VU_STATUS_H
#define VU_STATUS_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VU_EXPORT __attribute__((visibility("default")))

typedef struct vuStatus vuStatus;

/*
 * Buffer management callback of a status record.
 * size 0 frees the buffer (capacity 0, json NULL) and succeeds; a size not
 * larger than the capacity succeeds without change; a larger size grows the
 * buffer and keeps its text. Returns false when it cannot.
 */
typedef bool (*vuStatusAllocator)(vuStatus* status, int32_t size);

struct vuStatus {
    int32_t code;                /* < 0 error, > 0 warning, 0 success */
    uint32_t capacity;           /* size in bytes of the json buffer, 0 when none */
    vuStatusAllocator allocator; /* owns and resizes the json buffer */
    char* json;                  /* error context text, or NULL */
};

#ifdef __cplusplus
}
#endif

#endif /* VU_STATUS_H */
