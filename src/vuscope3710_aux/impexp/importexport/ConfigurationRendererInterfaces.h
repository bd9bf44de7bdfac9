// Writing a configuration document: the whole text, and the member of one
// configuration entity within it.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "impexp/importexport/WriterHelper.h"

namespace impexp {

class ExportableConfigurationEntityRendererInterface {
  public:
    virtual ~ExportableConfigurationEntityRendererInterface() = default;
    // Writes the entity's member of the root object.
    virtual void render(WriterHelper* writer) = 0;
};

class ConfigurationBufferRendererInterface {
  public:
    using EntityRenderers =
        std::vector<boost::shared_ptr<ExportableConfigurationEntityRendererInterface>>;

    virtual ~ConfigurationBufferRendererInterface() = default;
    // The whole document: the header, then each entity's member in order.
    virtual std::string render(const EntityRenderers& renderers) = 0;
};

}  // namespace impexp
