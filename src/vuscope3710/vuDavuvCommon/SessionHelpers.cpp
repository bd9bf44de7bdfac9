// Session helpers of the driver.
#include "vuDavuvCommon/SessionHelpers.h"

#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "support/status/LibraryIdentity.h"
#include "support/vumxl/Translate.h"
#include "vuDavuvCommon/IviServices.h"
#include "vuslid/SidlErrors.h"
#include "vuslid/utilities/parserStringUtils.h"

namespace vuscopecommon {

namespace {

constexpr ViStatus kOutOfMemory = vuslid::kAllocationFailed;
constexpr ViStatus kDriverObjectMissing = IVI_ERROR_INVALID_SESSION_HANDLE;

// Hands code back unchanged so that a caller can record and return in one expression. When the
// service table has no setErrorInfo, the record is dropped but the code still reaches the caller.
ViStatus setErrorInfo(ViSession vi, ViStatus code, const char* text = nullptr) {
    const auto function = iviServices().setErrorInfo;
    if (function != nullptr) function(vi, 0, code, 0, text);
    return code;
}

// Reads the session's DriverSetup text; the error or warning of the read.
ViStatus readDriverSetup(ViSession vi, vuhtl::String& text) {
    const auto read = iviServices().getAttributeViString;
    if (read == nullptr) return kServiceMissing;
    // A read with size 0 and no buffer only asks for the size needed, which counts the terminating
    // NUL.
    const ViStatus size = read(vi, "", kDriverSetupAttribute, 0, nullptr);
    if (size < 0) return setErrorInfo(vi, size);
    // Must come before the allocation: with size 0 the index size - 1 below would wrap around.
    if (size == 0) return 0;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(size)]);
    if (!buffer) return setErrorInfo(vi, kOutOfMemory);
    const ViStatus result = read(vi, "", kDriverSetupAttribute, size, buffer.get());
    if (result < 0) return setErrorInfo(vi, result);
    buffer[static_cast<size_t>(size) - 1] = '\0';
    vuslid::LocalStatus status;
    text.assignCString(buffer.get(), status);
    if (status.isError()) return setErrorInfo(vi, kOutOfMemory);
    // A warning does not discard the text: it is recorded, then returned next to the filled text.
    if (result > 0) setErrorInfo(vi, result);
    return result;
}

}  // namespace

bool findDriverSetupValue(const char* setup, const char* key, vuhtl::String& value,
                          vuerr::Status& status) {
    value.clear();
    if (setup == nullptr || key == nullptr || *key == '\0') return false;
    const std::string_view text(setup);
    const std::string_view tag(key);
    // Resumes one character after a rejected hit, so the first item that passes the checks and has
    // a value wins. In "Model : 7716 ;" the key is at 0, the colon at 6, the value starts at 8,
    // the semicolon is at 13, and trimming moves last to 12, which leaves "7716".
    for (size_t at = text.find(tag); at != std::string_view::npos; at = text.find(tag, at + 1)) {
        // A key counts only where an item starts: "AccModel" is no "Model".
        if (!vuslid::atItemStart(text, at)) continue;
        size_t i = vuslid::skipBlanks(text, at + tag.size());
        // Rejects a longer key that merely begins with this one: "ModelX:1" has 'X' where "Model"
        // needs its colon.
        if (i >= text.size() || text[i] != ':') continue;
        i = vuslid::skipBlanks(text, i + 1);
        if (i >= text.size()) return false;
        size_t end = text.find(';', i);
        if (end == std::string_view::npos) end = text.size();
        // An empty value does not end the search: "Model:;Model:7716" still gives "7716".
        if (end == i) continue;
        size_t last = end;
        while (last > i && vuslid::isBlank(text[last - 1])) --last;
        value.assign(text.data() + i, last - i, status);
        // False can also mean that storing the value failed; status tells this from an absent key.
        return !status.isError();
    }
    return false;
}

ViStatus getDriverSetupValue(ViSession vi, const char* key, uint32_t bufferSize, char* buffer) {
    // Emptied before the checks and the read, so a caller that ignores the returned status still
    // finds a terminated text.
    if (buffer != nullptr && bufferSize != 0) buffer[0] = '\0';
    if (buffer == nullptr || key == nullptr || bufferSize < 2) return 0;
    vuhtl::String setup;
    const ViStatus read = readDriverSetup(vi, setup);
    if (read < 0) return read;
    vuslid::LocalStatus status;
    vuhtl::String value;
    if (findDriverSetupValue(setup.c_str(), key, value, status)) {
        if (std::strcmp(key, "ParentResource") == 0)
            for (size_t i = 0; i < value.size(); ++i)
                if (value[i] == '|') value[i] = ',';
        vuslid::copyToFixedBuffer(std::string_view(value.c_str(), value.size()), buffer,
                                  bufferSize);
    }
    // An absent key is no error: the caller recognises it by the empty buffer, and a warning of
    // the read is still passed on.
    return read;
}

int32_t parseAutoCloseBehavior(const vuhtl::String& word, vuerr::Status& status) {
    // An error already in status, such as a failed copy of the word, is left as it is and not
    // replaced by a bad-option error.
    if (status.isError()) return 1;
    const std::string_view text(word.c_str());  // up to the first NUL
    if (text.empty()) return 1;
    static constexpr std::string_view kWords[] = {"Never", "SameProcess", "AnyProcess"};
    // The index is the returned behaviour, so the order of kWords must stay: "anyprocess" matches
    // index 2 and gives 2.
    for (int32_t behaviour = 0; behaviour < 3; ++behaviour)
        if (vuslid::equalsNoCase(text, kWords[behaviour])) return behaviour;
    status.setCodeWithLocation(
        vuslid::kBadOptionValue.code,
        vuerr::ErrorContext{__FILE__, __LINE__, vuerr::libraryComponentName(), nullptr});
    return 1;
}

ViStatus getAttributeString(ViSession vi, const char* channel, ViAttr attribute,
                            ViInt32 options, vuhtl::String& out) {
    out.clear();
    const auto read = iviServices().getAttributeWithOptionsViString;
    if (read == nullptr) return kServiceMissing;
    const ViStatus size = read(vi, channel, attribute, options, 0, nullptr);
    if (size < 0) return setErrorInfo(vi, size);
    // Size 1 is the terminator alone, so out stays empty without a second read.
    if (size <= 1) return 0;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(size)]);
    if (!buffer) return setErrorInfo(vi, kOutOfMemory);
    const ViStatus result = read(vi, channel, attribute, options, size, buffer.get());
    if (result < 0) return setErrorInfo(vi, result);
    buffer[static_cast<size_t>(size) - 1] = '\0';
    vuslid::LocalStatus status;
    out.assignCString(buffer.get(), status);
    if (status.isError()) return setErrorInfo(vi, kOutOfMemory);
    return result;
}

bool setErrorInfoFromStatus(ViSession vi, const vuerr::Status& status, uint32_t language,
                            ViStatus* code) {
    // Leaves *code untouched, so a caller can preset the code it wants for this case.
    if (status.code == 0) return false;
    if (code != nullptr) *code = status.code;
    vuhtl::String text;
    // Rendering gets its own status: if it yields no text, the original code is still recorded,
    // with a null text.
    vuslid::LocalStatus render;
    vumxl::translateStatusToText(status, language, 0x40000002, text, render);
    setErrorInfo(vi, status.code, text.empty() ? nullptr : text.c_str());
    return true;
}

ViStatus startCalibrationSession(ViSession vi, const char* password) {
    const IviServices& services = iviServices();
    // The whole table is checked before locking, so a missing service cannot leave the session
    // locked.
    if (services.lockSession == nullptr || services.unlockSession == nullptr ||
        services.getDriverObject == nullptr || services.startCalibration == nullptr)
        return kServiceMissing;
    ViStatus result = services.lockSession(vi, nullptr);
    if (result < 0) return result;
    void* driver = nullptr;
    const ViStatus read = services.getDriverObject(vi, kDriverObjectAttribute, &driver);
    // From here failures are kept in result instead of returned, because each path must reach the
    // unlock below.
    if (read < 0) {
        result = read;
    } else {
        result = read;
        if (driver == nullptr) {
            result = setErrorInfo(vi, kDriverObjectMissing);
        } else {
            const ViStatus started = services.startCalibration(driver, vi, password);
            // An error of the start replaces a warning of the read, a success or warning does not:
            // read 5 and start 0 give 5, read 5 and start -3 give -3.
            if (started < 0 || result == 0) result = started;
        }
    }
    services.unlockSession(vi, nullptr);
    return result;
}

}  // namespace vuscopecommon
