/*
 * Keeps a primary status, a secondary status and an elaboration text as one record, and reaches
 * each thread's own record through ThreadOwned.
 */
#include "ErrorInfo.h"

#include <cstring>

#include "ThreadOwned.h"

namespace ivistandin {

void ErrorInfo::set(bool overwrite, ViStatus primary, ViStatus secondary, const char* elaboration) {
    if (!overwrite) {
        // Errors are negative and warnings positive: a recorded warning gives way to a negative
        // primary alone, and a refused call leaves all three fields untouched.
        if (primary_ < 0 || (primary_ > 0 && primary >= 0)) return;
    }
    primary_ = primary;
    secondary_ = secondary;
    setElaboration(elaboration);
}

void ErrorInfo::clear() noexcept {
    primary_ = 0;
    secondary_ = 0;
    elaboration_.clear();
}

void ErrorInfo::setElaboration(const char* elaboration) {
    if (elaboration == nullptr) {
        elaboration_.clear();
        return;
    }
    // strnlen bounds the read, so a longer text is cut at the limit.
    elaboration_.assign(elaboration, strnlen(elaboration, IVI_MAX_ELABORATION_LENGTH));
}

ErrorInfo& threadErrorInfo() noexcept {
    return ThreadOwned<ErrorInfo>::get();
}

bool registerErrorInfoForFork() noexcept {
    return ThreadOwned<ErrorInfo>::registerForkHandlers();
}

}  // namespace ivistandin
