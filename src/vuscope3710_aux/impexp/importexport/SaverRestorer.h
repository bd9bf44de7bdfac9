// A one-slot in-memory snapshot of a session's attribute configuration.
#pragma once

#include <cstdint>
#include <string>

#include <boost/noncopyable.hpp>

#include "impexp/importexport/ImporterExporterInterface.h"

namespace impexp {

class SaverRestorerInterface {
  public:
    virtual ~SaverRestorerInterface() = default;
    virtual int32_t save() = 0;
    virtual void restore() = 0;
};

class SaverRestorer : public SaverRestorerInterface, private boost::noncopyable {
  public:
    // importerExporter is borrowed and outlives the object.
    explicit SaverRestorer(ImporterExporterInterface* importerExporter)
        : importerExporter(importerExporter) {}

    // Replaces the snapshot only when the export succeeds; returns 0.
    int32_t save() override;
    // Imports the snapshot; before any save this fails as for an empty text.
    void restore() override;

  private:
    ImporterExporterInterface* importerExporter;
    std::string snapshot;
};

}  // namespace impexp
