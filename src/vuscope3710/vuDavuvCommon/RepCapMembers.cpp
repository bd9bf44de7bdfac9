/*
 * Runs a list through a parser and then fetches the members as copied names or as a reference to
 * the parser's own indices. Both functions share parseThen, which fixes the order of parse and
 * fetch and decides which errors are recorded on the session.
 */
#include "vuDavuvCommon/RepCapMembers.h"

#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuslid/SidlErrors.h"

namespace vuscopecommon {

namespace {

ViStatus recorded(ViSession vi, ViStatus status) {
    Ivi_SetErrorInfo(vi, VI_FALSE, status, 0, VI_NULL);
    return status;
}

// The parse of list, then get(status) for its members; statuses as parseMembers gives them.
template <typename Get>
ViStatus parseThen(tRepCapParser* parser, ViSession vi, const char* list, Get get) {
    if (parser == nullptr) return recorded(vi, kInternalError);
    const ViStatus parsed = parser->parse(list);
    if (parsed < 0) return parsed;
    // Separate from the parse's status, so a parse warning survives a successful fetch and is
    // returned at the end.
    vuslid::LocalStatus status;
    get(*parser, status);
    // Only a full memory is translated and recorded; other fetch errors return their code as it
    // is.
    if (status.isError())
        return status.code == vuerr::kMemoryFull ? recorded(vi, kOutOfMemory) : status.code;
    return parsed;
}

}  // namespace

ViStatus parseMembers(tRepCapParser* parser, ViSession vi, const char* list, MemberNames& members) {
    return parseThen(parser, vi, list, [&](tRepCapParser& p, vuerr::Status& status) {
        p.getNames(members.names, status);
    });
}

ViStatus parseMemberIndices(tRepCapParser* parser, ViSession vi, const char* list,
                            const vuhtl::Vector<uint32_t>*& indices) {
    // Stays null when the parser is missing or the parse fails, because the lambda then never
    // runs.
    indices = nullptr;
    return parseThen(parser, vi, list, [&](tRepCapParser& p, vuerr::Status& status) {
        indices = &p.indices(status);
    });
}

}  // namespace vuscopecommon
