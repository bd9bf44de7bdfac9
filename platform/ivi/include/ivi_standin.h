/*
 * Control functions of the IVI engine stand-in (not part of the engine's
 * interface): tests fill the attribute table that the stand-in serves.
 * Available when VU_IVI_STANDIN is defined.
 */
#ifndef VU_IVI_STANDIN_H
#define VU_IVI_STANDIN_H

#include "ivi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Sets (or adds) the session's ViInt32 attribute; the session then exists. */
void IviStandIn_SetAttributeViInt32(ViSession vi, ViAttr attributeId, ViInt32 value);
/* Forgets every session and attribute. */
void IviStandIn_Reset(void);

#ifdef __cplusplus
}
#endif

#endif /* VU_IVI_STANDIN_H */
