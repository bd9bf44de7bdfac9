// Makes, for one transfer, the renderer or parser of a document's
// "attributes" array over a fresh attribute container that it owns.
#pragma once

#include <functional>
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
    // getter to the parsers made here; beforeSetting, where given (borrowed),
    // runs when a parser made here has read every entry, before it sets the
    // first attribute of the session. The import is all or nothing: when
    // beforeSetting or a set fails, the session's instances are put back as
    // they were before beforeSetting ran (taking, borrowed: what is taken of
    // them before it, ExportableAttributeInformation::copyFromContainer;
    // null: the values of every exportable instance).
    AttributeConfigurationEntityFactory(ExportableAttributeInformation* information,
                                        bool withDefaultValues,
                                        const std::function<void()>* beforeSetting = nullptr,
                                        const SettingsSnapshot::Taking* taking = nullptr)
        : information(information),
          container(storage),
          facadeFactory(container),
          withDefaultValues(withDefaultValues),
          copier(information, beforeSetting, taking) {}

    std::string entityName() override;
    std::string entitySchema() override;
    // Both borrow the factory's container: they must not outlive the factory.
    boost::shared_ptr<ExportableConfigurationEntityRendererInterface> createRenderer() override;
    boost::shared_ptr<ImportableConfigurationEntityParserInterface> createParser() override;

  private:
    // The session's copier, with beforeSetting run first.
    class PreparedCopier : public ImportableAttributeCopierInterface {
      public:
        PreparedCopier(ExportableAttributeInformation* copier,
                       const std::function<void()>* beforeSetting,
                       const SettingsSnapshot::Taking* taking)
            : copier(copier), beforeSetting(beforeSetting), taking(taking) {}
        void copyFromContainer(AttributeFacadeFactoryInterface& documentFacades,
                               JSONAttributeContainerInterface& container) override {
            static const SettingsSnapshot::Taking kEveryInstance{
                SettingsSnapshot::Values::OfEveryInstance, {}};
            copier->copyFromContainer(documentFacades, container,
                                      beforeSetting != nullptr ? *beforeSetting
                                                               : std::function<void()>(),
                                      taking != nullptr ? *taking : kEveryInstance);
        }

      private:
        ExportableAttributeInformation* copier;
        const std::function<void()>* beforeSetting;
        const SettingsSnapshot::Taking* taking;
    };

    ExportableAttributeInformation* information;
    AttributeEntryList storage;
    JSONAttributeContainer container;
    JSONAttributeFacadeFactory facadeFactory;
    bool withDefaultValues;
    PreparedCopier copier;
};

}  // namespace impexp
