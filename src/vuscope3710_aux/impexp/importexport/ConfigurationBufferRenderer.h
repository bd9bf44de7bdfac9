// Writes a configuration document: the header from the session's header
// information, then the members of the entity renderers.
#pragma once

#include <boost/noncopyable.hpp>

#include "impexp/importexport/ConfigurationHeaderInfo.h"
#include "impexp/importexport/ConfigurationRendererInterfaces.h"
#include "impexp/importexport/UTCTimeGetter.h"

namespace impexp {

class ConfigurationBufferRenderer : public ConfigurationBufferRendererInterface,
                                    private boost::noncopyable {
  public:
    // Both borrowed; they outlive the renderer.
    ConfigurationBufferRenderer(const ConfigurationHeaderInfo* header,
                                UTCTimeGetterInterface* timeGetter)
        : header(header), timeGetter(timeGetter) {}

    std::string render(const EntityRenderers& renderers) override;

  private:
    const ConfigurationHeaderInfo* header;
    UTCTimeGetterInterface* timeGetter;
};

}  // namespace impexp
