-- French terms of the usage keys that error contexts carry.
local usageTypes_fra = { encoding = "utf-8" }

local terms = {
    kUsageTypeAttributeId = "Identifiant d'attribut",
    kUsageTypeAttributeIdentifier = "Propriété",
    kUsageTypeAffectedAttribute = "Attribut affecté",
    kUsageTypeChannelName = "Nom de la voie",
    kUsageTypeCoercedValue = "Valeur forcée",
    kUsageTypeConflictingAttr = "Propriétés en conflit",
    kUsageTypeConflictingProperty = "Propriété en conflit",
    kUsageTypeDevice = "Périphérique",
    kUsageTypeFilePath = "Chemin du fichier",
    kUsageTypeInvalidInput = "Entrée non valide",
    kUsageTypeInvalidValue = "Valeur non valide",
    kUsageTypeLibraryName = "Nom de la bibliothèque",
    kUsageTypeLoaderMessage = "Message du chargeur",
    kUsageTypeMaxNumRecsGivenRecSize = "Nombre maximal d'enregistrements pour la taille d'enregistrement donnée",
    kUsageTypeMaxSampsPerChanGivenNumRecs = "Nombre maximal d'échantillons par voie pour le nombre d'enregistrements donné",
    kUsageTypeMaxValue = "Valeur maximale",
    kUsageTypeMinValue = "Valeur minimale",
    kUsageTypeParameterName = "Nom du paramètre",
    kUsageTypeSpecifiedTimeout = "Délai d'attente spécifié (en secondes)",
    kUsageTypeSymbolName = "Nom du symbole",
    kUsageTypeUnspecifiedProperty = "Propriété non spécifiée",
    kUsageTypeValMustBeGreaterThan = "La valeur doit être supérieure à",
    kUsageTypeValMustBeLessThanOrEqualTo = "La valeur doit être inférieure ou égale à",
    kUsageTypeValidValues = "Valeurs valides",
    kUsageTypeValue = "Valeur",
    kWsRuntimeAbsent = "Le runtime de l'environnement graphique n'est pas chargé dans ce processus : cette fonction ne sert que cet environnement et a besoin de ses fonctions de handle.",
    kSidlAccessoryNotOpened = "L'accessoire que DriverSetup nomme (entrée Accessory) ne s'est pas ouvert. Une session simulée l'ouvre comme un appareil simulé du modèle de AccModel sur le bus de AccBoardType.",
    kSidlAccessoryDeviceNotOpened = "L'accessoire que DriverSetup nomme (entrée Accessory) ne s'est pas ouvert comme appareil : la raison de sa propre ouverture suit.",
    kSidlInvalidFileHandle = "Descripteur de fichier non valide.",
    kSidlInvalidLanguage = "La langue spécifiée dans DriverSetup n'est pas valide.",
    kSidlInvalidTag = "Balise DriverSetup non valide",
    kSidlNotBoolean = "La valeur DriverSetup n'est pas un booléen.  Utilisez 0 ou 1.",
    kSidlNotInteger = "La valeur DriverSetup n'est pas un entier.",
    kSidlRepeatedTag = "Balise DriverSetup répétée.",
    kSidlSetupContainsEqual = "La chaîne DriverSetup ne peut pas contenir de '='",
    kSidlSetupNotParsed = "La chaîne DriverSetup ne peut pas être analysée ! Reportez-vous à la documentation pour le format de la chaîne.",
    kSidlTagWithoutValue = "Entrée DriverSetup sans valeur",
    kSidlUsageTypeErrno = "Valeur d'errno renvoyée par l'appel système.",
    impexp_kUsageTypeAttributeConfigurationExpectedVersion = "Version de configuration attendue",
    impexp_kUsageTypeAttributeConfigurationOldestCompatibleVersion = "Version de configuration compatible la plus ancienne",
    impexp_kUsageTypeAttributeConfigurationSessionChannels = "Voie(s) de la session de configuration",
    impexp_kUsageTypeAttributeConfigurationSessionInstruments = "Instrument(s) de la session de configuration",
    impexp_kUsageTypeAttributeConfigurationVersion = "Version de la bibliothèque de configuration",
    impexp_kUsageTypeAttributeImportingInstrument = "Instrument importateur",
    impexp_kUsageTypeExpectedSessionChannels = "Voie(s) de session attendue(s)",
    impexp_kUsageTypeSchemaErrorPath = "Chemin de l'erreur de schéma",
    impexp_kUsageTypeSchemaRuleViolation = "Violation de règle de schéma",
    impexp_kUsageTypeSchemaViolationType = "Type de violation de schéma",
}

function usageTypes_fra.getString(key)
    return terms[key]
end

return usageTypes_fra
