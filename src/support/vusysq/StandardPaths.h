// Where things are: the application-data, temporary and shared-files folders and
// the standard installation directories. Each function does nothing when status
// already holds an error.
#pragma once

#include "support/status/Status.h"
#include "support/vuhtl/String.h"

namespace vusysq {

// "/var/local/morvane".
void getCommonAppDataDir(vuhtl::String& out, vuerr::Status& status);
// TMPDIR when set (even when empty), else "/tmp".
void getTempDir(vuhtl::String& out, vuerr::Status& status);
// The folder named in the shared-directory file (trimmed of surrounding blanks
// and trailing slashes), or "/usr/local/morvane/share" when it cannot be read.
void getSharedDir(vuhtl::String& out, vuerr::Status& status);
void getShared32Dir(vuhtl::String& out, vuerr::Status& status);
// Current directories of "datarootdir", "sharedstatedir" and "multiarchlibdir"
// (empty when the lookup fails).
void getDataRootDir(vuhtl::String& out, vuerr::Status& status);
void getSharedStateDir(vuhtl::String& out, vuerr::Status& status);
void getMultiarchLibDir(vuhtl::String& out, vuerr::Status& status);

}  // namespace vusysq
