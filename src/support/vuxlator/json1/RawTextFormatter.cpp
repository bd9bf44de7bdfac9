// Nesting of the plain-text presentation.
#include <cstring>

#include "support/vuxlator/json1/Styles.h"

namespace vuxlator::json1 {

// Builds the indented text in a second string and swaps it in at the end, so a failed append
// leaves the trimmed, unindented text in place.
void RawTextFormatter::format(uint32_t depth, vuhtl::String& text, vuerr::Status& status) noexcept {
    text.trimLineEnds();
    if (depth > 0) {
        vuhtl::String indent;
        for (uint32_t level = 0; level < depth; ++level) indent.appendCString("   ", status);
        vuhtl::String indented;
        const char* line = text.c_str();
        const char* end = line + text.size();
        indented.append(indent.begin(), indent.end(), status);
        // Each newline brings a fresh indent: at depth 2, "a\nb" becomes two lines that both start
        // with six spaces.
        for (const char* p = line; p != end; ++p) {
            if (*p != '\n') continue;
            indented.append(line, p + 1, status).append(indent.begin(), indent.end(), status);
            line = p + 1;
        }
        indented.append(line, end, status);
        if (status.isError()) return;
        text.swap(indented);
    }
    text.appendCString("\n\n", status);
}

}  // namespace vuxlator::json1
