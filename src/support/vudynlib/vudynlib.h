// Loading shared libraries and looking up their symbols by name, with failures
// reported into a status record.
#pragma once

#include "support/status/Status.h"

// Loads the library at path with the loader flags (RTLD_*); null at once when
// status holds an error. Failure: -52005 with "vudynlib_debug" {"debug","path"}
// and "internal_error" {"api":"dlerror","string"} at the context root.
void* vudynlib_load(const char* path, int flags, vuerr::Status& status) noexcept;

// Address of name in the library; failure reported as vudynlib_load does, with
// "vudynlib_debug" {"debug","vudynlib_symbol"}.
void* vudynlib_symbol(void* handle, const char* name, vuerr::Status& status) noexcept;

// Unloads the library; returns the system result.
int vudynlib_close(void* handle) noexcept;
