// Error information whose elaboration is one of the driver's numbered
// messages, translated into the session's language by the message translator.
#pragma once

#include "ivi.h"
#include "support/status/Status.h"
#include "support/vuhtl/String.h"

namespace vumxlDavuvElaborations {

// Appends the text of elaborationCode (0: no code) in the session's language
// to text; translation problems go to status.
void translateElaboration(ViSession vi, int elaborationCode, vuhtl::String& text,
                          vuerr::Status& status) noexcept;

// Empties text and fills it with the translated text; 0 on success, negative
// when no text could be made.
ViStatus getElaborationString(ViSession vi, int elaborationCode, vuhtl::String& text) noexcept;

// Records the IVI error information with the translated text (empty when the
// translation fails) and returns the engine's status for the record, not the
// primary error.
ViStatus setErrorInfo(ViSession vi, ViBoolean overwrite, ViStatus primaryError,
                      ViStatus secondaryError, int elaborationCode) noexcept;

// Records 0xBFFA000F for the null argument at the one-based parameter
// position, with the translated text of elaborationCode, and returns 0xBFFA000F.
ViStatus reportNullArgument(ViSession vi, ViInt32 position, int elaborationCode) noexcept;

}  // namespace vumxlDavuvElaborations
