// Path variables of the translator scripts ($_vuShared32Dir and the like) and
// their expansion in paths.
#pragma once

#include <cstddef>

#include "support/status/Status.h"
#include "support/vuhtl/String.h"

namespace vuxlatorlua {

// out = the value of the variable named exactly [variable, variable + length);
// "" for an unknown variable. The translator name is not used.
void lookupVariable(const char* translatorName, const char* variable, size_t length,
                    vuhtl::String& out, vuerr::Status& status) noexcept;

// out = path with every "$name/" replaced by the variable's value and '/'. A
// '$' without a '/' after it gives -52005 "plugin dll path invalid". Values are
// not expanded again: the scan continues after each inserted value.
void expandPath(const char* translatorName, const char* path, vuhtl::String& out,
                vuerr::Status& status) noexcept;

}  // namespace vuxlatorlua
