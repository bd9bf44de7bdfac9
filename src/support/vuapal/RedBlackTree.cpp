// Intrusive red-black tree with the colour kept in bit 0 of each node's parent
// word; the header above the root terminates every walk upwards.
#include "support/vuapal/RedBlackTree.h"

namespace {

constexpr uintptr_t kBlack = 1;

rbtree_Node* parentOf(const rbtree_Node* node) {
    return reinterpret_cast<rbtree_Node*>(node->parentAndColour & ~kBlack);
}

// The header is the only node whose own word is below 2.
bool isHeader(const rbtree_Node* node) {
    return node->parentAndColour < 2;
}

// Missing children count as black leaves.
bool isBlack(const rbtree_Node* node) {
    return node == nullptr || (node->parentAndColour & kBlack);
}
bool isRed(const rbtree_Node* node) {
    return !isBlack(node);
}

void setParent(rbtree_Node* node, rbtree_Node* parent) {
    node->parentAndColour = reinterpret_cast<uintptr_t>(parent) | (node->parentAndColour & kBlack);
}

void setBlack(rbtree_Node* node) {
    node->parentAndColour |= kBlack;
}
void setRed(rbtree_Node* node) {
    node->parentAndColour &= ~kBlack;
}
void copyColour(rbtree_Node* node, const rbtree_Node* from) {
    node->parentAndColour = (node->parentAndColour & ~kBlack) | (from->parentAndColour & kBlack);
}

// Which child of parent node is (the root is child[0] of the header).
int sideOf(const rbtree_Node* parent, const rbtree_Node* node) {
    return parent->child[1] == node ? 1 : 0;
}

// Puts replacement where child was below parent (parent may be the header).
void replaceChild(rbtree_Node* parent, rbtree_Node* child, rbtree_Node* replacement) {
    parent->child[sideOf(parent, child)] = replacement;
    if (replacement != nullptr) setParent(replacement, parent);
}

// Lifts node's child on side !direction into node's place; node becomes that
// child's child on side direction. Colours stay with their nodes.
void rotate(rbtree_Node* node, int direction) {
    rbtree_Node* lifted = node->child[!direction];
    rbtree_Node* inner = lifted->child[direction];
    node->child[!direction] = inner;
    if (inner != nullptr) setParent(inner, node);
    replaceChild(parentOf(node), node, lifted);
    lifted->child[direction] = node;
    setParent(node, lifted);
}

// Restores the red-black properties above the freshly linked red node.
void rebalanceAfterInsert(rbtree_Node* node) {
    for (;;) {
        rbtree_Node* parent = parentOf(node);
        if (isHeader(parent)) {
            setBlack(node);  // the root is black
            return;
        }
        if (isBlack(parent)) return;
        // A red parent is never the root, so the grandparent is a node.
        rbtree_Node* grandparent = parentOf(parent);
        const int side = sideOf(grandparent, parent);
        rbtree_Node* uncle = grandparent->child[!side];
        if (isRed(uncle)) {
            setBlack(parent);
            setBlack(uncle);
            setRed(grandparent);
            node = grandparent;
            continue;
        }
        if (sideOf(parent, node) != side) {
            rotate(parent, side);
            parent = node;
        }
        rotate(grandparent, !side);
        setBlack(parent);
        setRed(grandparent);
        return;
    }
}

// Restores the red-black properties after a black node was removed below
// parent; node (possibly null) took its place and is one black short.
void rebalanceAfterErase(rbtree_Node* node, rbtree_Node* parent) {
    while (!isHeader(parent) && isBlack(node)) {
        // When node is null its sibling is not (it carries the missing black).
        const int side = parent->child[0] == node ? 0 : 1;
        rbtree_Node* sibling = parent->child[!side];
        if (isRed(sibling)) {
            setBlack(sibling);
            setRed(parent);
            rotate(parent, side);
            sibling = parent->child[!side];
        }
        if (isBlack(sibling->child[0]) && isBlack(sibling->child[1])) {
            setRed(sibling);
            node = parent;
            parent = parentOf(node);
            continue;
        }
        if (isBlack(sibling->child[!side])) {
            setBlack(sibling->child[side]);
            setRed(sibling);
            rotate(sibling, !side);
            sibling = parent->child[!side];
        }
        copyColour(sibling, parent);
        setBlack(parent);
        setBlack(sibling->child[!side]);
        rotate(parent, side);
        return;
    }
    if (node != nullptr) setBlack(node);
}

rbtree_Node* outermost(rbtree_Node* node, int direction) {
    while (node->child[direction] != nullptr) node = node->child[direction];
    return node;
}

}  // namespace

void rbtree_insert(rbtree_Tree* tree, rbtree_Node* node, rbtree_Comparator comparator,
                   void* context) noexcept {
    rbtree_Node* parent = &tree->header;
    int side = 0;
    for (rbtree_Node* current = tree->header.child[0]; current != nullptr;
         current = current->child[side]) {
        parent = current;
        side = comparator(node, current, context) ? 0 : 1;
    }
    node->child[0] = nullptr;
    node->child[1] = nullptr;
    node->parentAndColour = reinterpret_cast<uintptr_t>(parent);  // red
    parent->child[side] = node;
    rebalanceAfterInsert(node);
}

void rbtree_erase(rbtree_Node* node) noexcept {
    rbtree_Node* replacement;  // takes the place of the removed position
    rbtree_Node* parent;       // parent of that position afterwards
    bool removedBlack;
    if (node->child[0] != nullptr && node->child[1] != nullptr) {
        // Move the in-order successor into node's place, with node's colour;
        // the successor's old position is the one that disappears.
        rbtree_Node* successor = outermost(node->child[1], 0);
        replacement = successor->child[1];
        removedBlack = isBlack(successor);
        if (parentOf(successor) == node) {
            parent = successor;
        } else {
            parent = parentOf(successor);
            parent->child[0] = replacement;
            if (replacement != nullptr) setParent(replacement, parent);
            successor->child[1] = node->child[1];
            setParent(successor->child[1], successor);
        }
        successor->child[0] = node->child[0];
        setParent(successor->child[0], successor);
        parentOf(node)->child[sideOf(parentOf(node), node)] = successor;
        successor->parentAndColour = node->parentAndColour;
    } else {
        replacement = node->child[node->child[0] == nullptr ? 1 : 0];
        parent = parentOf(node);
        removedBlack = isBlack(node);
        replaceChild(parent, node, replacement);
    }
    if (removedBlack) rebalanceAfterErase(replacement, parent);
    node->parentAndColour = 0;
    node->child[0] = nullptr;
    node->child[1] = nullptr;
}

rbtree_Node* rbtree_next(rbtree_Tree* tree, rbtree_Node* node, int direction) noexcept {
    direction = direction != 0 ? 1 : 0;
    if (node == nullptr) {
        rbtree_Node* root = tree->header.child[0];
        return root == nullptr ? nullptr : outermost(root, !direction);
    }
    if (node->child[direction] != nullptr) return outermost(node->child[direction], !direction);
    rbtree_Node* parent = parentOf(node);
    while (!isHeader(parent) && parent->child[direction] == node) {
        node = parent;
        parent = parentOf(node);
    }
    return isHeader(parent) ? nullptr : parent;
}
