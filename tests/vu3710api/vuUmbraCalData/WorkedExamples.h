// The two smallest valid blobs, byte for byte: a factory blob with one
// bandwidth entry (key {0,0,1,0,0,1}, code 10) and a valid zero interleaving
// offset correction, and a self blob with empty maps and invalid polynomials.
#pragma once

#include <cstdint>
#include <vector>

namespace vutest::cal {

// clang-format off

#define VUTEST_CAL_SIGNATURE \
    0x01, 0x16, 's', 'e', 'r', 'i', 'a', 'l', 'i', 'z', 'a', 't', 'i', 'o', 'n', ':', ':', 'a', \
        'r', 'c', 'h', 'i', 'v', 'e'

inline const std::vector<uint8_t> kMinimalFactoryBlob{
    VUTEST_CAL_SIGNATURE, 0x01, 0x0F, 0x00,                   // header
    0x00, 0x01, 0x03,                                         // P(FactoryCalData)
    0x00, 0x00,                                               // P(FactoryCalHeader)
    0x00, 0x00, 0x01, 0x65, 0x01, 0x03, 0x01, 0x03,           // P(RevisionInfo); 101, 3, 3
    0x00, 0x00, 0x02, 0xFF, 0xFF, 0x02, 0xFF, 0xFF, 0x02, 0xFF, 0xFF,  // P(ModuleInfo); words
    0x00,                                                     // moduleText
    0x00, 0x00, 0x04, 0x80, 0xB0, 0x25, 0x7C, 0x00,           // P(time); seconds; fraction
    0x00, 0x00, 0x00, 0x00,                                   // header words
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                       // reserved field
    0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00,                 // P(VarnBwCalData); P(map); 1; 0
    0x00, 0x00, 0x00, 0x00,                                   // P(pair); P(key)
    0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x01,           // key 0, 0, 1, 0, 0, 1
    0x0A,                                                     // code 10
    0x00, 0x00, 0x00,                                         // P(IOC); uint32 0
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // five doubles 0.0
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
    0x01, 0x01,                                               // iocValid
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                       // temperature gain map
    0x00, 0x00,                                               // second reserved field
};

inline const std::vector<uint8_t> kMinimalSelfBlob{
    VUTEST_CAL_SIGNATURE, 0x01, 0x0F, 0x00,                   // header
    0x00, 0x00,                                               // P(SelfCalData)
    0x00, 0x00,                                               // P(SelfCalHeader)
    0x00, 0x00, 0x01, 0x67, 0x01, 0x03, 0x01, 0x03,           // P(RevisionInfo); 103, 3, 3
    0x00, 0x00, 0x00, 0x00, 0x04, 0x80, 0xB0, 0x25, 0x7C, 0x00,  // P(AdjustmentInfo); P(time)
    0x00, 0x00, 0x00, 0x00, 0x00,                             // value 0.0; flag false
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                       // reserved field
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                       // gain and offset map
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                       // ADC map
    0x00, 0x00, 0x00,                                         // tdcCalibration; valid false
    0x00, 0x00, 0x00,                                         // phaseCalibration; valid false
    0x00, 0x00,                                               // reserved field
};

#undef VUTEST_CAL_SIGNATURE
// clang-format on

}  // namespace vutest::cal
