// The route-control operations a device session uses: route calculation,
// reservation, programming and release, terminal resets and queries, route
// attributes and the two-step device reset. Every failure is thrown as
// vuerr::Exception carrying the route-control library's status.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rocout {

class RoCoSessionInterface {
  public:
    using Handle = void*;

    virtual ~RoCoSessionInterface() = default;

    // A route from source to destination, calculated with the attributes
    // (null for none); returns the route id.
    virtual int32_t calculateRoute(const std::string& source, const std::string& destination,
                                   Handle attributes) = 0;
    virtual void reserveRoute(uint32_t routeId) = 0;
    virtual void programRoute(uint32_t routeId) = 0;
    virtual void unprogramRoute(uint32_t routeId) = 0;
    virtual void unreserveRoute(uint32_t routeId) = 0;
    virtual void destroyRoute(uint32_t routeId) = 0;
    // Returns a terminal to its reset kind's state (the routing code uses "default").
    virtual void resetTerminal(const std::string& terminal, const std::string& kind) = 0;
    virtual uint32_t calculateResetTerminal(const std::string& first,
                                            const std::string& second) = 0;
    virtual void destroyImmediateRoute(const std::string& first, const std::string& second) = 0;
    // Starts a device reset on a reset session of its own (an earlier reset
    // session is destroyed first); completeDeviceReset ends it.
    virtual void initiateDeviceReset(const std::string& device) = 0;
    virtual void completeDeviceReset(const std::string& device) = 0;

    // The device's terminals with the named attributes; walk them with
    // beginTerminals, isEndOfTerminals and nextTerminal, and destroy the
    // container when done.
    virtual Handle getTerminalNamesAndAttributesForDevice(
        const std::string& device, const std::vector<std::string>& attributeNames) = 0;
    virtual Handle beginTerminals(Handle container) = 0;
    virtual void nextTerminal(Handle* iterator) = 0;
    virtual bool isEndOfTerminals(Handle container, Handle iterator) = 0;
    virtual void destroyTerminalContainer(Handle container) = 0;
    virtual std::string getTerminalStringAttribute(Handle container, Handle iterator,
                                                   const std::string& name) = 0;
    virtual int32_t getTerminalBoolAttribute(Handle container, Handle iterator,
                                             const std::string& name) = 0;

    virtual Handle newRouteAttributes() = 0;
    virtual void destroyRouteAttributes(Handle attributes) = 0;
    virtual void setCalculationTargetState(Handle attributes, int32_t state) = 0;

    virtual uint32_t validateTerminalURI(const std::string& terminal) = 0;
    virtual uint32_t areTerminalURIsEqual(const std::string& first, const std::string& second) = 0;

    // The route list of a device: openRouteList returns its handle and fills
    // texts with one entry per route; an entry is read by its position with
    // getRouteListStringProperty, and the list is closed with closeRouteList.
    // A session that keeps no route lists opens an empty one.
    virtual Handle openRouteList(const std::string& device, std::vector<std::string>& texts) {
        (void)device;
        texts.clear();
        return nullptr;
    }
    virtual void closeRouteList(Handle list) { (void)list; }
    virtual std::string getRouteListStringProperty(Handle list, size_t position,
                                                   const std::string& name) {
        (void)list, (void)position, (void)name;
        return {};
    }
    // Releases the route at path ("/" + device + "/" + route) held by owner.
    virtual void releaseRoute(const std::string& path, const std::string& owner) {
        (void)path, (void)owner;
    }
};

}  // namespace rocout
