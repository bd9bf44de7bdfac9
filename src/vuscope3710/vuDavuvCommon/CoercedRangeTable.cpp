// Coerced range tables owned by the driver.
#include "vuDavuvCommon/CoercedRangeTable.h"

namespace vuscopecommon {

void CoercedRangeTable::addEntry(const RangeTriple& triple, ViString cmdString) {
    entries_.push_back(
        IviRangeTableEntry{triple.minimum, triple.maximum, triple.coerced, cmdString, 0});
}

// Call this after the last addEntry: appending may reallocate the vector, and rangeValues would
// then point at freed entries.
void CoercedRangeTable::fillHeader() noexcept {
    header_.type = IVI_VAL_COERCED;
    header_.hasMin = VI_TRUE;
    header_.hasMax = VI_TRUE;
    header_.customInfo = nullptr;
    header_.rangeValues = entries_.data();
}

}  // namespace vuscopecommon
