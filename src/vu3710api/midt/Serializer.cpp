/*
 * Appends one DOT statement to a growing text for each reported node and each edge whose kind is
 * not suppressed; toGraphviz puts the digraph frame around that text on request. Two tables
 * indexed by kind supply colours and shapes, so their order must match the constants in
 * SerializeVisitorInterface.h. attributeNode only builds a label and leaves the writing to node.
 */
#include "midt/Serializer.h"

#include <array>
#include <string_view>

namespace midt {

namespace {

// Colour of each edge kind; other kinds get an empty colour.
constexpr std::array<std::string_view, 4> kEdgeColours = {"green", "black", "blue", "red"};

// Drawing of each node kind; other kinds get neither shape nor style.
struct NodeDrawing {
    std::string_view shape;
    std::string_view style;
};
constexpr std::array<NodeDrawing, 4> kNodeDrawings = {{
    {"ellipse", "dashed"},  // desired side of an attribute
    {"ellipse", ""},        // coerced side of an attribute
    {"hexagon", ""},
    {"box", ""},  // builder
}};

// Kinds outside the table, such as -1 or 4, give a value-initialised entry, so its text members
// are empty and callers need no range check of their own.
template <typename Table>
auto lookup(const Table& table, std::int32_t kind) -> typename Table::value_type {
    if (kind < 0 || static_cast<std::size_t>(kind) >= table.size()) return {};
    return table[static_cast<std::size_t>(kind)];
}

// std::to_string is overloaded and cannot initialise a std::function by name alone; this wrapper
// fixes the int32_t version.
std::string decimal(std::int32_t value) {
    return std::to_string(value);
}

}  // namespace

Serializer::Options::Options() : attributeLabelFormatter(decimal), hexagonLabelFormatter(decimal) {}

Serializer::Options::~Options() = default;

Serializer::Serializer(const Options& options)
    : indent("   "),
      attributeLabelFormatter(options.attributeLabelFormatter),
      hexagonLabelFormatter(options.hexagonLabelFormatter),
      suppressedEdgeKinds(options.suppressedEdgeKinds) {}

Serializer::~Serializer() = default;

void Serializer::edge(const std::string& from, const std::string& to, std::int32_t kind) {
    if (suppressedEdgeKinds.count(kind) != 0) return;
    text += indent;
    text += '"';
    text += from;
    text += "\"->\"";
    text += to;
    text += "\" [color=\"";
    text += lookup(kEdgeColours, kind);
    text += "\"];\n";
}

void Serializer::attributeNode(const std::string& name, std::int32_t kind, std::uint32_t identifier,
                               const std::string& channel) {
    // The formatters take a signed number, so identifiers from 0x80000000 up arrive negative:
    // 0xFFFFFFFF prints as -1 by default.
    const auto id = static_cast<std::int32_t>(identifier);
    std::string label;
    if (kind == nodeKind::kDesiredAttribute || kind == nodeKind::kCoercedAttribute) {
        label = attributeLabelFormatter(id);
    } else if (kind == nodeKind::kHexagon) {
        label = hexagonLabelFormatter(id);
    }
    // Identifier 7 on channel ch0 gives 7@ch0 with the default formatter; a kind without a
    // formatter gives just @ch0.
    if (!channel.empty()) label += "@" + channel;
    node(name, kind, label);
}

// Each attribute ends with a comma, which DOT also accepts before the closing bracket: name a,
// kind 0 and label 7 give "a" [label="7",shape=ellipse,style=dashed,];
void Serializer::node(const std::string& name, std::int32_t kind, const std::string& label) {
    std::string attributes;
    if (!label.empty()) attributes += "label=\"" + label + "\",";
    const NodeDrawing drawing = lookup(kNodeDrawings, kind);
    if (!drawing.shape.empty()) {
        attributes += "shape=";
        attributes += drawing.shape;
        attributes += ',';
    }
    if (!drawing.style.empty()) {
        attributes += "style=";
        attributes += drawing.style;
        attributes += ',';
    }
    text += indent;
    text += '"';
    text += name;
    text += "\" [";
    text += attributes;
    text += "];\n";
}

// The frame is added to a copy, so repeated calls work and later statements still land inside the
// braces.
std::string Serializer::toGraphviz() const {
    return "digraph dependency_tree {\n" + text + "}\n";
}

}  // namespace midt
