// One attribute value as export and import see it, on the session side or on
// the document side.
#pragma once

#include <cstdint>
#include <string>

#include "impexp/importexport/AttributeKey.h"

namespace impexp {

class IviAttributeBaseInterface {
  public:
    virtual ~IviAttributeBaseInterface() = default;
    virtual AttributeKey getKey() const = 0;
    virtual std::string getName() const = 0;
    virtual int32_t getType() const = 0;
    virtual bool wasSetByUser() const = 0;
};

template <typename T>
class IviAttributeInterface : public IviAttributeBaseInterface {
  public:
    virtual T getValue() const = 0;
    virtual void setValue(const T& value) = 0;
};

}  // namespace impexp
