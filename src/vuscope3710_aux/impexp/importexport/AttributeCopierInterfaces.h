// The views that the document renderer and reader have of the session's
// exportable attributes.
#pragma once

#include <cstdint>

#include "impexp/importexport/AttributeFacadeFactoryInterface.h"
#include "impexp/importexport/JSONAttributeContainerInterface.h"

namespace impexp {

class AttributeTypeGetterInterface {
  public:
    virtual ~AttributeTypeGetterInterface() = default;
    // The value type code of an exported attribute instance.
    virtual int32_t getType(const AttributeKey& key) = 0;
};

class AttributeDefaultValueGetterInterface {
  public:
    virtual ~AttributeDefaultValueGetterInterface() = default;
    // The current value of an exported int32 attribute instance.
    virtual int32_t getDefaultValue(const AttributeKey& key, int32_t* value) = 0;
};

class ExportableAttributeCopierInterface {
  public:
    virtual ~ExportableAttributeCopierInterface() = default;
    // Adds every instance the user has set, with its value, to the container.
    virtual void copyToContainer(AttributeFacadeFactoryInterface& documentFacades,
                                 JSONAttributeContainerInterface& container) = 0;
};

class ImportableAttributeCopierInterface {
  public:
    virtual ~ImportableAttributeCopierInterface() = default;
    // Sets every entry of the container in the session; the first failure ends
    // it and is raised, with the session as it was before the call.
    virtual void copyFromContainer(AttributeFacadeFactoryInterface& documentFacades,
                                   JSONAttributeContainerInterface& container) = 0;
};

}  // namespace impexp
