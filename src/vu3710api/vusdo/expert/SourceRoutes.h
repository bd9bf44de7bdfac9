// The scope expert's imported-trigger routes: for each of the device's five
// trigger inputs, a route setting from the terminal the expert's builders
// choose (written into the entry's node) to the device's internal input
// terminal of the same name.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "midt/ReferenceNode.h"
#include "rocout/RouteSetting.h"
#include "vusdo/expert/ListRegistration.h"
#include "vusdo/expert/RouteGroups.h"
#include "vusdo/expert/TerminalNames.h"

namespace rocout {
class RoCoSessionInterface;
}  // namespace rocout

namespace vusdo {

class SourceRoute;

class SourceRoutes : public SourceRouteGroup {
  public:
    using EntryList = std::vector<SourceRoute*>;

    // The entries in order; their names are the device's input terminals.
    using Entry = ImportedRoute;
    using enum ImportedRoute;
    static constexpr size_t kEntryCount = kImportedRouteCount;

    // Builds the five entries in order on the session (not owned, it must
    // outlive the group) for the device; each keeps a copy of the mapper.
    SourceRoutes(rocout::RoCoSessionInterface& session, const std::string& device,
                 const TerminalNameMapper& mapper);
    SourceRoutes(const SourceRoutes&) = delete;
    SourceRoutes& operator=(const SourceRoutes&) = delete;
    // Destroys the entries from the last to the first.
    ~SourceRoutes() override;

    // Commit: connects every entry's source, in order.
    void connectAll() override;
    // Invalidation: disconnects every entry's setting, in order.
    void disconnectAll() override;
    // The entry's node.
    RouteSourceNode& sourceNode(ImportedRoute route) override;

    // The entries in registration order.
    const EntryList& routes() const noexcept { return routes_; }
    SourceRoute& entry(Entry which) { return *entries_.at(which); }

    // Removes every occurrence of entry from list, keeping the order of the
    // other entries; an absent entry changes nothing.
    static void removeEntry(EntryList& list, SourceRoute* entry) noexcept;

  private:
    EntryList routes_;
    std::vector<std::unique_ptr<SourceRoute>> entries_;
};

class SourceRoute {
  public:
    // Appends the entry to its group's list; its setting's only destination
    // is the device's terminal of the entry's name.
    SourceRoute(SourceRoutes::EntryList& group, rocout::RoCoSessionInterface& session,
                const std::string& device, const std::string& name,
                const TerminalNameMapper& mapper);
    SourceRoute(const SourceRoute&) = delete;
    SourceRoute& operator=(const SourceRoute&) = delete;
    ~SourceRoute();

    const std::string& getName() const noexcept { return name; }
    // The chosen source as a value or terminal name; empty for none.
    const std::string& getSourceText() const noexcept { return sourceText; }
    midt::ReferenceNode<std::string>& getNode() noexcept { return node; }
    rocout::RouteSetting& getSetting() noexcept { return setting; }

    // The commit step: the source text, mapped and translated to a device
    // terminal, becomes the setting's source and is connected (a name
    // without terminal releases the route and makes none). Does nothing when
    // the source text is the one last connected completely and the setting
    // was not disconnected since.
    void connectSource();
    // The invalidation step: releases the connected source's routes; the
    // next connectSource connects again.
    void disconnectSource();

  private:
    ListRegistration<SourceRoute> registration;
    rocout::RouteSetting setting;
    TerminalNameMapper mapper;
    std::string name;
    std::string sourceText;
    // The source text of the last connect that left nothing to retry; valid
    // while connected is set.
    std::string connectedText;
    bool connected = false;
    midt::ReferenceNode<std::string> node;
};

}  // namespace vusdo
