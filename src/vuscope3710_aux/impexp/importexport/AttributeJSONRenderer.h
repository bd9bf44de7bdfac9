// Writes the "attributes" member of a configuration document: the session's
// exported attribute values, read into the document's attribute container.
#pragma once

#include <boost/noncopyable.hpp>

#include "impexp/importexport/AttributeCopierInterfaces.h"
#include "impexp/importexport/ConfigurationRendererInterfaces.h"

namespace impexp {

class AttributeJSONRenderer : public ExportableConfigurationEntityRendererInterface,
                              private boost::noncopyable {
  public:
    // All borrowed; they outlive the renderer.
    AttributeJSONRenderer(ExportableAttributeCopierInterface* copier,
                          AttributeFacadeFactoryInterface* facadeFactory,
                          JSONAttributeContainerInterface* container)
        : copier(copier), facadeFactory(facadeFactory), container(container) {}

    // A NaN or infinite double raises 0xBFFA0010 naming the attribute and its
    // channel: the document would have no value for it.
    void render(WriterHelper* writer) override;

  private:
    void writeValue(WriterHelper& writer, const AttributeKey& key);

    ExportableAttributeCopierInterface* copier;
    AttributeFacadeFactoryInterface* facadeFactory;
    JSONAttributeContainerInterface* container;
};

}  // namespace impexp
