/*
 * Stands in for the auxiliary library by installing itself when constructed and putting the
 * previous one back when destroyed, so nested doubles must end in reverse order. Every driver call
 * passes through enter, which logs it and looks for a scripted status; answer wraps enter for the
 * calls that have no work of their own. Without a script, the imports run the caller's walk and
 * reset, and the buffer export copies out the chosen document.
 */
#include "auxiliary/AuxiliaryLibraryDouble.h"

#include <cstring>

namespace vufake {

namespace {

constexpr ViStatus kInvalidValue = static_cast<ViStatus>(0xBFFA0010u);
constexpr ViStatus kBufferTooSmall = static_cast<ViStatus>(0xBFFA87B5u);

// The caller's walk (its instances named to nothing), then its reset, as the
// auxiliary library runs them; the first failure ends it.
ViStatus walkThenReset(ViSession vi, vuscopecommon::iAuxiliaryLibrary::WalkFunction walk,
                       vuscopecommon::iAuxiliaryLibrary::ResetFunction reset) {
    // Without a reset the walk is skipped as well, and the import succeeds.
    if (reset == nullptr) return 0;
    if (walk != nullptr) {
        const ViStatus walked =
            walk(vi, [](void*, ViAttr, ViConstString) -> ViStatus { return 0; }, nullptr);
        // Only a negative status stops here; a positive one from the walk is dropped and the
        // reset's status is returned instead.
        if (walked < 0) return walked;
    }
    return reset(vi);
}

}  // namespace

AuxiliaryLibraryDouble::AuxiliaryLibraryDouble()
    : previous_(vuscopecommon::installAuxiliaryLibrary(this)) {}

AuxiliaryLibraryDouble::~AuxiliaryLibraryDouble() {
    vuscopecommon::installAuxiliaryLibrary(previous_);
}

// Logs before looking for a script, so a call that is scripted to fail still shows up in the log.
// *status is left untouched when nothing is scripted, which is why the callers start it at 0.
bool AuxiliaryLibraryDouble::enter(const char* function, ViSession vi, const std::string& argument,
                                   ViStatus* status) {
    if (recording_) {
        // A buffer export for session 7 with size 0 is logged as
        // "exportAttributeConfigurationBuffer 7 0".
        std::string call = std::string(function) + " " + std::to_string(vi);
        if (!argument.empty()) call += " " + argument;
        calls_.push_back(call);
    }
    const auto scripted = results_.find(function);
    if (scripted == results_.end()) return false;
    *status = scripted->second;
    return true;
}

ViStatus AuxiliaryLibraryDouble::answer(const char* function, ViSession vi,
                                        const std::string& argument) {
    ViStatus status = 0;
    enter(function, vi, argument, &status);
    return status;
}

ViStatus AuxiliaryLibraryDouble::initialize(ViSession vi) {
    return answer("initialize", vi, "");
}

ViStatus AuxiliaryLibraryDouble::close(ViSession vi) {
    return answer("close", vi, "");
}

ViStatus AuxiliaryLibraryDouble::saveAttributes(ViSession vi) {
    return answer("saveAttributes", vi, "");
}

ViStatus AuxiliaryLibraryDouble::restoreAttributes(ViSession vi) {
    return answer("restoreAttributes", vi, "");
}

ViStatus AuxiliaryLibraryDouble::exportAttributeConfigurationFile(ViSession vi,
                                                                  ViConstString filePath) {
    // A std::string can't be built from a null pointer, so a null path is logged as "(null)".
    return answer("exportAttributeConfigurationFile", vi, filePath != nullptr ? filePath : "(null)");
}

ViStatus AuxiliaryLibraryDouble::importAttributeConfigurationFile(ViSession vi,
                                                                  ViConstString filePath,
                                                                  WalkFunction walk,
                                                                  ResetFunction reset) {
    ViStatus status = 0;
    if (enter("importAttributeConfigurationFile", vi, filePath != nullptr ? filePath : "(null)",
              &status)) {
        return status;
    }
    return walkThenReset(vi, walk, reset);
}

ViInt32 AuxiliaryLibraryDouble::exportAttributeConfigurationBuffer(ViSession vi, ViInt32 size,
                                                                   ViInt8 buffer[]) {
    ViStatus status = 0;
    if (enter("exportAttributeConfigurationBuffer", vi, std::to_string(size), &status)) return status;
    // Counts the terminating NUL: the default document "{}" needs 3 bytes, so size 0 answers 3,
    // size 2 is too small, and size 3 or more copies the text and answers 3.
    const auto needed = static_cast<ViInt32>(document_.size() + 1);
    if (size < 0) return kInvalidValue;
    if (size == 0) return needed;
    if (size < needed || buffer == nullptr) return kBufferTooSmall;
    std::memcpy(buffer, document_.c_str(), document_.size() + 1);
    return needed;
}

ViStatus AuxiliaryLibraryDouble::importAttributeConfigurationBuffer(ViSession vi, ViInt32 size,
                                                                    ViInt8 buffer[],
                                                                    WalkFunction walk,
                                                                    ResetFunction reset) {
    ViStatus status = 0;
    if (enter("importAttributeConfigurationBuffer", vi, std::to_string(size), &status)) return status;
    if (size < 0 || buffer == nullptr) return kInvalidValue;
    status = walkThenReset(vi, walk, reset);
    if (status < 0) return status;
    // Reached only after walk and reset have passed, so a failed import keeps the bytes of the one
    // before. Exactly size bytes are taken, embedded NULs included.
    imported_.assign(reinterpret_cast<const char*>(buffer), static_cast<size_t>(size));
    return status;
}

}  // namespace vufake
