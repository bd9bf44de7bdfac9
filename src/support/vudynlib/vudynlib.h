// Loading shared libraries and looking up their symbols by name, with failures
// reported into a status record.
#pragma once

#include <string>

#include "support/status/Status.h"

// Loads the library at path with the loader flags (RTLD_*); null at once when
// status holds an error. A bare file name (no "/") first takes the copy of the
// library already in the process, one whose file is named so or so with a
// version after it ("libivi.so" finds a loaded "libivi.so.2"), then asks the
// loader for the name. Failure: -52005 with "vudynlib_debug" {"debug","path"}
// and "internal_error" {"api":"dlerror","string"} at the context root, the
// name as the elaboration's library name ("Library Name: <path>") and the
// loader's own text after it ("Loader Message: <dlerror>": why it refused the
// file).
void* vudynlib_load(const char* path, int flags, vuerr::Status& status) noexcept;

// The file of a library already in the process whose file name is name or
// name followed by a version (".2", ".1.0.0"); empty when there is none.
std::string vudynlib_loadedCopy(const char* name);

// Address of name in the library; failure reported as vudynlib_load does, with
// "vudynlib_debug" {"debug","vudynlib_symbol"}.
void* vudynlib_symbol(void* handle, const char* name, vuerr::Status& status) noexcept;

// Unloads the library; returns the system result.
int vudynlib_close(void* handle) noexcept;
