// Makes the facade of an attribute key, of the value type of the attribute.
#pragma once

#include <boost/shared_ptr.hpp>

#include "impexp/importexport/IviAttributeInterface.h"

namespace impexp {

class AttributeFacadeFactoryInterface {
  public:
    virtual ~AttributeFacadeFactoryInterface() = default;
    virtual boost::shared_ptr<IviAttributeBaseInterface> create(const AttributeKey& key) = 0;
};

}  // namespace impexp
