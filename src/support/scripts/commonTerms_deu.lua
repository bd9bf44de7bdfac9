-- German terms of the usage keys that error contexts carry.
local usageTypes_deu = { encoding = "utf-8" }

local terms = {
    kUsageTypeAttributeId = "Attribut-ID",
    kUsageTypeAttributeIdentifier = "Eigenschaft",
    kUsageTypeAffectedAttribute = "Betroffenes Attribut",
    kUsageTypeChannelName = "Kanalname",
    kUsageTypeCoercedValue = "Angepasster Wert",
    kUsageTypeConflictingAttr = "Widersprüchliche Eigenschaften",
    kUsageTypeConflictingProperty = "Widersprüchliche Eigenschaft",
    kUsageTypeDevice = "Gerät",
    kUsageTypeFilePath = "Dateipfad",
    kUsageTypeInvalidInput = "Ungültige Eingabe",
    kUsageTypeInvalidValue = "Ungültiger Wert",
    kUsageTypeLibraryName = "Bibliotheksname",
    kUsageTypeLoaderMessage = "Meldung des Laders",
    kUsageTypeMaxNumRecsGivenRecSize = "Maximale Anzahl an Datensätzen bei gegebener Datensatzgröße",
    kUsageTypeMaxSampsPerChanGivenNumRecs = "Maximale Anzahl an Samples pro Kanal bei gegebener Anzahl an Datensätzen",
    kUsageTypeMaxValue = "Maximalwert",
    kUsageTypeMinValue = "Minimalwert",
    kUsageTypeParameterName = "Parametername",
    kUsageTypeSpecifiedTimeout = "Angegebene Zeitüberschreitung (in Sekunden)",
    kUsageTypeSymbolName = "Symbolname",
    kUsageTypeUnspecifiedProperty = "Nicht angegebene Eigenschaft",
    kUsageTypeValMustBeGreaterThan = "Wert muss größer sein als",
    kUsageTypeValMustBeLessThanOrEqualTo = "Wert muss kleiner oder gleich sein als",
    kUsageTypeValidValues = "Gültige Werte",
    kUsageTypeValue = "Wert",
    kWsRuntimeAbsent = "Die Laufzeitumgebung der grafischen Umgebung ist in diesem Prozess nicht geladen: diese Funktion dient nur dieser Umgebung und braucht deren Handle-Funktionen.",
    kSidlAccessoryNotOpened = "Das in DriverSetup genannte Zubehör (Eintrag Accessory) wurde nicht geöffnet. Eine simulierte Sitzung öffnet es als simuliertes Gerät des Modells aus AccModel am Bus aus AccBoardType.",
    kSidlAccessoryDeviceNotOpened = "Das in DriverSetup genannte Zubehör (Eintrag Accessory) wurde nicht als Gerät geöffnet: der Grund seines eigenen Öffnens folgt.",
    kSidlInvalidFileHandle = "Ungültiges Datei-Handle.",
    kSidlInvalidLanguage = "Die in DriverSetup angegebene Sprache ist ungültig.",
    kSidlInvalidTag = "Ungültiges DriverSetup-Tag",
    kSidlNotBoolean = "Der DriverSetup-Wert ist kein boolescher Wert.  Verwenden Sie 0 oder 1.",
    kSidlNotInteger = "Der DriverSetup-Wert ist keine Ganzzahl.",
    kSidlRepeatedTag = "Wiederholtes DriverSetup-Tag.",
    kSidlSetupContainsEqual = "Die DriverSetup-Zeichenkette darf kein '=' enthalten",
    kSidlSetupNotParsed = "Die DriverSetup-Zeichenkette kann nicht analysiert werden! Das Format der Zeichenkette ist in der Dokumentation beschrieben.",
    kSidlTagWithoutValue = "DriverSetup-Eintrag ohne Wert",
    kSidlUsageTypeErrno = "Wert von errno aus dem Systemaufruf.",
    impexp_kUsageTypeAttributeConfigurationExpectedVersion = "Erwartete Konfigurationsversion",
    impexp_kUsageTypeAttributeConfigurationOldestCompatibleVersion = "Älteste kompatible Konfigurationsversion",
    impexp_kUsageTypeAttributeConfigurationSessionChannels = "Kanal/Kanäle der Konfigurationssitzung",
    impexp_kUsageTypeAttributeConfigurationSessionInstruments = "Instrument(e) der Konfigurationssitzung",
    impexp_kUsageTypeAttributeConfigurationVersion = "Version der Konfigurationsbibliothek",
    impexp_kUsageTypeAttributeImportingInstrument = "Importierendes Instrument",
    impexp_kUsageTypeExpectedSessionChannels = "Erwartete Sitzungskanäle",
    impexp_kUsageTypeSchemaErrorPath = "Pfad des Schemafehlers",
    impexp_kUsageTypeSchemaRuleViolation = "Verletzung einer Schemaregel",
    impexp_kUsageTypeSchemaViolationType = "Art der Schemaverletzung",
}

function usageTypes_deu.getString(key)
    return terms[key]
end

return usageTypes_deu
