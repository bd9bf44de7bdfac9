#include "vuapal/trace/Trace.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "support/status/LibraryIdentity.h"

namespace nVUAPAL000 {

namespace {

void writeToStandardError(const char* line) { std::fputs(line, stderr); }

std::atomic<TraceOutput> gOutput{&writeToStandardError};

// Appends text right-aligned in a field of width characters (padded on the
// left with pad; a longer text keeps its last width characters), never past
// the end of the line buffer. Returns the new end.
size_t appendField(char* line, size_t end, const char* text, size_t width, char pad) {
    const size_t length = std::strlen(text);
    const char* shown = length > width ? text + (length - width) : text;
    const size_t shownLength = length > width ? width : length;
    for (size_t i = shownLength; i < width && end < kTraceLineSize - 1; ++i) line[end++] = pad;
    for (size_t i = 0; i < shownLength && end < kTraceLineSize - 1; ++i) line[end++] = shown[i];
    line[end] = '\0';
    return end;
}

size_t appendText(char* line, size_t end, const char* text) {
    return appendField(line, end, text, std::strlen(text), ' ');
}

}  // namespace

TraceOutput setTraceOutput(TraceOutput output) noexcept {
    return gOutput.exchange(output != nullptr ? output : &writeToStandardError);
}

void formatTraceLine(char* line, const TraceContext& context, const char* format, va_list args) {
    size_t end = 0;
    line[0] = '\0';
    char number[16];
    std::snprintf(number, sizeof number, "%d", context.line);
    end = appendText(line, end, "[");
    end = appendField(line, end, vuerr::libraryComponentName(), 10, ' ');
    end = appendText(line, end, "|");
    end = appendField(line, end, context.file != nullptr ? context.file : "", 32, ' ');
    end = appendText(line, end, "|");
    end = appendField(line, end, number, 4, '0');
    end = appendText(line, end, "] ");
    std::vsnprintf(line + end, kTraceLineSize - end, format, args);
    // Room for the suffix: a message that filled the buffer is cut so the
    // suffix still ends the line.
    const char* suffix = context.suffix != nullptr ? context.suffix : "";
    const size_t suffixLength = std::min(std::strlen(suffix), kTraceLineSize - 1);
    line[kTraceLineSize - 1 - suffixLength] = '\0';
    end = std::strlen(line);
    std::memcpy(line + end, suffix, suffixLength);
    line[end + suffixLength] = '\0';
}

void trace(int32_t level, const TraceContext* context, const char* format, ...) {
    if (level < kTraceLevelThreshold || context == nullptr || format == nullptr) return;
    char line[kTraceLineSize];
    va_list args;
    va_start(args, format);
    formatTraceLine(line, *context, format, args);
    va_end(args);
    gOutput.load()(line);
}

}  // namespace nVUAPAL000

extern "C" void vusdbg_printf(const char* format, ...) {
    if (format == nullptr) return;
    char line[nVUAPAL000::kTraceLineSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    line[sizeof line - 1] = '\0';
    nVUAPAL000::gOutput.load()(line);
}
