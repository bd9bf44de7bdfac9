// The self calibration record reader over arbitrary bytes.
#include "fuzz/vu3710api/RecordFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vufuzz::fuzzRecord<vuUmbraCalData::SelfCalData>(data, size, &vutest::cal::selfBlob);
    return 0;
}
