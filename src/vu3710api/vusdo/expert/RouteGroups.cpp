/*
 * Supplies the imported route names and the source group that connects nothing but still offers a
 * writable node for each route.
 */
#include "vusdo/expert/RouteGroups.h"

namespace vusdo {

namespace {

constexpr std::array<const char*, kImportedRouteCount> kImportedRouteNames = {
    "ImportedReferenceTrigger", "ImportedStartTrigger", "ImportedAdvanceTrigger",
    "ImportedArmTrigger", "ImportedSyncPulse"};

}  // namespace

const std::array<const char*, kImportedRouteCount>& importedRouteNames() noexcept {
    return kImportedRouteNames;
}

NoSourceRoutes::NoSourceRoutes() {
    nodes.reserve(kImportedRouteNames.size());
    for (const char* name : kImportedRouteNames) {
        nodes.push_back(std::make_unique<midt::IntermediateNode<std::string>>(
            std::string(name) + " Source"));
    }
}

NoSourceRoutes::~NoSourceRoutes() = default;

RouteSourceNode& NoSourceRoutes::sourceNode(ImportedRoute route) {
    // The enum value is the index into the nodes; kImportedRouteCount (5) is past the end and
    // makes at() throw std::out_of_range.
    return *nodes.at(route);
}

}  // namespace vusdo
