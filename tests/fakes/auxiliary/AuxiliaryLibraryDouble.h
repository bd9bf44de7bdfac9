// Test double of the auxiliary library: installed for its lifetime, it logs
// the driver's calls and answers scripted results; the buffer export renders
// a chosen document with the size rules of the real export.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "vuDavuvCommon/AuxiliaryLibrary.h"

namespace vufake {

class AuxiliaryLibraryDouble final : public vuscopecommon::iAuxiliaryLibrary {
  public:
    AuxiliaryLibraryDouble();
    ~AuxiliaryLibraryDouble() override;
    AuxiliaryLibraryDouble(const AuxiliaryLibraryDouble&) = delete;
    AuxiliaryLibraryDouble& operator=(const AuxiliaryLibraryDouble&) = delete;

    // Every later call of function ("initialize", "close", "saveAttributes",
    // "restoreAttributes", "exportAttributeConfigurationFile",
    // "importAttributeConfigurationFile", "exportAttributeConfigurationBuffer",
    // "importAttributeConfigurationBuffer") answers status without its work
    // (an import: as a document that cannot be read, without its reset). An
    // import otherwise calls its reset, and a failing reset ends it.
    void setResult(const std::string& function, ViStatus status) { results_[function] = status; }
    void setDocument(const std::string& document) { document_ = document; }

    // "function vi [argument]" per call, in order (while recording, as from
    // the start).
    const std::vector<std::string>& calls() const { return calls_; }
    void setRecording(bool recording) { recording_ = recording; }
    // The bytes the last buffer import received.
    const std::string& importedBuffer() const { return imported_; }

    ViStatus initialize(ViSession vi) override;
    ViStatus close(ViSession vi) override;
    ViStatus saveAttributes(ViSession vi) override;
    ViStatus restoreAttributes(ViSession vi) override;
    ViStatus exportAttributeConfigurationFile(ViSession vi, ViConstString filePath) override;
    ViStatus importAttributeConfigurationFile(ViSession vi, ViConstString filePath,
                                              WalkFunction walk, ResetFunction reset) override;
    ViInt32 exportAttributeConfigurationBuffer(ViSession vi, ViInt32 size, ViInt8 buffer[]) override;
    ViStatus importAttributeConfigurationBuffer(ViSession vi, ViInt32 size, ViInt8 buffer[],
                                                WalkFunction walk, ResetFunction reset) override;

  private:
    // Logs the call; true with *status when a result is scripted.
    bool enter(const char* function, ViSession vi, const std::string& argument, ViStatus* status);
    // Logs the call and answers the scripted result or 0.
    ViStatus answer(const char* function, ViSession vi, const std::string& argument);

    vuscopecommon::iAuxiliaryLibrary* previous_;
    std::map<std::string, ViStatus> results_;
    std::vector<std::string> calls_;
    bool recording_ = true;
    std::string document_ = "{}";
    std::string imported_;
};

}  // namespace vufake
