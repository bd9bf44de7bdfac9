// The libraries a translation session asks beside its own registry (the
// external translator manager and the device library's exported create),
// looked up once per process inside the library's load lock and kept for its
// life: a session's creation and destruction load and unload nothing.
#pragma once

#include <cstdint>

#include "support/status/Status.h"
#include "support/vuxlator/Xlator.h"

namespace vuxlator {

// The four functions of the external translator manager.
struct ManagerFunctions {
    void* (*createSession)(vuStatus* status) = nullptr;
    void (*destroySession)(void* managerSession) = nullptr;
    Xlator* (*createXlator)(void* managerSession, const char* name, vuStatus* status,
                            int32_t flags) = nullptr;
    void (*destroyXlator)(void* managerSession, Xlator* xlator) = nullptr;
};

// File name under which the manager library is loaded ("libvuxlator.so.1").
const char* managerLibraryName() noexcept;
// Replaces it (null restores the default; the text must outlive its use);
// tests point it at a stand-in. The next session binds the manager afresh.
void setManagerLibraryForTesting(const char* name) noexcept;
// File name of the library whose exported translators a session asks itself
// when the manager cannot be loaded ("libvu3710api.so.1"), if it is loaded.
const char* exportingLibraryName() noexcept;

// The manager's functions, bound at the first call (the library loaded by
// managerLibraryName() and kept); false with the loader's failure in status
// (nothing is done when status holds an error already), and the next call
// tries again.
bool keptManagerFunctions(ManagerFunctions& functions, vuerr::Status& status) noexcept;

using ExportedCreateFn = Xlator* (*)(const char* name, const char* registrationInfo,
                                     vuStatus* status);

// vuxlator_exported_create of the loaded device library (or of the process),
// kept once found: the library stays loaded for the process. Null while no
// loaded library exports it; each call looks again until one does.
ExportedCreateFn keptExportedCreate() noexcept;

}  // namespace vuxlator
