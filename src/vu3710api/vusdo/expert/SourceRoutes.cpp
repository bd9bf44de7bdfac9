/*
 * Turns the source text held by each entry's node into a connected route. On commit, connectSource
 * runs the text through the entry's mapper and then deviceTerminalName, hands the result to the
 * route setting and connects it. The pair connected and connectedText remembers the last complete
 * connect, so an unchanged entry costs nothing, and disconnectSource clears the flag to force a
 * new connect.
 */
#include "vusdo/expert/SourceRoutes.h"

#include "vusdo/expert/ListRegistration.h"

namespace vusdo {

SourceRoutes::SourceRoutes(rocout::RoCoSessionInterface& session, const std::string& device,
                           const TerminalNameMapper& mapper) {
    entries_.reserve(kEntryCount);
    // If an entry's constructor throws, ~SourceRoutes does not run for the unfinished group, so
    // the handler itself destroys the entries already built, last to first.
    try {
        for (const char* name : importedRouteNames()) {
            entries_.push_back(
                std::make_unique<SourceRoute>(routes_, session, device, name, mapper));
        }
    } catch (...) {
        while (!entries_.empty()) entries_.pop_back();
        throw;
    }
}

SourceRoutes::~SourceRoutes() {
    while (!entries_.empty()) entries_.pop_back();
}

RouteSourceNode& SourceRoutes::sourceNode(ImportedRoute route) {
    return entry(route).getNode();
}

void SourceRoutes::removeEntry(EntryList& list, SourceRoute* entry) noexcept {
    removeFromList(list, entry);
}

// Members are built in declaration order: sourceText exists before node is constructed on it.
SourceRoute::SourceRoute(SourceRoutes::EntryList& group, rocout::RoCoSessionInterface& session,
                         const std::string& device, const std::string& name,
                         const TerminalNameMapper& mapper)
    : registration(group, this),
      setting(session, device),
      mapper(mapper),
      name(name),
      node("Source Route", sourceText) {
    setting.setDestinations(name);
}

SourceRoute::~SourceRoute() = default;

void SourceRoute::connectSource() {
    if (connected && sourceText == connectedText) return;
    // Cleared before the mapper and the setting run, so an exception from either leaves the entry
    // due for another connect.
    connected = false;
    const std::string source = sourceText;
    setting.setSource(deviceTerminalName(mapper(source)));
    setting.connect();
    // A route whose release failed is released again by the next connect.
    if (setting.isSettled()) {
        connectedText = source;
        connected = true;
    }
}

void SourceRoute::disconnectSource() {
    connected = false;
    setting.disconnect();
}

}  // namespace vusdo
