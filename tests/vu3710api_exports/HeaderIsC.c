/* The public header compiles as C: every export is referenced once. */
#include "vu3710API.h"

/* Holding the address of an export in this table makes the C compiler require a declaration from
   the header, because an undeclared name in an address expression is an error rather than an
   implicit declaration. The array has external linkage, so it is emitted although nothing here
   reads it, and the linker must then find a definition with the plain C name. An export added to
   the header needs its own entry here to be checked. */
void* vu3710api_header_exports_as_c[] = {
    (void*)&vu3710API_OpenSession, (void*)&vu3710API_OpenSimulatedSession,
    (void*)&vu3710API_CheckResourceNotOpen, (void*)&vu3710API_CloseSession, (void*)&vu3710API_GetAttributeWithOptionsString,
    (void*)&vu3710API_GetAttributeString, (void*)&vu3710API_SetAttributeString,
    (void*)&vu3710API_GetAttributeWithOptionsBoolean, (void*)&vu3710API_GetAttributeBoolean,
    (void*)&vu3710API_SetAttributeBoolean, (void*)&vu3710API_GetAttributeWithOptionsDouble,
    (void*)&vu3710API_GetAttributeDouble, (void*)&vu3710API_SetAttributeDouble,
    (void*)&vu3710API_GetAttributeWithOptionsInt64, (void*)&vu3710API_GetAttributeInt64,
    (void*)&vu3710API_SetAttributeInt64, (void*)&vu3710API_GetAttributeWithOptionsInt32,
    (void*)&vu3710API_GetAttributeInt32, (void*)&vu3710API_SetAttributeInt32,
    (void*)&vu3710API_GetAttributeUIntPtr, (void*)&vu3710API_SetAttributeUIntPtr,
    (void*)&vu3710API_ResetAttribute, (void*)&vu3710API_GetSessionState,
    (void*)&vu3710API_Commit, (void*)&vu3710API_Uncommit, (void*)&vu3710API_Initiate,
    (void*)&vu3710API_Abort, (void*)&vu3710API_Fetch, (void*)&vu3710API_SendSoftwareTriggerEdge,
    (void*)&vu3710API_WriteCableSenseSignalEnable,
    (void*)&vu3710API_GetStartTimestampInformation, (void*)&vu3710API_ReleaseAllRoutes,
    (void*)&vu3710API_getLastErrorJSON, (void*)&vu3710API_clearLastError,
    (void*)&vuxlator_exported_create,
};
