// Turns the exception being handled into the caller's status and into the IVI
// error information of the wrapper's session, described in the given language.
#pragma once

#include <cstdint>

#include "miivi/erroraccessor/MxlWrapper.h"
#include "miivi/iviwrapper/IviWrapperInterface.h"

namespace miivi {

// Flags of the description of an error report.
inline constexpr uint32_t kReportFlags = 0x40000000;
// Longest description a reader of the 1024-byte error elaboration keeps.
inline constexpr size_t kElaborationLength = 1023;

// Call only inside a catch handler. callStatus receives the failure's code and
// context; the session's error information the code and the description (a
// description longer than 1022 characters ends its first 1023 in "...").
void reportException(vuerr::Status& callStatus, IviWrapperInterface& wrapper,
                     MxlWrapper& translator, int32_t language, uint32_t flags);

}  // namespace miivi
