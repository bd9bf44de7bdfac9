// vuDavuv3710_SetCloseFunctionPointer: the function that closes this
// process's sessions when another opener asks for their device.
#include "ivi.h"
#include "vuDavuv3710.h"
#include "vuDavuvCommon/CloseFunction.h"
#include "vuStatus.h"

extern "C" VU_EXPORT ViStatus vuDavuv3710_SetCloseFunctionPointer(ViStatus (*close)(ViSession)) {
    return vuscopecommon::setCloseFunctionPointer(
        reinterpret_cast<vuslid::CloseFunction>(close));
}
