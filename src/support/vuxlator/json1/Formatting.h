// Renders a status as text: the static description of its code, the items of
// its dynamic description ("json1" format), optionally the debug items, and the
// nested errors of its context, one indented level each.
#pragma once

#include <cstdint>

#include "support/status/Status.h"
#include "support/vuhtl/String.h"
#include "support/vuxlator/Session.h"
#include "support/vuxlator/json1/Styles.h"

namespace vuxlator::json1 {

// Nested errors deeper than this are not rendered.
inline constexpr uint32_t kMaxNestedErrorDepth = 16;

// Renders one level (and, with kNestedErrors, the levels below it) onto out.
void translateErrStatusToFormattedText(Session& session, const SectionStyles& sectionStyles,
                                       const ItemStyleRow* itemStyles,
                                       NestedFormatter& nestedFormatter, uint32_t depth,
                                       int32_t code, const char* contextJson, uint32_t langAde,
                                       uint32_t flags, vuhtl::String& out,
                                       vuerr::Status& status) noexcept;

// Nothing when errorStatus holds 0 or status an error; otherwise renders depth 0
// and trims line ends at both ends of out.
void translateErrStatusToText(Session& session, const SectionStyles& sectionStyles,
                              const ItemStyleRow* itemStyles, NestedFormatter& nestedFormatter,
                              const vuStatus& errorStatus, uint32_t langAde, uint32_t flags,
                              vuhtl::String& out, vuerr::Status& status) noexcept;

// translateErrStatusToText with the plain-text presentation.
void translateErrStatusToRawText(Session& session, const vuStatus& errorStatus, uint32_t langAde,
                                 uint32_t flags, vuhtl::String& out,
                                 vuerr::Status& status) noexcept;

// Renders the items array at itemsArrayText and appends it to out only when
// every item rendered.
void formatDynamicReportItems(const ItemStyleRow* itemStyles, const char* itemsArrayText,
                              vuhtl::String& out, vuerr::Status& status) noexcept;

}  // namespace vuxlator::json1
