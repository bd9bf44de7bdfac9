// Diagnostic lines on standard error: a level-filtered trace call with a
// fixed-width prefix naming component, file and line, and a printf-style
// writer without prefix. Lines hold at most 511 characters.
#pragma once

#include <cstddef>
#include <cstdarg>
#include <cstdint>

namespace nVUAPAL000 {

// Where a trace call comes from; sites pass their file, line and "\n".
struct TraceContext {
    const char* file;
    int32_t line;
    const char* suffix;
};

inline constexpr int32_t kTraceLevelThreshold = 8192;
inline constexpr size_t kTraceLineSize = 512;

// Writes one line, or nothing when level is below the threshold.
void trace(int32_t level, const TraceContext* context, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Builds the line that trace writes (without the level test) into line, which
// holds kTraceLineSize bytes.
void formatTraceLine(char* line, const TraceContext& context, const char* format, va_list args);

// Replaces the line writer (standard error by default); for tests. Returns the
// previous writer.
using TraceOutput = void (*)(const char* line);
TraceOutput setTraceOutput(TraceOutput output) noexcept;

}  // namespace nVUAPAL000

extern "C" void vusdbg_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
