-- Environment of a script translator: decodes the registration information,
-- sets the module search path and loads the translator module it names.
local json = require("json")
require("stdint")
require("vuxlatorluautils")

-- Called once by the host after the embedded modules are preloaded.
function vuxlatorlua_setupEnv(name, registrationInfo)
    local registration = json.decode(registrationInfo)
    vuxlatorlua_name = name

    local searchPath = {}
    if registration.vuxlatorlua_path then
        for directory in string.gmatch(registration.vuxlatorlua_path, "[^;]+") do
            local expanded = string.gsub(vuxlatorluautils.expandPath(name, directory), "\\", "/")
            if string.sub(expanded, -1) ~= "/" then
                expanded = expanded .. "/"
            end
            searchPath[#searchPath + 1] = expanded .. "?.lua"
        end
    end
    package.path = table.concat(searchPath, ";")
    package.cpath = ""

    vuxlatorlua_xlator = require(registration.vuxlatorlua_xlator)
    vuxlatorlua_settings = registration.vuxlatorlua_settings or {}
end

-- Message handler of the host's protected calls: the message and where it came from.
function vuxlatorlua_errHandler(message)
    return tostring(message) .. "\n" .. debug.traceback()
end
