/*
 * Forwards a status code and its source position to vucodes::raise, with a callback that adds the
 * text unless it is null.
 */
#include "vuUmbraCalData/CalDataErrors.h"

#include "codes/DeviceStatusCodes.h"

namespace vuUmbraCalData {

void raiseCalDataError(const vucodes::StatusCode& error, const char* source, uint32_t line,
                       const char* text) {
    vucodes::raise(error, source, line, [text](vuxlator::json1::OrderedDataWriter& writer) {
        if (text != nullptr) writer.addStringMember(nullptr, text);
    });
}

}  // namespace vuUmbraCalData
