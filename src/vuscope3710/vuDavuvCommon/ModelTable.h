// The digitizer models the driver knows: bus word, model text and product
// code, and the lookups the session open makes in them.
#pragma once

#include <cstdint>
#include <string>

namespace vuscopecommon {

// The product code of this module, and of the accessory its sessions may open.
inline constexpr int32_t kProductCode3710 = 0x7820;
inline constexpr int32_t kProductCodeAccessory = 0x7333;

// The product code of the model (exact text) on the bus (any bus when empty);
// 0x28E0 when both are empty; 0 when no model matches.
int32_t productCodeForModel(const char* model, const char* boardType) noexcept;
// "VU <bus>-<model>" of the first model with productCode; empty when none.
std::string modelNameForProductCode(int32_t productCode);
// Every listed model's name followed by ",".
std::string supportedModelList();

// The DriverSetup entry a lookup that found no model refuses, with the values
// an ordinary session of this module may give it: "Model" when no such model
// has the text (the models), else "BoardType" (the buses of that model).
struct RefusedModelEntry {
    const char* tag;
    std::string validValues;  // separated by ", "
};
RefusedModelEntry refusedModelEntry(const char* model);
// The same for a simulated accessory's entries: "AccModel" (the accessory
// models) or "AccBoardType" (the buses of that model).
RefusedModelEntry refusedAccessoryEntry(const char* model);

}  // namespace vuscopecommon
