/*
 * Throws a status code as an exception whose context carries one caller-supplied text.
 */
#include "codes/DeviceStatusCodes.h"
#include "support/status/Exception.h"

namespace vucodes {

void raiseWithDebugText(const StatusCode& code, const char* source, uint32_t line,
                        const char* key, const char* text) {
    vuerr::Status status;
    // The text is added only when this returns true; the exception is thrown in either case.
    if (status.setCodeWithContext(code.code, contextOf(code, source, line))) {
        vuerr::StatusContextWriter::openForStatus(status).addStringMember(key, text);
    }
    vuerr::Exception error(status);
    // Released by hand before the throw, as no statement after it would run, and only once the
    // exception has been built from it.
    status.release();
    throw error;
}

}  // namespace vucodes
