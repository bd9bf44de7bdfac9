/*
 * Supplies what importing and exporting attributes needs: the entity's name and schema, and a new
 * renderer or parser on each call, both built on the same information, facadeFactory and
 * container.
 */
#include "impexp/importexport/AttributeConfigurationEntityFactory.h"

#include "impexp/importexport/AttributeJSONRenderer.h"
#include "impexp/importexport/DocumentSchemas.h"
#include "impexp/parser/AttributeJSONParser.h"

namespace impexp {

std::string AttributeConfigurationEntityFactory::entityName() {
    return "attributes";
}

std::string AttributeConfigurationEntityFactory::entitySchema() {
    return kAttributesSchema;
}

boost::shared_ptr<ExportableConfigurationEntityRendererInterface>
AttributeConfigurationEntityFactory::createRenderer() {
    // facadeFactory and container go in by address, so they must outlive any use the renderer
    // makes of them.
    return boost::shared_ptr<ExportableConfigurationEntityRendererInterface>(
        new AttributeJSONRenderer(information, &facadeFactory, &container));
}

boost::shared_ptr<ImportableConfigurationEntityParserInterface>
AttributeConfigurationEntityFactory::createParser() {
    // The flag is read here: with withDefaultValues false the second argument is null, and
    // changing the flag later leaves a parser already made as it is.
    return boost::shared_ptr<ImportableConfigurationEntityParserInterface>(
        new AttributeJSONParser(information, withDefaultValues ? information : nullptr, &copier,
                                &facadeFactory, &container));
}

}  // namespace impexp
