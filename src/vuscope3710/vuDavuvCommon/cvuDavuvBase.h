// The abstract interface of a scope driver object: 215 operations in slot
// order, generated from the operation table; the first two are its destructor
// pair, every other one is pure. Each dispatching export calls one of them.
#pragma once

#include "vuDavuvCommon/DriverOperationTable.h"

namespace vuscopecommon {

class cvuDavuvBase {
  public:
    virtual ~cvuDavuvBase() = default;

#define VU_BASE_DECLARE_Base_Destructor(name, result, parameters)
#define VU_BASE_DECLARE_Base_Operation(name, result, parameters) virtual result name parameters = 0;
#define VU_BASE_DECLARE_Base_NotSupported VU_BASE_DECLARE_Base_Operation
#define VU_BASE_DECLARE_Base_Silent VU_BASE_DECLARE_Base_Operation
#define VU_BASE_DECLARE_Base_ConfigList VU_BASE_DECLARE_Base_Operation
#define VU_BASE_DECLARE_Base_Overridden VU_BASE_DECLARE_Base_Operation
#define VU_BASE_DECLARE_Base_Special VU_BASE_DECLARE_Base_Operation
#define VU_BASE_DECLARE_Basic_Operation(name, result, parameters)
#define VU_BASE_DECLARE_Basic_Special(name, result, parameters)
#define VU_BASE_DECLARE_SDI_Operation(name, result, parameters)
#define VU_DRIVER_OPERATION(order, name, declaredIn, implementedIn, kind, result, parameters) \
    VU_BASE_DECLARE_##declaredIn##_##kind(name, result, parameters)
#include "vuDavuvCommon/DriverOperations.def"
#undef VU_DRIVER_OPERATION

  protected:
    cvuDavuvBase() = default;
    cvuDavuvBase(const cvuDavuvBase&) = delete;
    cvuDavuvBase& operator=(const cvuDavuvBase&) = delete;
};

}  // namespace vuscopecommon
