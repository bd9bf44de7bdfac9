// The Graphviz text of the dependency graph, byte for byte.
#include "midt/Serializer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "midt/CoercedDependency.h"
#include "midt/DependencyOwner.h"
#include "midt/DesiredDependency.h"
#include "vu3710api/midt/TestGraph.h"

namespace {

using midt::Serializer;

// Compares the serializer's output with exact strings, first for single calls to edge, node and
// attributeNode, then for whole walks started from a root vertex. The text builds up inside a
// Serializer in call order, and toGraphviz wraps it in the digraph header and the closing brace.
// This helper checks that wrapping and returns what lies between. Its checks are non-fatal, since
// GoogleTest's fatal assertions need a function that returns void.
std::string body(const Serializer& serializer) {
    const std::string text = serializer.toGraphviz();
    const std::string head = "digraph dependency_tree {\n";
    const std::string tail = "}\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    return text.substr(head.size(), text.size() - head.size() - tail.size());
}

TEST(DependencySerializer, EmptySerializerGivesAnEmptyDigraph) {
    Serializer serializer{Serializer::Options()};
    EXPECT_EQ(serializer.toGraphviz(), "digraph dependency_tree {\n}\n");
}

TEST(DependencySerializer, EdgesAreColouredByKind) {
    struct Case {
        std::int32_t kind;
        const char* line;
    };
    // Kinds 0 to 3 have a colour. A kind outside that range, such as 7 or -1, still writes the
    // edge, with an empty colour.
    const Case cases[] = {
        {0, "   \"A\"->\"B\" [color=\"green\"];\n"}, {1, "   \"A\"->\"B\" [color=\"black\"];\n"},
        {2, "   \"A\"->\"B\" [color=\"blue\"];\n"},  {3, "   \"A\"->\"B\" [color=\"red\"];\n"},
        {7, "   \"A\"->\"B\" [color=\"\"];\n"},      {-1, "   \"A\"->\"B\" [color=\"\"];\n"},
    };
    for (const Case& c : cases) {
        // A fresh serializer for each case, because the text accumulates and earlier lines would
        // otherwise appear in the result.
        Serializer serializer{Serializer::Options()};
        serializer.edge("A", "B", c.kind);
        EXPECT_EQ(body(serializer), c.line) << "kind " << c.kind;
    }
}

TEST(DependencySerializer, SuppressedEdgeKindsAreNotWritten) {
    Serializer::Options options;
    // Suppression goes by kind and not by end points: the three edges below join the same names,
    // and just the one of kind 0 is dropped.
    options.suppressedEdgeKinds = {0};
    Serializer serializer(options);
    serializer.edge("A", "B", 0);
    serializer.edge("A", "B", 1);
    serializer.edge("A", "B", 3);
    EXPECT_EQ(body(serializer),
              "   \"A\"->\"B\" [color=\"black\"];\n"
              "   \"A\"->\"B\" [color=\"red\"];\n");
}

TEST(DependencySerializer, NodesAreDrawnByKind) {
    struct Case {
        std::int32_t kind;
        const char* label;
        const char* line;
    };
    // Each attribute brings its own trailing comma, the last one included. An empty label leaves
    // the label out altogether, and the unknown kind 9 has no shape but still shows a label if
    // given one.
    const Case cases[] = {
        {0, "7", "   \"N\" [label=\"7\",shape=ellipse,style=dashed,];\n"},
        {1, "7", "   \"N\" [label=\"7\",shape=ellipse,];\n"},
        {2, "", "   \"N\" [shape=hexagon,];\n"},
        {3, "", "   \"N\" [shape=box,];\n"},
        {9, "", "   \"N\" [];\n"},
        {9, "x", "   \"N\" [label=\"x\",];\n"},
    };
    for (const Case& c : cases) {
        Serializer serializer{Serializer::Options()};
        serializer.node("N", c.kind, c.label);
        EXPECT_EQ(body(serializer), c.line) << "kind " << c.kind;
    }
}

TEST(DependencySerializer, AttributeNodesAreLabelledWithIdentifierAndChannel) {
    struct Case {
        std::int32_t kind;
        const char* channel;
        const char* line;
    };
    // The label is built from the identifier and channel arguments, not from the node name, which
    // says "@0" throughout. An empty channel drops the "@" as well. Kind 3 has no label, and the
    // unknown kind 5 leaves out the identifier but keeps "@2".
    const Case cases[] = {
        {0, "0", "   \"1250001@0::Desired\" [label=\"1250001@0\",shape=ellipse,style=dashed,];\n"},
        {1, "", "   \"1250001@0::Desired\" [label=\"1250001\",shape=ellipse,];\n"},
        {2, "3", "   \"1250001@0::Desired\" [label=\"hex1250001@3\",shape=hexagon,];\n"},
        {3, "", "   \"1250001@0::Desired\" [shape=box,];\n"},
        {5, "2", "   \"1250001@0::Desired\" [label=\"@2\",];\n"},
    };
    Serializer::Options options;
    // The "hex" prefix shows which formatter was used: it appears for kind 2, while kinds 0 and 1
    // keep the default label.
    options.hexagonLabelFormatter = [](std::int32_t id) { return "hex" + std::to_string(id); };
    for (const Case& c : cases) {
        Serializer serializer(options);
        serializer.attributeNode("1250001@0::Desired", c.kind, 1250001u, c.channel);
        EXPECT_EQ(body(serializer), c.line) << "kind " << c.kind;
    }
}

TEST(DependencySerializer, IdentifierIsFormattedAsSigned32Bit) {
    Serializer serializer{Serializer::Options()};
    // 4294967295 is 2^32 - 1, whose 32-bit pattern reads as -1 when signed.
    serializer.attributeNode("N", 1, 4294967295u, "");
    EXPECT_EQ(body(serializer), "   \"N\" [label=\"-1\",shape=ellipse,];\n");
}

TEST(DependencySerializer, EmptyFormatterThrowsAndKeepsTheText) {
    Serializer::Options options;
    // Assigning nullptr empties the std::function, and calling it then throws
    // std::bad_function_call.
    options.attributeLabelFormatter = nullptr;
    Serializer serializer(options);
    serializer.edge("A", "B", 0);
    // Kind 0 needs the label formatter. The final comparison has no trace of "N", so the failed
    // call must not leave half a line behind.
    EXPECT_THROW(serializer.attributeNode("N", 0, 1u, ""), std::bad_function_call);
    // Kinds that need no formatter still work.
    serializer.attributeNode("M", 3, 1u, "");
    EXPECT_EQ(body(serializer),
              "   \"A\"->\"B\" [color=\"green\"];\n"
              "   \"M\" [shape=box,];\n");
}

TEST(DependencySerializer, OptionsAreCopiedAtConstruction) {
    Serializer::Options options;
    Serializer serializer(options);
    // These changes come after construction and must not reach the serializer: the edge of kind 0
    // is still written, and the node still gets the label "5".
    options.suppressedEdgeKinds = {0};
    options.attributeLabelFormatter = nullptr;
    serializer.edge("A", "B", 0);
    serializer.attributeNode("N", 1, 5u, "");
    EXPECT_EQ(body(serializer),
              "   \"A\"->\"B\" [color=\"green\"];\n"
              "   \"N\" [label=\"5\",shape=ellipse,];\n");
}

// Two roots sharing one attribute: the verify root's builder enforces the
// attribute (reads its desired side, writes its coerced side); the commit
// root's builder reads the coerced side.
class SerializedTwoRootGraph : public ::testing::Test {
  protected:
    // The order of these calls shows in the expected texts, because a vertex lists its edges in
    // the order they were added. Coerced names Desired before DefaultEnforcerBuilder, since the
    // attribute link is made before the enforcer writes.
    SerializedTwoRootGraph() {
        attributeLink.addDependency(coerced, desired);
        enforcer.reads(desired);
        enforcer.writes(coerced);
        committer.reads(coerced);
    }

    // Declared ahead of desired, which takes a reference to it in its initializer.
    midt_test::FakeDirtyable dirtyable;
    midt::internal::DesiredDependency desired{1250001, "0", dirtyable};
    midt::internal::CoercedDependency coerced{1250001, "0"};
    // Comes after both sides of the attribute, so the link is destroyed before the vertices it
    // joins.
    midt::DependencyOwner attributeLink;
    midt::Dependency verifyRoot{"Verify Root Node"};
    midt::Dependency commitRoot{"Commit Root Node"};
    // The builders follow the roots they register with and are therefore destroyed before them.
    midt_test::LoggingBuilder enforcer{verifyRoot, "DefaultEnforcerBuilder"};
    midt_test::LoggingBuilder committer{commitRoot, "CommitBuilder"};
};

// Green edges lead from a vertex to what it depends on, black ones back to its dependents.
// Following green from the verify root reaches the enforcer and the desired side. The coerced side
// is named by black edges but not entered, so it and the commit part come from the sweep, with red
// edges in both directions. The roots get edges but no node line of their own.
const char* const kVerifyRootWalk =
    "   \"Verify Root Node\"->\"DefaultEnforcerBuilder\" [color=\"green\"];\n"
    "   \"DefaultEnforcerBuilder\" [shape=box,];\n"
    "   \"DefaultEnforcerBuilder\"->\"Verify Root Node\" [color=\"black\"];\n"
    "   \"DefaultEnforcerBuilder\"->\"1250001@0::Coerced\" [color=\"black\"];\n"
    "   \"DefaultEnforcerBuilder\"->\"1250001@0::Desired\" [color=\"green\"];\n"
    "   \"1250001@0::Desired\" [label=\"1250001@0\",shape=ellipse,style=dashed,];\n"
    "   \"1250001@0::Desired\"->\"1250001@0::Coerced\" [color=\"black\"];\n"
    "   \"1250001@0::Desired\"->\"DefaultEnforcerBuilder\" [color=\"black\"];\n"
    "   \"1250001@0::Coerced\" [label=\"1250001@0\",shape=ellipse,];\n"
    "   \"1250001@0::Coerced\"->\"CommitBuilder\" [color=\"red\"];\n"
    "   \"CommitBuilder\" [shape=box,];\n"
    "   \"CommitBuilder\"->\"Commit Root Node\" [color=\"red\"];\n"
    "   \"Commit Root Node\"->\"CommitBuilder\" [color=\"red\"];\n"
    "   \"CommitBuilder\"->\"1250001@0::Coerced\" [color=\"red\"];\n"
    "   \"1250001@0::Coerced\"->\"1250001@0::Desired\" [color=\"red\"];\n"
    "   \"1250001@0::Coerced\"->\"DefaultEnforcerBuilder\" [color=\"red\"];\n";

// From the commit root the green edges reach the builder, both sides of the attribute and the
// enforcer, so just the verify root is left for the sweep and gives the single red edge. The
// desired side is reached twice, from Coerced and from the enforcer, but its node line is written
// once.
const char* const kCommitRootWalk =
    "   \"Commit Root Node\"->\"CommitBuilder\" [color=\"green\"];\n"
    "   \"CommitBuilder\" [shape=box,];\n"
    "   \"CommitBuilder\"->\"Commit Root Node\" [color=\"black\"];\n"
    "   \"CommitBuilder\"->\"1250001@0::Coerced\" [color=\"green\"];\n"
    "   \"1250001@0::Coerced\" [label=\"1250001@0\",shape=ellipse,];\n"
    "   \"1250001@0::Coerced\"->\"CommitBuilder\" [color=\"black\"];\n"
    "   \"1250001@0::Coerced\"->\"1250001@0::Desired\" [color=\"green\"];\n"
    "   \"1250001@0::Desired\" [label=\"1250001@0\",shape=ellipse,style=dashed,];\n"
    "   \"1250001@0::Desired\"->\"1250001@0::Coerced\" [color=\"black\"];\n"
    "   \"1250001@0::Desired\"->\"DefaultEnforcerBuilder\" [color=\"black\"];\n"
    "   \"1250001@0::Coerced\"->\"DefaultEnforcerBuilder\" [color=\"green\"];\n"
    "   \"DefaultEnforcerBuilder\" [shape=box,];\n"
    "   \"DefaultEnforcerBuilder\"->\"Verify Root Node\" [color=\"black\"];\n"
    "   \"DefaultEnforcerBuilder\"->\"1250001@0::Coerced\" [color=\"black\"];\n"
    "   \"DefaultEnforcerBuilder\"->\"1250001@0::Desired\" [color=\"green\"];\n"
    "   \"Verify Root Node\"->\"DefaultEnforcerBuilder\" [color=\"red\"];\n";

TEST_F(SerializedTwoRootGraph, WalkDrawsReachedPartThenSweepsTheRest) {
    Serializer serializer{Serializer::Options()};
    // The walk starts at the verify root but covers the commit root's part as well, because the
    // two share the attribute.
    verifyRoot.serialize(serializer);
    EXPECT_EQ(serializer.toGraphviz(),
              std::string("digraph dependency_tree {\n") + kVerifyRootWalk + "}\n");
}

TEST_F(SerializedTwoRootGraph, SuccessiveWalksClearTheMarksAndConcatenate) {
    Serializer serializer{Serializer::Options()};
    verifyRoot.serialize(serializer);
    // The second walk draws vertices that the first already visited. If the visited marks survived
    // the first walk, those lines would be missing here.
    commitRoot.serialize(serializer);
    EXPECT_EQ(body(serializer), std::string(kVerifyRootWalk) + kCommitRootWalk);
    // Asking again changes nothing; walking again repeats the text.
    EXPECT_EQ(body(serializer), std::string(kVerifyRootWalk) + kCommitRootWalk);
    // Starting again from the first root must give the same text as before, so a walk leaves
    // nothing behind that alters the next one.
    verifyRoot.serialize(serializer);
    EXPECT_EQ(body(serializer), std::string(kVerifyRootWalk) + kCommitRootWalk + kVerifyRootWalk);
}

}  // namespace
