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
// and trailing slashes). When that file cannot be read: the shared-files folder
// of the installation this library was loaded from (installedSharedDir), when
// it exists, else "/usr/local/morvane/share" (the same folder for an install
// into /usr/local).
void getSharedDir(vuhtl::String& out, vuerr::Status& status);
// The shared-files folder "morvane/share" under the installation prefix of the
// library at libraryPath (found from the library's folder, the installed
// library folder), when it is a directory; else empty.
void installedSharedDir(const char* libraryPath, vuhtl::String& out, vuerr::Status& status);
void getShared32Dir(vuhtl::String& out, vuerr::Status& status);
// Current directories of "datarootdir", "sharedstatedir" and "multiarchlibdir"
// (empty when the lookup fails).
void getDataRootDir(vuhtl::String& out, vuerr::Status& status);
void getSharedStateDir(vuhtl::String& out, vuerr::Status& status);
void getMultiarchLibDir(vuhtl::String& out, vuerr::Status& status);

}  // namespace vusysq
