// The auxiliary library's functions as the driver calls them (save, restore,
// export and import of attribute configurations, and the per-session state
// that session open and close set up and release), behind one replaceable
// interface. The installed library is the auxiliary library's exports, which
// the driver links; unit tests install a double in its place.
#pragma once

#include "ivi.h"

namespace vuscopecommon {

class iAuxiliaryLibrary {
  public:
    // Resets the session's attributes for an import (an IVI status).
    using ResetFunction = ViStatus (*)(ViSession vi);
    // Names each instance that reset will change to visit, changing nothing
    // (an IVI status).
    using InstanceVisit = ViStatus (*)(void* context, ViAttr id, ViConstString channel);
    using WalkFunction = ViStatus (*)(ViSession vi, InstanceVisit visit, void* context);

    virtual ~iAuxiliaryLibrary() = default;
    virtual ViStatus initialize(ViSession vi) = 0;
    virtual ViStatus close(ViSession vi) = 0;
    virtual ViStatus saveAttributes(ViSession vi) = 0;
    virtual ViStatus restoreAttributes(ViSession vi) = 0;
    virtual ViStatus exportAttributeConfigurationFile(ViSession vi, ViConstString filePath) = 0;
    // The imports call walk, then reset, once the whole document has been
    // read and checked, before they set the first attribute (a failing walk
    // or reset ends them with its status). reset writes no attribute but
    // those walk names: only their values are taken to be put back on
    // failure.
    virtual ViStatus importAttributeConfigurationFile(ViSession vi, ViConstString filePath,
                                                      WalkFunction walk, ResetFunction reset) = 0;
    // The document's size with its NUL (size 0), 0 once copied, or an error.
    virtual ViInt32 exportAttributeConfigurationBuffer(ViSession vi, ViInt32 size,
                                                       ViInt8 buffer[]) = 0;
    virtual ViStatus importAttributeConfigurationBuffer(ViSession vi, ViInt32 size, ViInt8 buffer[],
                                                        WalkFunction walk, ResetFunction reset) = 0;
};

// The installed library (the linked exports unless another is installed).
iAuxiliaryLibrary& auxiliaryLibrary() noexcept;
// Installs library (null: the linked exports again) and returns the previous
// one; the caller keeps ownership.
iAuxiliaryLibrary* installAuxiliaryLibrary(iAuxiliaryLibrary* library) noexcept;

}  // namespace vuscopecommon
