// Presentation records of status text formatting: texts around the sections of
// a level, around each report item, and the nesting of lower-level errors.
#pragma once

#include <cstdint>

#include "support/status/Status.h"
#include "support/vuhtl/String.h"

namespace vuxlator::json1 {

// Flags of a formatting request.
inline constexpr uint32_t kStaticDescription = 1;
inline constexpr uint32_t kDynamicItems = 2;
inline constexpr uint32_t kDebugItems = 4;
inline constexpr uint32_t kNestedErrors = 8;

// Each text may be null, meaning empty.
struct SectionStyles {
    const char* staticBegin;
    const char* staticEnd;
    const char* dynamicBegin;
    const char* dynamicEnd;
    const char* debugBegin;
    const char* debugEnd;
};

struct ItemStyle {
    const char* begin;
    const char* end;
    const char* keyBegin;
    const char* keyEnd;
    const char* valueBegin;
    const char* valueEnd;
    const char* itemBegin;
    const char* itemEnd;
    const char* itemSeparator;
};

// Rows {item type name, style}, ended by a row whose name is null; that row's
// style serves every type not listed.
struct ItemStyleRow {
    const char* typeName;
    const ItemStyle* style;
};

// Adds the presentation of one nesting level to that level's text.
class NestedFormatter {
  public:
    virtual ~NestedFormatter() = default;
    virtual void format(uint32_t depth, vuhtl::String& text, vuerr::Status& status) noexcept = 0;
};

// Plain text: trims line ends, indents every line by three spaces per depth and
// ends the level with a blank line.
class RawTextFormatter final : public NestedFormatter {
  public:
    void format(uint32_t depth, vuhtl::String& text, vuerr::Status& status) noexcept override;
};

}  // namespace vuxlator::json1
