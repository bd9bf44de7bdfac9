/*
 * Checks the lookup from model and bus strings to a product code, the way back to a display name,
 * and the list of supported names.
 */
#include "vuDavuvCommon/ModelTable.h"

#include <gtest/gtest.h>

namespace vuscopecommon {
namespace {

TEST(ModelTable, ProductCodeByModelAndBus) {
    struct Case {
        const char* model;
        const char* bus;
        int32_t code;
    };
    // Matching is exact in case and spacing, and a failed match gives 0. An empty bus still finds
    // the 3710, while null strings act like empty ones.
    const Case cases[] = {
        {"3710", "PXIe", 0x7820}, {"3710", "", 0x7820},  {"7716", "PXI", 0x7333},
        {"", "", 0x28E0},         {"3710", "PXI", 0},    {"", "PXIe", 0},
        {"3710 ", "PXIe", 0},     {"3710", "pxie", 0},   {nullptr, nullptr, 0x28E0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model ? c.model : "(null)") + "/" + (c.bus ? c.bus : "(null)"));
        EXPECT_EQ(productCodeForModel(c.model, c.bus), c.code);
    }
}

TEST(ModelTable, NamesAndSupportedList) {
    EXPECT_EQ(modelNameForProductCode(0x7820), "VU PXIe-3710");
    EXPECT_EQ(modelNameForProductCode(0x7333), "VU PXI-7716");
    EXPECT_EQ(modelNameForProductCode(0x28E0), "");
    // Each name in the list is followed by a comma, the last one too.
    EXPECT_EQ(supportedModelList(), "VU PXIe-3710,VU PXI-7716,");
}

}  // namespace
}  // namespace vuscopecommon
