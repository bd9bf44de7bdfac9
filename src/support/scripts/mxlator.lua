-- The message translator module: static descriptions of status codes from error
-- tables and error description files, and dynamic descriptions ("json1" items)
-- of the ordered data of a status context.
local cjson = require("cjson")
local utilities = require("vumxl_utilities")

local mxlator = {}

-- Application-development-environment names by index.
mxlator.Ades = { [0] = "none", "ws", "tcw", "mshell" }

-- Usage keys whose values are attribute identifiers.
local attributeIdUsages = {
    kUsageTypeAttributeId = true,
    kUsageTypeAttributeIdentifier = true,
    kUsageTypeAffectedAttribute = true,
    kUsageTypeConflictingAttr = true,
    kUsageTypeConflictingProperty = true,
    kUsageTypeUnspecifiedProperty = true,
}

local separator = string.sub(package.config, 1, 1)

local function settings()
    return vuxlatorlua_settings or {}
end

-- Loads a table module in protected mode; nil when it is not available.
local function loadTable(name)
    local ok, module = pcall(require, name)
    if ok and type(module) == "table" then
        assert(module.encoding == "utf-8", "Unsupported encoding")
        return module
    end
    return nil
end

-- Searches one description directory; a failure counts as not found.
local function describeFromDir(directory, code, lang)
    local ok, description = pcall(vuxlatorluautils.findErrorDescriptionFromDir, directory, code)
    if ok and description then
        return vuxlatorluautils.mbsToUtf8(lang, description)
    end
    return nil
end

local function describeFromErrorsDir(directory, code, lang)
    local ok, description = pcall(vuxlatorluautils.findErrorDescriptionFromErrorsDir, directory, code, lang)
    if ok then
        return description
    end
    return nil
end

function mxlator.getStaticDesc(code, lang, ade)
    local lng = utilities.languageCode(lang)
    local languageDir = utilities.convertLangShortToLong(lng)
    local config = settings()
    local standardErrDir = vuxlatorluautils.expandPath(vuxlatorlua_name, config.vuSharedErrorsDir)
    code = vumxl_unmapErrorCode(code)

    local description
    local errorTable = loadTable("errors_" .. lng)
    if not errorTable and lng ~= "eng" then
        errorTable = loadTable("errors_eng")
    end
    if errorTable then
        description = errorTable.getString(code)
    end

    if not description and config.MIErrorsDir and config.driverName then
        local ok, driverDir = pcall(vuxlatorluautils.expandPath, vuxlatorlua_name, config.MIErrorsDir)
        if ok then
            driverDir = driverDir .. separator .. config.driverName .. separator
            description = describeFromDir(driverDir .. languageDir, code, lang)
            if not description and languageDir ~= "English" then
                description = describeFromDir(driverDir .. "English", code, 0)
            end
        end
    end

    if not description then
        description = describeFromErrorsDir(standardErrDir, code, lang)
            or describeFromErrorsDir(standardErrDir, code, 0)
    end
    return description or "Error description not found"
end

-- Loads the first attribute table available for the language and environment.
local function loadAttributeTable(lng, ade)
    local driverName = settings().driverName
    local candidates = {}
    if driverName then
        local adeName = mxlator.Ades[ade]
        if ade ~= 0 and adeName then
            candidates[#candidates + 1] = driverName .. "_attributes_" .. lng .. "_" .. adeName
            if lng ~= "eng" then
                candidates[#candidates + 1] = driverName .. "_attributes_eng_" .. adeName
            end
        end
        candidates[#candidates + 1] = driverName .. "_attributes_" .. lng
        if lng ~= "eng" then
            candidates[#candidates + 1] = driverName .. "_attributes_eng"
        end
    end
    candidates[#candidates + 1] = "vumxl_defaultAttrTable"
    for _, name in ipairs(candidates) do
        local attributeTable = loadTable(name)
        if attributeTable then
            return attributeTable, ""
        end
    end
    return nil, "Cannot load " .. candidates[#candidates] .. "\n"
end

function mxlator.getDynamicDesc(json, lang, ade, format)
    if format ~= "json1" then
        return -52029
    end
    local context = cjson.decode(json)
    local lng = utilities.languageCode(lang)

    local attributeTable, internalErrorString = loadAttributeTable(lng, ade)
    local terms = loadTable("commonTerms_" .. lng) or loadTable("commonTerms_eng")

    local function term(key)
        return (terms and terms.getString(key)) or key
    end

    local function lookupAttribute(value)
        local id = string.format("%08X", tonumber(value))
        local attribute = attributeTable and attributeTable.getAttribute(id)
        return attribute or { shortName = "0x" .. id, enums = {} }
    end

    -- Applies render to a scalar value, or to every element of a list value.
    local function mapValue(value, render)
        if type(value) ~= "table" then
            return render(value)
        end
        local texts = {}
        for index, element in ipairs(value) do
            texts[index] = render(element)
        end
        return texts
    end

    local function usageValue(entry)
        local valueType = entry.value_type
        if type(valueType) == "table" then
            if valueType.type ~= "enum" then
                return nil
            end
            local enums = lookupAttribute(valueType.id).enums or {}
            return mapValue(entry.value, function(value)
                return enums[tostring(value)] or tostring(value)
            end)
        end
        if attributeIdUsages[entry.usage] then
            return mapValue(entry.value, function(value)
                return lookupAttribute(value).shortName
            end)
        end
        return mapValue(entry.value, tostring)
    end

    local items = {}
    local translatorInfo = context.translator_info
    local orderedData = type(translatorInfo) == "table" and translatorInfo.ordered_data
    if type(orderedData) == "table" then
        for _, entry in ipairs(orderedData) do
            if type(entry) == "table" then
                local kind = entry.type
                if kind == "usage" then
                    items[#items + 1] = { type = "usage", key = term(entry.usage), value = usageValue(entry) }
                elseif kind == "elaboration" or kind == "header" then
                    items[#items + 1] = { type = kind, value = term(entry.usage) }
                elseif kind == "empty" then
                    items[#items + 1] = { type = "empty" }
                end
            end
        end
    end

    local debugItems = {}
    local function addDebug(key, value)
        debugItems[#debugItems + 1] = { type = "usage", key = key, value = value }
    end
    if context.component ~= nil then
        addDebug("Component", tostring(context.component))
    end
    if context.file ~= nil then
        addDebug("File", tostring(context.file))
    end
    if context.line ~= nil then
        addDebug("Line", tostring(context.line))
    end
    if internalErrorString ~= "" then
        addDebug("internal_error_string", internalErrorString)
    end
    context.translator_info = nil
    context.component = nil
    context.file = nil
    context.line = nil
    addDebug("rest_of_input_json", cjson.encode(context))

    return cjson.encode({ dynamic = items, debug = debugItems })
end

return mxlator
