// The external calibration record reader over arbitrary bytes.
#include "fuzz/vu3710api/RecordFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vufuzz::fuzzRecord<vuUmbraCalData::ExternalCalData>(data, size, &vutest::cal::externalBlob);
    return 0;
}
