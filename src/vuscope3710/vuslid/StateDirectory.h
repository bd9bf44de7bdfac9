// The driver's folder of state shared by its processes,
// "<sharedstatedir>/vu-davuv", and its subfolders (lock files, shared memories).
#pragma once

#include "support/status/Status.h"
#include "support/vuhtl/String.h"

namespace vuslid {

// out = "<sharedstatedir>/vu-davuv/<subdirectory>", created with every missing
// parent with mode 0700 (owner only). Failures give -52008 with errno details.
void makeStateDirectory(const char* subdirectory, vuhtl::String& out, vuerr::Status& status);

// The same path, not created.
void stateDirectoryPath(const char* subdirectory, vuhtl::String& out, vuerr::Status& status);

// Replaces <sharedstatedir> for tests (null restores the standard path); the
// text must outlive its use.
void setSharedStateDirForTesting(const char* directory) noexcept;

}  // namespace vuslid
