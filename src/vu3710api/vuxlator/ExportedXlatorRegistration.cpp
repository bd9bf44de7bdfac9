// The device library's entry in the exported-translator table: the external
// translator manager creates "mxlator_vu3710API" through vuxlator_exported_create.
#include "support/vuapal/NeverDestroyed.h"
#include "support/vuxlator/Registration.h"
#include "support/vuxlatorlua/ScriptXlator.h"

namespace {

// Never destroyed, and so never unlinked: the manager may still create the
// translator while the process ends.
nVUAPAL000::NeverDestroyed<vuxlator::Registration> gExportedScriptXlator(
    vuxlator::exportedRegistry(), "mxlator_vu3710API", nullptr, &vuxlatorlua::createScriptXlator);

}  // namespace
