#include "vuUmbraCalData/CalDataErrors.h"

namespace vuUmbraCalData {

void raiseCalDataError(const CalDataError& error, const char* source, uint32_t line,
                       const char* text) {
    const vuerr::ErrorContext context{source, line, vuerr::libraryComponentName(), error.constant};
    vuerr::throwError(error.code, context, [text](vuxlator::json1::OrderedDataWriter& writer) {
        if (text != nullptr) writer.addStringMember(nullptr, text);
    });
}

}  // namespace vuUmbraCalData
