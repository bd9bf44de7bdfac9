// A driver session fixture for the bridge: the session helpers read the
// engine's string attributes directly, and simulating IVI sessions carry a
// product code and a DriverSetup text.
#pragma once

#include "vuDavuvCommon/IviServices.h"
#include "vuDavuvCommon/SessionHelpers.h"
#include "vuscope3710/DriverSessionTesting.h"

namespace vutest {

class BridgeSessionTest : public DriverSessionTest {
  protected:
    void SetUp() override {
        DriverSessionTest::SetUp();
        vuscopecommon::IviServices services;
        services.getAttributeViString = engineString;
        services.setErrorInfo = Ivi_SetErrorInfo;
        previous_ = vuscopecommon::installIviServices(services);
    }
    void TearDown() override {
        vuscopecommon::installIviServices(previous_);
        DriverSessionTest::TearDown();
    }
    // A simulating IVI session with productCode and driverSetup.
    static ViSession simulatedSession(ViInt32 productCode, const char* driverSetup) {
        ViSession vi = newSession("Simulate=1");
        IviStandIn_SetAttributeViInt32(vi, 1100105, productCode);
        Ivi_SetAttributeViString(vi, "", vuscopecommon::kDriverSetupAttribute, 0, driverSetup);
        return vi;
    }

  private:
    static ViStatus engineString(ViSession vi, ViConstString channel, ViAttr attribute,
                                 ViInt32 size, ViChar* buffer) {
        return Ivi_GetAttributeViString(vi, channel, attribute, 0, size, buffer);
    }
    vuscopecommon::IviServices previous_;
};

}  // namespace vutest
