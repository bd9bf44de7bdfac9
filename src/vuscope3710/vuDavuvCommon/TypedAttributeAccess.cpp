// The driver object's attribute objects: registration in its map and the
// measurement attributes.
#include "vuDavuvCommon/cvuDavuvBasicImpl.h"
#include "vuDavuvSDI/attributetable/AttributeRegistration.h"
#include "vuDavuvSDI/attributetable/IviAttributeTable.h"

namespace vuscopecommon {

ViStatus cvuDavuvBasicImpl::registerAttribute(ViSession vi, iAPIAttribute* attribute) {
    const ViStatus added = attribute != nullptr ? attributeMap_.addAttribute(attribute) : kOutOfMemory;
    if (added < 0) Ivi_SetErrorInfo(vi, VI_FALSE, added, 0, VI_NULL);
    return added;
}

ViStatus cvuDavuvBasicImpl::addMeasurementAttributes(ViSession vi) {
    using namespace vuscopesdi::attributetable;
    return defineAttributeRows(*this, vi, iviAttributeRows(Section::Measurement));
}

}  // namespace vuscopecommon
