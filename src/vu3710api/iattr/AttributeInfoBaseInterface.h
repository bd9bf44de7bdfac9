// Identity of an attribute: its identifier and its channel name ("" for an
// attribute of the whole session), plus its authorship.
#pragma once

#include <cstdint>

#include "iattr/AuthorshipInfoInterface.h"

namespace iattr {

class AttributeInfoBaseInterface : public virtual AuthorshipInfoInterface {
  public:
    ~AttributeInfoBaseInterface() override = default;
    virtual int32_t getId() const = 0;
    // NUL-terminated, never null, valid while the attribute lives.
    virtual const char* getChannelName() const = 0;
};

}  // namespace iattr
