/*
 * Converts the exception being handled into a status, has the translator describe it and records
 * code and text through the wrapper. The conversion comes first because the description and the
 * recorded code are both taken from that status.
 */
#include "miivi/erroraccessor/ReportException.h"

#include <string>

#include "atat/translateException/translateException.h"

namespace miivi {

namespace {

constexpr const char* kNoDescription = "Could not retrieve error description.";

// The description of status, or the fixed text when there is none.
std::string describe(const vuerr::Status& status, MxlWrapper& translator, int32_t language,
                     uint32_t flags) {
    vuhtl::String text;
    vuerr::Status own;
    translator.translateStatus(status, language, flags | 0xA, text, own);
    const bool described = !own.isError();
    own.release();
    return described ? std::string(text.c_str(), text.size()) : std::string(kNoDescription);
}

}  // namespace

void reportException(vuerr::Status& callStatus, IviWrapperInterface& wrapper,
                     MxlWrapper& translator, int32_t language, uint32_t flags) {
    atat::translateException(callStatus);
    translator.mapStatusCode(callStatus);
    std::string text;
    // A standard exception while describing costs only the text; the code is still recorded, with
    // an empty description.
    try {
        text = describe(callStatus, translator, language, flags);
    } catch (const std::exception&) {
        text.clear();
    }
    // Only characters 1020 to 1022 change and the length stays: a 2000-character text keeps 2000,
    // with its first 1023 ending in dots.
    if (text.size() > kElaborationLength - 1) {
        text.replace(kElaborationLength - 3, 3, "...");
    }
    (void)wrapper.setErrorInfo(VI_FALSE, callStatus.code, 0, text.c_str(), 1);
}

}  // namespace miivi
