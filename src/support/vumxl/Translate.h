// Puts a status into words: renders it with a translation session, falling back
// to simpler renderings when the full one fails.
#pragma once

#include <cstdint>

#include "support/status/Status.h"
#include "support/vuhtl/String.h"

namespace vumxl {

// Renders errorStatus with flags (those of the status text formatting) in the
// language of langAde into out. When every rendering fails, out keeps its text,
// followed by a blank line (when it was not empty) and the failure's context JSON.
void translateStatusToText(const vuStatus& errorStatus, uint32_t langAde, uint32_t flags,
                           vuhtl::String& out, vuerr::Status& status) noexcept;

}  // namespace vumxl
