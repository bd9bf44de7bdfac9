/*
 * Carries exported-event terminal attributes through to connected hardware routes. Each event gets
 * a route and a resolver: during verify the resolver turns the attribute's terminal list into the
 * route's wanted set, without touching hardware. The route's update methods then compare that set
 * with the settings it holds, releasing stale terminals and connecting new ones. Verify must
 * therefore have run before an update, or the routes follow an outdated set.
 */
#include "vusdo/expert/DestinationRoutes.h"

#include <stdexcept>

#include "rocout/RouteNames.h"
#include "rocout/RouteSetting.h"
#include "rocout/session/RoCoSessionInterface.h"
#include "support/status/Exception.h"
#include "vusdo/session/DeviceAttributeGroups.h"

namespace vusdo {

namespace {

// The position in this table ties an event name to its attribute and its terminal reader, so a new
// event needs the same position in the attribute list, and kEventCount must grow with it.
constexpr std::array<DestinationRoutes::ExportedEvent, DestinationRoutes::kEventCount> kEvents = {{
    {"ExportedStartTrigger", 1150097},
    {"ExportedAdvanceTrigger", 1150109},
    {"ExportedReferenceTrigger", 1150098},
    {"AsyncAnalogReferenceEvent", 1150114},
    {"StartedEvent", 1150115},
    {"Done", 1150101},
    {"EndOfRecord", 1150099},
    {"ReadyForStart", 1150110},
    {"ReadyForAdvance", 1150112},
    {"ReadyForReference", 1150111},
    {"ReadyForReferenceArmEvent", 1150113},
    {"ReadyForStartOrAdvanceEvent", 1150116},
    {"AcquisitionActiveEvent", 1150381},
    {"EndOfWaveformEvent", 1150417},
    {"TimerEvent", 1150353},
    {"ExportedSyncPulse", 8549},
    {"Lockstep", 8628},
}};

// The exported-terminal group's identifiers in member order must be the
// events' attributes in route order.
#define VU_EXPORTED_TERMINAL_ID(member, id, constant, T, kind, samples, value) id,
constexpr int32_t kGroupIds[] = {VU_EXPORTED_TERMINAL_ATTRIBUTES(VU_EXPORTED_TERMINAL_ID)};
#undef VU_EXPORTED_TERMINAL_ID
// Compares sizes first so that the loop cannot index past the end of kGroupIds. Swapping two rows,
// such as 1150097 and 1150109, stops the build instead of pairing an event with another event's
// attribute.
constexpr bool groupMatchesEvents() {
    if (sizeof kGroupIds / sizeof *kGroupIds != kEvents.size()) return false;
    for (size_t i = 0; i < kEvents.size(); ++i) {
        if (kGroupIds[i] != kEvents[i].attributeId) return false;
    }
    return true;
}
static_assert(groupMatchesEvents(), "exported-terminal attributes out of route order");

}  // namespace

// The route is declared before the resolver because the resolver links to the route's node.
// Destruction runs the other way, so that link goes before the node does.
struct DestinationRoutes::RouteEntry {
    RouteEntry(RouteList& group, midt::Dependency& verifyRoot,
               rocout::RoCoSessionInterface& session, const std::string& device,
               const char* eventName, const TerminalNameMapper& mapper, TerminalReader& attribute)
        : route(group, &session, device, eventName),
          resolver(verifyRoot, mapper, attribute, route) {}

    Route route;
    TerminalResolver resolver;
};

const std::array<DestinationRoutes::ExportedEvent, DestinationRoutes::kEventCount>&
DestinationRoutes::exportedEvents() noexcept {
    return kEvents;
}

// Expands the same attribute list as kGroupIds, so the static assertion on the identifiers also
// vouches for the order of these pointers. They point into the caller's attributes and are not
// owned.
std::vector<DestinationRoutes::TerminalReader*> DestinationRoutes::terminalReaders(
    ExportedTerminalAttributes& attributes) {
#define VU_EXPORTED_TERMINAL_READER(member, id, constant, T, kind, samples, value) &attributes.member,
    return {VU_EXPORTED_TERMINAL_ATTRIBUTES(VU_EXPORTED_TERMINAL_READER)};
#undef VU_EXPORTED_TERMINAL_READER
}

// The size check comes before any entry is built, since the loop indexes terminalAttributes by
// event position.
DestinationRoutes::DestinationRoutes(const std::vector<TerminalReader*>& terminalAttributes,
                                     midt::Dependency& verifyRoot,
                                     rocout::RoCoSessionInterface& session,
                                     const std::string& device, const TerminalNameMapper& mapper)
    : mapper_(mapper) {
    if (terminalAttributes.size() != kEvents.size()) {
        throw std::invalid_argument("DestinationRoutes: one terminal attribute per event");
    }
    entries_.reserve(kEvents.size());
    // A throwing constructor does not run its own destructor, so the entries already built are
    // removed here, last one first.
    try {
        for (size_t i = 0; i < kEvents.size(); ++i) {
            entries_.push_back(std::make_unique<RouteEntry>(routes_, verifyRoot, session, device,
                                                            kEvents[i].eventName, mapper_,
                                                            *terminalAttributes[i]));
        }
    } catch (...) {
        while (!entries_.empty()) entries_.pop_back();
        throw;
    }
}

// The size check in the delegated constructor cannot fail on this path, as the static assertion
// ties the attribute list to kEvents.
DestinationRoutes::DestinationRoutes(ExportedTerminalAttributes& attributes,
                                     midt::Dependency& verifyRoot,
                                     rocout::RoCoSessionInterface& session,
                                     const std::string& device, const TerminalNameMapper& mapper)
    : DestinationRoutes(terminalReaders(attributes), verifyRoot, session, device, mapper) {}

// Pops from the back to guarantee reverse order, which the vector's own destruction does not
// promise.
DestinationRoutes::~DestinationRoutes() {
    while (!entries_.empty()) entries_.pop_back();
}

// The route puts its own address in the group's list, so it must stay where it was built; holding
// entries by unique_ptr ensures that.
DestinationRoutes::Route::Route(RouteList& group, rocout::RoCoSessionInterface* routeSession,
                                const std::string& deviceName, const std::string& routeName)
    : registration(group, this),
      routeSession(routeSession),
      deviceName(deviceName),
      routeName(routeName),
      routeNode("DestinationRouteNode", terminals) {}

// The members go in reverse order: the node, the route settings, the texts,
// and last the registration, which takes the route out of its group's list.
DestinationRoutes::Route::~Route() = default;

// Records a setting as connected without calling connect. One already held for the terminal is
// destroyed, and a terminal not in the wanted set counts as stale at the next update.
void DestinationRoutes::Route::adoptRouteSetting(
    const std::string& terminal, std::unique_ptr<rocout::RouteSettingInterface> setting) {
    routeSettings.byTerminal[terminal] = std::move(setting);
}

std::vector<std::string> DestinationRoutes::Route::getConnectedTerminals() const {
    std::vector<std::string> names;
    for (const auto& entry : routeSettings.byTerminal) names.push_back(entry.first);
    return names;
}

TerminalSet DestinationRoutes::Route::connectedTerminalSet() const {
    TerminalSet names;
    for (const auto& entry : routeSettings.byTerminal) names.insert(entry.first);
    return names;
}

// Walks both containers in step, which needs them to share one sort order. With A, B connected and
// A, C wanted, the sizes match but the second pair differs, giving false. Equal sizes also keep
// the wanted iterator within range; two empty sets are up to date.
bool DestinationRoutes::Route::isUpToDate() const noexcept {
    const auto& connected = routeSettings.byTerminal;
    if (connected.size() != terminals.size()) return false;
    auto wanted = terminals.begin();
    for (const auto& entry : connected) {
        if (entry.first != *wanted) return false;
        ++wanted;
    }
    return true;
}

void DestinationRoutes::Route::releaseTerminals(const TerminalSet& released) {
    for (const std::string& terminal : released) {
        // The setting is dropped before the reset, so even if the reset fails the terminal counts
        // as unconnected and a later update connects it again if wanted.
        routeSettings.byTerminal.erase(terminal);
        const std::string qualified = rocout::qualifyTerminalName(deviceName, terminal);
        try {
            routeSession->resetTerminal(qualified, "default");
        } catch (const vuerr::ExceptionBase&) {
            // The terminal keeps whatever the library left; the others go on.
        }
    }
}

// With A, B connected and B, C wanted, only A is released and B stays untouched. The stale names
// are gathered first because releasing erases from the map being walked.
void DestinationRoutes::Route::releaseStaleTerminals() {
    if (isUpToDate()) return;
    TerminalSet stale;
    for (const auto& entry : routeSettings.byTerminal) {
        if (terminals.count(entry.first) == 0) stale.insert(entry.first);
    }
    releaseTerminals(stale);
}

// Leaves the wanted set alone, so the next connectNewTerminals connects every wanted terminal
// afresh.
void DestinationRoutes::Route::releaseAllTerminals() {
    releaseTerminals(connectedTerminalSet());
}

void DestinationRoutes::Route::connectNewTerminals() {
    if (isUpToDate()) return;
    const TerminalSet connected = connectedTerminalSet();
    for (const std::string& terminal : terminals) {
        if (connected.count(terminal) != 0) continue;
        auto setting = std::make_unique<rocout::RouteSetting>(*routeSession, deviceName);
        setting->setSource(routeName);
        setting->setDestinations(terminal);
        setting->connect();
        // Stored only once connect has succeeded: if it throws, earlier terminals stay recorded
        // and a repeated call resumes with the failed one.
        routeSettings.byTerminal.emplace(terminal, std::move(setting));
    }
}

DestinationRoutes::Route::RouteSettings::~RouteSettings() {
    for (auto& entry : byTerminal) entry.second.reset();
}

// Registers under the given root and links the attribute as input and the route's node as output.
// The mapper is kept by address, so it must outlive the resolver.
DestinationRoutes::TerminalResolver::TerminalResolver(midt::Dependency& root,
                                                      const TerminalNameMapper& mapper,
                                                      TerminalReader& terminalAttribute,
                                                      Route& route)
    : BuilderBase(root, "TerminalResolver"),
      mapper(&mapper),
      terminalInput(self, terminalAttribute),
      routeOutput(self, route.getRouteNode()) {}

DestinationRoutes::TerminalResolver::~TerminalResolver() = default;

// Names that map to the same device terminal merge in the set. An empty list yields an empty set,
// which makes all connected terminals stale. The output is set last, so an exception while parsing
// or mapping leaves the previous wanted set in place.
void DestinationRoutes::TerminalResolver::resolve() {
    const TerminalSet parsed = parseTerminalList(terminalInput.get());
    TerminalSet resolved;
    for (const std::string& name : parsed) resolved.insert(deviceTerminalName((*mapper)(name)));
    routeOutput.set(resolved);
}

}  // namespace vusdo
