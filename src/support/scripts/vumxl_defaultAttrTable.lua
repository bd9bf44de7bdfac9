-- Attribute table of a translator without attribute names: every lookup misses,
-- so identifiers render as hexadecimal numbers.
local vumxl_defaultAttrTable = { encoding = "utf-8" }

function vumxl_defaultAttrTable.getAttribute(id)
    return nil
end

return vumxl_defaultAttrTable
