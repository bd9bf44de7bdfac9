// Fuzz target of joining a terminal to an output-terminal list, on a session
// of the engine stand-in whose attribute holds the list: the input up to its
// first NUL is the current text, the rest (to the next NUL) the terminal.
// Afterwards an accepted terminal is a whole entry of the list, added only
// when it was not one before; a refused one leaves the list unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/vuscope3710/DriverSessionFuzzing.h"
#include "vuDavuvCommon/IviServices.h"
#include "vuDavuvCommon/OutputTerminals.h"

namespace {

constexpr ViAttr kList = 1150098;

ViStatus engineRead(ViSession vi, ViConstString channel, ViAttr id, ViInt32, ViInt32 size,
                    ViChar* buffer) {
    return Ivi_GetAttributeViString(vi, channel, id, 0, size, buffer);
}

ViSession listSession() {
    static const ViSession vi = [] {
        const ViSession made = fuzzDriverSession(nullptr);
        if (Ivi_AddAttributeViString(made, kList, "list", "VAL_NO_SOURCE", 0, VI_NULL, VI_NULL) !=
            VI_SUCCESS)
            std::abort();
        vuscopecommon::IviServices services = vuscopecommon::iviServices();
        services.getAttributeWithOptionsViString = engineRead;
        services.setErrorInfo = Ivi_SetErrorInfo;
        vuscopecommon::installIviServices(services);
        return made;
    }();
    return vi;
}

std::string read(ViSession vi) {
    const ViStatus size = Ivi_GetAttributeViString(vi, "", kList, 0, 0, nullptr);
    if (size < 0) std::abort();
    std::string text(static_cast<size_t>(size) + 1, '\0');
    if (Ivi_GetAttributeViString(vi, "", kList, 0, size + 1, text.data()) < 0) std::abort();
    text.resize(std::strlen(text.c_str()));
    return text;
}

bool blank(const std::string& text) {
    return text.find_first_not_of(" \t") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string current = input.substr(0, split);
    const std::string terminal =
        split == std::string::npos ? std::string() : std::string(input.c_str() + split + 1);

    const ViSession vi = listSession();
    if (Ivi_SetAttributeViString(vi, "", kList, 0, current.c_str()) < 0) std::abort();
    const std::string before = read(vi);
    const ViStatus result = vuscopecommon::addOutputTerminal(vi, kList, terminal.c_str());
    Ivi_ClearErrorInfo(vi);
    const std::string after = read(vi);

    if (terminal == vuscopecommon::kNoSourceTerminal) {
        if (result != VI_SUCCESS || after != terminal) std::abort();
        return 0;
    }
    const bool malformed = blank(terminal) || terminal.find(',') != std::string::npos;
    if (malformed) {
        if (result != static_cast<ViStatus>(0xBFFA0010u) || after != before) std::abort();
        return 0;
    }
    if (result != VI_SUCCESS) std::abort();
    if (!vuscopecommon::listHasTerminal(after, terminal)) std::abort();
    if (vuscopecommon::listHasTerminal(before, terminal)) {
        if (after != before) std::abort();
    } else {
        const bool alone = before == vuscopecommon::kNoSourceTerminal || blank(before);
        if (after != (alone ? terminal : before + "," + terminal)) std::abort();
    }
    return 0;
}
