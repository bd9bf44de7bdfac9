// Tests of the intrusive red-black tree: ordering of equal keys, walking,
// erasing, and the red-black invariants under random inserts and erases.
#include "support/vuapal/RedBlackTree.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

// The tree links the embedded node itself, so an Item has to stay in place for as long as its node
// is linked.
struct Item {
    int key = 0;
    rbtree_Node node;  // deliberately not the first member
};

// Steps back from the embedded node by its offset inside Item. As key comes first, that offset is
// not zero and a plain cast of the node pointer would give a wrong address. The node must be the
// one inside an Item, and not null.
Item* itemOf(rbtree_Node* node) {
    return reinterpret_cast<Item*>(reinterpret_cast<char*>(node) - offsetof(Item, node));
}

// A strict less-than: for equal keys it answers false, which sends the new node behind the
// existing one. Answering true for equal keys would reverse their order and break the tests below.
// The const casts only serve itemOf, as nothing is written.
bool keyLess(const rbtree_Node* newNode, const rbtree_Node* existingNode, void*) {
    return itemOf(const_cast<rbtree_Node*>(newNode))->key <
           itemOf(const_cast<rbtree_Node*>(existingNode))->key;
}

// Parent address and colour share one word. Bit 0 is the colour, 1 for black, and is masked off
// here; node alignment keeps that bit free in a real address.
rbtree_Node* parentOf(const rbtree_Node* node) {
    return reinterpret_cast<rbtree_Node*>(node->parentAndColour & ~uintptr_t{1});
}
// A missing child counts as black, so a red node without children passes the check for red
// children.
bool isBlack(const rbtree_Node* node) {
    return node == nullptr || (node->parentAndColour & 1);
}

// Passing null asks rbtree_next for the first node of the direction, and a null result ends the
// walk. Direction 1 goes up through the keys, 0 goes down.
std::vector<Item*> walk(rbtree_Tree& tree, int direction) {
    std::vector<Item*> items;
    for (rbtree_Node* n = rbtree_next(&tree, nullptr, direction); n != nullptr;
         n = rbtree_next(&tree, n, direction)) {
        items.push_back(itemOf(n));
    }
    return items;
}

// Checks the links and colours below node and returns its black height.
int checkSubtree(const rbtree_Node* node, const rbtree_Node* parent) {
    // An empty subtree has black height 1, so a red node without children returns 1 and a black
    // one 2.
    if (node == nullptr) return 1;
    EXPECT_EQ(parentOf(node), parent);
    if (!isBlack(node)) {
        EXPECT_TRUE(isBlack(node->child[0])) << "red node with a red child";
        EXPECT_TRUE(isBlack(node->child[1])) << "red node with a red child";
    }
    const int left = checkSubtree(node->child[0], node);
    const int right = checkSubtree(node->child[1], node);
    EXPECT_EQ(left, right) << "unequal black heights";
    return left + (isBlack(node) ? 1 : 0);
}

void checkInvariants(rbtree_Tree& tree) {
    // The header acts as parent of the root, which hangs at child[0]. Its own parent word stays 0,
    // while that of a linked node holds at least an address.
    EXPECT_EQ(tree.header.parentAndColour, 0u);
    const rbtree_Node* root = tree.header.child[0];
    if (root == nullptr) return;
    EXPECT_EQ(root->parentAndColour, reinterpret_cast<uintptr_t>(&tree.header) | 1)
        << "root must be black and hang below the header";
    checkSubtree(root, &tree.header);
}

TEST(RedBlackTree, EqualKeysFollowExistingOnes) {
    Item items[4];
    const int keys[] = {5, 3, 8, 3};
    rbtree_Tree tree;
    for (int i = 0; i < 4; ++i) {
        items[i].key = keys[i];
        rbtree_insert(&tree, &items[i].node, keyLess, nullptr);
    }
    checkInvariants(tree);
    // The keys 5, 3, 8, 3 sort as 3, 3, 5, 8. The two 3s are items 1 and 3 and keep their
    // insertion order, and the downward walk is the exact reverse.
    EXPECT_EQ(walk(tree, 1), (std::vector<Item*>{&items[1], &items[3], &items[0], &items[2]}));
    EXPECT_EQ(walk(tree, 0), (std::vector<Item*>{&items[2], &items[0], &items[3], &items[1]}));
}

TEST(RedBlackTree, EmptyTreeHasNoEnds) {
    rbtree_Tree tree;
    EXPECT_EQ(rbtree_next(&tree, nullptr, 0), nullptr);
    EXPECT_EQ(rbtree_next(&tree, nullptr, 1), nullptr);
}

TEST(RedBlackTree, ComparatorContextIsPassedThrough) {
    struct Counter {
        int calls = 0;
    } counter;
    auto counting = [](const rbtree_Node* a, const rbtree_Node* b, void* context) {
        ++static_cast<Counter*>(context)->calls;
        return keyLess(a, b, nullptr);
    };
    Item items[2];
    items[0].key = 1;
    items[1].key = 2;
    rbtree_Tree tree;
    rbtree_insert(&tree, &items[0].node, counting, &counter);
    rbtree_insert(&tree, &items[1].node, counting, &counter);
    // The first insert finds an empty tree and compares nothing; the second compares once, with
    // the root.
    EXPECT_EQ(counter.calls, 1);
}

TEST(RedBlackTree, ErasingRootOfTwoNodesLeavesBlackRootBelowHeader) {
    // The remaining node is the root's smaller child, then its larger child.
    for (const int otherKey : {1, 3}) {
        Item root, other;
        root.key = 2;
        other.key = otherKey;
        rbtree_Tree tree;
        rbtree_insert(&tree, &root.node, keyLess, nullptr);
        rbtree_insert(&tree, &other.node, keyLess, nullptr);
        // Erasing takes only the node and no tree, yet the header's root link must be updated as
        // well.
        rbtree_erase(&root.node);
        EXPECT_EQ(tree.header.child[0], &other.node);
        EXPECT_EQ(other.node.parentAndColour, reinterpret_cast<uintptr_t>(&tree.header) | 1);
        EXPECT_EQ(other.node.child[0], nullptr);
        EXPECT_EQ(other.node.child[1], nullptr);
        // An erased node comes back with all its links cleared, so nothing in it still points into
        // the tree.
        EXPECT_EQ(root.node.parentAndColour, 0u);
        EXPECT_EQ(root.node.child[0], nullptr);
        EXPECT_EQ(root.node.child[1], nullptr);
        rbtree_erase(&other.node);
        EXPECT_EQ(tree.header.child[0], nullptr);
    }
}

// Random inserts and erases with many equal keys, compared after every step
// with a std::multiset, which also places equal keys after existing ones.
TEST(RedBlackTree, RandomInsertsAndErasesKeepInvariantsAndOrder) {
    // Looks at the key alone, so the multiset keeps items of equal key side by side in insertion
    // order, as the tree should.
    struct ByKey {
        bool operator()(const Item* a, const Item* b) const { return a->key < b->key; }
    };
    // The fixed seed gives the same sequence in each run, so a failing step can be reproduced.
    std::mt19937 rng(20240613);
    // With 8 possible keys there are long runs of equal ones; with 1000 they are much rarer.
    for (const int keyRange : {8, 1000}) {
        // Owns the items until the round ends, erased ones included, so the plain pointers in
        // linked and reference stay valid.
        std::vector<std::unique_ptr<Item>> pool;
        std::vector<Item*> linked;
        std::multiset<Item*, ByKey> reference;
        rbtree_Tree tree;
        for (int step = 0; step < 3000; ++step) {
            // Inserts take about 65 of 100 steps in the first half and 35 in the second, so the
            // tree grows to roughly 1500 * (0.65 - 0.35) = 450 nodes and then shrinks. An empty
            // tree forces an insert, as there is nothing to erase and rng() % 0 would be
            // undefined.
            const bool insert = linked.empty() || rng() % 100 < (step < 1500 ? 65 : 35);
            if (insert) {
                pool.push_back(std::make_unique<Item>());
                Item* item = pool.back().get();
                item->key = static_cast<int>(rng() % keyRange);
                rbtree_insert(&tree, &item->node, keyLess, nullptr);
                reference.insert(item);
                linked.push_back(item);
            } else {
                const std::size_t index = rng() % linked.size();
                Item* item = linked[index];
                linked[index] = linked.back();
                linked.pop_back();
                rbtree_erase(&item->node);
                EXPECT_EQ(item->node.parentAndColour, 0u);
                // The range holds every item with this key, so the loop looks for this very item
                // by address. Erasing just any equal one would leave the reference in a different
                // order from the tree.
                auto [first, last] = reference.equal_range(item);
                while (first != last && *first != item) ++first;
                ASSERT_NE(first, last);
                reference.erase(first);
            }
            checkInvariants(tree);
            ASSERT_EQ(walk(tree, 1), std::vector<Item*>(reference.begin(), reference.end()))
                << "step " << step;
            // Stops at the first broken step, since failed expectations do not end the test and
            // later steps would only repeat the damage.
            if (HasFailure()) return;
        }
        ASSERT_EQ(walk(tree, 0), std::vector<Item*>(reference.rbegin(), reference.rend()));
    }
}

}  // namespace
