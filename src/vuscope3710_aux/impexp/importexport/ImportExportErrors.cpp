/*
 * Turns the error constants into raised errors. Each public function passes raiseAt a writer that
 * adds its own elaborations, and raiseAt hands code, source, line and writer to vuerr::raise.
 */
#include "impexp/importexport/ImportExportErrors.h"

namespace impexp {

namespace {

template <typename Write>
[[noreturn]] void raiseAt(const ImportExportError& error, uint32_t line, Write&& write) {
    // For an error whose own line is 73, a line argument of 0 reports 73 and one of 90 reports 90.
    vuerr::raise(error.code, error.source, line != 0 ? line : error.line,
                 std::forward<Write>(write));
}

}  // namespace

void raise(const ImportExportError& error, uint32_t line) {
    raiseAt(error, line, [](vuxlator::json1::OrderedDataWriter&) {});
}

void raiseWithComment(const ImportExportError& error, const char* comment, uint32_t line) {
    raiseAt(error, line,
            [comment](vuxlator::json1::OrderedDataWriter& writer) { writer.addComment(comment); });
}

void raiseWithAttributeId(const ImportExportError& error, int32_t id, uint32_t line) {
    raiseAt(error, line, [id](vuxlator::json1::OrderedDataWriter& writer) {
        // The usage entry is unsigned, so a negative id is written modulo 2^32: -1 appears as
        // 4294967295.
        writer.addUsageUInt32(auxcodes::kUsageAttributeId, static_cast<uint32_t>(id));
    });
}

void raiseWithAttributeIdAndChannel(const ImportExportError& error, int32_t id,
                                    const char* channel, uint32_t line) {
    raiseAt(error, line, [id, channel](vuxlator::json1::OrderedDataWriter& writer) {
        writer.addUsageUInt32(auxcodes::kUsageAttributeId, static_cast<uint32_t>(id))
            .addUsageString(auxcodes::kUsageChannelName, channel);
    });
}

}  // namespace impexp
