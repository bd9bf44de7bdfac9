// Makes, for one transfer, the renderer or parser of a document's
// "attributes" array over a fresh attribute container that it owns.
#pragma once

#include <string>

#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

#include "impexp/importexport/ConfigurationRendererInterfaces.h"
#include "impexp/importexport/ExportableAttributeInformation.h"
#include "impexp/importexport/JSONAttributeContainer.h"
#include "impexp/importexport/JSONAttributeFacadeFactory.h"
#include "impexp/parser/ImportableConfigurationEntityParserInterface.h"

namespace impexp {

class ImportExportConfigurationEntityFactoryInterface {
  public:
    virtual ~ImportExportConfigurationEntityFactoryInterface() = default;
    virtual std::string entityName() = 0;
    virtual std::string entitySchema() = 0;
    virtual boost::shared_ptr<ExportableConfigurationEntityRendererInterface> createRenderer() = 0;
    virtual boost::shared_ptr<ImportableConfigurationEntityParserInterface> createParser() = 0;
};

class AttributeConfigurationEntityFactory : public ImportExportConfigurationEntityFactoryInterface,
                                            private boost::noncopyable {
  public:
    // information is borrowed; withDefaultValues hands its default-value
    // getter to the parsers made here.
    AttributeConfigurationEntityFactory(ExportableAttributeInformation* information,
                                        bool withDefaultValues)
        : information(information),
          container(storage),
          facadeFactory(container),
          withDefaultValues(withDefaultValues) {}

    std::string entityName() override;
    std::string entitySchema() override;
    // Both borrow the factory's container: they must not outlive the factory.
    boost::shared_ptr<ExportableConfigurationEntityRendererInterface> createRenderer() override;
    boost::shared_ptr<ImportableConfigurationEntityParserInterface> createParser() override;

  private:
    ExportableAttributeInformation* information;
    AttributeEntryList storage;
    JSONAttributeContainer container;
    JSONAttributeFacadeFactory facadeFactory;
    bool withDefaultValues;
};

}  // namespace impexp
