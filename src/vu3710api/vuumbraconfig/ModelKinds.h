// The product codes of the digitizer family and the model kind each one is:
// kinds 1 to 3 have two codes each, kinds 4 to 8 one each. Only kinds 7 (this
// 1 GS/s module) and 8 (its low-bandwidth variant) are supported here.
#pragma once

#include <array>
#include <cstdint>

namespace vuumbraconfig {

// The product codes, one name each.
inline constexpr uint32_t kProductCodeKind1 = 0x7800u;
inline constexpr uint32_t kProductCodeKind1Alternate = 0x7801u;
inline constexpr uint32_t kProductCodeKind2 = 0x7802u;
inline constexpr uint32_t kProductCodeKind2Alternate = 0x7803u;
inline constexpr uint32_t kProductCodeKind3 = 0x7804u;
inline constexpr uint32_t kProductCodeKind3Alternate = 0x7805u;
inline constexpr uint32_t kProductCodeKind4 = 0x7810u;
inline constexpr uint32_t kProductCodeKind5 = 0x7811u;
inline constexpr uint32_t kProductCodeKind6 = 0x7812u;
// This module (1 GS/s).
inline constexpr uint32_t kProductCodeUmbra1GSps = 0x7820u;
// Its low-bandwidth variant.
inline constexpr uint32_t kProductCodeUmbra1GSpsLowBandwidth = 0x7821u;

struct ProductModel {
    uint32_t productCode;
    int32_t modelKind;
};

// Every known product code with its model kind.
inline constexpr std::array<ProductModel, 11> kProductModels{{
    {kProductCodeKind1, 1},
    {kProductCodeKind1Alternate, 1},
    {kProductCodeKind2, 2},
    {kProductCodeKind2Alternate, 2},
    {kProductCodeKind3, 3},
    {kProductCodeKind3Alternate, 3},
    {kProductCodeKind4, 4},
    {kProductCodeKind5, 5},
    {kProductCodeKind6, 6},
    {kProductCodeUmbra1GSps, 7},
    {kProductCodeUmbra1GSpsLowBandwidth, 8},
}};

// The model kind of a product code; 0 for an unknown code.
int32_t modelKindFromProductId(uint32_t productCode) noexcept;

}  // namespace vuumbraconfig
