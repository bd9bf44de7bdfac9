-- Japanese terms of the usage keys that error contexts carry.
local usageTypes_jpn = { encoding = "utf-8" }

local terms = {
    kUsageTypeAttributeId = "属性ID",
    kUsageTypeAttributeIdentifier = "プロパティ",
    kUsageTypeAffectedAttribute = "影響を受ける属性",
    kUsageTypeChannelName = "チャンネル名",
    kUsageTypeCoercedValue = "強制された値",
    kUsageTypeConflictingAttr = "競合するプロパティ",
    kUsageTypeConflictingProperty = "競合するプロパティ",
    kUsageTypeDevice = "デバイス",
    kUsageTypeFilePath = "ファイルパス",
    kUsageTypeInvalidInput = "無効な入力",
    kUsageTypeInvalidValue = "無効な値",
    kUsageTypeLibraryName = "ライブラリ名",
    kUsageTypeLoaderMessage = "ローダーのメッセージ",
    kUsageTypeMaxNumRecsGivenRecSize = "指定されたレコードサイズでの最大レコード数",
    kUsageTypeMaxSampsPerChanGivenNumRecs = "指定されたレコード数でのチャンネルあたりの最大サンプル数",
    kUsageTypeMaxValue = "最大値",
    kUsageTypeMinValue = "最小値",
    kUsageTypeParameterName = "パラメータ名",
    kUsageTypeSpecifiedTimeout = "指定されたタイムアウト (秒)",
    kUsageTypeSymbolName = "シンボル名",
    kUsageTypeUnspecifiedProperty = "未指定のプロパティ",
    kUsageTypeValMustBeGreaterThan = "値は次の値より大きくなければなりません",
    kUsageTypeValMustBeLessThanOrEqualTo = "値は次の値以下でなければなりません",
    kUsageTypeValidValues = "有効な値",
    kUsageTypeValue = "値",
    kWsRuntimeAbsent = "グラフィカル環境のランタイムがこのプロセスに読み込まれていません。この関数はその環境専用で、そのハンドル関数を必要とします。",
    kSidlAccessoryNotOpened = "DriverSetup で指定されたアクセサリ (Accessory エントリ) を開けませんでした。シミュレーションセッションでは、AccModel のモデルと AccBoardType のバスのシミュレーションデバイスとして開きます。",
    kSidlAccessoryDeviceNotOpened = "DriverSetup で指定されたアクセサリ (Accessory エントリ) をデバイスとして開けませんでした。そのオープンの理由は次のとおりです。",
    kSidlInvalidFileHandle = "無効なファイルハンドルです。",
    kSidlInvalidLanguage = "DriverSetup で指定された言語は無効です。",
    kSidlInvalidTag = "無効な DriverSetup タグ",
    kSidlNotBoolean = "DriverSetup の値がブール値ではありません。0 または 1 を使用してください。",
    kSidlNotInteger = "DriverSetup の値が整数ではありません。",
    kSidlRepeatedTag = "DriverSetup タグが重複しています。",
    kSidlSetupContainsEqual = "DriverSetup 文字列に '=' を含めることはできません",
    kSidlSetupNotParsed = "DriverSetup 文字列を解析できません。文字列の形式についてはドキュメントを参照してください。",
    kSidlTagWithoutValue = "値のない DriverSetup エントリ",
    kSidlUsageTypeErrno = "システムコールの errno の値。",
    impexp_kUsageTypeAttributeConfigurationExpectedVersion = "想定される構成バージョン",
    impexp_kUsageTypeAttributeConfigurationOldestCompatibleVersion = "互換性のある最も古い構成バージョン",
    impexp_kUsageTypeAttributeConfigurationSessionChannels = "構成セッションのチャンネル",
    impexp_kUsageTypeAttributeConfigurationSessionInstruments = "構成セッションの計測器",
    impexp_kUsageTypeAttributeConfigurationVersion = "構成ライブラリのバージョン",
    impexp_kUsageTypeAttributeImportingInstrument = "インポート先の計測器",
    impexp_kUsageTypeExpectedSessionChannels = "想定されるセッションチャンネル",
    impexp_kUsageTypeSchemaErrorPath = "スキーマエラーのパス",
    impexp_kUsageTypeSchemaRuleViolation = "スキーマルール違反",
    impexp_kUsageTypeSchemaViolationType = "スキーマ違反の種類",
}

function usageTypes_jpn.getString(key)
    return terms[key]
end

return usageTypes_jpn
