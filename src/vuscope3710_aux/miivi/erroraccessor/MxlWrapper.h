// The message translator as the auxiliary library calls it.
#pragma once

#include <cstdint>

#include "support/status/Status.h"
#include "support/vuhtl/String.h"

namespace miivi {

class MxlWrapper {
  public:
    virtual ~MxlWrapper() = default;
    // Describes status in language into out; own turns negative when no
    // description could be produced.
    virtual void translateStatus(const vuStatus& status, int32_t language, uint32_t flags,
                                 vuhtl::String& out, vuerr::Status& own);
    // The library's code map, which is the identity: the code is kept.
    virtual void mapStatusCode(vuStatus& status);
};

}  // namespace miivi
