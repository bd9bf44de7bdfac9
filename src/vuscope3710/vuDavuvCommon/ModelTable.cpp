/*
 * Looks up models in one fixed table of bus word, model text, product code and flags. A session
 * open turns its text into a product code through it; after a failed lookup, the refused-entry
 * functions scan the same rows to name the setup entry at fault and the values it accepts. The
 * name functions go the other way, from a row to display text. The table is constant, so the
 * lookups share no changing state and need no order of calls.
 */
#include "vuDavuvCommon/ModelTable.h"

#include <cstring>
#include <iterator>

namespace vuscopecommon {

namespace {

struct ModelRow {
    const char* bus;
    const char* model;
    int32_t productCode;
    uint64_t flags;  // bit 0: not listed as supported; bit 1: not found by model
};

// This module and the accessory its sessions may open.
constexpr ModelRow kModels[] = {
    {"PXIe", "3710", kProductCode3710, 0},
    {"PXI", "7716", 0x7333, 0},
};
constexpr uint64_t kNotListed = 1;
constexpr uint64_t kNotFoundByModel = 2;
// What a lookup without model and bus answers: the product code of the first
// row of the maker's full table (a module of another family).
constexpr int32_t kNoModelProductCode = 0x28E0;

std::string formattedName(const ModelRow& row) {
    return std::string("VU ") + row.bus + "-" + row.model;
}

}  // namespace

int32_t productCodeForModel(const char* model, const char* boardType) noexcept {
    const char* wanted = model != nullptr ? model : "";
    const char* bus = boardType != nullptr ? boardType : "";
    if (*wanted == '\0' && *bus == '\0') return kNoModelProductCode;
    for (const ModelRow& row : kModels) {
        // The model text must match exactly, so a bus given without a model matches no row: ""
        // with "PXIe" gives 0, not kNoModelProductCode.
        if ((row.flags & kNotFoundByModel) != 0 || std::strcmp(row.model, wanted) != 0) continue;
        if (*bus != '\0' && std::strcmp(row.bus, bus) != 0) continue;
        return row.productCode;
    }
    return 0;
}

namespace {

RefusedModelEntry refusedEntry(const char* model, int32_t productCode, const char* modelTag,
                               const char* busTag) {
    const char* wanted = model != nullptr ? model : "";
    // Both answers are collected in one pass, because whether the model text exists is known only
    // after the last row. For the module's code, "3710" fills buses with "PXIe", so the bus is
    // refused; "7716" belongs to another product code, leaves buses empty, and the model is
    // refused with "3710" as the valid value.
    RefusedModelEntry models{modelTag, {}};
    RefusedModelEntry buses{busTag, {}};
    for (const ModelRow& row : kModels) {
        if ((row.flags & kNotFoundByModel) != 0 || row.productCode != productCode) continue;
        models.validValues += (models.validValues.empty() ? "" : ", ") + std::string(row.model);
        if (std::strcmp(row.model, wanted) == 0)
            buses.validValues += (buses.validValues.empty() ? "" : ", ") + std::string(row.bus);
    }
    return buses.validValues.empty() ? models : buses;
}

}  // namespace

RefusedModelEntry refusedModelEntry(const char* model) {
    return refusedEntry(model, kProductCode3710, "Model", "BoardType");
}

RefusedModelEntry refusedAccessoryEntry(const char* model) {
    return refusedEntry(model, kProductCodeAccessory, "AccModel", "AccBoardType");
}

std::string modelNameForProductCode(int32_t productCode) {
    for (const ModelRow& row : kModels)
        if (row.productCode == productCode) return formattedName(row);
    return {};
}

std::string supportedModelList() {
    std::string list;
    // The comma follows each name, the last one included: the present rows give "VU PXIe-3710,VU
    // PXI-7716,".
    for (const ModelRow& row : kModels)
        if ((row.flags & kNotListed) == 0) list += formattedName(row) + ",";
    return list;
}

}  // namespace vuscopecommon
