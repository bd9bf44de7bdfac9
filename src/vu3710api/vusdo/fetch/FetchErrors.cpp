/*
 * Both functions forward to the vucodes raising helpers under one shared source name, so the
 * caller's line is what tells raising places apart; the first attaches no elaboration data, the
 * second its explanation.
 */
#include "vusdo/fetch/FetchErrors.h"

#include "codes/DeviceStatusCodes.h"
#include "support/status/Exception.h"

namespace vusdo::fetchErrors {

namespace {

constexpr const char* kSource = "vusdo/fetch/DataConsumer";

}  // namespace

void raiseConversionError(const vucodes::StatusCode& code, uint32_t line) {
    vucodes::raise(code, kSource, line, [](vuxlator::json1::OrderedDataWriter&) {});
}

void raiseInvalidParameter(const char* explanation, uint32_t line) {
    vucodes::raiseWithDebugText(vucodes::kApalInvalidParameter, kSource, line, "vusdo_debug",
                                explanation);
}

}  // namespace vusdo::fetchErrors
