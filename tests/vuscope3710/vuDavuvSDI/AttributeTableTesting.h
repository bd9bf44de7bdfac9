// A simulated (or real) driver session with its attribute table built: channels "0" and
// "1", the "P2PStreams" capability "default", a driver object stored in its
// hidden attribute, the bridge open on the device-library fake and installed
// as the session's attribute handler.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "vu3710api/DeviceLibraryFake.h"
#include "vuDavuvCommon/AttributeCallbacks.h"
#include "vuDavuvSDI/DriverObjectFactory.h"
#include "vuscope3710/BridgeSessionTesting.h"
#include "vuslid/SidlErrors.h"

namespace vutest {

// The driver object with its list parsers, as its initialisation leaves them.
class ParsingDriver final : public vuscopesdi::tSDIBaseImpl {
  public:
    using tSDIBaseImpl::tSDIBaseImpl;
    static vuscopesdi::tSDIBaseImpl* make(ViSession vi, bool simulated,
                                          vuscopesdi::tSDI*& bridge) noexcept {
        auto* driver = new (std::nothrow) ParsingDriver(vi, simulated, bridge);
        if (driver != nullptr) driver->giveParsers();
        return driver;
    }

  private:
    void giveParsers() {
        vuslid::LocalStatus status;
        channelParser_.reset(new vuscopecommon::tDavuvChannelParser(vi_, "PXI1Slot2", status));
        streamParser_.reset(new vuscopecommon::tP2PStreamListParser(vi_, 1, "PXI1Slot2", status));
        EXPECT_FALSE(status.isError());
        channelCount_ = 2;
    }
};

class AttributeTableTest : public BridgeSessionTest {
  protected:
    void SetUp() override {
        BridgeSessionTest::SetUp();
        fake().reset();
        // The driver object adds the product code itself.
        sim_ = newSession(simulate_ ? "Simulate=1" : "");
        ASSERT_EQ(Ivi_BuildChannelTable(sim_, "0,1", VI_FALSE, VI_NULL), VI_SUCCESS);
        ASSERT_EQ(Ivi_BuildRepCapTable(sim_, "P2PStreams", "default"), VI_SUCCESS);
        const vuscopesdi::DriverObjectMakers makers{
            vuscopesdi::defaultDriverObjectMakers().makeBridge, &ParsingDriver::make};
        ASSERT_EQ(vuscopesdi::createDriverObject(sim_, 0x7A10, simulate_, makers), VI_SUCCESS);
        ViAddr object = VI_NULL;
        ASSERT_EQ(Ivi_GetAttributeViAddr(sim_, VI_NULL, vuscopesdi::kAttrCppClassPtr, 0, &object),
                  VI_SUCCESS);
        driver_ = dynamic_cast<vuscopesdi::tSDIBaseImpl*>(
            static_cast<vuscopecommon::cvuDavuvBase*>(object));
        ASSERT_NE(driver_, nullptr);
        // A real open needs its bitfile to be a regular file (the device
        // library's double takes any).
        char bitfile[] = "/tmp/vuAttributeTableBitfileXXXXXX";
        const int fd = mkstemp(bitfile);
        ASSERT_GE(fd, 0);
        ::close(fd);
        bitfile_ = bitfile;
        ASSERT_EQ(driver_->bridge()->open(sim_, "PXI1Slot2", "RIO0", "", bitfile_.c_str()), 0);
    }
    void TearDown() override {
        if (driver_ != nullptr) {
            driver_->bridge()->close();
            delete driver_;
        }
        if (!bitfile_.empty()) std::remove(bitfile_.c_str());
        fake().reset();
        BridgeSessionTest::TearDown();
    }
    // The table, then the handler attribute, as the initialisation does.
    void buildTable() {
        ASSERT_EQ(driver_->buildAttributeTable(sim_), VI_SUCCESS);
        ASSERT_EQ(vuscopesdi::addAttributeHandlerAttribute(sim_, driver_->bridge()), VI_SUCCESS);
    }
    static vufake::DeviceLibraryFake& fake() { return vufake::DeviceLibraryFake::instance(); }
    unsigned long handle() const { return driver_->bridge()->handle(); }
    // The device's value of id on channel, as text ("" when it has none).
    std::string device(ViAttr id, const std::string& channel = "") const {
        return fake().valueText(handle(), channel, static_cast<int32_t>(id));
    }

    bool simulate_ = true;  // a derived fixture may open a real session instead
    ViSession sim_ = 0;
    vuscopesdi::tSDIBaseImpl* driver_ = nullptr;
    std::string bitfile_;
};

}  // namespace vutest
