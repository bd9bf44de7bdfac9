// vuDavuv3710_SetCloseFunctionPointer: the function that closes this
// process's sessions when another opener asks for their device.
#include "entrypoints/ExportBodies.h"
#include "ivi.h"
#include "vuDavuv3710.h"
#include "vuDavuvCommon/CloseFunction.h"
#include "vuStatus.h"

ViStatus vuexportbodies::SetCloseFunctionPointer(ViStatus (*close)(ViSession)) {
    return vuscopecommon::setCloseFunctionPointer(reinterpret_cast<vuslid::CloseFunction>(close));
}
