/*
 * Checks the table that maps an alias identifier to a target identifier and a flag telling whether
 * values need translating. A newly built map already holds eleven aliases. Looking up anything
 * else gives the same identifier back without translation, so callers need no separate "not found"
 * case.
 */
#include "vusdo/lockStep/AliasedAttributeMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vu3710api/atat/ErrorJson.h"

namespace {

TEST(AliasedAttributeMapTest, TranslatesTheSynchronisationLibrarysIdentifiers) {
    const AliasedAttributeMap map;
    const struct {
        int32_t identifier;
        int32_t target;
        bool translate;
    } cases[] = {
        {4872, 1150087, true},
        {4885, 1150090, false},
        {4886, 1150002, true},
        {4932, 1150088, false},
        {5127, 1150053, true},
        {5145, 1250012, true},
        {5172, 1250013, true},
        {5252, 1250016, false},
        {8545, 1150007, true},
        {8640, 1150103, false},
        {8794, 1150261, false},
        // Not aliases: passed through unchanged.
        {1250012, 1250012, false},
        {4871, 4871, false},
        {9000, 9000, false},
        {0, 0, false},
    };
    // The eleven aliases come first in the list, which matches the size checked after the loop;
    // the other identifiers were only looked up, and lookup adds no entries.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        const AliasedAttributeMap::Target target = map.lookup(c.identifier);
        EXPECT_EQ(target.identifier, c.target);
        EXPECT_EQ(target.translate, c.translate);
    }
    EXPECT_EQ(map.size(), 11u);
}

// Adding an existing alias is silently ignored: 5145 keeps 1250012 and its flag although 1150053
// and false are offered. Only the new 100 raises the size from 11 to 12.
TEST(AliasedAttributeMapTest, ExistingAliasKeepsItsFirstTarget) {
    AliasedAttributeMap map;
    map.add(5145, 1150053, false);
    EXPECT_EQ(map.lookup(5145).identifier, 1250012);
    EXPECT_TRUE(map.lookup(5145).translate);
    map.add(100, 200, true);
    EXPECT_EQ(map.lookup(100).identifier, 200);
    EXPECT_EQ(map.size(), 12u);
}

TEST(AliasedAttributeMapTest, AliasOfItselfFailsAndLeavesTheTable) {
    AliasedAttributeMap map;
    // The self-alias is refused before anything is stored, so the size stays 11.
    const auto error = atat_test::captureError([&] { map.add(1150087, 1150087, false); });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA000Fu));
    EXPECT_EQ(error.translator, "mxlator_vu3710API");
    EXPECT_EQ(error.entries,
              (std::vector<std::string>{"comment Cannot alias an attribute with itself."}));
    EXPECT_EQ(map.size(), 11u);
    EXPECT_EQ(map.lookup(1150087).identifier, 1150087);
}

}  // namespace
