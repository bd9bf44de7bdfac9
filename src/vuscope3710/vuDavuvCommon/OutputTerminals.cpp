/*
 * Adds a terminal to a comma-separated attribute by reading the list, checking it for the name and
 * writing back the joined text. The read and the write are separate engine calls, with refusals
 * recorded on the session before anything is written.
 */
#include "vuDavuvCommon/OutputTerminals.h"

#include "support/vuhtl/String.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/SessionHelpers.h"
#include "vuslid/SidlErrors.h"

namespace vuscopecommon {

namespace {

std::string_view trimmed(std::string_view text) noexcept {
    constexpr std::string_view blanks = " \t";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

ViStatus recorded(ViSession vi, ViStatus status) {
    Ivi_SetErrorInfo(vi, VI_FALSE, status, 0, VI_NULL);
    return status;
}

}  // namespace

bool listHasTerminal(std::string_view list, std::string_view terminal) noexcept {
    const std::string_view wanted = trimmed(terminal);
    for (;;) {
        const size_t comma = list.find(',');
        // Whole entries are compared, so "A1" is not found in "A10, B". Without a comma, substr
        // takes all that is left, which makes the last entry checked before the loop ends.
        if (trimmed(list.substr(0, comma)) == wanted) return true;
        if (comma == std::string_view::npos) return false;
        list.remove_prefix(comma + 1);
    }
}

ViStatus addOutputTerminal(ViSession vi, ViAttr id, ViConstString terminal) {
    if (terminal == nullptr) return recorded(vi, kInvalidValue);
    const std::string_view name(terminal);
    // This text replaces the whole list, so the current value need not be read.
    if (name == kNoSourceTerminal) return Ivi_SetAttributeViString(vi, VI_NULL, id, 0, terminal);
    if (trimmed(name).empty() || name.find(',') != std::string_view::npos)
        return recorded(vi, kInvalidValue);

    vuhtl::String current;
    const ViStatus read = getAttributeString(vi, VI_NULL, id, 1, current);
    if (read < 0) return read;
    const std::string_view list(current.c_str(), current.size());
    if (listHasTerminal(list, name)) return read;

    vuhtl::String joined;
    vuslid::LocalStatus grow;
    if (list != kNoSourceTerminal && !trimmed(list).empty()) {
        joined.assignString(current, grow);
        joined.pushBack(',', grow);
    }
    joined.appendCString(terminal, grow);
    // One check covers the copy, the comma and the append, so a partly built list is never
    // written.
    if (grow.isError()) return recorded(vi, kOutOfMemory);
    const ViStatus written = Ivi_SetAttributeViString(vi, VI_NULL, id, 0, joined.c_str());
    if (written < 0) return written;
    // A warning from the read came first and wins over the write's status.
    return read != VI_SUCCESS ? read : written;
}

}  // namespace vuscopecommon
