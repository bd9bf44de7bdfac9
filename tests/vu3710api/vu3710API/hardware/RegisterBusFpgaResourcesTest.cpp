/*
 * Checks that constructing the register bus resources looks up exactly four FPGA resources, by
 * name and numeric type and in a fixed order, through the bitfile handed to the constructor.
 */
#include "vu3710API/hardware/RegisterBusFpgaResources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vu3710api/vuifw/FpgaTestRig.h"

namespace {

// A bitfile that records the look-ups and answers from the board model.
class RecordingBitfile : public vuisl::BitfileInterface {
  public:
    explicit RecordingBitfile(uint32_t session) : served(session) {}
    // Logs the query as name:type before forwarding it, so 15 for the control FIFO appears as
    // "fifo reg bus ctrl 0:15" whatever the board model answers.
    uint32_t findResource(const char* name, int32_t type) override {
        lookups.push_back(std::string(name) + ":" + std::to_string(type));
        return served.findResource(name, type);
    }
    vuisl::BitfileTarnShared served;
    std::vector<std::string> lookups;
};

class RegisterBusFpgaResourcesTest : public vutest::FpgaBusTest {};

TEST_F(RegisterBusFpgaResourcesTest, FindsTheFourResourcesByNameAndType) {
    RecordingBitfile bitfile(session);
    vu3710API::RegisterBusFpgaResources resources(session, bitfile, 0);
    EXPECT_EQ(bitfile.lookups,
              (std::vector<std::string>{"fifo reg bus ctrl 0:15", "fifo reg bus status 0:6",
                                        "fifo reg bus data 0:8",
                                        "reg.host instruction fifo 0:53"}));
}

}  // namespace
