#include "vuDavuvCommon/AuxiliaryLibrary.h"

#include <atomic>

#include "vuDavuvCommon/IviServices.h"

namespace vuscopecommon {

namespace {

// Every call fails: the auxiliary functions are not bound.
class UnavailableAuxiliaryLibrary final : public iAuxiliaryLibrary {
  public:
    ViStatus initialize(ViSession) override { return kServiceMissing; }
    ViStatus close(ViSession) override { return kServiceMissing; }
    ViStatus saveAttributes(ViSession) override { return kServiceMissing; }
    ViStatus restoreAttributes(ViSession) override { return kServiceMissing; }
    ViStatus exportAttributeConfigurationFile(ViSession, ViConstString) override {
        return kServiceMissing;
    }
    ViStatus importAttributeConfigurationFile(ViSession, ViConstString) override {
        return kServiceMissing;
    }
    ViInt32 exportAttributeConfigurationBuffer(ViSession, ViInt32, ViInt8[]) override {
        return kServiceMissing;
    }
    ViStatus importAttributeConfigurationBuffer(ViSession, ViInt32, ViInt8[]) override {
        return kServiceMissing;
    }
};

UnavailableAuxiliaryLibrary unavailable;
std::atomic<iAuxiliaryLibrary*> installed{&unavailable};

}  // namespace

iAuxiliaryLibrary& auxiliaryLibrary() noexcept {
    return *installed.load();
}

iAuxiliaryLibrary* installAuxiliaryLibrary(iAuxiliaryLibrary* library) noexcept {
    return installed.exchange(library != nullptr ? library : &unavailable);
}

}  // namespace vuscopecommon
