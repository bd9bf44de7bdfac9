/*
 * Looks up a model kind by linear search: 0x7821 gives 8, 0x7822 gives 0.
 */
#include "vuumbraconfig/ModelKinds.h"

namespace vuumbraconfig {

int32_t modelKindFromProductId(uint32_t productCode) noexcept {
    for (const ProductModel& model : kProductModels) {
        if (model.productCode == productCode) return model.modelKind;
    }
    return 0;
}

}  // namespace vuumbraconfig
