// The member names of a channel or stream list, as one parse of the list's
// parser gives them.
#pragma once

#include "ivi.h"
#include "support/vuhtl/String.h"
#include "support/vuhtl/Vector.h"
#include "vuDavuvCommon/RepCapParser.h"

namespace vuscopecommon {

// The member names of one parse, freed with the list.
struct MemberNames {
    vuhtl::Vector<vuhtl::String> names;
    MemberNames() = default;
    MemberNames(const MemberNames&) = delete;
    MemberNames& operator=(const MemberNames&) = delete;
    ~MemberNames() {
        for (vuhtl::String& name : names) name.freeStorage();
        names.freeStorage();
    }
};

// Parses list with parser and fills members. A missing parser is recorded as
// the driver's internal error, a full memory as 0xBFFF003C; the parser's own
// error is returned unrecorded; otherwise the parse's status (0 or a warning).
ViStatus parseMembers(tRepCapParser* parser, ViSession vi, const char* list, MemberNames& members);

// parseMembers without copying names: on success indices refers to the
// capability indices of the parse's members, held by the parser until its
// next parse (names by tRepCapParser::nameOf).
ViStatus parseMemberIndices(tRepCapParser* parser, ViSession vi, const char* list,
                            const vuhtl::Vector<uint32_t>*& indices);

}  // namespace vuscopecommon
