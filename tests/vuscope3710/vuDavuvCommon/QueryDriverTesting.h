// A driver object for the tests of the channel-name and inherent-query
// operations: the channel count it reads, its self-calibration and reset are
// scripted and logged; its channel parser is made on demand for the session.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/PlatformTesting.h"
#include "vuDavuvCommon/ChannelNames.h"
#include "vuDavuvCommon/RepCapParser.h"
#include "vuscope3710/vuDavuvCommon/DeviceLayerStub.h"

namespace vutest {

class QueryDriver final : public DeviceLayerStub {
  public:
    ViInt32 channelCount = 2;
    ViStatus countResult = 0;
    ViStatus calibrationResult = 0;
    ViStatus resetResult = 0;
    std::vector<std::string> calls;  // "calSelfCalibrate <list> <option>", "reset"

    // Builds the channel parser of session vi ("Channel" table of the engine).
    void makeChannelParser(ViSession vi) {
        OwnedStatus status;
        parser_ = std::make_unique<tDavuvChannelParser>(vi, "Dev1", status);
        EXPECT_EQ(status.code, 0);
    }

    ViStatus getAttributeViInt32(ViSession, ViConstString, ViAttr id, ViInt32* value) override {
        if (id != vuscopecommon::kChannelCountAttribute) return IVI_ERROR_INVALID_ATTRIBUTE;
        if (countResult >= 0) *value = channelCount;
        return countResult;
    }
    ViStatus calSelfCalibrate(ViSession, ViConstString list, ViInt32 option) override {
        calls.push_back("calSelfCalibrate " + std::string(list != nullptr ? list : "(null)") + " " +
                        std::to_string(option));
        return calibrationResult;
    }
    ViStatus reset(ViSession) override {
        calls.push_back("reset");
        return resetResult;
    }
    tDavuvChannelParser* getChannelParser() override { return parser_.get(); }

  private:
    std::unique_ptr<tDavuvChannelParser> parser_;
};

}  // namespace vutest
