/*
 * A stand-in for the driver library's typed getters with options, for the
 * auxiliary library's desired-value reader: the six getters
 * vuDavuv3710_GetAttributeWithOptionsVi{Int32,Int64,Real64,Boolean,Session,String}
 * (no ViAddr getter). Option 1 answers the IVI engine's value of the attribute;
 * the controls below script other answers per (attribute, channel). The
 * library unloads when its last handle is closed (built without unique
 * symbols), so tests can see that every load was matched by a close.
 */
#ifndef VU_DRIVER_GETTER_STUB_H
#define VU_DRIVER_GETTER_STUB_H

#include "ivi.h"

#ifdef __cplusplus
extern "C" {
#endif

#define GETTER_STUB_API __attribute__((visibility("default")))

/* Forgets every script, counter and block. */
GETTER_STUB_API void GetterStub_Reset(void);
/* The getters answer `status` for (attributeId, channel): an error without a
 * value, a warning after delivering the value. */
GETTER_STUB_API void GetterStub_SetResult(ViAttr attributeId, const char* channel, ViStatus status);
/* The text getter answers `reportedSize` to the size query and copies the first
 * `length` bytes of `bytes` (cut to the buffer size) for (attributeId, channel). */
GETTER_STUB_API void GetterStub_SetText(ViAttr attributeId, const char* channel, const char* bytes,
                                        ViInt32 length, ViInt32 reportedSize);
/* Getter calls for (attributeId, channel) wait until GetterStub_Release. */
GETTER_STUB_API void GetterStub_Block(ViAttr attributeId, const char* channel);
GETTER_STUB_API void GetterStub_Release(void);
/* Getter calls since the reset (all getters), and the buffer sizes of the last
 * two calls of the text getter. */
GETTER_STUB_API int GetterStub_CallCount(void);
GETTER_STUB_API ViInt32 GetterStub_LastTextBufferSize(int callsBack);
/* The options and channel of the last call. */
GETTER_STUB_API ViInt32 GetterStub_LastOptions(void);
GETTER_STUB_API const char* GetterStub_LastChannel(void);

#ifdef __cplusplus
}
#endif

#endif /* VU_DRIVER_GETTER_STUB_H */
