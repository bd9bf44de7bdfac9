// The healthy board's calibration areas, written by the calibration tests'
// canonical record writer, so that the stand-in and the tests hold one board.
#include "CanonicalAreas.h"

#include "vu3710api/vuUmbraCalData/CanonicalCalRecords.h"
#include "vu3710u_testcontrol.h"

namespace vu3710u_standin {

std::vector<uint8_t> canonicalArea(int area) {
    switch (area) {
        case VU3710U_FACTORY: return vutest::cal::canonicalFactoryBlob();
        case VU3710U_EXTERNAL: return vutest::cal::canonicalExternalBlob();
        case VU3710U_SELF: return vutest::cal::canonicalSelfBlob();
        default: return {};
    }
}

}  // namespace vu3710u_standin
