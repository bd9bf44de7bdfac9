// The driver's IVI session with its language.
#include "vusidl/SpecificDriverSession.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "support/status/LibraryIdentity.h"
#include "support/vumxl/Languages.h"
#include "support/vumxl/Translate.h"
#include "support/vuxlator/Languages.h"
#include "vuDavuvCommon/PlatformCallGate.h"
#include "vuDavuvCommon/SessionLanguage.h"
#include "vusidl/ErrorMessages.h"
#include "vuslid/DriverSetupParser.h"
#include "vuslid/SidlErrors.h"

namespace vusidl {

namespace {

constexpr ViAttr kDriverSetupAttribute = 1050007;
constexpr ViStatus kOutOfMemory = vuslid::kAllocationFailed;
constexpr ViStatus kLanguageNotSupported = vuslid::kBadOptionValue.code;
constexpr uint32_t kLanguageRenderFlags = 0x40000002;
// Size of the engine's resource and option buffers.
constexpr size_t kResourceBufferSize = 256;

// The work of one creation; the results reach the caller at every return.
class SessionCreation {
  public:
    // The caller's language is a starting value: it is brought into the index range and then kept
    // only if the list supports it, otherwise 0 is used. The list is not copied, so it must
    // outlive this object.
    SessionCreation(const int32_t* supported, int32_t callerLanguage) : supported_(supported) {
        const auto clamped =
            static_cast<int32_t>(vumxl::clampLanguageIndex(static_cast<uint32_t>(callerLanguage)));
        language_ = isLanguageInList(clamped, supported) ? clamped : 0;
    }
    // Releases the shared status once for every return of run, which is why the early returns
    // there need no release of their own.
    ~SessionCreation() { status_.release(); }

    int32_t run(const char* driverName, const char* resource, const char* optionString,
                vuhtl::String& resourceOut, vuhtl::String& optionsOut, ViBoolean& logical);

    ViSession session() const noexcept { return session_; }
    // Holds the language chosen so far, so after a failed run it may still be the starting value
    // from the constructor.
    int32_t language() const noexcept { return language_; }

  private:
    // Records code as the error information of the session (0 before it exists).
    ViStatus record(ViStatus code) noexcept {
        Ivi_SetErrorInfo(session_, VI_FALSE, code, 0, nullptr);
        return code;
    }
    ViStatus readSessionLanguage(vuhtl::String& languageText);
    ViStatus refuseLanguage(const char* entry);

    const int32_t* supported_;
    // Set by the constructor and replaced in run when an entry names a known language.
    int32_t language_ = 0;
    // Stays 0 until the engine has created the session; record then reports against 0.
    ViSession session_ = 0;
    vuslid::DriverSetupParser parser_;
    vuerr::Status status_;
};

// Used when the option string named no language: it looks for one in the driver setup stored in
// the new session.
ViStatus SessionCreation::readSessionLanguage(vuhtl::String& languageText) {
    // A call with size 0 asks for the number of bytes including the NUL, which sizes the buffer
    // for the second call. A negative answer is an error, and 0 leaves languageText empty without
    // failing.
    const ViStatus needed =
        Ivi_GetAttributeViString(session_, "", kDriverSetupAttribute, 0, 0, nullptr);
    if (needed <= 0) return needed;
    // The non-throwing form is needed because the entry point is noexcept: an exception from here
    // would end the process instead of returning a status.
    std::unique_ptr<char[]> setup(new (std::nothrow) char[static_cast<size_t>(needed)]);
    if (!setup) return record(kOutOfMemory);
    const ViStatus read =
        Ivi_GetAttributeViString(session_, "", kDriverSetupAttribute, 0, needed, setup.get());
    if (read < 0) return read;
    // No target for the remaining options is given, since only the language matters here.
    parser_.parseOptionString(setup.get(), languageText, nullptr, status_);
    return status_.isError() ? record(status_.code) : 0;
}

// The refusal names the Language entry as written, with the language it
// names ("ko (Korean)"), or the language alone where no entry chose it.
ViStatus SessionCreation::refuseLanguage(const char* entry) {
    const char* name = vumxl::languageName(static_cast<uint32_t>(language_), 2);
    char value[256];
    // An entry equal to the language's name is shown once instead of being repeated in brackets.
    // An overlong entry is cut by snprintf to fit the 256 bytes.
    if (*entry == '\0' || std::strcmp(entry, name) == 0)
        std::snprintf(value, sizeof value, "%s", name);
    else
        std::snprintf(value, sizeof value, "%s (%s)", entry, name);
    vuerr::Status refusal;
    if (refusal.setCodeWithContext(
            kLanguageNotSupported,
            vuerr::ErrorContext{__FILE__, __LINE__, vuerr::libraryComponentName(),
                                "languageNotSupportedError"})) {
        vuxlator::json1::beginOrderedData(vuerr::libraryTranslatorName(), refusal)
            .addElaboration("kSidlInvalidLanguage")
            .addUsageString("kUsageTypeInvalidValue", value);
    }
    vuhtl::String text;
    vuerr::Status rendering;
    // The text is rendered in language 0, not in language_, as language_ is the one being refused.
    vumxl::translateStatusToText(refusal, 0, kLanguageRenderFlags, text, rendering);
    // If rendering fails, the code is still recorded, just without an elaboration.
    Ivi_SetErrorInfo(session_, VI_FALSE, kLanguageNotSupported, 0,
                     rendering.isError() ? nullptr : text.c_str());
    rendering.release();
    refusal.release();
    return kLanguageNotSupported;
}

int32_t SessionCreation::run(const char* driverName, const char* resource, const char* optionString,
                             vuhtl::String& resourceOut, vuhtl::String& optionsOut,
                             ViBoolean& logical) {
    vuhtl::String languageText;
    vuhtl::String options;
    // Separates the language entry from the other options, so that the engine calls below receive
    // only the remaining ones.
    parser_.parseOptionString(optionString, languageText, &options, status_);
    if (status_.isError()) return record(status_.code);

    char newResource[kResourceBufferSize] = {};
    char newOptions[kResourceBufferSize] = {};
    ViStatus result =
        Ivi_GetInfoFromResourceName(const_cast<ViRsrc>(resource ? resource : ""), options.c_str(),
                                    newResource, newOptions, &logical);
    if (result < 0) return result;
    newResource[kResourceBufferSize - 1] = '\0';
    newOptions[kResourceBufferSize - 1] = '\0';
    // For a logical name the engine's resource and options replace the caller's. Otherwise the
    // originals are passed on, so they are not limited by the 256-byte engine buffers.
    if (logical) {
        resourceOut.assignCString(newResource, status_);
        optionsOut.assignCString(newOptions, status_);
    } else {
        resourceOut.assignCString(resource ? resource : "", status_);
        optionsOut.assignString(options, status_);
    }
    // One test covers both assignments, as they share status_.
    if (status_.isError()) return record(status_.code);

    result = Ivi_SpecificDriverNew(driverName, optionsOut.c_str(), &session_);
    if (result < 0) {
        // Makes sure the caller receives 0 and not a leftover handle. Failures after this point
        // still hand out the created session along with the error code.
        session_ = 0;
        return result;
    }
    // The option string has priority: the stored setup is read only when it gave no language
    // entry.
    if (languageText.empty() && (result = readSessionLanguage(languageText)) < 0) return result;
    bool entryNamed = false;
    if (!languageText.empty()) {
        const uint32_t named = vuxlator::languageFromName(languageText.c_str(), 0);
        // A name that is not recognised yields an index of at least kLanguageCount; language_ then
        // keeps its starting value, and the entry is not quoted in a refusal.
        entryNamed = named < vumxl::kLanguageCount;
        if (entryNamed) language_ = static_cast<int32_t>(named);
    }
    // The check is made here but acted on last, so the session already carries its language
    // attribute when the refusal is returned.
    const bool supported = isLanguageInList(language_, supported_);
    result =
        Ivi_AddAttributeViInt32(session_, vuscopecommon::kLanguageAttribute, "DERO_ATTR_LANGUAGE",
                                0, IVI_VAL_HIDDEN, nullptr, nullptr, nullptr);
    if (result < 0) return result;
    // The flag keeps the engine from treating this initial value as one that the user has set.
    result = Ivi_SetAttributeViInt32(session_, "", vuscopecommon::kLanguageAttribute,
                                     IVI_VAL_DONT_MARK_AS_SET_BY_USER, language_);
    if (result < 0) return result;
    // An entry "ko" missing from the list is refused by name. Without a recognised entry the
    // refusal names the language alone, which happens when index 0 is itself not in the list or
    // the list is null.
    return supported ? 0 : refuseLanguage(entryNamed ? languageText.c_str() : "");
}

}  // namespace

int32_t newSpecificDriverSession(const char* driverName, const char* resource,
                                 const char* optionString, vuhtl::String& resourceOut,
                                 vuhtl::String& optionsOut, ViSession* session,
                                 ViBoolean* isLogicalName, int32_t* language,
                                 const int32_t* supportedLanguages) noexcept {
    // The language argument is both input and output; a null pointer starts from index 0.
    SessionCreation creation(supportedLanguages, language ? *language : 0);
    ViBoolean logical = VI_FALSE;
    // The engine's part of an open (the resource name's lookup, the new
    // session and its first attributes) passes the platform-call gate whole.
    const vuscopecommon::PlatformCall inside;
    const int32_t result =
        creation.run(driverName, resource, optionString, resourceOut, optionsOut, logical);
    // The results are written on failure as well as on success, each only if the caller passed a
    // pointer. A refused language therefore returns an error together with a live session, which
    // the caller must dispose of.
    if (isLogicalName) *isLogicalName = logical;
    if (session) *session = creation.session();
    if (language) *language = creation.language();
    return result;
}

}  // namespace vusidl
