// What the dependency-graph walk reports: the links it follows and the
// vertices that draw themselves. Edge and node kinds select the drawing.
#pragma once

#include <cstdint>
#include <string>

namespace midt {

namespace edgeKind {
// From a vertex reached through prerequisites to each of its prerequisites.
constexpr std::int32_t kReachedPrerequisite = 0;
// From a vertex reached through prerequisites to each of its dependents.
constexpr std::int32_t kReachedDependent = 1;
// From a vertex the first pass did not reach to each of its neighbours.
constexpr std::int32_t kUnreached = 3;
}  // namespace edgeKind

namespace nodeKind {
constexpr std::int32_t kDesiredAttribute = 0;
constexpr std::int32_t kCoercedAttribute = 1;
constexpr std::int32_t kHexagon = 2;
constexpr std::int32_t kBuilder = 3;
}  // namespace nodeKind

class SerializeVisitorInterface {
  public:
    // One link, drawn from the vertex being visited to a neighbour.
    virtual void edge(const std::string& from, const std::string& to, std::int32_t kind) = 0;
    // A vertex that belongs to an attribute (identifier, channel name).
    virtual void attributeNode(const std::string& name, std::int32_t kind, std::uint32_t identifier,
                               const std::string& channel) = 0;
    // Any vertex, with an optional label.
    virtual void node(const std::string& name, std::int32_t kind, const std::string& label) = 0;
    virtual ~SerializeVisitorInterface() = default;
};

}  // namespace midt
