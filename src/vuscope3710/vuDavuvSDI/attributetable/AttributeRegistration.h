// Defines rows of the session's IVI attribute table on a driver object: each
// row's attribute object is created, registered in the driver object's map,
// then added to the engine (or given its further action) as its form says.
#pragma once

#include <span>

#include "ivi.h"
#include "vuDavuvSDI/attributetable/IviAttributeRow.h"

namespace vuscopecommon {
class cvuDavuvBasicImpl;
}

namespace vuscopesdi::attributetable {

// Defines rows in order. The first negative status ends the walk and is
// returned (what was defined before stays: objects in the map, attributes in
// the engine); otherwise the first warning, else 0. A row whose object cannot
// be made ends with 0xBFFF003C. bitfilePath is the default of a row whose
// default is the chosen bitfile.
ViStatus defineAttributeRows(vuscopecommon::cvuDavuvBasicImpl& driver, ViSession vi,
                             std::span<const IviAttributeRow> rows,
                             const char* bitfilePath = nullptr);

// The bitfile path attribute that the initialisation registers before the
// table: a string object with the path as default, not writable by the user.
ViStatus defineBitfilePathAttribute(vuscopecommon::cvuDavuvBasicImpl& driver, ViSession vi,
                                    const char* bitfilePath);

}  // namespace vuscopesdi::attributetable
