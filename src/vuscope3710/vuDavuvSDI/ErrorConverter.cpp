#include "vuDavuvSDI/ErrorConverter.h"

#include <cstring>

#include "support/status/LibraryIdentity.h"
#include "support/vumxl/CodeMapping.h"
#include "support/vumxl/Translate.h"
#include "support/vuxlator/Languages.h"
#include "vuDavuvCommon/SessionLanguage.h"
#include "vuDavuvCommon/StringConversions.h"
#include "vuDavuvCommon/DriverStatusCodes.h"

namespace vuscopesdi {

namespace {
using vuscopecommon::kInternalError;

constexpr ViAttr kIoResourceDescriptor = 1050304;
constexpr uint32_t kDeviceLineFlags = 0x40000002;
constexpr uint32_t kStatusTextFlags = 0x4000000A;
// A foreign library's error is its own description as well (it is not the
// status's code).
constexpr uint32_t kForeignTextFlags = kStatusTextFlags | 1u;
// Longest resource descriptor read, with its NUL.
constexpr ViInt32 kDescriptorSize = 256;

bool isForeignError(int32_t code) {
    const uint32_t range = static_cast<uint32_t>(code) >> 16;
    return code < 0 && range != 0xBFFAu && range != 0xBFFFu;
}

// Puts the status's context into copy as a bare JSON object text (no white
// space around it): its own when it is one, else "{}" (a foreign library's
// context need not be valid JSON). False without memory.
bool copyContextObject(const vuStatus& status, vuerr::Status& copy) {
    const char* text = status.json;
    if (text != nullptr) {
        while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
        jsonz_ValueInfo info;
        const char* end = jsonz_parse(text, &info);
        const char* rest = end;
        while (rest != nullptr && (*rest == ' ' || *rest == '\t' || *rest == '\n' || *rest == '\r')) {
            ++rest;
        }
        if (end != nullptr && info.kind == jsonz_kindObject && *rest == '\0') {
            if (copy.resetJson(text) == nullptr) return false;
            copy.json[end - text] = '\0';
            return true;
        }
    }
    return copy.resetJson("{}") != nullptr;
}

// Replaces a foreign error by 0xBFFA4001 nesting it; the status stays as it
// was when any step fails.
void wrapForeignError(vuerr::Status& status) {
    vuerr::Status wrapper;
    bool written = false;
    const bool ok =
        wrapper.setCodeWithLocation(
            kInternalError,
            vuerr::ErrorContext{__FILE__, __LINE__, vuerr::libraryComponentName(), nullptr},
            &written) &&
        written && appendNestedError(wrapper, status);
    if (ok) {
        status.code = 0;
        status.resetJson("{}");
        status.mergeFrom(wrapper);
    }
    wrapper.release();
}

// The localized line naming the device, with its line feed; empty when the
// descriptor cannot be read or is not 7-bit text.
void appendDeviceLine(ViSession vi, int32_t language, vuhtl::String& text) {
    ViChar descriptor[kDescriptorSize] = {};
    if (Ivi_GetAttributeViString(vi, VI_NULL, kIoResourceDescriptor, 0, kDescriptorSize,
                                 descriptor) < 0) {
        return;
    }
    descriptor[kDescriptorSize - 1] = '\0';
    vuerr::Status scratch;
    vuhtl::String utf8;
    const int32_t parserIndex = vuxlator::languageToParserIndex(language, scratch);
    vusstutf8::mbsToUtf8(descriptor, parserIndex != 0, utf8, scratch);
    vuerr::Status device;
    if (!scratch.isError() &&
        device.setCodeWithContext(1, vuerr::ErrorContext{__FILE__, __LINE__,
                                                         vuerr::libraryComponentName(), "1"})) {
        vuerr::StatusContextWriter::openWithTranslator(vuerr::libraryTranslatorName(), device)
            .addStringUsage("kUsageTypeDevice", utf8.c_str());
        vuhtl::String line;
        vumxl::translateStatusToText(device, static_cast<uint32_t>(language), kDeviceLineFlags, line,
                                     scratch);
        vuerr::Status appending;
        if (!line.empty()) text.appendCString(line.c_str(), appending).pushBack('\n', appending);
        appending.release();
    }
    device.release();
    scratch.release();
}

// Records code with the elaboration: the device line, then rendered's text
// (rendered with flags, in language).
void recordErrorInfo(ViSession vi, int32_t code, const vuStatus& rendered, uint32_t flags,
                     int32_t language) noexcept {
    vuhtl::String elaboration;
    appendDeviceLine(vi, language, elaboration);
    vuerr::Status scratch;
    vuhtl::String text;
    vumxl::translateStatusToText(rendered, static_cast<uint32_t>(language), flags, text, scratch);
    vuerr::Status appending;
    elaboration.appendCString(text.c_str(), appending);
    appending.release();
    Ivi_SetErrorInfo(vi, VI_FALSE, code, 0, elaboration.empty() ? nullptr : elaboration.c_str());
    scratch.release();
}

}  // namespace

bool appendNestedError(vuerr::Status& target, const vuStatus& nested) noexcept {
    vuerr::Status copy;
    bool ok = copyContextObject(nested, copy);
    if (ok && jsonz_findMember(copy.json, "code") == nullptr) {
        ok = static_cast<bool>(
            vuerr::StatusContextWriter::openForStatus(copy).addIntMember("code", nested.code));
    }
    if (ok && target.json != nullptr && jsonz_findMember(target.json, "nested_error") != nullptr) {
        ok = false;  // one nesting per status
    }
    if (ok) {
        auto writer = vuerr::StatusContextWriter::openForStatus(target);
        writer.addArray("nested_error");
        const char* element = copy.json;
        if (writer) {
            writer.setCursor(jsonz_addRaw(writer.cursor(), nullptr, &element, writer.growHandler()));
        }
        writer.closeArray();
        ok = static_cast<bool>(writer);
    }
    copy.release();
    return ok;
}

int32_t convertStatus(ViSession vi, vuerr::Status& status) noexcept {
    if (status.code == 0) return 0;
    vumxl::mapStatusCode(status);
    const auto language = static_cast<int32_t>(vuscopecommon::getSessionLanguage(vi));
    if (!isForeignError(status.code)) {
        int32_t result = status.code;
        setErrorInfoFromStatus(vi, status, language, &result);
        return result;
    }
    // The elaboration of a wrapped foreign error is the foreign error's own
    // text, as it is nested: the wrapper adds none, so the library's reason is
    // not set off (indented) as the text below another one.
    vuerr::Status foreign;
    const bool copied = foreign.setCode(status.code) && copyContextObject(status, foreign);
    wrapForeignError(status);
    const bool wrapped = copied && status.code == kInternalError;
    recordErrorInfo(vi, status.code, wrapped ? foreign : status,
                    wrapped ? kForeignTextFlags : kStatusTextFlags, language);
    foreign.release();
    return status.code;
}

int32_t convertAndRelease(ViSession vi, vuerr::Status& status) noexcept {
    const int32_t result = convertStatus(vi, status);
    status.release();
    return result;
}

void setErrorInfoFromStatus(ViSession vi, const vuerr::Status& status, int32_t language,
                            int32_t* code) noexcept {
    if (status.code == 0) return;
    if (code != nullptr) *code = status.code;
    recordErrorInfo(vi, status.code, status, kStatusTextFlags, language);
}

}  // namespace vuscopesdi
