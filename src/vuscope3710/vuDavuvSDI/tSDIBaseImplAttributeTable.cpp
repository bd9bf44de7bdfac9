// The driver object's IVI attribute table: rows 1 to 219, the measurement
// attributes, then the device-attribute step (rows 220 to 225).
#include "vuDavuvSDI/attributetable/AttributeRegistration.h"
#include "vuDavuvSDI/attributetable/IviAttributeTable.h"
#include "vuDavuvSDI/tSDIBaseImpl.h"

namespace vuscopesdi {

ViStatus tSDIBaseImpl::buildAttributeTable(ViSession vi) {
    using attributetable::Section;
    vuscopecommon::StatusSequence sequence;
    if (sequence.add(attributetable::defineAttributeRows(
            *this, vi, attributetable::iviAttributeRows(Section::Table))) &&
        sequence.add(addMeasurementAttributes(vi))) {
        sequence.add(addHiddenAttributes(vi));
    }
    return sequence.result;
}

ViStatus tSDIBaseImpl::addHiddenAttributes(ViSession vi) {
    return attributetable::defineAttributeRows(
        *this, vi, attributetable::iviAttributeRows(attributetable::Section::Device));
}

}  // namespace vuscopesdi
