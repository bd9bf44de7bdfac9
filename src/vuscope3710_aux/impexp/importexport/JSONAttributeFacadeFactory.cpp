/*
 * Turns a key into a facade whose value type is chosen at run time from the type code of the
 * container's entry. The facade keeps a pointer to the container and the key, not the entry, so
 * the container must outlive it.
 */
#include "impexp/importexport/JSONAttributeFacadeFactory.h"

#include <boost/make_shared.hpp>

#include "impexp/importexport/ImportExportErrors.h"
#include "impexp/importexport/JSONAttributeFacade.h"

namespace impexp {

void raiseDocumentEntryMissing(int32_t id) {
    raiseWithAttributeId(kDocumentFacadeEntryMissing, id);
}

boost::shared_ptr<IviAttributeBaseInterface> JSONAttributeFacadeFactory::create(
    const AttributeKey& key) {
    boost::shared_ptr<IviAttributeBaseInterface> facade;
    const int32_t code = container_->getAttributeType(key);
    const bool known = visitValueType(code, [&](auto tag) {
        using T = typename decltype(tag)::type;
        facade = boost::make_shared<JSONAttributeFacade<T>>(*container_, key);
    });
    if (!known) raiseWithComment(kDocumentFacadeUnknownType, kUnknownTypeComment);
    return facade;
}

}  // namespace impexp
