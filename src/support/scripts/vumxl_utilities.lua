-- Language codes and names shared by the message translator scripts.
local vumxl_utilities = {}

-- Three-letter language codes by language index (0 English .. 5 Simplified Chinese).
local languageCodes = { [0] = "eng", "fra", "deu", "jpn", "kor", "chs" }

local shortToLong = {
    eng = "English",
    jpn = "Japanese",
    chs = "ChineseS",
    fra = "French",
    deu = "German",
    kor = "Korean",
    zzz = "Zzzzzzz", -- test language
}

local longToShort = {}
for short, long in pairs(shortToLong) do
    if short ~= "zzz" then
        longToShort[long] = short
    end
end

-- The three-letter code of a language index; "zzz" when the index is unknown.
function vumxl_utilities.languageCode(lang)
    return languageCodes[tonumber(lang)] or "zzz"
end

-- True when the index names one of the six languages.
function vumxl_utilities.isKnownLanguage(lang)
    return languageCodes[tonumber(lang)] ~= nil
end

function vumxl_utilities.convertLangShortToLong(short)
    return shortToLong[short]
end

function vumxl_utilities.convertLangLongToShort(long)
    return longToShort[long]
end

return vumxl_utilities
