-- Small helpers for inspecting Lua tables while developing translator tables.
local util = {}

-- Renders a value as Lua-like text; tables are rendered with sorted keys so the
-- output is stable.
function util.serialise(value, indent)
    indent = indent or ""
    if type(value) == "string" then
        return string.format("%q", value)
    end
    if type(value) ~= "table" then
        return tostring(value)
    end
    local keys = {}
    for key in pairs(value) do
        keys[#keys + 1] = key
    end
    table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
    local inner = indent .. "  "
    local lines = { "{" }
    for _, key in ipairs(keys) do
        lines[#lines + 1] = inner .. "[" .. util.serialise(key) .. "] = "
            .. util.serialise(value[key], inner) .. ","
    end
    lines[#lines + 1] = indent .. "}"
    return table.concat(lines, "\n")
end

return util
