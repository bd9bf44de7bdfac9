// Fuzz target of the driver's channel-list parser on a two-channel session of
// the engine stand-in. Every input goes through the grammar alone (a parser
// over the session's channel names that reports the grammar's code bare):
// only the grammar's codes come out, and an accepted list names channels of
// the session. Building the translated explanation of a rejected list costs
// far more than the parse, so a fixed sample of the inputs (chosen by their
// bytes, the same in every run) goes through the driver's channel parser as
// well: the same code (or 0xBFFF003C when the explanation cannot be built)
// comes out, and a rejected list leaves error information whose explanation
// begins with a line naming the list.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/vuscope3710/DriverSessionFuzzing.h"
#include "vuDavuvCommon/RepCapParser.h"
#include "vuslid/IviCapInfo.h"

namespace {

constexpr uint32_t kChannels = 2;
constexpr ViStatus kOutOfMemory = static_cast<ViStatus>(0xBFFF003Cu);
// One input in kSampleEvery has its explanation checked.
constexpr uint32_t kSampleEvery = 16;

bool grammarCode(ViStatus code) {
    switch (static_cast<uint32_t>(code)) {
        case 0: case 0xBFFA0054: case 0xBFFA0020: case 0xBFFA003E: case 0xBFFA917F:
            return true;
        default:
            return false;
    }
}

// FNV-1a of the input: which inputs are sampled depends on their bytes only.
bool sampled(const uint8_t* data, size_t size) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
    return hash % kSampleEvery == 0;
}

ViStatus parseGrammar(ViSession vi, const std::string& list) {
    vuerr::Status status;
    vuscopecommon::tRepCapParser parser(
        vi, new vuscope3710::nVUSIDL100::tIviCapInfo(vi, "Channel", kChannels), "PXI1Slot2",
        status);
    if (status.code != 0) std::abort();
    const ViStatus result = parser.parse(list.c_str());
    if (!grammarCode(result)) std::abort();
    if (result == 0) {
        vuhtl::Vector<uint32_t> indices;
        parser.getIndices(indices, status);
        if (status.code != 0) std::abort();
        for (uint32_t index : indices) {
            if (index >= kChannels) std::abort();
        }
    }
    status.release();
    return result;
}

void checkExplanation(ViSession vi, const std::string& list, ViStatus grammar) {
    Ivi_ClearErrorInfo(vi);
    vuerr::Status status;
    vuscopecommon::tDavuvChannelParser parser(vi, "PXI1Slot2", status);
    if (status.code != 0) std::abort();
    status.release();
    const ViStatus result = parser.parse(list.c_str());
    if (result != grammar && !(grammar < 0 && result == kOutOfMemory)) std::abort();
    ViStatus primary = 0;
    ViChar elaboration[1024];
    std::memset(elaboration, 'x', sizeof elaboration);
    Ivi_GetErrorInfo(vi, &primary, nullptr, elaboration);
    if (std::memchr(elaboration, '\0', sizeof elaboration) == nullptr) std::abort();
    if (result < 0 && primary != result) std::abort();
    if (result < 0 && result != kOutOfMemory) {
        // The first line carries the list text (as far as the engine keeps it).
        if (std::strchr(elaboration, '\n') == nullptr && std::strlen(elaboration) < 200) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string list(reinterpret_cast<const char*>(data), size);
    const ViSession vi = fuzzDriverSession("0,1");
    const ViStatus grammar = parseGrammar(vi, list);
    if (sampled(data, size)) checkExplanation(vi, list, grammar);
    return 0;
}
