// The scope expert: owns one session's dependency tree (node groups, route
// groups, the verify, commit and fetch roots and every builder under them)
// and drives it for the session's state delegate: verify, commit, forced
// recommit and the fetch parameters. Built once per session, never rewired;
// the device expert derives from it and adds its own nodes and builders to
// the same roots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "midt/ConstNode.h"
#include "vusdo/expert/AcquisitionNodes.h"
#include "vusdo/expert/CapabilityNodes.h"
#include "vusdo/expert/DefaultNodes.h"
#include "vusdo/expert/ImportedRouteSources.h"
#include "vusdo/expert/RootNode.h"
#include "vusdo/expert/RouteGroups.h"
#include "vusdo/session/SessionExpertInterface.h"

namespace rocout {
class RoCoSessionInterface;
}  // namespace rocout

namespace vusdo {

class DeviceAttributeSet;
class HardwareInterface;

class DavuvExpert : public SessionExpertInterface {
  public:
    // Neither the attribute set, the hardware nor the route-control session is
    // owned; all must outlive the expert. The hardware must not be null. The
    // route-device name and the mapper go to both route groups (made by
    // routeFactory) and the route-device name to the topography event-name
    // builders; the IO resource descriptor is the device name that trigger
    // sources and exported-event terminals are qualified with. A failure
    // destroys what was built, in reverse order.
    DavuvExpert(DeviceAttributeSet& attributes, HardwareInterface* hardware,
                rocout::RoCoSessionInterface* routeSession, const std::string& ioResourceDescriptor,
                const std::string& routeDeviceName, int32_t sessionIdentifier,
                const TerminalNameMapper& mapper, const RouteGroupFactory& routeFactory = {});
    DavuvExpert(const DavuvExpert&) = delete;
    DavuvExpert& operator=(const DavuvExpert&) = delete;
    ~DavuvExpert() override;

    // Resolves the verify root; a rejected setting throws its error and
    // leaves the failing builder to run again at the next verify.
    void verify() override;
    // Reinitialises unconfigured hardware (after a forced recommit), updates
    // the destination and source routes, then resolves the commit root.
    void commit() override;
    // Marks the commit gate, disconnects the source routes and releases every
    // destination terminal, so the next commit rewrites everything.
    void invalidateCommit() override;
    // Resolves the fetch root and returns the fetch parameters (valid until
    // the next resolve).
    const FetchParameters& resolveFetchParameters() override;
    // The Graphviz text of the verify, commit and fetch trees, built at the
    // first call and returned unchanged afterwards.
    std::string dependencyTreeText();

  protected:
    DeviceAttributeSet* attributes;
    DefaultNodes defaults;
    AcquisitionNodes acquisition;
    CapabilityNodes capabilities;
    HardwareInterface* hardware;
    rocout::RoCoSessionInterface* routeSession;
    std::unique_ptr<SourceRouteGroup> sourceRoutes;
    RootNode verifyRoot;
    std::unique_ptr<DestinationRouteGroup> destinationRoutes;
    RootNode commitRoot;
    RootNode fetchRoot;
    std::string treeText;
    midt::ConstNode<std::string> ioResourceDescriptor;
    // The source nodes of sourceRoutes' routes, written by verify builders.
    ImportedRouteSources routeSources;
    int32_t sessionIdentifier;

    // Deletes the builders of the three roots (fetch, commit, verify), so
    // that no link to a node remains; a derived expert whose own nodes feed
    // builders calls it first in its destructor.
    void deleteAllBuilders() noexcept;

  private:
    static HardwareInterface* checkedHardware(HardwareInterface* hardware);
    static std::unique_ptr<SourceRouteGroup> makeSourceRoutes(const RouteGroupFactory& factory,
                                                              const RouteGroupContext& context);
    static std::unique_ptr<DestinationRouteGroup> makeDestinationRoutes(
        const RouteGroupFactory& factory, const RouteGroupContext& context,
        ExportedTerminalAttributes& exportedTerminals, midt::Dependency& verifyRoot);

    // The per-channel builders, channel by channel in position order.
    void registerChannelBuilders();
    void registerChannelBuilders(size_t position);
    // The session-wide builders, in registration order.
    void registerSessionBuilders(const std::string& routeDeviceName);
    // The session-wide acquisition and horizontal verify builders.
    void registerAcquisitionBuilders();
    // The trigger verify builders.
    void registerTriggerBuilders();
    // The memory, clocking and synchronisation verify builders.
    void registerClockingBuilders();
    void registerLockstepBuilders();
    // The fetch root's builders.
    void registerFetchBuilders();
    // The commit builders, each registered at its place in the sequence.
    void registerTriggerCommitBuilders();
    void registerTriggerSourceCommitBuilders();
    void registerClockingCommitBuilders();
    // The commit root's gate, the clocking commit.
    void installCommitGate();
    // The verify builders registered after the gate.
    void registerFinalVerifyBuilders();
};

}  // namespace vusdo
