// The scope expert's routes of exported events: for each of the 17 internal
// events the device exports, a route that keeps the set of output terminals
// named by the event's terminal attribute (computed at verify by the route's
// terminal resolver) and one route setting per connected output terminal
// (changed at commit).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"
#include "midt/Dependency.h"
#include "midt/RecruiterInterfaces.h"
#include "midt/ReferenceNode.h"
#include "rocout/RouteSettingInterface.h"
#include "vusdo/expert/ListRegistration.h"
#include "vusdo/expert/RouteGroups.h"
#include "vusdo/expert/TerminalNames.h"

namespace rocout {
class RoCoSessionInterface;
}  // namespace rocout

namespace vusdo {

struct ExportedTerminalAttributes;

class DestinationRoutes : public DestinationRouteGroup {
  public:
    class Route;
    class TerminalResolver;
    using RouteList = std::vector<Route*>;
    // The coerced value of an event's terminal attribute.
    using TerminalReader = midt::CoercedReaderRecruiterInterface<std::string>;

    struct ExportedEvent {
        const char* eventName;  // the route's source, an internal terminal
        int32_t attributeId;    // the attribute naming its output terminals
    };
    static constexpr size_t kEventCount = 17;
    // The exported events in route order, paired in this order with the
    // attributes of the exported-terminal group.
    static const std::array<ExportedEvent, kEventCount>& exportedEvents() noexcept;
    // The exported-terminal group's attributes in member (= route) order.
    static std::vector<TerminalReader*> terminalReaders(ExportedTerminalAttributes& attributes);

    // Builds the 17 routes in event order, each with its resolver attached
    // to verifyRoot, reading terminalAttributes[i] (kEventCount readers). The
    // session (not owned) must outlive the group; device is the device's name
    // in the route-control library; the mapper is copied.
    DestinationRoutes(const std::vector<TerminalReader*>& terminalAttributes,
                      midt::Dependency& verifyRoot, rocout::RoCoSessionInterface& session,
                      const std::string& device, const TerminalNameMapper& mapper);
    DestinationRoutes(ExportedTerminalAttributes& attributes, midt::Dependency& verifyRoot,
                      rocout::RoCoSessionInterface& session, const std::string& device,
                      const TerminalNameMapper& mapper);
    DestinationRoutes(const DestinationRoutes&) = delete;
    DestinationRoutes& operator=(const DestinationRoutes&) = delete;
    // Destroys the entries from the last to the first (resolver, then route).
    ~DestinationRoutes() override;

    // Commit: releases the stale outputs of every route before connecting any
    // new one, so a terminal moved between events is free when claimed again.
    void updateConnections() override;
    // Invalidation: releases every output of every route.
    void releaseAll() override;

    // The routes in registration (= event) order.
    const RouteList& routes() const noexcept { return routes_; }

  private:
    struct RouteEntry;

    RouteList routes_;
    TerminalNameMapper mapper_;
    std::vector<std::unique_ptr<RouteEntry>> entries_;
};

// One exported event's route. Destruction tears down the node (every link to
// it must already be gone), deletes the route settings in terminal order
// (each destroys its routes without resetting terminals), and last leaves
// the group's list.
class DestinationRoutes::Route {
  public:
    using TerminalSet = vusdo::TerminalSet;

    // Appends the route to its group's list. The session is not owned.
    Route(RouteList& group, rocout::RoCoSessionInterface* routeSession,
          const std::string& deviceName, const std::string& routeName);
    Route(const Route&) = delete;
    Route& operator=(const Route&) = delete;
    ~Route();

    rocout::RoCoSessionInterface* getRouteSession() const { return routeSession; }
    const std::string& getDeviceName() const { return deviceName; }
    const std::string& getRouteName() const { return routeName; }
    midt::ReferenceNode<TerminalSet>& getRouteNode() { return routeNode; }
    // The output terminals the resolver last computed.
    const TerminalSet& getDesiredTerminals() const { return terminals; }
    // The terminals that have a route setting, in name order.
    std::vector<std::string> getConnectedTerminals() const;
    // Takes over the route setting of a connected terminal, replacing (and
    // deleting) a previous one for the same terminal.
    void adoptRouteSetting(const std::string& terminal,
                           std::unique_ptr<rocout::RouteSettingInterface> setting);

    // For each terminal of the set: deletes its route setting (found by exact
    // name) and resets the terminal ("default"); a reset failure is ignored.
    void releaseTerminals(const TerminalSet& released);
    // Releases the connected terminals that are no longer wanted.
    void releaseStaleTerminals();
    // Connects the event to every wanted terminal not yet connected, one
    // route setting each; a failure deletes that setting and propagates,
    // the terminals connected before it stay connected.
    void connectNewTerminals();
    // Releases every connected terminal.
    void releaseAllTerminals();

  private:
    // Owns one route setting per terminal and deletes them in key order.
    class RouteSettings {
      public:
        RouteSettings() = default;
        RouteSettings(const RouteSettings&) = delete;
        RouteSettings& operator=(const RouteSettings&) = delete;
        ~RouteSettings();

        std::map<std::string, std::unique_ptr<rocout::RouteSettingInterface>> byTerminal;
    };

    TerminalSet connectedTerminalSet() const;
    // True when the connected terminals are exactly the wanted ones (the
    // commit has nothing to release or connect).
    bool isUpToDate() const noexcept;

    ListRegistration<Route> registration;
    rocout::RoCoSessionInterface* routeSession;
    std::string deviceName;
    std::string routeName;
    TerminalSet terminals;
    RouteSettings routeSettings;
    midt::ReferenceNode<TerminalSet> routeNode;
};

// The verify rule of a route: parses the event's terminal attribute, maps
// each value name (the group's mapper, then deviceTerminalName) and writes
// the resulting terminal set into the route's node. Names are not checked
// here; an unknown one fails when the route is made at commit.
class DestinationRoutes::TerminalResolver : public midt::BuilderBase {
  public:
    // The mapper is not copied and must outlive the resolver.
    TerminalResolver(midt::Dependency& root, const TerminalNameMapper& mapper,
                     TerminalReader& terminalAttribute, Route& route);
    ~TerminalResolver() override;

    void resolve() override;

  private:
    const TerminalNameMapper* mapper;
    midt::CoercedReaderAccessor<std::string> terminalInput;
    midt::CoercedWriterAccessor<TerminalSet> routeOutput;
};

}  // namespace vusdo
