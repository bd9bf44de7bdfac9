// Searches for the static description of a code in directories of error
// description files: one directory, or an errors directory with its language
// subdirectories.
#pragma once

#include <cstdint>

#include "support/status/Status.h"
#include "support/vuhtl/String.h"

namespace vuxlator {

// Searches every regular file of directory whose extension is exactly "txt" or
// "err", in listing order, until one yields a description or an error.
void findErrorDescriptionFromDir(const char* directory, int32_t code, vuhtl::String& out,
                                 vuerr::Status& status) noexcept;

// errorsDirectory/<language directory> first, then errorsDirectory itself.
void findErrorDescriptionFromErrorsDir(const char* errorsDirectory, int32_t code, int32_t language,
                                       vuhtl::String& out, vuerr::Status& status) noexcept;

// The shared-files folder followed by "/errors".
void getStandardErrorsDir(vuhtl::String& out, vuerr::Status& status) noexcept;

}  // namespace vuxlator
