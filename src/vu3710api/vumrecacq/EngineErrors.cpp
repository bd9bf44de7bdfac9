/*
 * Turns an engine error code into a thrown exception that carries its source location, symbolic
 * name and optional message.
 */
#include "vumrecacq/EngineErrors.h"

#include "support/status/Exception.h"

namespace vumrecacq_errors {

void raise(Code code, const char* source, uint32_t line, const char* message, const char* key) {
    vuerr::Status status;
    if (status.setCodeWithContext(code.value, vuerr::ErrorContext{source, line,
                                                                  vuerr::libraryComponentName(),
                                                                  code.constant})) {
        // A null message leaves the exception with the code and its context alone.
        if (message != nullptr)
            vuerr::StatusContextWriter::openForStatus(status).addStringMember(key, message);
    }
    vuerr::Exception error(status);
    status.release();
    throw error;
}

}  // namespace vumrecacq_errors
