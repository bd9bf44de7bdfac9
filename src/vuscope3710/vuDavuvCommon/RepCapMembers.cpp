#include "vuDavuvCommon/RepCapMembers.h"

#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuslid/SidlErrors.h"

namespace vuscopecommon {

namespace {

ViStatus recorded(ViSession vi, ViStatus status) {
    Ivi_SetErrorInfo(vi, VI_FALSE, status, 0, VI_NULL);
    return status;
}

}  // namespace

ViStatus parseMembers(tRepCapParser* parser, ViSession vi, const char* list, MemberNames& members) {
    if (parser == nullptr) return recorded(vi, kInternalError);
    const ViStatus parsed = parser->parse(list);
    if (parsed < 0) return parsed;
    vuslid::LocalStatus status;
    parser->getNames(members.names, status);
    if (status.isError())
        return status.code == vuerr::kMemoryFull ? recorded(vi, kOutOfMemory) : status.code;
    return parsed;
}

}  // namespace vuscopecommon
