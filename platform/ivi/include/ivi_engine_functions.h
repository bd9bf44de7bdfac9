/*
 * The IVI engine's function table: every function of the engine interface in
 * its fixed order, as X(kind, result type, name, (parameters)). kind is ENGINE
 * for the functions the stand-in engine serves and STUB for those it only
 * exports (they answer IVI_ERROR_FUNCTION_NOT_SUPPORTED, or 0 when their result
 * is not a status). ivi.h declares the functions from this table; users iterate
 * it for the names (IVI_ENGINE_FUNCTION_COUNT entries).
 */
#ifndef VU_IVI_ENGINE_FUNCTIONS_H
#define VU_IVI_ENGINE_FUNCTIONS_H

/* Written by hand, not derived from the table, so it has to change together with the rows. It adds
   up as 184 rows spelled out in the table, 35 callback setters (five kinds times seven types) and
   15 range-table lookups (three value types times five lookups), which makes 234. One more type in
   the lookups would add five, one more callback kind seven. */
#define IVI_ENGINE_FUNCTION_COUNT 234

/* X is a macro supplied by the user and is applied once per function. The parentheses around each
   parameter list keep its commas from splitting the argument, so X always gets four. The helper
   macros used in some rows may be defined further down, as they are looked up only when the table
   is expanded. Row order is part of the interface: the Coerce setters list ViAddr before
   ViSession, unlike the other four kinds. Every line but the last needs its trailing backslash,
   and a // comment inside would swallow the rows after it. Ivi_SpecificDriverSession is the one
   STUB whose result is not a status. */
#define IVI_ENGINE_FUNCTIONS(X)                                                                     \
    X(ENGINE, ViStatus, Ivi_SpecificDriverNew, (ViConstString specificPrefix, ViConstString optionString, ViSession* newVi)) \
    X(ENGINE, ViStatus, Ivi_ApplyDefaultSetup, (ViSession vi))                                      \
    X(STUB, ViStatus, Ivi_GetSpecificDriverStatusDesc, (ViSession vi, ViStatus statusCode, ViChar messageBuf[], IviStringValueTable additionalTable)) \
    X(ENGINE, ViBoolean, Ivi_NeedToCheckStatus, (ViSession vi))                                     \
    X(ENGINE, ViStatus, Ivi_SetNeedToCheckStatus, (ViSession vi, ViBoolean needToCheckStatus))      \
    X(STUB, ViStatus, Ivi_QueueInstrSpecificError, (ViSession vi, ViInt32 errorCode, ViConstString errorMessage)) \
    X(STUB, ViStatus, Ivi_DequeueInstrSpecificError, (ViSession vi, ViInt32* errorCode, ViChar errorMessage[])) \
    X(STUB, ViStatus, Ivi_ClearInstrSpecificErrorQueue, (ViSession vi))                             \
    X(STUB, ViStatus, Ivi_InstrSpecificErrorQueueSize, (ViSession vi, ViInt32* queueSize))          \
    X(STUB, ViStatus, Ivi_WriteInstrData, (ViSession vi, ViConstString writeBuffer))                \
    X(STUB, ViStatus, Ivi_ReadInstrData, (ViSession vi, ViInt32 numberBytesToRead, ViChar readBuffer[], ViInt32* numBytesRead)) \
    X(STUB, ViStatus, Ivi_ReadToFile, (ViSession vi, ViConstString fileName, ViInt32 maxBytesToRead, ViInt32 fileAction, ViInt32* totalBytesWritten)) \
    X(STUB, ViStatus, Ivi_WriteFromFile, (ViSession vi, ViConstString fileName, ViInt32 numBytesToWrite, ViInt32 byteOffset, ViInt32* returnCount)) \
    X(STUB, ViStatus, Ivi_viWrite, (ViSession vi, ViByte buffer[], ViInt32 count, ViInt32* returnCount)) \
    X(STUB, ViStatus, Ivi_viRead, (ViSession vi, ViInt32 count, ViByte buffer[], ViInt32* returnCount)) \
    X(STUB, ViStatus, Ivi_PerformClassInterchangeCheck, (ViSession vi))                             \
    X(STUB, ViStatus, Ivi_ClassDriverNew, (ViConstString classPrefix, ViConstString logicalName, ViConstString optionString, ViSession* newVi)) \
    X(STUB, ViStatus, Ivi_ClassFunctionCapabilities, (ViSession vi, ViInt32 bufferSize, ViChar capabilities[])) \
    X(STUB, ViStatus, Ivi_GetClassDriverStatusDesc, (ViSession vi, ViStatus statusCode, ViChar messageBuf[], IviStringValueTable additionalTable)) \
    X(STUB, ViSession, Ivi_SpecificDriverSession, (ViSession vi))                                   \
    X(STUB, ViStatus, Ivi_SetSpecificDriverSession, (ViSession vi, ViSession specificDriverVi))     \
    X(STUB, ViStatus, Ivi_LoadSimulationDriver, (ViSession vi))                                     \
    X(STUB, ViStatus, Ivi_GetSimulationSession, (ViSession vi, ViSession* simulationVi))            \
    X(STUB, ViStatus, Ivi_CloseSimulationSession, (ViSession vi))                                   \
    X(STUB, ViStatus, Ivi_GetFunctionPtr, (ViSession vi, ViInt32 functionId, ViAddr* functionPtr))  \
    X(STUB, ViStatus, Ivi_GetFunctionPtrByName, (ViSession vi, ViConstString functionName, ViAddr* functionPtr)) \
    X(STUB, ViStatus, Ivi_GetSimulationDriverFunctionPtr, (ViSession vi, ViConstString functionName, ViAddr* functionPtr)) \
    X(STUB, ViStatus, Ivi_SimulationDriverNew, (ViConstString simulationPrefix, ViConstString optionString, ViSession* newVi)) \
    X(STUB, ViStatus, Ivi_ApplySimulationDriverDefaultSetup, (ViSession vi))                        \
    X(ENGINE, ViStatus, Ivi_ValidateSession, (ViSession vi))                                        \
    X(ENGINE, ViBoolean, Ivi_SessionIsAvailable, (ViSession vi))                                    \
    X(ENGINE, ViStatus, Ivi_Dispose, (ViSession vi))                                                \
    X(ENGINE, ViStatus, Ivi_LockSession, (ViSession vi, ViBoolean* callerHasLock))                  \
    X(ENGINE, ViStatus, Ivi_UnlockSession, (ViSession vi, ViBoolean* callerHasLock))                \
    X(ENGINE, ViStatus, Ivi_BuildChannelTable, (ViSession vi, ViConstString defaultChannelList, ViBoolean allowUnknownChannelNames, ViAddr reserved)) \
    X(ENGINE, ViStatus, Ivi_AddToChannelTable, (ViSession vi, ViConstString channelsToAdd))         \
    X(ENGINE, ViStatus, Ivi_RestrictAttrToChannels, (ViSession vi, ViAttr attributeId, ViConstString channelList)) \
    X(ENGINE, ViStatus, Ivi_ValidateAttrForChannel, (ViSession vi, ViConstString channelName, ViAttr attributeId)) \
    X(ENGINE, ViStatus, Ivi_CoerceChannelName, (ViSession vi, ViConstString channelName, ViConstString* coercedChannelName)) \
    X(ENGINE, ViStatus, Ivi_GetChannelIndex, (ViSession vi, ViConstString channelName, ViInt32* index)) \
    X(ENGINE, ViStatus, Ivi_GetNthChannelString, (ViSession vi, ViInt32 index, ViConstString* channelString)) \
    X(ENGINE, ViStatus, Ivi_GetUserChannelName, (ViSession vi, ViConstString coercedChannelName, ViConstString* userChannelName)) \
    X(ENGINE, ViStatus, Ivi_BuildRepCapTable, (ViSession vi, ViConstString repCapIdentifier, ViConstString repCapNameList)) \
    X(ENGINE, ViStatus, Ivi_AddToRepCapTable, (ViSession vi, ViConstString repCapIdentifier, ViConstString repCapNameList)) \
    X(ENGINE, ViStatus, Ivi_RestrictAttrToInstances, (ViSession vi, ViAttr attributeId, ViConstString repCapNameList)) \
    X(ENGINE, ViStatus, Ivi_ValidateAttrForRepCapName, (ViSession vi, ViConstString repCapName, ViAttr attributeId)) \
    X(ENGINE, ViStatus, Ivi_CoerceRepCapName, (ViSession vi, ViConstString repCapIdentifier, ViConstString repCapName, ViConstString* coercedRepCapName)) \
    X(ENGINE, ViStatus, Ivi_GetRepCapIndex, (ViSession vi, ViConstString repCapIdentifier, ViConstString repCapName, ViInt32* index)) \
    X(ENGINE, ViStatus, Ivi_GetNthRepCapName, (ViSession vi, ViConstString repCapIdentifier, ViInt32 index, ViConstString* repCapName)) \
    X(ENGINE, ViStatus, Ivi_GetAttributeRepCapName, (ViSession vi, ViAttr attributeId, ViConstString* repCapIdentifier)) \
    X(ENGINE, ViStatus, Ivi_ValidateAttribute, (ViSession vi, ViAttr attributeId))                  \
    X(ENGINE, ViBoolean, Ivi_AttributeIsAvailable, (ViSession vi, ViAttr attributeId))              \
    X(ENGINE, ViStatus, Ivi_ResetAttribute, (ViSession vi, ViConstString channelName, ViAttr attributeId)) \
    X(ENGINE, ViStatus, Ivi_DeleteAttribute, (ViSession vi, ViAttr attributeId))                    \
    X(ENGINE, ViStatus, Ivi_AddAttributeViInt32, (ViSession vi, ViAttr attributeId, ViConstString attributeName, ViInt32 defaultValue, IviAttrFlags flags, ReadAttrViInt32_CallbackPtr readCallback, WriteAttrViInt32_CallbackPtr writeCallback, IviRangeTablePtr rangeTable)) \
    X(ENGINE, ViStatus, Ivi_AddAttributeViInt64, (ViSession vi, ViAttr attributeId, ViConstString attributeName, ViInt64 defaultValue, IviAttrFlags flags, ReadAttrViInt64_CallbackPtr readCallback, WriteAttrViInt64_CallbackPtr writeCallback, IviRangeTablePtr rangeTable)) \
    X(ENGINE, ViStatus, Ivi_AddAttributeViReal64, (ViSession vi, ViAttr attributeId, ViConstString attributeName, ViReal64 defaultValue, IviAttrFlags flags, ReadAttrViReal64_CallbackPtr readCallback, WriteAttrViReal64_CallbackPtr writeCallback, IviRangeTablePtr rangeTable, ViInt32 comparePrecision)) \
    X(ENGINE, ViStatus, Ivi_AddAttributeViString, (ViSession vi, ViAttr attributeId, ViConstString attributeName, ViConstString defaultValue, IviAttrFlags flags, ReadAttrViString_CallbackPtr readCallback, WriteAttrViString_CallbackPtr writeCallback)) \
    X(ENGINE, ViStatus, Ivi_AddAttributeViBoolean, (ViSession vi, ViAttr attributeId, ViConstString attributeName, ViBoolean defaultValue, IviAttrFlags flags, ReadAttrViBoolean_CallbackPtr readCallback, WriteAttrViBoolean_CallbackPtr writeCallback)) \
    X(ENGINE, ViStatus, Ivi_AddAttributeViSession, (ViSession vi, ViAttr attributeId, ViConstString attributeName, ViSession defaultValue, IviAttrFlags flags, ReadAttrViSession_CallbackPtr readCallback, WriteAttrViSession_CallbackPtr writeCallback)) \
    X(ENGINE, ViStatus, Ivi_AddAttributeViAddr, (ViSession vi, ViAttr attributeId, ViConstString attributeName, ViAddr defaultValue, IviAttrFlags flags, ReadAttrViAddr_CallbackPtr readCallback, WriteAttrViAddr_CallbackPtr writeCallback)) \
    X(ENGINE, ViStatus, Ivi_AddRepeatedAttributeViInt32, (ViSession vi, ViConstString repCapIdentifier, ViAttr attributeId, ViConstString attributeName, ViInt32 defaultValue, IviAttrFlags flags, ReadAttrViInt32_CallbackPtr readCallback, WriteAttrViInt32_CallbackPtr writeCallback, IviRangeTablePtr rangeTable)) \
    X(ENGINE, ViStatus, Ivi_AddRepeatedAttributeViInt64, (ViSession vi, ViConstString repCapIdentifier, ViAttr attributeId, ViConstString attributeName, ViInt64 defaultValue, IviAttrFlags flags, ReadAttrViInt64_CallbackPtr readCallback, WriteAttrViInt64_CallbackPtr writeCallback, IviRangeTablePtr rangeTable)) \
    X(ENGINE, ViStatus, Ivi_AddRepeatedAttributeViReal64, (ViSession vi, ViConstString repCapIdentifier, ViAttr attributeId, ViConstString attributeName, ViReal64 defaultValue, IviAttrFlags flags, ReadAttrViReal64_CallbackPtr readCallback, WriteAttrViReal64_CallbackPtr writeCallback, IviRangeTablePtr rangeTable, ViInt32 comparePrecision)) \
    X(ENGINE, ViStatus, Ivi_AddRepeatedAttributeViString, (ViSession vi, ViConstString repCapIdentifier, ViAttr attributeId, ViConstString attributeName, ViConstString defaultValue, IviAttrFlags flags, ReadAttrViString_CallbackPtr readCallback, WriteAttrViString_CallbackPtr writeCallback)) \
    X(ENGINE, ViStatus, Ivi_AddRepeatedAttributeViBoolean, (ViSession vi, ViConstString repCapIdentifier, ViAttr attributeId, ViConstString attributeName, ViBoolean defaultValue, IviAttrFlags flags, ReadAttrViBoolean_CallbackPtr readCallback, WriteAttrViBoolean_CallbackPtr writeCallback)) \
    X(ENGINE, ViStatus, Ivi_AddRepeatedAttributeViSession, (ViSession vi, ViConstString repCapIdentifier, ViAttr attributeId, ViConstString attributeName, ViSession defaultValue, IviAttrFlags flags, ReadAttrViSession_CallbackPtr readCallback, WriteAttrViSession_CallbackPtr writeCallback)) \
    X(ENGINE, ViStatus, Ivi_AddRepeatedAttributeViAddr, (ViSession vi, ViConstString repCapIdentifier, ViAttr attributeId, ViConstString attributeName, ViAddr defaultValue, IviAttrFlags flags, ReadAttrViAddr_CallbackPtr readCallback, WriteAttrViAddr_CallbackPtr writeCallback)) \
    X(ENGINE, ViStatus, Ivi_SetAttributeViInt32, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 optionFlags, ViInt32 value)) \
    X(ENGINE, ViStatus, Ivi_SetAttributeViInt64, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 optionFlags, ViInt64 value)) \
    X(ENGINE, ViStatus, Ivi_SetAttributeViReal64, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 optionFlags, ViReal64 value)) \
    X(ENGINE, ViStatus, Ivi_SetAttributeViString, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 optionFlags, ViConstString value)) \
    X(ENGINE, ViStatus, Ivi_SetAttributeViBoolean, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 optionFlags, ViBoolean value)) \
    X(ENGINE, ViStatus, Ivi_SetAttributeViSession, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 optionFlags, ViSession value)) \
    X(ENGINE, ViStatus, Ivi_SetAttributeViAddr, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 optionFlags, ViAddr value)) \
    X(ENGINE, ViStatus, Ivi_CheckAttributeViInt32, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 optionFlags, ViInt32 value)) \
    X(ENGINE, ViStatus, Ivi_CheckAttributeViInt64, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 optionFlags, ViInt64 value)) \
    X(ENGINE, ViStatus, Ivi_CheckAttributeViReal64, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 optionFlags, ViReal64 value)) \
    X(ENGINE, ViStatus, Ivi_CheckAttributeViString, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 optionFlags, ViConstString value)) \
    X(ENGINE, ViStatus, Ivi_CheckAttributeViBoolean, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 optionFlags, ViBoolean value)) \
    X(ENGINE, ViStatus, Ivi_CheckAttributeViSession, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 optionFlags, ViSession value)) \
    X(ENGINE, ViStatus, Ivi_CheckAttributeViAddr, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 optionFlags, ViAddr value)) \
    X(ENGINE, ViStatus, Ivi_GetAttributeViInt32, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 optionFlags, ViInt32* value)) \
    X(ENGINE, ViStatus, Ivi_GetAttributeViInt64, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 optionFlags, ViInt64* value)) \
    X(ENGINE, ViStatus, Ivi_GetAttributeViReal64, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 optionFlags, ViReal64* value)) \
    X(ENGINE, ViStatus, Ivi_GetAttributeViString, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 optionFlags, ViInt32 bufferSize, ViChar value[])) \
    X(ENGINE, ViStatus, Ivi_GetAttributeViBoolean, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 optionFlags, ViBoolean* value)) \
    X(ENGINE, ViStatus, Ivi_GetAttributeViSession, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 optionFlags, ViSession* value)) \
    X(ENGINE, ViStatus, Ivi_GetAttributeViAddr, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 optionFlags, ViAddr* value)) \
    X(ENGINE, ViStatus, Ivi_InvalidateAttribute, (ViSession vi, ViConstString channelName, ViAttr attributeId)) \
    X(ENGINE, ViStatus, Ivi_InvalidateAllAttributes, (ViSession vi))                                \
    X(STUB, ViStatus, Ivi_AddAttributeInvalidation, (ViSession vi, ViAttr attributeId, ViAttr attributeToInvalidate, ViBoolean invalidateAllChannels)) \
    X(STUB, ViStatus, Ivi_DeleteAttributeInvalidation, (ViSession vi, ViAttr attributeId, ViAttr attributeToInvalidate)) \
    X(STUB, ViStatus, Ivi_GetInvalidationList, (ViSession vi, ViAttr attributeId, ViAttr** invalidationList)) \
    X(STUB, ViStatus, Ivi_DisposeInvalidationList, (ViAttr* invalidationList))                      \
    X(ENGINE, ViStatus, Ivi_AttributeIsCached, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViBoolean* isCached)) \
    X(STUB, ViStatus, Ivi_GetCoercedValViInt32, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 value, ViInt32* coercedValue)) \
    X(STUB, ViStatus, Ivi_GetCoercedValViReal64, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViReal64 value, ViReal64* coercedValue)) \
    X(STUB, ViStatus, Ivi_GetNextCoercionInfo, (ViSession vi, ViAttr* attributeId, ViInt32 bufferSize, ViChar channelName[])) \
    X(ENGINE, ViStatus, Ivi_GetNextCoercionString, (ViSession vi, ViInt32 bufferSize, ViChar coercionRecord[])) \
    X(ENGINE, ViStatus, Ivi_SetAttrRangeTableCallback, (ViSession vi, ViAttr attributeId, RangeTableCallbackPtr rangeTableCallback)) \
    X(ENGINE, ViStatus, Ivi_DefaultCheckCallbackViInt32, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 value)) \
    X(ENGINE, ViStatus, Ivi_DefaultCoerceCallbackViInt32, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 value, ViInt32* coercedValue)) \
    X(ENGINE, ViStatus, Ivi_DefaultCheckCallbackViInt64, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt64 value)) \
    X(ENGINE, ViStatus, Ivi_DefaultCoerceCallbackViInt64, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt64 value, ViInt64* coercedValue)) \
    X(ENGINE, ViStatus, Ivi_DefaultCheckCallbackViReal64, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViReal64 value)) \
    X(ENGINE, ViStatus, Ivi_DefaultCoerceCallbackViReal64, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViReal64 value, ViReal64* coercedValue)) \
    X(ENGINE, ViStatus, Ivi_DefaultCompareCallbackViReal64, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViReal64 coercedNewValue, ViReal64 cacheValue, ViInt32* result)) \
    X(ENGINE, ViStatus, Ivi_DefaultCoerceCallbackViBoolean, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViBoolean value, ViBoolean* coercedValue)) \
    IVI_ENGINE_CALLBACK_SETTERS_(X, Read, ViInt32, ViInt64, ViReal64, ViString, ViBoolean, ViSession, ViAddr) \
    IVI_ENGINE_CALLBACK_SETTERS_(X, Write, ViInt32, ViInt64, ViReal64, ViString, ViBoolean, ViSession, ViAddr) \
    IVI_ENGINE_CALLBACK_SETTERS_(X, Check, ViInt32, ViInt64, ViReal64, ViString, ViBoolean, ViSession, ViAddr) \
    IVI_ENGINE_CALLBACK_SETTERS_(X, Coerce, ViInt32, ViInt64, ViReal64, ViString, ViBoolean, ViAddr, ViSession) \
    IVI_ENGINE_CALLBACK_SETTERS_(X, Compare, ViInt32, ViInt64, ViReal64, ViString, ViBoolean, ViSession, ViAddr) \
    X(ENGINE, ViSession, Ivi_IOSession, (ViSession vi))                                             \
    X(ENGINE, ViBoolean, Ivi_RangeChecking, (ViSession vi))                                         \
    X(ENGINE, ViBoolean, Ivi_QueryInstrStatus, (ViSession vi))                                      \
    X(ENGINE, ViBoolean, Ivi_Simulating, (ViSession vi))                                            \
    X(ENGINE, ViBoolean, Ivi_UseSpecificSimulation, (ViSession vi))                                 \
    X(ENGINE, ViBoolean, Ivi_Spying, (ViSession vi))                                                \
    X(ENGINE, ViBoolean, Ivi_InterchangeCheck, (ViSession vi))                                      \
    X(ENGINE, ViStatus, Ivi_SetAttrComparePrecision, (ViSession vi, ViAttr attributeId, ViInt32 comparePrecision)) \
    X(ENGINE, ViStatus, Ivi_GetAttrComparePrecision, (ViSession vi, ViAttr attributeId, ViInt32* comparePrecision)) \
    X(ENGINE, ViStatus, Ivi_GetNumAttributes, (ViSession vi, ViInt32* numAttributes))               \
    X(ENGINE, ViStatus, Ivi_GetNthAttribute, (ViSession vi, ViInt32 index, ViAttr* attributeId))    \
    X(ENGINE, ViStatus, Ivi_GetAttributeFlags, (ViSession vi, ViAttr attributeId, IviAttrFlags* flags)) \
    X(ENGINE, ViStatus, Ivi_SetAttributeFlags, (ViSession vi, ViAttr attributeId, IviAttrFlags flags)) \
    X(ENGINE, ViStatus, Ivi_GetAttributeType, (ViSession vi, ViAttr attributeId, ViInt32* attributeType)) \
    X(ENGINE, ViStatus, Ivi_GetAttributeName, (ViSession vi, ViAttr attributeId, ViChar attributeName[], ViInt32 bufferSize)) \
    X(STUB, ViStatus, Ivi_GetAttrMinMaxViInt32, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32* minimum, ViInt32* maximum, ViBoolean* hasMinimum, ViBoolean* hasMaximum)) \
    X(STUB, ViStatus, Ivi_GetAttrMinMaxViInt64, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt64* minimum, ViInt64* maximum, ViBoolean* hasMinimum, ViBoolean* hasMaximum)) \
    X(STUB, ViStatus, Ivi_GetAttrMinMaxViReal64, (ViSession vi, ViConstString channelName, ViAttr attributeId, ViReal64* minimum, ViReal64* maximum, ViBoolean* hasMinimum, ViBoolean* hasMaximum)) \
    X(ENGINE, ViBoolean, Ivi_AttributeWasSetByUser, (ViSession vi, ViConstString channelName, ViAttr attributeId)) \
    X(ENGINE, ViBoolean, Ivi_AttributeEverSetByUser, (ViSession vi, ViConstString channelName, ViAttr attributeId)) \
    X(ENGINE, ViStatus, Ivi_SetErrorInfo, (ViSession vi, ViBoolean overwrite, ViStatus primaryError, ViStatus secondaryError, ViConstString errorElaboration)) \
    X(ENGINE, ViStatus, Ivi_GetErrorInfo, (ViSession vi, ViStatus* primaryError, ViStatus* secondaryError, ViChar errorElaboration[])) \
    X(ENGINE, ViStatus, Ivi_ClearErrorInfo, (ViSession vi))                                         \
    X(ENGINE, ViStatus, Ivi_GetErrorMessage, (ViStatus statusCode, ViChar messageBuf[]))            \
    X(ENGINE, ViStatus, Ivi_GetAttrRangeTable, (ViSession vi, ViConstString channelName, ViAttr attributeId, IviRangeTablePtr* rangeTable)) \
    X(ENGINE, ViStatus, Ivi_ValidateRangeTable, (IviRangeTablePtr rangeTable))                      \
    X(ENGINE, ViStatus, Ivi_GetRangeTableNumEntries, (IviRangeTablePtr rangeTable, ViInt32* numEntries)) \
    IVI_ENGINE_ENTRY_LOOKUPS_(X, ViInt32)                                                           \
    IVI_ENGINE_ENTRY_LOOKUPS_(X, ViInt64)                                                           \
    IVI_ENGINE_ENTRY_LOOKUPS_(X, ViReal64)                                                          \
    X(STUB, ViStatus, Ivi_GetStoredRangeTablePtr, (ViSession vi, ViAttr attributeId, IviRangeTablePtr* rangeTable)) \
    X(STUB, ViStatus, Ivi_SetStoredRangeTablePtr, (ViSession vi, ViAttr attributeId, IviRangeTablePtr rangeTable)) \
    X(ENGINE, ViStatus, Ivi_RangeTableNew, (ViSession vi, ViInt32 numEntries, ViInt32 typeOfTable, ViBoolean hasMin, ViBoolean hasMax, IviRangeTablePtr* rangeTable)) \
    X(ENGINE, ViStatus, Ivi_RangeTableFree, (ViSession vi, IviRangeTablePtr rangeTable, ViBoolean freeCmdStrings)) \
    X(ENGINE, ViStatus, Ivi_SetRangeTableEntry, (IviRangeTablePtr rangeTable, ViInt32 index, ViReal64 discreteOrMinValue, ViReal64 maxValue, ViReal64 coercedValue, ViConstString cmdString, ViInt32 cmdValue)) \
    X(ENGINE, ViStatus, Ivi_SetRangeTableEntryViInt64, (IviRangeTablePtr rangeTable, ViInt32 index, ViInt64 discreteOrMinValue, ViInt64 maxValue, ViInt64 coercedValue, ViConstString cmdString, ViInt32 cmdValue)) \
    X(ENGINE, ViStatus, Ivi_SetRangeTableEnd, (IviRangeTablePtr rangeTable, ViInt32 index))         \
    X(STUB, ViStatus, Ivi_GetConfigStoreHandle, (ViAddr* configStoreHandle))                        \
    X(STUB, ViStatus, Ivi_AttachToConfigStoreHandle, (ViAddr configStoreHandle))                    \
    X(ENGINE, ViStatus, Ivi_GetInfoFromResourceName, (ViRsrc resourceName, ViConstString optionString, ViChar newResourceName[], ViChar newOptionString[], ViBoolean* isLogicalName)) \
    X(STUB, ViStatus, Ivi_GetLogicalNamesList, (ViConstString className, ViInt32* count, ViAddr* logicalNamesList)) \
    X(STUB, ViStatus, Ivi_GetNthLogicalName, (ViAddr logicalNamesList, ViInt32 index, ViInt32 bufferSize, ViChar logicalName[])) \
    X(STUB, ViStatus, Ivi_DisposeLogicalNamesList, (ViAddr logicalNamesList))                       \
    X(ENGINE, ViStatus, Ivi_GetNextInterchangeCheckString, (ViSession vi, ViInt32 bufferSize, ViChar interchangeWarning[])) \
    X(ENGINE, ViStatus, Ivi_ClearInterchangeWarnings, (ViSession vi))                               \
    X(ENGINE, ViStatus, Ivi_ResetInterchangeCheck, (ViSession vi))                                  \
    X(ENGINE, ViStatus, Ivi_LogInterchangeWarning, (ViSession vi, ViConstString warning))           \
    X(ENGINE, ViStatus, Ivi_Alloc, (ViSession vi, ViInt32 memBlockSize, ViAddr* memBlockPtr))       \
    X(ENGINE, ViStatus, Ivi_Free, (ViSession vi, ViAddr memBlockPtr))                               \
    X(ENGINE, ViStatus, Ivi_FreeAll, (ViSession vi))                                                \
    X(ENGINE, ViStatus, Ivi_SetValInStringCallback, (ViSession vi, ViAttr attributeId, ViConstString value)) \
    X(ENGINE, ViStatus, Ivi_GetStringFromTable, (IviStringValueTable table, ViInt32 value, ViConstString* string)) \
    X(ENGINE, ViStatus, Ivi_GetValueFromTable, (IviStringValueTable table, ViConstString string, ViInt32* value)) \
    X(ENGINE, ViStatus, Ivi_CheckNumericRange, (ViReal64 value, ViReal64 minimum, ViReal64 maximum, ViStatus errorCode)) \
    X(ENGINE, ViStatus, Ivi_CheckBooleanRange, (ViBoolean value, ViStatus errorCode))               \
    X(ENGINE, ViStatus, Ivi_CoerceBoolean, (ViBoolean value, ViBoolean* coercedValue))              \
    X(ENGINE, ViStatus, Ivi_CompareWithPrecision, (ViInt32 digitsOfPrecision, ViReal64 a, ViReal64 b, ViInt32* result)) \
    X(ENGINE, ViStatus, Ivi_GetViReal64Type, (ViReal64 value, ViInt32* valueType))                  \
    X(ENGINE, const ViReal64*, Ivi_GetPtrToSpecialViReal64Value, (ViInt32 valueType))               \
    X(ENGINE, ViStatus, Ivi_LockSession_Class, (ViSession vi, ViBoolean* callerHasLock))            \
    X(ENGINE, ViStatus, Ivi_UnlockSession_Class, (ViSession vi, ViBoolean* callerHasLock))          \
    X(ENGINE, ViStatus, Ivi_SetAttrCallback, (ViSession vi, ViAttr attributeId, ViInt32 attributeType, ViInt32 callbackType, ViAddr callback)) \
    X(ENGINE, ViStatus, Ivi_GetAttrCallback, (ViSession vi, ViAttr attributeId, ViInt32 attributeType, ViInt32 callbackType, ViAddr* callback)) \
    X(ENGINE, ViStatus, Ivi_GetErrorMessageLocalized, (ViStatus statusCode, ViInt32 language, ViInt32 bufferSize, ViChar messageBuf[])) \
    X(STUB, ViStatus, Ivi_GetSpyingFromLogicalName, (ViConstString logicalName, ViBoolean* spying)) \
    X(STUB, ViStatus, Ivi_LogInterchangeWarning2, (ViSession vi, ViAttr attributeId, ViConstString warning)) \
    X(ENGINE, ViStatus, Ivi_ParamPositionError, (ViInt32 parameterPosition))                        \
    X(STUB, ViStatus, Ivi_InterchangeCheckAttribute, (ViSession vi, ViAttr attributeId))            \
    X(STUB, ViStatus, Ivi_PerformInterchangeCheck, (ViSession vi))                                  \
    X(STUB, ViStatus, Ivi_SetInterchangeCheckMethod, (ViSession vi, ViAddr method))                 \
    X(STUB, ViStatus, IviDCPwr_InterchangeCheck, (ViSession vi, ViConstString functionName))        \
    X(STUB, ViStatus, IviDmm_InterchangeCheck, (ViSession vi, ViConstString functionName))          \
    X(STUB, ViStatus, IviFgen_InterchangeCheck, (ViSession vi, ViConstString functionName))         \
    X(ENGINE, ViStatus, IviDavuv_InterchangeCheck, (ViSession vi, ViConstString functionName))      \
    X(STUB, ViStatus, IviSwtch_InterchangeCheck, (ViSession vi, ViConstString functionName))        \
    X(STUB, ViStatus, IviDmm_DisableUnusedExtensions, (ViSession vi))                               \
    X(STUB, ViStatus, IviFgen_DisableUnusedExtensions, (ViSession vi))                              \
    X(STUB, ViStatus, IviDavuv_DisableUnusedExtensions, (ViSession vi))

/* Ivi_SetAttr<Kind>CallbackVi<Type> for seven types in the order given. */
#define IVI_ENGINE_CALLBACK_SETTERS_(X, Kind, T1, T2, T3, T4, T5, T6, T7)                           \
    IVI_ENGINE_CALLBACK_SETTER_(X, Kind, T1) IVI_ENGINE_CALLBACK_SETTER_(X, Kind, T2)                \
    IVI_ENGINE_CALLBACK_SETTER_(X, Kind, T3) IVI_ENGINE_CALLBACK_SETTER_(X, Kind, T4)                \
    IVI_ENGINE_CALLBACK_SETTER_(X, Kind, T5) IVI_ENGINE_CALLBACK_SETTER_(X, Kind, T6)                \
    IVI_ENGINE_CALLBACK_SETTER_(X, Kind, T7)
/* Builds both the function name and its callback type by pasting: Read and ViInt32 give
   Ivi_SetAttrReadCallbackViInt32, taking a ReadAttrViInt32_CallbackPtr. Each Kind and type pair
   therefore needs a typedef of exactly that form in ivi.h, including the handwritten ViString
   ones. The arguments pass through the seven-type macro first, where they are macro-expanded, so
   Read, Write, ViInt32 and the like must not be defined as macros themselves or the pasted names
   would change. The kind is fixed to ENGINE, so a setter that is only exported would need a row of
   its own in the table. */
#define IVI_ENGINE_CALLBACK_SETTER_(X, Kind, T)                                                      \
    X(ENGINE, ViStatus, Ivi_SetAttr##Kind##Callback##T, (ViSession vi, ViAttr attributeId, Kind##Attr##T##_CallbackPtr callback))

/* The five range-table entry lookups of one value type. */
#define IVI_ENGINE_ENTRY_LOOKUPS_(X, T)                                                              \
    X(ENGINE, ViStatus, Ivi_Get##T##EntryFromValue, (T value, IviRangeTablePtr rangeTable, T* discreteOrMinValue, T* maxValue, T* coercedValue, ViInt32* tableIndex, ViString* cmdString, ViInt32* cmdValue)) \
    X(ENGINE, ViStatus, Ivi_Get##T##EntryFromString, (ViConstString cmdString, IviRangeTablePtr rangeTable, T* discreteOrMinValue, T* maxValue, T* coercedValue, ViInt32* tableIndex, ViInt32* cmdValue)) \
    X(ENGINE, ViStatus, Ivi_Get##T##EntryFromIndex, (ViInt32 index, IviRangeTablePtr rangeTable, T* discreteOrMinValue, T* maxValue, T* coercedValue, ViString* cmdString, ViInt32* cmdValue)) \
    X(ENGINE, ViStatus, Ivi_Get##T##EntryFromCmdValue, (ViInt32 cmdValue, IviRangeTablePtr rangeTable, T* discreteOrMinValue, T* maxValue, T* coercedValue, ViInt32* tableIndex, ViString* cmdString)) \
    X(ENGINE, ViStatus, Ivi_Get##T##EntryFromCoercedVal, (T coercedValue, IviRangeTablePtr rangeTable, T* discreteOrMinValue, T* maxValue, ViInt32* tableIndex, ViString* cmdString, ViInt32* cmdValue))

#endif /* VU_IVI_ENGINE_FUNCTIONS_H */
