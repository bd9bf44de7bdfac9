// What the scope expert asks of its two route groups: the imported-terminal
// (source) routes and the exported-event (destination) routes. The expert
// builds them through a factory, so the route groups proper and test doubles
// plug in the same way; a factory without functions gives groups that route
// nothing.
#pragma once

#include <array>
#include <boost/function.hpp>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "midt/Dependency.h"
#include "midt/IntermediateNode.h"
#include "midt/RecruiterInterfaces.h"

namespace rocout {
class RoCoSessionInterface;
}  // namespace rocout

namespace vusdo {

struct ExportedTerminalAttributes;

// Maps a terminal value name to the device's terminal value name.
using TerminalNameMapper = boost::function<std::string(const std::string&)>;

// The imported-terminal routes, in the order every source group holds them.
enum ImportedRoute : size_t {
    kImportedReferenceTrigger,
    kImportedStartTrigger,
    kImportedAdvanceTrigger,
    kImportedArmTrigger,
    kImportedSyncPulse,
    kImportedRouteCount
};
// Their names, which are also the device's internal input terminals.
const std::array<const char*, kImportedRouteCount>& importedRouteNames() noexcept;

// The node holding an imported route's source: verify writes the value or
// terminal name chosen as the trigger's source (empty for none), commit
// reads it.
using RouteSourceNode = midt::CoercedWriterRecruiterInterface<std::string>;

// The imported-terminal routes.
class SourceRouteGroup {
  public:
    virtual ~SourceRouteGroup() = default;
    // The source node of a route; the expert's builders write into it, so
    // the route connects what verify chose. Valid as long as the group.
    virtual RouteSourceNode& sourceNode(ImportedRoute route) = 0;
    // Commit: for each route in order, map its source through the mapper to a
    // device terminal, set it as the route setting's source and connect.
    virtual void connectAll() = 0;
    // Forced recommit: disconnect every route setting.
    virtual void disconnectAll() = 0;
};

// The exported-event routes.
class DestinationRouteGroup {
  public:
    virtual ~DestinationRouteGroup() = default;
    // Commit: release the terminals no longer wanted (every route in order),
    // then connect the newly wanted ones (every route in order).
    virtual void updateConnections() = 0;
    // Forced recommit: release every terminal of every route.
    virtual void releaseAll() = 0;
};

// What both groups are built with.
struct RouteGroupContext {
    rocout::RoCoSessionInterface* routeSession;
    std::string routeDeviceName;
    TerminalNameMapper mapper;
};

struct RouteGroupFactory {
    // Built before the verify root.
    std::function<std::unique_ptr<SourceRouteGroup>(const RouteGroupContext&)> makeSourceRoutes;
    // Built after the verify root; the routes' terminal resolvers become
    // prerequisites of verifyRoot and read the exported-terminal attributes.
    std::function<std::unique_ptr<DestinationRouteGroup>(
        const RouteGroupContext&, ExportedTerminalAttributes& exportedTerminals,
        midt::Dependency& verifyRoot)>
        makeDestinationRoutes;
};

// The groups an empty factory gives: every step does nothing. The source
// group still holds a node per route, so verify has somewhere to write.
class NoSourceRoutes : public SourceRouteGroup {
  public:
    NoSourceRoutes();
    NoSourceRoutes(const NoSourceRoutes&) = delete;
    NoSourceRoutes& operator=(const NoSourceRoutes&) = delete;
    ~NoSourceRoutes() override;

    void connectAll() override {}
    void disconnectAll() override {}
    RouteSourceNode& sourceNode(ImportedRoute route) override;

  private:
    std::vector<std::unique_ptr<midt::IntermediateNode<std::string>>> nodes;
};

class NoDestinationRoutes : public DestinationRouteGroup {
  public:
    void updateConnections() override {}
    void releaseAll() override {}
};

}  // namespace vusdo
