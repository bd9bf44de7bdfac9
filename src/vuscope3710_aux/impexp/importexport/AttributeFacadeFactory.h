// Makes the session-side facades of attribute instances, typed by the
// engine's type code of the attribute.
#pragma once

#include <boost/noncopyable.hpp>

#include "impexp/importexport/AttributeFacadeFactoryInterface.h"
#include "impexp/importexport/GetAttributeHelperInterface.h"
#include "miivi/iviwrapper/IviWrapperInterface.h"

namespace impexp {

class AttributeFacadeFactory : public AttributeFacadeFactoryInterface,
                               private boost::noncopyable {
  public:
    AttributeFacadeFactory(miivi::IviWrapperInterface& wrapper,
                           GetAttributeHelperInterface& reader) noexcept
        : wrapper_(&wrapper), reader_(&reader) {}

    // Empty for a type code outside the seven value types; the facade's own
    // checks may raise.
    boost::shared_ptr<IviAttributeBaseInterface> create(const AttributeKey& key) override;

  private:
    miivi::IviWrapperInterface* wrapper_;
    GetAttributeHelperInterface* reader_;
};

}  // namespace impexp
