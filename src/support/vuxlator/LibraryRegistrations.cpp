// The translators that every library registers at load: its script translator,
// named after the library's translator, and the default translator.
#include "support/status/LibraryIdentity.h"
#include "support/vuapal/NeverDestroyed.h"
#include "support/vuhtl/String.h"
#include "support/vuxlator/DefaultXlator.h"
#include "support/vuxlator/Registration.h"
#include "support/vuxlatorlua/ScriptXlator.h"

namespace vuxlator {

namespace {

constexpr char kSettingsPrefix[] =
    R"({"vuxlatorlua_xlator":"mxlator","vuxlatorlua_settings":{"driverName":")";
constexpr char kDriverName[] = "vuDavuv";
constexpr char kSettingsSuffix[] =
    R"(","vuSharedErrorsDir":"$_vuShared32Dir/errors","MIErrorsDir":"$_vuShared32Dir/mierrors"}})";

// The script translator's registration text, assembled at load; "" when the
// assembly fails (the failure stays in status).
struct ScriptRegistrationText {
    ScriptRegistrationText() noexcept {
        text.assignCString(kSettingsPrefix, status)
            .appendCString(kDriverName, status)
            .appendCString(kSettingsSuffix, status);
        if (status.isError()) text.clear();
    }
    ~ScriptRegistrationText() { status.release(); }

    vuerr::Status status;
    vuhtl::String text;
};

// Never destroyed, and so never unlinked: an error reported while the
// process ends (by an exit handler, or by a thread still running) still
// finds its translators.
nVUAPAL000::NeverDestroyed<ScriptRegistrationText> gScriptRegistrationText;

nVUAPAL000::NeverDestroyed<Registration> gScriptRegistration(localRegistry(),
                                                             vuerr::libraryTranslatorName(),
                                                             gScriptRegistrationText->text.c_str(),
                                                             &vuxlatorlua::createScriptXlator);
nVUAPAL000::NeverDestroyed<Registration> gDefaultRegistration(localRegistry(), kDefaultXlatorName,
                                                              "{}", &createDefaultXlator);

}  // namespace

}  // namespace vuxlator
