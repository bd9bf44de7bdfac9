// Small steps the driver object's operations share: recording a status as the
// session's error information and reading a string attribute in full.
#pragma once

#include <string>

#include "ivi.h"

namespace vuscopesdi {

// Records a non-zero status on the session (primary code only) and returns it.
inline ViStatus recorded(ViSession vi, ViStatus status) {
    if (status != VI_SUCCESS) Ivi_SetErrorInfo(vi, VI_FALSE, status, 0, nullptr);
    return status;
}

// A string attribute of the session in full (empty when it cannot be read);
// the status of the read.
inline ViStatus readString(ViSession vi, ViAttr attribute, std::string& out) {
    out.clear();
    const ViStatus size = Ivi_GetAttributeViString(vi, "", attribute, 0, 0, nullptr);
    if (size <= 0) return size;
    out.assign(static_cast<size_t>(size), '\0');
    const ViStatus read = Ivi_GetAttributeViString(vi, "", attribute, 0, size, out.data());
    out.resize(read < 0 ? 0 : std::char_traits<char>::length(out.c_str()));
    return read;
}

}  // namespace vuscopesdi
