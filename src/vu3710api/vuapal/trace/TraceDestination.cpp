/*
 * Sends trace text to the printf-style debug writer and reports the destination's command-line
 * form. Null text is written as an empty string.
 */
#include "vuapal/trace/TraceDestination.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "vuapal/trace/Trace.h"

namespace nVUAPAL000 {

namespace {

constexpr char kConsoleDescription[] = " --destination apal";

}  // namespace

void tConsoleTraceDestination::write(const char* text) {
    // Passing the text as an argument keeps percent signs in it from being read as conversions.
    vusdbg_printf("%s", text != nullptr ? text : "");
}

void tConsoleTraceDestination::writeCount(const char* text, int32_t count) {
    char format[24];
    // A count of 5 builds "%.5s"; zero or a negative count builds "%.0s", which prints nothing.
    std::snprintf(format, sizeof format, "%%.%ds", count > 0 ? count : 0);
    vusdbg_printf(format, text != nullptr ? text : "");
}

void tConsoleTraceDestination::describe(char* buffer, size_t size, size_t* needed) {
    if (buffer != nullptr && size > 0) {
        const size_t copied = std::min(size - 1, sizeof kConsoleDescription - 1);
        std::memcpy(buffer, kConsoleDescription, copied);
        buffer[copied] = '\0';
    }
    // Counts the NUL and ignores truncation, so a call with a null buffer yields the size to
    // provide.
    if (needed != nullptr) *needed = sizeof kConsoleDescription;
}

}  // namespace nVUAPAL000
