-- English terms of the usage keys that error contexts carry.
local usageTypes_eng = { encoding = "utf-8" }

local terms = {
    kUsageTypeAttributeId = "Attribute Id",
    kUsageTypeAttributeIdentifier = "Property",
    kUsageTypeAffectedAttribute = "Affected attribute",
    kUsageTypeChannelName = "Channel Name",
    kUsageTypeCoercedValue = "Coerced Value",
    kUsageTypeConflictingAttr = "Conflicting Properties",
    kUsageTypeConflictingProperty = "Conflicting Property",
    kUsageTypeDevice = "Device",
    kUsageTypeFilePath = "File Path",
    kUsageTypeInvalidInput = "Invalid Input",
    kUsageTypeInvalidValue = "Invalid Value",
    kUsageTypeLibraryName = "Library Name",
    kUsageTypeLoaderMessage = "Loader Message",
    kUsageTypeMaxNumRecsGivenRecSize = "Maximum Number of Records Given Record Size",
    kUsageTypeMaxSampsPerChanGivenNumRecs = "Maximum Samples per Channel Given Number of Records",
    kUsageTypeMaxValue = "Maximum Value",
    kUsageTypeMinValue = "Minimum Value",
    kUsageTypeParameterName = "Parameter Name",
    kUsageTypeSpecifiedTimeout = "Specified Timeout(in seconds)",
    kUsageTypeSymbolName = "Symbol Name",
    kUsageTypeUnspecifiedProperty = "Unspecified Property",
    kUsageTypeValMustBeGreaterThan = "Value Must Be Greater Than",
    kUsageTypeValMustBeLessThanOrEqualTo = "Value Must Be Less Than or Equal to",
    kUsageTypeValidValues = "Valid Values",
    kUsageTypeValue = "Value",
    kWsRuntimeAbsent = "The graphical environment's runtime is not loaded in this process: this function serves that environment only and needs its handle functions.",
    kSidlAccessoryNotOpened = "The accessory that DriverSetup names (Accessory entry) did not open. A simulated session opens it as a simulated device of the model in AccModel on the bus in AccBoardType.",
    kSidlAccessoryDeviceNotOpened = "The accessory that DriverSetup names (Accessory entry) did not open as a device: the reason of its own open follows.",
    kSidlInvalidFileHandle = "Invalid file handle.",
    kSidlInvalidLanguage = "The language specified in DriverSetup is invalid.",
    kSidlInvalidTag = "Invalid DriverSetup tag",
    kSidlNotBoolean = "DriverSetup value is not a boolean.  Please use either 0 or 1.",
    kSidlNotInteger = "DriverSetup value is not an integer.",
    kSidlRepeatedTag = "Repeated DriverSetup tag.",
    kSidlSetupContainsEqual = "DriverSetup string cannot contain a '='",
    kSidlSetupNotParsed = "DriverSetup string cannot be parsed! Please refer to documentation for the string format.",
    kSidlTagWithoutValue = "DriverSetup entry without a value",
    kSidlUsageTypeErrno = "Value of errno from system call.",
    impexp_kUsageTypeAttributeConfigurationExpectedVersion = "Configuration Expected Version",
    impexp_kUsageTypeAttributeConfigurationOldestCompatibleVersion = "Configuration Oldest Compatible Version",
    impexp_kUsageTypeAttributeConfigurationSessionChannels = "Configuration Session Channel(s)",
    impexp_kUsageTypeAttributeConfigurationSessionInstruments = "Configuration Session Instrument(s)",
    impexp_kUsageTypeAttributeConfigurationVersion = "Configuration Library Version",
    impexp_kUsageTypeAttributeImportingInstrument = "Importing Instrument",
    impexp_kUsageTypeExpectedSessionChannels = "Expected Session Channel(s)",
    impexp_kUsageTypeSchemaErrorPath = "Schema Error Path",
    impexp_kUsageTypeSchemaRuleViolation = "Schema Rule Violation",
    impexp_kUsageTypeSchemaViolationType = "Schema Violation Type",
}

function usageTypes_eng.getString(key)
    return terms[key]
end

return usageTypes_eng
