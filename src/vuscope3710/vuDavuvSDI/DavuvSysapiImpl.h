// Device properties of a real session, read through the system-configuration
// library: the device is found by its resource name (which must name exactly
// one device) and kept, with its resource identifier, for the session's life.
#pragma once

#include "support/status/Status.h"
#include "vuDavuvSDI/DavuvSysapi.h"
#include "vusysapi.h"

namespace vuscopesdi {

class DavuvSysapiImpl final : public DavuvSysapiInterface {
  public:
    DavuvSysapiImpl(ViSession vi, const char* resourceName);
    ~DavuvSysapiImpl() override;
    DavuvSysapiImpl(const DavuvSysapiImpl&) = delete;
    DavuvSysapiImpl& operator=(const DavuvSysapiImpl&) = delete;

    int32_t selfCalibrate(ViSession vi) override;
    int32_t selfTest(ViSession vi) override;
    int32_t getSelfCalTemperature(ViSession vi, double* out) override;
    int32_t getExternalCalTemperature(ViSession vi, double* out) override;
    int32_t getSelfCalDate(ViSession vi, int32_t* year, int32_t* month, int32_t* day) override;
    int32_t getExternalCalDate(ViSession vi, int32_t* year, int32_t* month, int32_t* day) override;
    int32_t getResourceName(ViSession vi, vuhtl::String& out) override;
    int32_t getTarnResourceName(ViSession vi, vuhtl::String& out) override;
    int32_t getRoutingDeviceName(ViSession vi, vuhtl::String& out) override;
    int32_t getConstructionStatus() override { return constructionStatus_; }

  private:
    void open(const char* resourceName, vuerr::Status& status);
    // The text of property base + j of the expert called expert, in UTF-8.
    void readExpertProperty(const char* expert, uint32_t base, vuhtl::String& out,
                            vuerr::Status& status);
    // The operations interface (one reference for the caller), or null with
    // 0xBFFA4001.
    vusys::IOperations* operations(vuerr::Status& status);
    // Releases the resource object and finds it again by its identifier.
    void lookUpAgain(vuerr::Status& status);
    int32_t readTemperature(ViSession vi, uint32_t property, double* out);
    int32_t readDate(ViSession vi, uint32_t property, int32_t* year, int32_t* month, int32_t* day,
                     bool lookUpFirst);

    vusys::IFramework* framework_ = nullptr;
    vuhtl::WString identifier_;
    vusys::IResource* resource_ = nullptr;
    vuhtl::String resourceName_;
    vuhtl::String tarnName_;
    int32_t constructionStatus_ = 0;
};

}  // namespace vuscopesdi
