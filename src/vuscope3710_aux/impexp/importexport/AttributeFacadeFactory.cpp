/*
 * Asks the engine for an attribute's type code and builds the facade class that matches it.
 */
#include "impexp/importexport/AttributeFacadeFactory.h"

#include <boost/make_shared.hpp>

#include "impexp/importexport/AttributeFacade.h"
#include "impexp/importexport/IviValueTypes.h"

namespace impexp {

boost::shared_ptr<IviAttributeBaseInterface> AttributeFacadeFactory::create(
    const AttributeKey& key) {
    ViInt32 type = kUnfilledTypeCode;
    wrapper_->getAttributeType(static_cast<ViAttr>(key.id), &type, 0);
    boost::shared_ptr<IviAttributeBaseInterface> facade;
    // Turns the runtime code into a compile-time type; when no type matches, the lambda does not
    // run and facade stays empty.
    visitValueType(type, [&](auto tag) {
        using T = typename decltype(tag)::type;
        facade = boost::make_shared<AttributeFacade<T>>(*wrapper_, *reader_, key);
    });
    return facade;
}

}  // namespace impexp
