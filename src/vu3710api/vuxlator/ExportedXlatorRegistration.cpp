// The device library's entry in the exported-translator table: the external
// translator manager creates "mxlator_vu3710API" through vuxlator_exported_create.
#include "support/vuxlator/Registration.h"
#include "support/vuxlatorlua/ScriptXlator.h"

namespace {

vuxlator::Registration gExportedScriptXlator(vuxlator::exportedRegistry(), "mxlator_vu3710API",
                                             nullptr, &vuxlatorlua::createScriptXlator);

}  // namespace
