// The route-control session of a simulated device: answers every operation
// without any library. Route ids and reset-terminal ids come from one counter
// (1, 2, ...); terminal iteration ends at once; the terminal attribute reads
// and the terminal comparison fail with -52005.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rocout/session/RoCoSessionInterface.h"

namespace rocout {

// Stands in for a library-backed session by accepting commands without effect and giving queries
// fixed answers. Handles are null throughout, so there is nothing to own and the destroy
// operations are empty. A caller that walks terminals gets a null container and a null iterator,
// finds the end at the first test, and so does not reach the attribute reads, which throw. The
// only state is the id counter. The route list operations are not overridden, so the interface's
// defaults apply and a list opens empty.
class RoCoSessionNull : public RoCoSessionInterface {
  public:
    RoCoSessionNull() noexcept = default;

    int32_t calculateRoute(const std::string& source, const std::string& destination,
                           Handle attributes) override;
    void reserveRoute(uint32_t) override {}
    void programRoute(uint32_t) override {}
    void unprogramRoute(uint32_t) override {}
    void unreserveRoute(uint32_t) override {}
    void destroyRoute(uint32_t) override {}
    void resetTerminal(const std::string&, const std::string&) override {}
    uint32_t calculateResetTerminal(const std::string& first, const std::string& second) override;
    void destroyImmediateRoute(const std::string&, const std::string&) override {}
    void initiateDeviceReset(const std::string&) override {}
    void completeDeviceReset(const std::string&) override {}
    Handle getTerminalNamesAndAttributesForDevice(const std::string&,
                                                  const std::vector<std::string>&) override {
        return nullptr;
    }
    Handle beginTerminals(Handle) override { return nullptr; }
    // Writes through the pointer without a test, so the caller must pass the address of a real
    // handle.
    void nextTerminal(Handle* iterator) override { *iterator = nullptr; }
    // True even before the first step, so a loop that tests before reading runs its body zero
    // times.
    bool isEndOfTerminals(Handle, Handle) override { return true; }
    void destroyTerminalContainer(Handle) override {}
    std::string getTerminalStringAttribute(Handle container, Handle iterator,
                                           const std::string& name) override;
    int32_t getTerminalBoolAttribute(Handle container, Handle iterator,
                                     const std::string& name) override;
    Handle newRouteAttributes() override { return nullptr; }
    void destroyRouteAttributes(Handle) override {}
    void setCalculationTargetState(Handle, int32_t) override {}
    // Gives 0 for any text, without looking at it.
    uint32_t validateTerminalURI(const std::string&) override { return 0; }
    uint32_t areTerminalURIsEqual(const std::string& first, const std::string& second) override;

  private:
    // Belongs to one object: each simulated session starts again from 1, and its two kinds of id
    // do not collide until the counter wraps.
    uint32_t counter = 0;
};

}  // namespace rocout
