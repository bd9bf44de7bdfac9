// Route entries of the scope expert: a destination route's teardown (route
// settings deleted in terminal order while the route is still listed, then
// the route leaves its group's list) and the removal of an imported-terminal
// entry from its group's list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "vusdo/expert/DestinationRoutes.h"
#include "vusdo/expert/SourceRoutes.h"

namespace {

using Route = vusdo::DestinationRoutes::Route;
using ::testing::ElementsAre;

// A route setting that logs its deletion and whether its route was still in
// the group's list at that moment.
class LoggedSetting : public rocout::RouteSettingInterface {
  public:
    // The group and the route pointer are kept by reference, so the destructor sees the list as it
    // stands at deletion rather than as it was when the setting was made. The log, the group and
    // the caller's pointer variable must therefore outlive the setting.
    LoggedSetting(std::string terminal, std::vector<std::string>& log,
                  const vusdo::DestinationRoutes::RouteList& group, const Route*& route)
        : terminal(std::move(terminal)), log(log), group(group), route(route) {}
    ~LoggedSetting() override {
        // Only addresses are compared and the route is not dereferenced, which matters because
        // this runs while that route is being destroyed.
        const bool listed = std::find(group.begin(), group.end(), route) != group.end();
        log.push_back(terminal + (listed ? " (listed)" : " (unlisted)"));
    }
    void setSource(const std::string&) override {}
    void setDestinations(const std::string&) override {}
    void disconnect() override {}
    void releaseStaleRoutes() override {}
    void applyRoutes() override {}

  private:
    std::string terminal;
    std::vector<std::string>& log;
    const vusdo::DestinationRoutes::RouteList& group;
    const Route*& route;
};

TEST(DestinationRoute, TeardownDeletesSettingsInTerminalOrderThenLeavesTheGroup) {
    vusdo::DestinationRoutes::RouteList group;
    std::vector<std::string> log;
    // Constructing a route is enough to enter it in the group, at the end of the list. The group
    // is declared before the routes so that it is destroyed after them, since each route leaves
    // the list on its own teardown.
    auto before = std::make_unique<Route>(group, nullptr, "Dev1", "ExportedStartTrigger");
    auto route = std::make_unique<Route>(group, nullptr, "Dev1", "Done");
    auto after = std::make_unique<Route>(group, nullptr, "Dev1", "EndOfRecord");
    ASSERT_THAT(group, ElementsAre(before.get(), route.get(), after.get()));
    EXPECT_EQ(route->getRouteNode().getName(), "DestinationRouteNode");
    EXPECT_EQ(route->getRouteName(), "Done");

    // A separate copy of the address is needed because unique_ptr's reset clears its own pointer
    // before deleting the object, so the settings could not look the route up through it.
    const Route* watched = route.get();
    // The terminals are adopted in descending order, so the ascending order expected at teardown
    // cannot simply be the order of adoption.
    for (const char* terminal : {"PXI_Trig0", "PFI1", "PFI0"}) {
        route->adoptRouteSetting(terminal,
                                 std::make_unique<LoggedSetting>(terminal, log, group, watched));
    }
    // Replacing a terminal's setting deletes the old one at once.
    route->adoptRouteSetting("PFI1",
                             std::make_unique<LoggedSetting>("PFI1 again", log, group, watched));
    EXPECT_THAT(log, ElementsAre("PFI1 (listed)"));
    // Emptying the log leaves only the teardown's entries for the next check.
    log.clear();

    // All three settings must log "(listed)", which fails if the route leaves the group before its
    // settings are deleted. The neighbours on both sides must stay, in their order.
    route.reset();
    EXPECT_THAT(log, ElementsAre("PFI0 (listed)", "PFI1 again (listed)", "PXI_Trig0 (listed)"));
    EXPECT_THAT(group, ElementsAre(before.get(), after.get()));
}

TEST(DestinationRoute, TheNodeReadsAndWritesTheTerminalSetIgnoringCase) {
    vusdo::DestinationRoutes::RouteList group;
    Route route(group, nullptr, "Dev1", "Done");
    auto& node = route.getRouteNode();
    // "pfi0" equals "PFI0" when case is ignored, so the set keeps the first spelling and drops the
    // second.
    node.recruitCoercedWriter().setCoerced({"PFI0", "pfi0", "PXI_Trig1"});
    EXPECT_THAT(node.recruitCoercedReader().getCoerced(), ElementsAre("PFI0", "PXI_Trig1"));
}

TEST(SourceRoutes, RemoveEntryDropsEveryOccurrenceAndKeepsTheOrder) {
    char storage[4];
    // The entries are just distinct addresses inside the buffer, with no SourceRoute behind them.
    // This works only while removeEntry compares pointers and does not follow them.
    auto entry = [&](int i) { return reinterpret_cast<vusdo::SourceRoute*>(&storage[i]); };
    const struct {
        std::vector<int> list;
        int removed;
        std::vector<int> remaining;
    } cases[] = {
        {{0, 1, 0, 2}, 0, {1, 2}},
        {{0, 1, 2}, 1, {0, 2}},
        {{0, 1, 2}, 3, {0, 1, 2}},
        {{}, 0, {}},
    };
    // Removing 0 from 0, 1, 0, 2 must leave 1, 2. Entry 3 is in none of the lists, so removing it
    // changes nothing, and an empty list stays empty.
    for (const auto& c : cases) {
        vusdo::SourceRoutes::EntryList list;
        for (int i : c.list) list.push_back(entry(i));
        vusdo::SourceRoutes::removeEntry(list, entry(c.removed));
        vusdo::SourceRoutes::EntryList expected;
        for (int i : c.remaining) expected.push_back(entry(i));
        EXPECT_EQ(list, expected) << "removing " << c.removed;
    }
}

}  // namespace
