/*
 * Throws the code with its context and an empty writer callback, which adds no details.
 */
#include "vusdo/session/SessionErrors.h"

namespace vusdo::sessionErrors {

void raise(int32_t code, uint32_t line, const char* constant) {
    vuerr::throwError(code, context(line, constant), [](vuxlator::json1::OrderedDataWriter&) {});
}

}  // namespace vusdo::sessionErrors
