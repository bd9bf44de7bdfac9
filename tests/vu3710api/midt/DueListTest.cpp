// The due list's positions and bits: appending, erasing across word borders,
// marking a vertex with several entries, and the walk order of nextDue.
#include "midt/DueList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midt/Dependency.h"

namespace {

using midt::DueList;

// The due positions in walk order.
std::vector<std::size_t> duePositions(const DueList& list) {
    std::vector<std::size_t> positions;
    for (std::size_t i = list.nextDue(0); i < list.size(); i = list.nextDue(i + 1)) {
        positions.push_back(i);
    }
    return positions;
}

struct Vertices {
    explicit Vertices(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            vertices.push_back(std::make_unique<midt::Dependency>(std::string("V").append(std::to_string(i))));
        }
    }
    const midt::Dependency* operator[](std::size_t i) const { return vertices[i].get(); }
    std::vector<std::unique_ptr<midt::Dependency>> vertices;
};

// A list of count entries, one per vertex, none due.
DueList cleanList(const Vertices& v, std::size_t count) {
    DueList list;
    for (std::size_t i = 0; i < count; ++i) list.append(v[i]);
    for (std::size_t i = 0; i < count; ++i) list.clearDue(i);
    return list;
}

TEST(DueList, AppendedEntriesAreDueAndClearedOnesAreSkipped) {
    Vertices v(3);
    DueList list;
    EXPECT_EQ(list.nextDue(0), 0u);
    list.append(v[0]);
    list.append(v[1]);
    list.append(v[2]);
    EXPECT_EQ(duePositions(list), (std::vector<std::size_t>{0, 1, 2}));
    list.clearDue(1);
    EXPECT_EQ(duePositions(list), (std::vector<std::size_t>{0, 2}));
    EXPECT_FALSE(list.isDue(1));
    EXPECT_FALSE(list.isDue(3));
    EXPECT_EQ(list.nextDue(3), 3u);
    EXPECT_EQ(list.nextDue(1000), 3u);
}

TEST(DueList, MarkingAVertexMakesEveryEntryOfItDue) {
    Vertices v(3);
    DueList list;
    for (std::size_t i : {0, 1, 0, 2, 0}) list.append(v[i]);
    for (std::size_t i = 0; i < list.size(); ++i) list.clearDue(i);
    list.markDue(v[0]);
    EXPECT_EQ(duePositions(list), (std::vector<std::size_t>{0, 2, 4}));
    Vertices stranger(1);
    list.markDue(stranger[0]);
    EXPECT_EQ(duePositions(list), (std::vector<std::size_t>{0, 2, 4}));
}

// Erasing shifts the later entries down with their due bits, also across
// the 64-entry word borders, and marking still finds the moved entries.
TEST(DueList, EraseKeepsTheDueStateOfTheEntriesThatMove) {
    struct Case {
        std::size_t count;
        std::vector<std::size_t> due;
        std::size_t erased;
        std::vector<std::size_t> expected;
    };
    const Case cases[] = {
        {3, {0, 2}, 1, {0, 1}},
        {3, {1}, 1, {}},
        {70, {63, 64, 69}, 0, {62, 63, 68}},
        {70, {63, 64, 69}, 64, {63, 68}},
        {130, {0, 64, 128, 129}, 10, {0, 63, 127, 128}},
        {65, {64}, 63, {63}},
        {65, {64}, 64, {}},
        {64, {63}, 0, {62}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.count) + ", erased " + std::to_string(c.erased));
        Vertices v(c.count);
        DueList list = cleanList(v, c.count);
        for (std::size_t i : c.due) list.markDue(v[i]);
        list.erase(c.erased);
        EXPECT_EQ(list.size(), c.count - 1);
        EXPECT_EQ(duePositions(list), c.expected);
        // The entry now at the end is found by its vertex.
        const std::size_t last = c.erased == c.count - 1 ? c.count - 2 : c.count - 1;
        list.markDue(v[last]);
        EXPECT_TRUE(list.isDue(c.count - 2));
        EXPECT_EQ(list.nextDue(c.count - 1), c.count - 1);
    }
}

TEST(DueList, PopBackUndoesAnAppendAndAnEmptiedListHasNothingDue) {
    Vertices v(66);
    DueList list = cleanList(v, 65);
    list.append(v[65]);
    list.popBack();
    EXPECT_EQ(list.size(), 65u);
    EXPECT_EQ(duePositions(list), std::vector<std::size_t>{});
    while (list.size() > 0) list.popBack();
    list.popBack();
    list.erase(0);
    EXPECT_EQ(list.nextDue(0), 0u);
    list.append(v[3]);
    EXPECT_EQ(duePositions(list), (std::vector<std::size_t>{0}));
}

}  // namespace
