// The transfers of one session's attribute configuration.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "impexp/importexport/AttributeValueRetargeter.h"
#include "impexp/importexport/SettingsSnapshot.h"

namespace impexp {

class ImporterExporterInterface {
  public:
    virtual ~ImporterExporterInterface() = default;
    virtual void importBuffer(int32_t size, const char* configuration) = 0;
    // The needed size when size is 0, else 0.
    virtual int32_t exportBuffer(int32_t size, char* configuration) = 0;
    virtual void importFile(const char* filePath) = 0;
    virtual void exportFile(const char* filePath) = 0;
    // As importBuffer and importFile, with reset run once the whole document
    // has been read and checked, before the first attribute is set: a
    // document that cannot be read or is refused runs no reset, and an
    // exception of reset ends the import with nothing set. taking: what is
    // taken of the instances before reset, to put them back on failure (of
    // the user's settings alone for a reset that writes no other, or of the
    // instances the reset's own walk named).
    virtual void resetAndImportBuffer(int32_t size, const char* configuration,
                                      const std::function<void()>& reset,
                                      const SettingsSnapshot::Taking& taking) = 0;
    virtual void resetAndImportFile(const char* filePath, const std::function<void()>& reset,
                                    const SettingsSnapshot::Taking& taking) = 0;
    virtual void setValueRetargeter(
        int32_t attributeId,
        std::shared_ptr<AttributeValueRetargeterInterface<std::string>> retargeter) = 0;
};

}  // namespace impexp
