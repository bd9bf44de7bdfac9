// Turns a walk over the dependency graph into Graphviz DOT text, for
// diagnosis of the wiring. Several walks into one serializer concatenate.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "midt/SerializeVisitorInterface.h"

namespace midt {

class Serializer : public SerializeVisitorInterface {
  public:
    struct Options {
        // Both formatters print the decimal number; no edge kind is suppressed.
        Options();
        ~Options();

        // Label of attribute vertices (desired and coerced sides).
        std::function<std::string(std::int32_t)> attributeLabelFormatter;
        // Label of hexagon vertices.
        std::function<std::string(std::int32_t)> hexagonLabelFormatter;
        // Edge kinds that are not written.
        std::set<std::int32_t> suppressedEdgeKinds;
    };

    explicit Serializer(const Options& options);
    ~Serializer() override;

    void edge(const std::string& from, const std::string& to, std::int32_t kind) override;
    // Throws std::bad_function_call when the formatter the kind needs is empty.
    void attributeNode(const std::string& name, std::int32_t kind, std::uint32_t identifier,
                       const std::string& channel) override;
    void node(const std::string& name, std::int32_t kind, const std::string& label) override;

    // The complete digraph; the serializer may keep growing afterwards.
    std::string toGraphviz() const;

  private:
    std::string indent;
    std::function<std::string(std::int32_t)> attributeLabelFormatter;
    std::function<std::string(std::int32_t)> hexagonLabelFormatter;
    std::set<std::int32_t> suppressedEdgeKinds;
    std::string text;
};

}  // namespace midt
