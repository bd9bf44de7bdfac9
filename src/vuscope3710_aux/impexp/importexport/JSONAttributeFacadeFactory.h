// Makes the document-side facades of a container's entries.
#pragma once

#include <boost/noncopyable.hpp>

#include "impexp/importexport/AttributeFacadeFactoryInterface.h"
#include "impexp/importexport/JSONAttributeContainerInterface.h"

namespace impexp {

class JSONAttributeFacadeFactory : public AttributeFacadeFactoryInterface,
                                   private boost::noncopyable {
  public:
    explicit JSONAttributeFacadeFactory(JSONAttributeContainerInterface& container) noexcept
        : container_(&container) {}

    // A missing entry raises 0xBFFA000C, a type code outside the table 0xBFFA9178.
    boost::shared_ptr<IviAttributeBaseInterface> create(const AttributeKey& key) override;

  private:
    JSONAttributeContainerInterface* container_;
};

}  // namespace impexp
